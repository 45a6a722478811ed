// A slab written as a conversion's output: the bulk crystal read whole from a file (as
// it stands, without the options, so that its coordinates are the file's), and a
// SlabPlan streamed atom by atom through the same seam and layouts as any conversion,
// the options (-z, -x) applied to its atoms as they are to a reader's.
#pragma once

#include <string>
#include <string_view>

#include "converter/converter.h"
#include "engine/crystal/slab.h"
#include "engine/model/structure.h"

namespace torix {

struct BulkRead {
  SinkOutcome outcome;  // ran, kind and stopReason as a conversion reports them
  PreciseStructure structure;
};

// Reads `inputPath` by the converter's probes, readers and settings into memory.
// Raises IoError as ReadInto does.
BulkRead ReadBulk(const Converter& converter, const std::string& inputPath);

// The title a slab is written with: "(1 1 1) slab of Fm-3m (225)".
std::string SlabTitle(const CrystalFace& face);

// Writes `plan` as the layout `saveType` into the file `outputPath` (created here, so
// that a slab refused earlier leaves nothing behind), or into the open descriptor
// `outputFd` when it is not negative (`outputPath` then names it in errors). The
// whole-cell layouts get the plan's OutputCell with the converter's vacuum. Returns
// the outcome with the atoms written, the status text and the warnings; `kind` is left
// to the caller. Raises IoError, also when the output is the input file.
ConvertOutcome WriteSlab(const Converter& converter, const SlabPlan& plan, std::string_view title,
                         const std::string& inputPath, const std::string& outputPath, int outputFd,
                         SaveType saveType, ConversionOptions options,
                         ConversionProgress& progress);

}  // namespace torix
