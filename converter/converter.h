// The converter, the engine's one entry point for the programs. ConvertFile checks the
// two paths, creates the output, asks the probes in order, runs the reader of the
// first that says yes through the seam into the layout, reports the result and closes
// both files (converter.cpp). ReadStructure and ReadInto read the same way into memory,
// for the preview and the Python module, and Identify tells the kind
// (read_structure.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter/outcome_texts.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/type_element_table.h"
#include "engine/io/errors.h"
#include "engine/io/input_source.h"
#include "engine/io/path_checks.h"
#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/made_cell.h"
#include "engine/model/structure.h"
#include "formats/input_kinds.h"

namespace torix {

class TextOutput;

struct ConvertOutcome {
  bool ran = false;  // false: the input is no existing file, or the output path is empty
  std::int32_t atomCount = 0;
  InputKind kind = InputKind::Unknown;  // the kind whose probe said yes
  // Why the reader stopped; empty if it completed. For a compressed input that is cut
  // or damaged, the stream's fault, also when the reader completed before reaching it
  // (atomCount then counts the atoms written, as the status text says).
  std::string stopReason;
  std::string statusText;  // "Converted 3 atoms to PDB format."
  // What readers of the output will misread (numbers wider than their fields, counts
  // past the layout's cap), one text per condition in the order to read them, without
  // the program's name; empty when nothing is amiss.
  std::vector<std::string> warnings;
  InputFacts input;     // how the input was read: compressed, spooled, empty
  StopPlace stopPlace;  // where the reader stopped, where stopReason names a place
  // The stop was the layout's refusal of the input's cell (a TORIX crystal of a cell
  // that is not rectangular along x and y), before any atom: the output is empty.
  bool cellRefused = false;
};

struct StructureOutcome {
  bool ran = false;  // false: the input is no existing file
  // The kind whose probe said yes (also in structure.kind); Unknown when none did,
  // and then the structure is empty.
  InputKind kind = InputKind::Unknown;
  // What the reader passed on, with the options applied; structure.stopReason says why
  // it stopped, if it did, in the words of ConvertOutcome::stopReason.
  Structure structure;
  InputFacts input;
};

struct IdentifyOutcome {
  InputKind kind = InputKind::Unknown;
  InputFacts input;  // input.damage: a compressed input cut short or damaged
};

// What ReadInto reports: whether the input was read, the kind recognised, and why
// the reader stopped (empty when it completed).
struct SinkOutcome {
  bool ran = false;  // false: the input is no existing file
  InputKind kind = InputKind::Unknown;
  InputFacts input;  // how the input was read: as it is, spooled, decompressed
  std::string stopReason;
  StopPlace stopPlace;  // where the reader stopped, where stopReason names a place
};

// Converts, reads and identifies files, by what its two settings records say (set them
// as a whole, or field by field: converter.lineEnds, converter.vacuum).
class Converter : public ReadSettings, public WriteSettings {
 public:
  // Called once the output file exists, before the first probe opens the input; lets
  // tests change the file system at exactly that point.
  std::function<void()> afterOutputCreated;

  // Raises IoError when the output cannot be created, the input cannot be opened or
  // read by a probe, a file cannot be closed, or the output path names the input file.
  ConvertOutcome ConvertFile(const std::string& inputPath, const std::string& outputPath,
                             SaveType saveType, ConversionOptions options,
                             ConversionProgress& progress);

  // ConvertFile writing to the open descriptor `outputFd` (standard output) instead of
  // a named file: nothing is created or cut, and the descriptor stays open. `outputName`
  // stands for it in errors. Raises IoError as ConvertFile does, also when the
  // descriptor is the input file.
  ConvertOutcome ConvertToDescriptor(const std::string& inputPath, int outputFd,
                                     const std::string& outputName, SaveType saveType,
                                     ConversionOptions options, ConversionProgress& progress);

  // The kind of the input as the probes see it; writes nothing. Raises IoError.
  InputKind Identify(const std::string& inputPath);
  // The same, with how the input was read. Raises IoError.
  IdentifyOutcome IdentifyInput(const std::string& inputPath);

  // Reads the input as ConvertFile would, by the same probes, readers and settings,
  // into a structure in memory instead of an output file. Raises IoError when the
  // input cannot be opened, read or closed. A reader that stops keeps the atoms before
  // the stop. Sends no Finished, as nothing is converted; the type table is the read's
  // own, so reads may run on several threads at once.
  // Once `stop` is set, the read raises ReadCancelled at its next 64 KiB of input,
  // whether a probe or a reader is reading.
  StructureOutcome ReadStructure(const std::string& inputPath, ConversionOptions options,
                                 ConversionProgress& progress,
                                 const std::atomic<bool>* stop = nullptr) const;

  // ReadStructure into any in-memory sink: the same probes, readers, settings, stop
  // flag and errors. `sinkFor` is called once the input is known to exist, with its
  // size in bytes, and returns the sink the reader fills.
  template <typename SinkFor>
  SinkOutcome ReadInto(const std::string& inputPath, ConversionOptions options,
                       ConversionProgress& progress, SinkFor&& sinkFor,
                       const std::atomic<bool>* stop = nullptr) const {
    const std::optional<std::uint64_t> inputBytes = ExistingFileSize(inputPath);
    if (!inputBytes) return {};
    return ReadIntoSink(inputPath, options, progress, sinkFor(*inputBytes), stop);
  }

  TypeElementTable& TypeElements() { return typeElements_; }

 private:
  // Steps 3 on of a conversion: creates `output`, probes, converts, closes both files.
  ConvertOutcome Run(const std::string& inputPath, TextOutput& output, SaveType saveType,
                     ConversionOptions options, ConversionProgress& progress);

  FormatSettings Settings(ConversionOptions options) const;
  SinkOutcome ReadIntoSink(const std::string& inputPath, ConversionOptions options,
                           ConversionProgress& progress, AtomSink& sink,
                           const std::atomic<bool>* stop) const;

  TypeElementTable typeElements_;  // lives as long as the converter, never cleared
};

}  // namespace torix
