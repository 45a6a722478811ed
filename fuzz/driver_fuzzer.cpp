// Fuzzes the whole driver: any bytes as the input file, converted by ConvertFile into
// each layout, with the options, the separator, the line-end rule and the PDB element
// columns varied between the three runs (each run allocates the files' large buffers anew, so runs
// are few). The kind must be the one Identify names under the same rule, the file-decided rule must
// name the kind that the rule of the file's first line end names, finished must come once with the
// result and its status text, an unrecognised input must leave an empty output, the input must stay
// unchanged and no other file may appear. The last run writes through ConvertToDescriptor to a
// descriptor opened for appending after a few bytes, as standard output may be, and those bytes
// must stay. The input is also read into a structure under the crystal run's settings, which
// must agree with the crystal layout's atom lines; then it is converted into a layout
// written from the whole structure, whose extended XYZ output must hold that structure.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/converter.h"
#include "fuzz/conversion_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace torix;
using namespace torix::fuzz;

InputKind IdentifyUnder(const std::string& inputPath, LineEnds lineEnds) {
  Converter converter;
  converter.lineEnds = lineEnds;
  return converter.Identify(inputPath);
}

constexpr const char* kKept = "written before\n";

struct Converted {
  ConvertOutcome result;
  Outcome outcome;
};

Converted ConvertOnce(const std::string& inputPath, SaveType layout, ConversionOptions options,
                      char separator, LineEnds lineEnds, bool pdbElementColumns = false,
                      bool toDescriptor = false) {
  const std::string where = Describe(layout, options, separator, lineEnds, pdbElementColumns);
  const std::string outputPath = Scratch::Get().File("out");
  const InputKind expectedKind = IdentifyUnder(inputPath, lineEnds);
  Converter converter;
  converter.decimalSeparator = separator;
  converter.lineEnds = lineEnds;
  converter.pdbElementColumns = pdbElementColumns;
  CheckingProgress progress;
  ConvertOutcome result;
  std::string kept;
  if (toDescriptor) {
    const std::string before = Scratch::Get().Write("out", kKept);
    const int fd = ::open(before.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "cannot open the output for appending");
    result =
        converter.ConvertToDescriptor(inputPath, fd, "standard output", layout, options, progress);
    FUZZ_CHECK(::fcntl(fd, F_GETFD) != -1, "the caller's descriptor was closed: " + where);
    ::close(fd);
    kept = kKept;
  } else {
    result = converter.ConvertFile(inputPath, outputPath, layout, options, progress);
  }
  FUZZ_CHECK(result.ran, "the driver did not run: " + where);
  FUZZ_CHECK(result.kind == expectedKind, "Identify disagrees: " + where);
  FUZZ_CHECK(progress.finishedCalls == 1, "finished not sent once: " + where);
  FUZZ_CHECK(progress.finishedCount == result.atomCount, "finished with another count: " + where);
  FUZZ_CHECK(progress.finishedText == StatusText(result.atomCount, layout), progress.finishedText);
  FUZZ_CHECK(result.statusText == progress.finishedText, result.statusText);

  std::string written = ReadWholeFile(outputPath);
  FUZZ_CHECK(written.starts_with(kept), "the descriptor's earlier bytes were lost: " + where);
  written.erase(0, kept.size());
  Outcome outcome{layout, result.atomCount, !result.stopReason.empty(), written};
  outcome.pdbElementColumns = pdbElementColumns;
  outcome.warnings = result.warnings;
  if (result.kind == InputKind::Unknown) {
    FUZZ_CHECK(result.atomCount == 0 && outcome.output.empty() && !progress.maximum &&
                   result.warnings.empty(),
               "an unrecognised input was converted: " + where);
    return {result, outcome};
  }
  CheckOutcome(outcome, progress);
  return {result, outcome};
}

// Reads the input into a structure under the settings of a crystal conversion, which
// must name the same kind and agree with its atom lines.
// How the crystal layout's refusal of a cell it cannot hold ends.
constexpr std::string_view kCellRefusalEnd =
    "--rectangular converts its smallest rectangular supercell instead";

