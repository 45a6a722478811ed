#include "engine/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "engine/conversion.h"

namespace torix {
namespace {

// Raises an IoError when the output path names the input file under another spelling
// or through a link: creating the output would empty the input before it is read.
void RefuseOutputThatIsInput(const std::string& inputPath, const std::string& outputPath) {
  struct stat in {
  }, out{};
  if (::stat(outputPath.c_str(), &out) != 0) return;  // no such file yet: cannot be the input
  if (::stat(inputPath.c_str(), &in) != 0) return;
  if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw IoError(EEXIST, "The output file is the input file", outputPath);
  }
}

// Closes the input, then the output. Both closes are attempted; the first failure is
// raised.
void CloseBoth(TextInput& input, TextOutput& output) {
  std::exception_ptr failure;
  try {
    input.Close();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    output.Close();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::string_view KindName(InputKind kind) {
  switch (kind) {
    case InputKind::Pdb: return "PDB";
    case InputKind::StandardPdb: return "PDB";
    case InputKind::Alchemy: return "Alchemy";
    case InputKind::Crystal: return "TORIX crystal";
    case InputKind::Input: return "TORIX input";
    case InputKind::Output: return "TORIX output";
    case InputKind::Unknown: break;
  }
  return "unknown";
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
  ConvertOutcome outcome;
  if (!IsExistingFile(inputPath)) return outcome;
  if (outputPath.empty()) return outcome;
  RefuseOutputThatIsInput(inputPath, outputPath);

  TextInput input(inputPath, lineEnds);
  TextOutput output(outputPath);
  output.Create();
  outcome.ran = true;
  try {
    if (afterOutputCreated) afterOutputCreated();
    Conversion conversion(input, output, saveType,
                          FormatSettings{options, decimalSeparator, pdbElementColumns}, progress,
                          typeElements_);
    for (const ReaderEntry& entry : ReaderTable()) {
      if (!entry.probe(input)) continue;
      outcome.kind = entry.kind;
      outcome.atomCount = entry.convert(conversion);
      outcome.stopReason = std::move(conversion.stopReason);
      outcome.warnings = conversion.warnings.Texts();
      break;
    }
    outcome.statusText = StatusText(outcome.atomCount, saveType);
    progress.Finished(outcome.atomCount, outcome.statusText);
  } catch (...) {
    // The error that stopped the conversion is the one raised; closing still runs.
    try {
      CloseBoth(input, output);
    } catch (...) {
    }
    throw;
  }
  CloseBoth(input, output);
  return outcome;
}

InputKind Converter::Identify(const std::string& inputPath) {
  TextInput input(inputPath, lineEnds);
  for (const ReaderEntry& entry : ReaderTable()) {
    if (entry.probe(input)) return entry.kind;
  }
  return InputKind::Unknown;
}

}  // namespace torix
