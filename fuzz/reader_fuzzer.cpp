// Fuzzes one probe and its reader, taken from ReaderTable() by kind (compiled once per
// kind with TORIXCRAFT_FUZZ_KIND). The reader runs whenever its own probe says yes,
// even where an earlier probe would take the file in the converter, so that every reader
// sees every input its probe accepts. Each accepted input is converted into all three
// layouts under both decimal separators (with PDB element columns under the comma),
// with the option pairs taken in turn (line ends decided by the file, as by default);
// the layouts must agree on the count, the stop and the number of atom lines. It is also read once
// under each explicit line-end rule, and the file-decided reading must equal the reading under the
// rule its first line end names. After each crystal conversion the input is also read into a
// structure under the same settings, which must hold what the atom lines say. The input must come
// out unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/conversion/conversion.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/conversion/type_element_table.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "formats/input_kinds.h"
#include "fuzz/conversion_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;
using namespace torix::fuzz;

constexpr InputKind kKind = InputKind::TORIXCRAFT_FUZZ_KIND;

// The kind's last row: a kind with two rows (POSCAR) asks a narrower probe in the
// earlier one, and the last holds the probe that takes every file of the kind.
const ReaderEntry* FindReader() {
  const ReaderEntry* found = nullptr;
  for (const ReaderEntry& entry : ReaderTable()) {
    if (entry.kind == kKind) found = &entry;
  }
  return found;
}

struct Run {
  bool accepted = false;
  Outcome outcome{};
  std::int64_t steps = 0;
  std::string stopReason;
};

Run ConvertOnce(const ReaderEntry& reader, const std::string& inputPath, SaveType layout,
                ConversionOptions options, char separator, LineEnds lineEnds,
                bool pdbElementColumns = false) {
  // The files live on between runs so that their large buffers are allocated once
  // (each rewind decides an Auto rule anew, so reuse is safe).
  static const std::string outputPath = Scratch::Get().File("out");
  static TextOutput output(outputPath);
  static TextInput autoInput(inputPath, LineEnds::Auto);
  static TextInput crInput(inputPath, LineEnds::Cr);
  static TextInput anyInput(inputPath, LineEnds::Any);
  TextInput& input = lineEnds == LineEnds::Cr    ? crInput
                     : lineEnds == LineEnds::Any ? anyInput
                                                 : autoInput;
  FUZZ_CHECK(input.Path() == inputPath, inputPath);
  output.Create();
  CheckingProgress progress;
  TypeElementTable types;
  Conversion conversion(input, output, layout,
                        FormatSettings{options, separator, pdbElementColumns}, progress, types);
  Run run;
  run.accepted = reader.probe(input);
  if (run.accepted) {
    FUZZ_CHECK(input.IsOpen() && input.LineNumber() == 0, "the probe said yes off line 1");
    run.outcome.atomCount = reader.convert(conversion);
    run.outcome.stopped = !conversion.stopReason.empty();
    run.outcome.warnings = conversion.warnings.Texts();
    run.stopReason = conversion.stopReason;
  }
  run.outcome.pdbElementColumns = pdbElementColumns;
  input.Close();
  output.Close();
  run.outcome.layout = layout;
  run.outcome.output = ReadWholeFile(outputPath);
  FUZZ_CHECK(progress.finishedCalls == 0, "a reader sent finished");
  if (!run.accepted) {
    FUZZ_CHECK(run.outcome.output.empty(), "a probe wrote to the output");
    return run;
  }
  CheckOutcome(run.outcome, progress);
  run.steps = progress.steps;
  return run;
}

// Reads the input into a structure through the same reader, under the settings of a
// crystal conversion that ran just before, and checks it against that conversion.
void ReadOnce(const ReaderEntry& reader, const std::string& inputPath, const Run& crystal,
              ConversionOptions options, char separator) {
  static TextInput input(inputPath, LineEnds::Auto);
  CheckingProgress progress;
  TypeElementTable types;
  StructureBuilder builder(options, 0);
  Conversion conversion(input, builder, FormatSettings{options, separator, false}, progress, types);
  FUZZ_CHECK(reader.probe(input), "the probe changed its answer for the structure");
  reader.convert(conversion);
  Structure structure = builder.Take();
  structure.stopReason = conversion.stopReason;
  input.Close();
  FUZZ_CHECK(progress.steps == crystal.steps, "the read stepped otherwise");
  FUZZ_CHECK(structure.options.MirrorZ == options.MirrorZ &&
                 structure.options.TransposeXY == options.TransposeXY,
             "the structure names other options");
  CheckStructure(structure, crystal.outcome, crystal.stopReason, separator);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ReaderEntry* const reader = FindReader();
  if (!reader) return 0;  // this kind's reader is not part of the build yet
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string inputPath = Scratch::Get().Write("in", bytes);

  const LineEnds decided = AutoRuleFor(bytes);
  const Run automatic = ConvertOnce(*reader, inputPath, SaveType::Pdb, {}, '.', LineEnds::Auto);
  const Run byRule = ConvertOnce(*reader, inputPath, SaveType::Pdb, {}, '.', decided);
  const std::string rule = Describe(SaveType::Pdb, {}, '.', decided);
  FUZZ_CHECK(automatic.accepted == byRule.accepted, "Auto changed the probe's answer: " + rule);
  FUZZ_CHECK(automatic.outcome.atomCount == byRule.outcome.atomCount &&
                 automatic.outcome.stopped == byRule.outcome.stopped &&
                 automatic.outcome.output == byRule.outcome.output,
             "Auto read otherwise than the first line end says: " + rule);
  ConvertOnce(*reader, inputPath, SaveType::Pdb, {}, '.',
              decided == LineEnds::Cr ? LineEnds::Any : LineEnds::Cr);
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  if (!automatic.accepted) return 0;  // the probe says no to this input

  static constexpr ConversionOptions kOptions[] = {
      {false, false}, {true, false}, {false, true}, {true, true}};
  static constexpr SaveType kLayouts[] = {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal};
  int optionIndex = 0;
  for (const char separator : {'.', ','}) {
    Run reference;
    for (const SaveType layout : kLayouts) {
      const ConversionOptions options = kOptions[optionIndex++ % 4];
      // The PDB layout with element columns under the comma, without under the point.
      const bool elements = separator == ',';
      const Run run =
          ConvertOnce(*reader, inputPath, layout, options, separator, LineEnds::Auto, elements);
      const std::string where = Describe(layout, options, separator, LineEnds::Auto, elements);
      FUZZ_CHECK(run.accepted, "the probe changed its answer: " + where);
      // A TORIX crystal refuses a cell that is not rectangular before its first atom,
      // which the other layouts and a structure in memory hold as it is; such a
      // conversion is compared with nothing.
      const bool cellRefused = run.stopReason.starts_with("the cell's") &&
                               run.stopReason.find("cannot be written") != std::string::npos;
      if (layout == SaveType::Crystal && cellRefused) continue;
      if (layout == SaveType::Crystal) ReadOnce(*reader, inputPath, run, options, separator);
      if (layout == SaveType::Alchemy) {
        reference = run;
        continue;
      }
      FUZZ_CHECK(run.outcome.atomCount == reference.outcome.atomCount,
                 "the count depends on the layout: " + where);
      FUZZ_CHECK(run.outcome.stopped == reference.outcome.stopped,
                 "the stop depends on the layout: " + where);
      FUZZ_CHECK(run.outcome.atomLines == reference.outcome.atomLines,
                 "the atom lines depend on the layout: " + where);
      FUZZ_CHECK(run.steps == reference.steps, "the steps depend on the layout: " + where);
    }
  }
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  return 0;
}
