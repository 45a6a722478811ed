// Fuzzes the whole driver: any bytes as the input file, converted by ConvertFile into
// each layout, with the options, the separator, the line-end rule and the PDB element
// columns varied between the three runs (each run allocates the files' large buffers anew, so runs
// are few). The kind must be the one Identify names under the same rule, the file-decided rule must
// name the kind that the rule of the file's first line end names, finished must come once with the
// result and its status text, an unrecognised input must leave an empty output, the input must stay
// unchanged and no other file may appear. The last run writes through ConvertToDescriptor to a
// descriptor opened for appending after a few bytes, as standard output may be, and those bytes
// must stay. The input is also read into a structure under the crystal run's settings, which
// must agree with the crystal layout's atom lines.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/driver.h"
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
void ReadOnce(const std::string& inputPath, const Converted& crystal, ConversionOptions options,
              char separator, LineEnds lineEnds) {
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
    return;
  }
  CheckStructure(read.structure, crystal.outcome, crystal.result.stopReason, separator);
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
  ReadOnce(inputPath, crystal, {false, true}, '.', LineEnds::Any);
  FUZZ_CHECK(ReadWholeFile(inputPath) == bytes, "the input file was changed");
  FUZZ_CHECK(Scratch::Get().Listing() == "in out ", "other files: " + Scratch::Get().Listing());
  return 0;
}