Structure ReadOnce(const std::string& inputPath, const Converted& crystal,
                   ConversionOptions options, char separator, LineEnds lineEnds) {
  Converter converter;
  converter.decimalSeparator = separator;
  converter.lineEnds = lineEnds;
  CheckingProgress progress;
  const StructureOutcome read = converter.ReadStructure(inputPath, options, progress);
  FUZZ_CHECK(read.ran, "the read did not run");
  FUZZ_CHECK(read.kind == crystal.result.kind && read.structure.kind == read.kind,
             "the read found another kind");
  FUZZ_CHECK(progress.finishedCalls == 0, "a read sent finished");
  if (read.kind == InputKind::Unknown) {
    FUZZ_CHECK(read.structure.atoms.empty() && !progress.maximum, "an unknown input was read");
    return {};
  }
  // The crystal layout refuses a cell that is not rectangular along x and y before any
  // atom; a read into memory keeps the whole cell and goes on, so that stop is not its.
  if (crystal.result.stopReason.ends_with(kCellRefusalEnd)) {
    FUZZ_CHECK(read.structure.cell.has_value(), "a refused cell that the read does not hold");
    return read.structure;
  }
  CheckStructure(read.structure, crystal.outcome, crystal.result.stopReason, separator);
  return read.structure;
}

// The words of a line split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    at = end;
  }
  return words;
}

// Converts into a layout written from the whole structure (extended XYZ, POSCAR, CIF,
// or the crystal's rectangular supercell), under the crystal run's settings: the
// reader passes on the same atoms, so the extended XYZ output holds every atom of the
// structure read, each coordinate the double whose float the structure keeps.
void ConvertWhole(const std::string& inputPath, const Structure& structure, InputKind kind,
                  std::size_t size) {
  const SaveType layouts[] = {SaveType::Xyz, SaveType::Poscar, SaveType::Cif, SaveType::Crystal};
  const SaveType layout = layouts[size % 4];
  Converter converter;
  converter.lineEnds = LineEnds::Any;
  converter.rectangular = layout == SaveType::Crystal;
  converter.vacuum = static_cast<double>(size % 7);
  SilentProgress progress;
  const ConvertOutcome result =
      converter.ConvertFile(inputPath, Scratch::Get().File("out"), layout, {false, true}, progress);
  FUZZ_CHECK(result.ran && result.kind == kind, "the whole-structure run found another kind");
  const std::string written = ReadWholeFile(Scratch::Get().File("out"));
  if (layout != SaveType::Xyz || kind == InputKind::Unknown ||
      (!structure.complete && structure.atoms.empty())) {
    return;
  }
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at = written.find('\n'); at != std::string::npos;
       at = written.find('\n', start)) {
    lines.emplace_back(written.data() + start, at - start);
    start = at + 1;
  }
  FUZZ_CHECK(start == written.size(), "the XYZ output does not end in a line end");
  FUZZ_CHECK(lines.size() == structure.atoms.size() + 2,
             "the XYZ output holds " + std::to_string(lines.size()) + " lines for " +
                 std::to_string(structure.atoms.size()) + " atoms");
  FUZZ_CHECK(lines[0] == std::to_string(structure.atoms.size()), std::string(lines[0]));
  for (std::size_t i = 0; i < structure.atoms.size(); ++i) {
    const std::vector<std::string_view> words = Words(lines[i + 2]);
    FUZZ_CHECK(words.size() >= 4, std::string(lines[i + 2]));
    const StructureAtom& atom = structure.atoms[i];
    const float expected[3] = {atom.x, atom.y, atom.z};
    for (int axis = 0; axis < 3; ++axis) {
      const std::string_view word = words[words.size() - 3 + static_cast<std::size_t>(axis)];
      double value = 0;
      const auto parsed = std::from_chars(word.data(), word.data() + word.size(), value);
      FUZZ_CHECK(parsed.ptr == word.data() + word.size(), std::string(word));
      const float single = StructureBuilder::ToFloat(value);
      FUZZ_CHECK(single == expected[axis] || (std::isnan(single) && std::isnan(expected[axis])),
                 "XYZ atom " + std::to_string(i + 1) + ": " + std::string(lines[i + 2]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string inputPath = Scratch::Get().Write("in", bytes);
  FUZZ_CHECK(
      IdentifyUnder(inputPath, LineEnds::Auto) == IdentifyUnder(inputPath, AutoRuleFor(bytes)),
      "Auto names another kind than the rule of the first line end");
  ConvertOnce(inputPath, SaveType::Alchemy, {false, false}, '.', LineEnds::Auto);
  // The PDB run takes the element columns for every other input length.
  ConvertOnce(inputPath, SaveType::Pdb, {true, true}, ',', LineEnds::Cr, size % 2 == 0);
  const Converted crystal =
      ConvertOnce(inputPath, SaveType::Crystal, {false, true}, '.', LineEnds::Any, false, true);
  const Structure structure = ReadOnce(inputPath, crystal, {false, true}, '.', LineEnds::Any);
  ConvertWhole(inputPath, structure, crystal.result.kind, size);
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  FUZZ_CHECK(Scratch::Get().Listing() == "in out ", "other files: " + Scratch::Get().Listing());
  return 0;
}
