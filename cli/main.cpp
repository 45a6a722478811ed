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

// Under --line-ends cr a file whose lines end in LF alone reads as one single line,
// which no outcome shows by itself: say so whatever the outcome (even under -q, as it
// may explain a wrong result).
void NoteCrRuleOnLfOnlyFile(const cli::Options& options) {
  if (options.lineEnds == LineEnds::Cr && HasLfButNoCr(options.input)) {
    std::fflush(stdout);  // after what was said on stdout, where both go to one place
    Error("note: '" + options.input +
          "' has LF line ends but no CR, so --line-ends cr reads it as one single line; "
          "leave --line-ends out to end its lines at LF");
  }
}

int Identify(const cli::Options& options, Converter& converter) {
  try {
    const InputKind kind = converter.Identify(options.input);
    std::printf("%.*s\n", static_cast<int>(KindName(kind).size()), KindName(kind).data());
    NoteCrRuleOnLfOnlyFile(options);
    return kind != InputKind::Unknown ? kConverted : kUnknownInput;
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
    NoteCrRuleOnLfOnlyFile(options);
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
  }
  NoteCrRuleOnLfOnlyFile(options);
  return outcome.stopReason.empty() ? kConverted : kStopped;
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
  converter.lineEnds = options->lineEnds;
  converter.pdbElementColumns = options->pdbElements;
  return options->identify ? Identify(*options, converter) : Convert(*options, converter);
}
