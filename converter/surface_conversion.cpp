/*
 * Reads a bulk crystal into memory and streams a slab cut from it out through a Conversion, with
 * the plan in the place of a reader. The two halves share only the converter's settings: the bulk
 * is read with default options, and the caller's options take effect when the slab is written.
 * Within the writing, the order is fixed: output checks, creation, cell, header, atoms, trailer,
 * Finish, and only then warnings and status.
 */
#include "converter/surface_conversion.h"

#include <optional>

#include "engine/conversion/conversion.h"
#include "engine/crystal/slab_text.h"
#include "engine/io/closing_files.h"
#include "engine/io/path_checks.h"

namespace torix {

BulkRead ReadBulk(const Converter& converter, const std::string& inputPath) {
  BulkRead read;
  std::optional<PreciseStructureBuilder> builder;
  SilentProgress progress;
  const ConversionOptions asItStands{};
  read.outcome = converter.ReadInto(inputPath, asItStands, progress,
                                    [&](std::uint64_t inputBytes) -> AtomSink& {
                                      // The builder can be made only here, where the input's size
                                      // is known; it lives in the outer optional, so the reference
                                      // handed back stays valid through the read.
                                      return builder.emplace(asItStands, inputBytes);
                                    });
  // For an unknown kind the builder may still be empty, so it must not be dereferenced; the
  // structure then stays default.
  if (read.outcome.kind != InputKind::Unknown) {
    read.structure = builder->Take();
    read.structure.kind = read.outcome.kind;
  }
  return read;
}

std::string SlabTitle(const CrystalFace& face) {
  return FaceText(face.Face()) + " slab of " + SpaceGroupText(face.Symmetry());
}

ConvertOutcome WriteSlab(const Converter& converter, const SlabPlan& plan, std::string_view title,
                         const std::string& inputPath, const std::string& outputPath, int outputFd,
                         SaveType saveType, ConversionOptions options,
                         ConversionProgress& progress) {
  std::optional<TextOutput> made;
  if (outputFd >= 0) {
    RefuseDescriptorThatIsInput(inputPath, outputFd, outputPath);
    made.emplace(outputFd, outputPath);
  } else {
    // Both checks come before Create, so that an input named as the output is refused while it is
    // still untouched.
    RefuseOutputThatIsInput(inputPath, outputPath);
    made.emplace(outputPath);
  }
  TextOutput& output = *made;
  TextInput noInput(std::string{});  // never opened: the atoms come from the plan
  output.Create();
  return ClosingAfter(noInput, &output, [&] {
    // A slab's cell is rectangular: the supercell is never asked for.
    FormatSettings format = FormatOf(options, converter.decimalSeparator, converter);
    // Must be cleared before the Conversion is built: its constructor picks the rectangular writer
    // from this flag and keeps its own copy of the settings.
    format.rectangular = false;
    TypeElementTable typeElements;
    Conversion conversion(noInput, output, saveType, format, progress, typeElements);
    ConvertOutcome outcome;
    outcome.ran = true;
    const std::int32_t atomCount = plan.AtomCount();
    // The layouts that hold only a and b take the rectangle without a word about c.
    conversion.WriteCell(plan.OutputCell(converter.vacuum), false);
    conversion.StartProgress(atomCount);
    conversion.WriteHeader(atomCount, plan.SpeciesWritten(), plan.CellA(), plan.CellB(), title);
    std::int32_t serial = 0;
    plan.Generate([&](std::string_view symbol, double x, double y, double z) {
      // Serials run from 1 in the order the plan generates the atoms; type number 0 goes with
      // each.
      conversion.WriteAtom(symbol, x, y, z, ++serial, 0);
      progress.Step();
    });
    conversion.WriteTrailer(atomCount, plan.CellA(), plan.CellB());
    try {
      conversion.Finish();
      // Set only once Finish has returned: after a refusal there the count keeps its initial
      // value, and the status text and the progress report that one.
      outcome.atomCount = atomCount;
    } catch (const ConversionError& e) {
      outcome.stopReason = e.what();
    }
    outcome.warnings = conversion.Warnings();
    outcome.statusText = StatusText(outcome.atomCount, saveType);
    progress.Finished(outcome.atomCount, outcome.statusText);
    return outcome;
  });
}

}  // namespace torix
