/*
 * Converts a file to a path or an open descriptor, reads one into a structure in memory, or only
 * tells its kind. Both conversion entry points check their arguments, refuse an output that is the
 * same file as the input, and hand a TextOutput to Run, which lets the reader found for the input
 * do the work and then closes both files. ReadStructure takes the same route with a
 * StructureBuilder in place of the output. For an input that is no existing file, these three
 * return a default outcome, while errors during the work leave as exceptions.
 */
#include "engine/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <exception>

#include "engine/conversion.h"
#include "engine/probe_walk.h"

namespace torix {
namespace {

void RefuseSameFile(const std::string& inputPath, const struct stat& out,
                    const std::string& outputName) {
  struct stat in {};
  if (::stat(inputPath.c_str(), &in) != 0) return;
  // Device and inode together identify a file, so hard links, symbolic links and other spellings
  // of the path all compare equal.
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

// Closes the input, then the output. Both closes are attempted; the first failure is
// raised.
void CloseBoth(TextInput& input, TextOutput& output) {
  // Held rather than thrown at once, so that a failing input close cannot skip the output's.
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
    case InputKind::Pdb:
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
  // stat follows links, so a link to a file counts, and so does anything else that is not a
  // folder, such as a pipe or a device.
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
  ConvertOutcome outcome;
  TextInput input(inputPath, lineEnds);
  output.Create();
  outcome.ran = true;
  try {
    // The hook is optional and runs once the output exists; it sits inside the try, so an
    // exception from it still closes both files.
    if (afterOutputCreated) afterOutputCreated();
    outcome.input = OpenInput(input, lineEnds);
    Conversion conversion(input, output, saveType,
                          FormatSettings{options, decimalSeparator, pdbElementColumns}, progress,
                          typeElements_);
    // With no reader for the input, the kind and count keep their defaults, and the status text
    // still reports that count.
    if (const ReaderEntry* entry = FindReader(input, outcome.input)) {
      outcome.kind = entry->kind;
      outcome.atomCount = entry->convert(conversion);
      outcome.stopReason = std::move(conversion.stopReason);
      outcome.warnings = conversion.warnings.Texts();
    }
    // A reason given by the reader wins; damage noted for the input is used only when the reader
    // gave none.
    if (outcome.stopReason.empty()) outcome.stopReason = outcome.input.damage;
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
  // Outside the try block, so a failing close is raised from here and the handler above does not
  // close the files a second time.
  CloseBoth(input, output);
  return outcome;
}

StructureOutcome Converter::ReadStructure(const std::string& inputPath, ConversionOptions options,
                                          ConversionProgress& progress,
                                          const std::atomic<bool>* stop) const {
  StructureOutcome outcome;
  if (!IsExistingFile(inputPath)) return outcome;
  outcome.ran = true;
  TextInput input(inputPath, lineEnds);
  input.StopWhen(stop);
  // A local table keeps this const method away from the converter's own typeElements_, which Run
  // passes to its conversions.
  TypeElementTable typeElements;
  try {
    outcome.input = OpenInput(input, lineEnds);
    StructureBuilder builder(options, outcome.input.size);
    Conversion conversion(input, builder,
                          FormatSettings{options, decimalSeparator, pdbElementColumns}, progress,
                          typeElements);
    if (const ReaderEntry* entry = FindReader(input, outcome.input)) {
      outcome.kind = entry->kind;
      entry->convert(conversion);
      // Take comes first because it replaces the whole structure; a kind or stopReason set before
      // it would be lost.
      outcome.structure = builder.Take();
      outcome.structure.kind = entry->kind;
      outcome.structure.stopReason = std::move(conversion.stopReason);
    }
    if (outcome.structure.stopReason.empty()) outcome.structure.stopReason = outcome.input.damage;
  } catch (...) {
    try {
      input.Close();
    } catch (...) {
    }
    throw;
  }
  input.Close();
  return outcome;
}

InputKind Converter::Identify(const std::string& inputPath) {
  return IdentifyInput(inputPath).kind;
}

IdentifyOutcome Converter::IdentifyInput(const std::string& inputPath) {
  IdentifyOutcome outcome;
  // A path that is no existing file is not turned away first, as it is in the conversions, but
  // goes straight to the input.
  TextInput input(inputPath, lineEnds);
  outcome.input = OpenInput(input, lineEnds);
  // Only the entry's kind is used; its convert is not called, so no conversion runs.
  if (const ReaderEntry* entry = FindReader(input, outcome.input)) outcome.kind = entry->kind;
  return outcome;
}

}  // namespace torix
