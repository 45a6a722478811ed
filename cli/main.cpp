// torixcraft-convert: the converter on the command line.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/terminal_progress.h"
#include "engine/driver.h"
#include "engine/errors.h"
#include "engine/locale_separator.h"
#include "engine/text_input.h"

namespace {

using namespace torix;

enum Exit { kConverted = 0, kIoError = 1, kUsage = 2, kUnknownInput = 3, kStopped = 4 };

constexpr const char* kProgram = "torixcraft-convert";

void Error(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

void ReportIoError(const IoError& e) {
  std::string message = e.what();
  if (!e.Path().empty()) message += ": " + e.Path();
  Error(message);
}

void HintAtLineEnds(const cli::Options& options) {
  if (!options.lfEndsLine && HasLfButNoCr(options.input)) {
    Error("note: '" + options.input +
          "' has LF line ends but no CR, so it reads as one single line; "
          "use --lf to end lines at LF");
  }
}

int Identify(const cli::Options& options, Converter& converter) {
  try {
    const InputKind kind = converter.Identify(options.input);
    std::printf("%.*s\n", static_cast<int>(KindName(kind).size()), KindName(kind).data());
    if (kind != InputKind::Unknown) return kConverted;
    HintAtLineEnds(options);
    return kUnknownInput;
  } catch (const IoError& e) {
    ReportIoError(e);
    return kIoError;
  }
}

int Convert(const cli::Options& options, Converter& converter) {
  cli::TerminalProgress progress(!options.quiet && ::isatty(STDERR_FILENO));
  ConvertOutcome outcome;
  try {
    outcome = converter.ConvertFile(options.input, options.output, options.saveType,
                                    options.conversion, progress);
  } catch (const IoError& e) {
    // A failure while closing comes after the status line, as in the window.
    if (!options.quiet && !progress.StatusText().empty()) {
      std::printf("%s\n", progress.StatusText().c_str());
    }
    ReportIoError(e);
    return kIoError;
  }
  if (!outcome.ran) {
    Error(options.output.empty() ? "the output path is empty"
                                 : "'" + options.input + "' is not an existing file");
    return kUsage;
  }
  if (outcome.kind == InputKind::Unknown) {
    Error("'" + options.input +
          "' is not a PDB, Alchemy, TORIX crystal, TORIX input or TORIX output file; '" +
          options.output + "' was left empty");
    HintAtLineEnds(options);
    return kUnknownInput;
  }
  if (!options.quiet || !outcome.stopReason.empty()) {
    std::printf("%s\n", outcome.statusText.c_str());
    std::fflush(stdout);  // the warnings follow it, also where both streams share a file
  }
  for (const std::string& warning : outcome.warnings) Error("warning: " + warning);
  if (!outcome.stopReason.empty()) {
    Error("conversion stopped: " + outcome.stopReason + "; '" + options.output +
          "' keeps the lines written before it");
    HintAtLineEnds(options);
    return kStopped;
  }
  return kConverted;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    Error(error);
    std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
    return kUsage;
  }
  if (options->help) {
    std::fputs(cli::kUsage, stdout);
    return kConverted;
  }
  if (options->version) {
    std::printf("%s %s\n", kProgram, TORIXCRAFT_VERSION);
    return kConverted;
  }
  Converter converter;
  converter.decimalSeparator = options->decimalSeparator.value_or(LocaleDecimalSeparator());
  converter.lfEndsLine = options->lfEndsLine;
  converter.pdbElementColumns = options->pdbElements;
  return options->identify ? Identify(*options, converter) : Convert(*options, converter);
}
