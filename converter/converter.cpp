#include "converter/converter.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <optional>

#include "converter/find_reader.h"
#include "engine/conversion/conversion.h"

namespace torix {
namespace {

void RefuseSameFile(const std::string& inputPath, const struct stat& out,
                    const std::string& outputName) {
  struct stat in {};
  if (::stat(inputPath.c_str(), &in) != 0) return;
  if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw IoError(EEXIST, "The output file is the input file", outputName);
  }
}

// Raises an IoError when the output path names the input file under another spelling
// or through a link: creating the output would empty the input before it is read.
void RefuseOutputThatIsInput(const std::string& inputPath, const std::string& outputPath) {
  struct stat out {};
  if (::stat(outputPath.c_str(), &out) != 0) return;  // no such file yet: cannot be the input
  RefuseSameFile(inputPath, out, outputPath);
}

// The same for an output descriptor: writing to the input while reading it would feed
// the conversion its own output.
void RefuseDescriptorThatIsInput(const std::string& inputPath, int outputFd,
                                 const std::string& outputName) {
  struct stat out {};
  if (::fstat(outputFd, &out) != 0) return;  // a closed descriptor fails when it is used
  RefuseSameFile(inputPath, out, outputName);
}

// Closes the input, then the output (where there is one). Both closes are attempted;
// the first failure is raised.
void CloseFiles(TextInput& input, TextOutput* output) {
  std::exception_ptr failure;
  try {
    input.Close();
  } catch (...) {
    failure = std::current_exception();
  }
  if (output != nullptr) {
    try {
      output->Close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// Runs `body` and closes the files after it, whatever happens. When `body` raises,
// its error is the one that leaves; a failure to close then goes unsaid.
template <typename Body>
auto ClosingAfter(TextInput& input, TextOutput* output, Body&& body) {
  try {
    auto result = body();
    CloseFiles(input, output);
    return result;
  } catch (...) {
    try {
      CloseFiles(input, output);
    } catch (...) {
    }
    throw;
  }
}

// Lets a layout that needs the whole structure write it. A failure there (a supercell
// that cannot be made) stops the conversion as a reader's failure does; an I/O error
// goes on up.
void FinishLayout(Conversion& conversion, ConvertOutcome& outcome) {
  try {
    conversion.Finish();
  } catch (const ConversionError& e) {
    if (outcome.stopReason.empty()) outcome.stopReason = e.what();
    outcome.atomCount = 0;
  }
}

}  // namespace

std::string_view KindName(InputKind kind) {
  switch (kind) {
    case InputKind::PdbCompndFirst:
    case InputKind::Pdb: return "PDB";
    case InputKind::Alchemy: return "Alchemy";
    case InputKind::Crystal: return "TORIX crystal";
    case InputKind::Input: return "TORIX input";
    case InputKind::Output: return "TORIX output";
    case InputKind::Xyz: return "XYZ";
    case InputKind::Poscar: return "POSCAR";
    case InputKind::Cif: return "CIF";
    case InputKind::Unknown: break;
  }
  return "unknown";
}

namespace {

struct KindWord {
  std::string_view word;
  InputKind kind;
};
constexpr KindWord kKindWords[] = {
    {"pdb", InputKind::Pdb},       {"alchemy", InputKind::Alchemy}, {"crystal", InputKind::Crystal},
    {"input", InputKind::Input},   {"output", InputKind::Output},   {"xyz", InputKind::Xyz},
    {"poscar", InputKind::Poscar}, {"cif", InputKind::Cif},
};

}  // namespace

std::optional<InputKind> KindByWord(std::string_view word) {
  for (const KindWord& entry : kKindWords) {
    if (entry.word == word) return entry.kind;
  }
  return std::nullopt;
}

std::string KindWords() {
  std::string words;
  const std::size_t count = std::size(kKindWords);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) words += i + 1 == count ? " or " : ", ";
    words += kKindWords[i].word;
  }
  return words;
}

std::string StatusText(std::int32_t atomCount, SaveType saveType) {
  std::string text = "Converted ";
  text += std::to_string(atomCount);
  text += " atoms to ";
  text += DisplayName(saveType);
  text += " format.";
  return text;
}

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsExistingFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ConvertOutcome Converter::ConvertFile(const std::string& inputPath, const std::string& outputPath,
                                      SaveType saveType, ConversionOptions options,
                                      ConversionProgress& progress) {
  if (!IsExistingFile(inputPath)) return {};
  if (outputPath.empty()) return {};
  RefuseOutputThatIsInput(inputPath, outputPath);
  TextOutput output(outputPath);
  return Run(inputPath, output, saveType, options, progress);
}

ConvertOutcome Converter::ConvertToDescriptor(const std::string& inputPath, int outputFd,
                                              const std::string& outputName, SaveType saveType,
                                              ConversionOptions options,
                                              ConversionProgress& progress) {
  if (!IsExistingFile(inputPath)) return {};
  RefuseDescriptorThatIsInput(inputPath, outputFd, outputName);
  TextOutput output(outputFd, outputName);
  return Run(inputPath, output, saveType, options, progress);
}

ConvertOutcome Converter::Run(const std::string& inputPath, TextOutput& output, SaveType saveType,
                              ConversionOptions options, ConversionProgress& progress) {
  TextInput input(inputPath, lineEnds);
  output.Create();
  return ClosingAfter(input, &output, [&] {
    ConvertOutcome outcome;
    outcome.ran = true;
    if (afterOutputCreated) afterOutputCreated();
    outcome.input = OpenInput(input, lineEnds);
    Conversion conversion(input, output, saveType, Settings(options), progress, typeElements_);
    conversion.readerSettings = readerSettings;
    if (const ReaderEntry* reader = FindReader(input, outcome.input, from)) {
      outcome.kind = reader->kind;
      outcome.atomCount = reader->convert(conversion);
      outcome.stopReason = std::move(conversion.stopReason);
      FinishLayout(conversion, outcome);
      outcome.warnings = conversion.Warnings();
    }
    if (outcome.stopReason.empty()) outcome.stopReason = outcome.input.damage;
    outcome.statusText = StatusText(outcome.atomCount, saveType);
    progress.Finished(outcome.atomCount, outcome.statusText);
    return outcome;
  });
}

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
  if (read.kind != InputKind::Unknown) {
    outcome.structure = builder->Take();
    outcome.structure.kind = read.kind;
  }
  // Also without a kind: a compressed input damaged at its start says why.
  outcome.structure.stopReason = std::move(read.stopReason);
  return outcome;
}

