// Reading a file into memory instead of an output file, and telling its kind: the same
// input opened and probed, and the same readers, as a conversion.
#include <optional>

#include "converter/converter.h"
#include "converter/find_reader.h"
#include "engine/conversion/conversion.h"
#include "engine/io/closing_files.h"

namespace torix {

// The builder lives in this frame and ReadInto fills it by reference. It is made inside the
// callback because it needs the input's size, which is known only once the file is found to exist.
StructureOutcome Converter::ReadStructure(const std::string& inputPath, ConversionOptions options,
                                          ConversionProgress& progress,
                                          const std::atomic<bool>* stop) const {
  StructureOutcome outcome;
  std::optional<StructureBuilder> builder;
  SinkOutcome read = ReadInto(
      inputPath, options, progress,
      [&](std::uint64_t inputBytes) -> AtomSink& { return builder.emplace(options, inputBytes); },
      stop);
  outcome.ran = read.ran;
  outcome.kind = read.kind;
  outcome.input = read.input;
  // A known kind proves that the callback ran, so builder holds a value here. For a missing file
  // it is still empty and must not be dereferenced.
  if (read.kind != InputKind::Unknown) {
    outcome.structure = builder->Take();
    outcome.structure.kind = read.kind;
  }
  // Also without a kind: a compressed input damaged at its start says why.
  outcome.structure.stopReason = std::move(read.stopReason);
  return outcome;
}

// Follows the same steps as Run, but with a sink in place of an output file, so there is no layout
// to finish and no status text to make.
SinkOutcome Converter::ReadIntoSink(const std::string& inputPath, ConversionOptions options,
                                    ConversionProgress& progress, AtomSink& sink,
                                    const std::atomic<bool>* stop) const {
  TextInput input(inputPath, lineEnds);
  // Set before OpenInput and the probes, so that the flag covers them as well as the reader.
  input.StopWhen(stop);
  return ClosingAfter(input, nullptr, [&] {
    SinkOutcome outcome;
    outcome.ran = true;
    outcome.input = OpenInput(input, lineEnds);
    TypeElementTable typeElements;
    Conversion conversion(input, sink, Settings(options), progress, typeElements);
    conversion.readerSettings = readerSettings;
    if (const ReaderEntry* reader = FindReader(input, outcome.input, from)) {
      outcome.kind = reader->kind;
      reader->convert(conversion);
      outcome.stopReason = std::move(conversion.stopReason);
      outcome.stopPlace = conversion.stopPlace;
    }
    // The reader's own reason wins; the stream's damage fills in when the reader completed or no
    // reader was found.
    if (outcome.stopReason.empty()) outcome.stopReason = outcome.input.damage;
    return outcome;
  });
}

InputKind Converter::Identify(const std::string& inputPath) {
  return IdentifyInput(inputPath).kind;
}

// Unlike ReadInto, this makes no existence check first, and the outcome has no `ran` to tell of a
// missing file.
IdentifyOutcome Converter::IdentifyInput(const std::string& inputPath) {
  IdentifyOutcome outcome;
  TextInput input(inputPath, lineEnds);
  return ClosingAfter(input, nullptr, [&] {
    outcome.input = OpenInput(input, lineEnds);
    // The reader is looked up but not run, so faults that only its convert would meet do not show.
    // With `from` set, FindReader mostly returns that kind without probing.
    if (const ReaderEntry* reader = FindReader(input, outcome.input, from))
      outcome.kind = reader->kind;
    return outcome;
  });
}

}  // namespace torix
