// Fuzzes the CIF reader at depth: its probe and reader from ReaderTable(), as
// fuzz_reader_cif takes them, but each accepted input is converted once into the
// crystal layout and read once into a structure (once more keeping every site, where
// partly occupied atoms were left out), where the reader target converts it a dozen times over
// layouts, separators, options and line-end rules (which the other targets cover, and which the CIF
// reader, reading numbers with a point whatever the separator, barely sees). Its runs go to the
// parse, the symmetry, the expansion and the shared places instead.
//
// Checked: the probe leaves the input at line 1; the conversion keeps the layout's
// lines, count, stop and progress (CheckOutcome); the structure read under the same
// settings holds what the atom lines say (CheckStructure); where the conversion says
// it left N partly occupied atoms out, keeping every site gives the same stop and N
// atoms more; the input is unchanged.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/conversion/conversion.h"
#include "formats/input_kinds.h"
#include "fuzz/conversion_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;
using namespace torix::fuzz;

const ReaderEntry* FindCifReader() {
  for (const ReaderEntry& entry : ReaderTable()) {
    if (entry.kind == InputKind::Cif) return &entry;
  }
  return nullptr;
}

struct Read {
  Structure structure;
  std::int64_t steps = 0;
};

Read ReadStructure(const ReaderEntry& reader, TextInput& input, OccupancyRule occupancy) {
  CheckingProgress progress;
  TypeElementTable types;
  StructureBuilder builder({}, 0);
  Conversion conversion(input, builder, FormatSettings{{}, '.', false}, progress, types);
  conversion.readerSettings.occupancy = occupancy;
  FUZZ_CHECK(reader.probe(input), "the probe changed its answer for the structure");
  reader.convert(conversion);
  Read read{builder.Take(), progress.steps};
  read.structure.stopReason = conversion.stopReason;
  input.Close();
  return read;
}

// The atoms a conversion says it left out for sharing a place with a site of larger
// occupancy; 0 when it says nothing of it.
std::int64_t AtomsLeftOut(const Conversion& conversion) {
  for (const std::string& note : conversion.Warnings()) {
    if (note.find("left out where a site of larger occupancy shares the place") ==
        std::string::npos) {
      continue;
    }
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(note.data(), note.data() + note.size(), count);
    FUZZ_CHECK(error == std::errc() && count > 0, "the note counts no atoms: " + note);
    return count;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ReaderEntry* const reader = FindCifReader();
  if (!reader) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string inputPath = Scratch::Get().Write("in", bytes);
  // The files live on between runs so that their large buffers are allocated once.
  static const std::string outputPath = Scratch::Get().File("out");
  static TextOutput output(outputPath);
  static TextInput input(inputPath, LineEnds::Auto);

  output.Create();
  CheckingProgress progress;
  TypeElementTable types;
  Conversion conversion(input, output, SaveType::Crystal, FormatSettings{{}, '.', false}, progress,
                        types);
  const bool accepted = reader->probe(input);
  Outcome crystal{SaveType::Crystal, 0, false, {}};
  if (accepted) {
    FUZZ_CHECK(input.IsOpen() && input.LineNumber() == 0, "the probe said yes off line 1");
    crystal.atomCount = reader->convert(conversion);
    crystal.stopped = !conversion.stopReason.empty();
    crystal.warnings = conversion.warnings.Texts();
  }
  input.Close();
  output.Close();
  crystal.output = ReadWholeFile(outputPath);
  FUZZ_CHECK(progress.finishedCalls == 0, "a reader sent finished");
  if (!accepted) {
    FUZZ_CHECK(crystal.output.empty(), "a probe wrote to the output");
    FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
    return 0;
  }
  CheckOutcome(crystal, progress);

  // A cell that the crystal layout cannot hold stops it before the first atom, which a
  // structure in memory holds as it is: such a conversion is compared with nothing.
  const bool cellRefused = conversion.stopReason.starts_with("the cell's") &&
                           conversion.stopReason.find("cannot be written") != std::string::npos;
  const Read largest = ReadStructure(*reader, input, OccupancyRule::Largest);
  if (!cellRefused) {
    FUZZ_CHECK(largest.steps == progress.steps, "the read stepped otherwise");
    CheckStructure(largest.structure, crystal, conversion.stopReason, '.');
  }
  if (const std::int64_t leftOut = AtomsLeftOut(conversion); leftOut > 0) {
    const Read all = ReadStructure(*reader, input, OccupancyRule::All);
    FUZZ_CHECK(all.structure.stopReason == largest.structure.stopReason,
               "the occupancy rule changed the stop: " + all.structure.stopReason);
    FUZZ_CHECK(all.structure.atoms.size() ==
                   largest.structure.atoms.size() + static_cast<std::size_t>(leftOut),
               "keeping every site did not give the atoms left out back");
  }
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  return 0;
}