bool Converter::InputSize(const std::string& inputPath, std::uint64_t& bytes) {
  struct stat st {};
  if (!IsExistingFile(inputPath) || ::stat(inputPath.c_str(), &st) != 0) return false;
  bytes = static_cast<std::uint64_t>(st.st_size);
  return true;
}

SinkOutcome Converter::ReadIntoSink(const std::string& inputPath, ConversionOptions options,
                                    ConversionProgress& progress, AtomSink& sink,
                                    const std::atomic<bool>* stop) const {
  TextInput input(inputPath, lineEnds);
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
    }
    if (outcome.stopReason.empty()) outcome.stopReason = outcome.input.damage;
    return outcome;
  });
}

FormatSettings Converter::Settings(ConversionOptions options) const {
  FormatSettings settings{options, decimalSeparator, pdbElementColumns};
  settings.vacuum = vacuum;
  settings.rectangular = rectangular;
  return settings;
}

InputKind Converter::Identify(const std::string& inputPath) {
  return IdentifyInput(inputPath).kind;
}

IdentifyOutcome Converter::IdentifyInput(const std::string& inputPath) {
  IdentifyOutcome outcome;
  TextInput input(inputPath, lineEnds);
  return ClosingAfter(input, nullptr, [&] {
    outcome.input = OpenInput(input, lineEnds);
    if (const ReaderEntry* reader = FindReader(input, outcome.input, from))
      outcome.kind = reader->kind;
    return outcome;
  });
}

}  // namespace torix
