// torixcraft-convert: the converter on the command line.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/batch_run.h"
#include "cli/exit_status.h"
#include "cli/file_conversion.h"
#include "cli/locale_separator.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/surface_run.h"
#include "cli/terminal_progress.h"
#include "converter/converter.h"
#include "converter/outcome_texts.h"
#include "engine/io/errors.h"
#include "engine/io/input_source.h"
#include "engine/io/text_input.h"

namespace {

using namespace torix;
using namespace torix::cli;

// Under --line-ends cr a file whose lines end in LF alone reads as one single line,
// which no outcome shows by itself: say so whatever the outcome (even under -q, as it
// may explain a wrong result).
void NoteCrRuleOnLfOnlyFile(bool applies, const Options& options) {
  if (applies) {
    std::fflush(stdout);  // after what was said on stdout, where both go to one place
    Error("note: " + Named(options.input, kStandardInput) +
          " has LF line ends but no CR, so --line-ends cr reads it as one single line; "
          "leave --line-ends out to end its lines at LF");
  }
}

int Identify(const Options& options, const FileJob& job, Converter& converter) {
  try {
    const IdentifyOutcome outcome = converter.IdentifyInput(job.inputPath);
    std::printf("%s\n", IdentityText(outcome).c_str());
    if (!outcome.input.damage.empty()) {
      std::fflush(stdout);
      Error(Named(options.input, kStandardInput) + ": " + outcome.input.damage);
      return kStopped;
    }
    if (outcome.input.empty) Error(Named(options.input, kStandardInput) + " is empty");
    NoteCrRuleOnLfOnlyFile(outcome.input.lfButNoCr, options);
    return outcome.kind != InputKind::Unknown ? kConverted : kUnknownInput;
  } catch (const IoError& e) {
    Error(DescribeIoError(e, job));
    return kIoError;
  }
}

int Convert(const Options& options, const FileJob& job, Converter& converter) {
  // Writing the structure to standard output leaves the status line to stderr.
  std::FILE* const statusStream = options.output == "-" ? stderr : stdout;
  // The bar is drawn on a terminal, and not where the structure itself goes to it.
  const bool structureOnTerminal = options.output == "-" && ::isatty(STDOUT_FILENO);
  TerminalProgress progress(!options.quiet && !structureOnTerminal && ::isatty(STDERR_FILENO));
  const FileReport report = ConvertOne(converter, job, options.saveType, options.conversion,
                                       progress, progress.StatusText());
  const std::string input = Named(options.input, kStandardInput);
  const std::string output = Named(options.output, kStandardOutput);
  switch (report.result) {
    case FileResult::IoFailed:
      // No status line: what was written did not all reach the file (the window,
      // which shows its status text first, is another matter).
      Error(report.ioError);
      break;
    case FileResult::NotAFile:
      Error(options.output.empty() ? "the output path is empty"
                                   : input + " is not an existing file");
      break;
    case FileResult::NotRecognised:
      if (report.emptyInput) {
        Error(input + " is empty; " + output + " was left empty");
        break;
      }
      Error(NotRecognisedText(input) + "; " + output + " was left empty");
      NoteCrRuleOnLfOnlyFile(report.crRuleOnLfOnlyFile, options);
      break;
    case FileResult::CellRefused: Error(CellRefusedText(report.stopReason, output)); break;
    case FileResult::Stopped:
    case FileResult::Converted: {
      const bool stopped = report.result == FileResult::Stopped;
      // The status line is said only of a conversion that completed; a stop says
      // instead what the output keeps.
      if (!options.quiet && !stopped) PrintLine(statusStream, report.statusText);
      for (const std::string& warning : report.warnings) Error("warning: " + warning);
      if (stopped) {
        Error(StoppedText(report.stopReason, output));
      }
      NoteCrRuleOnLfOnlyFile(report.crRuleOnLfOnlyFile, options);
      break;
    }
  }
  return ExitStatusOf(report.result);
}

// What is wrong with the paths before anything is opened, the same for a conversion
// and --identify: an input that is a folder or missing (a usage fault, status 2), an
// output in a folder that does not exist (status 1, as any output that cannot be made).
std::optional<int> RefusePaths(const Options& options) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (options.input != "-") {
    const fs::file_status input = fs::status(options.input, error);
    if (fs::is_directory(input)) {
      Error(Named(options.input, kStandardInput) + " is a folder, not a file");
      return kUsageError;
    }
    if (!fs::exists(input)) {
      Error(Named(options.input, kStandardInput) + " is not an existing file");
      return kUsageError;
    }
  }
  if (!options.identify && options.output != "-") {
    const fs::path folder = fs::path(options.output).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
      Error("the folder '" + folder.string() + "' does not exist; " +
            Named(options.output, kStandardOutput) + " was not written");
      return kIoError;
    }
  }
  return std::nullopt;
}

// The two-path form and --identify: one input, which may be standard input.
int ConvertSingle(const Options& options, const std::function<void(Converter&)>& configure) {
  if (const std::optional<int> refused = RefusePaths(options)) return *refused;
  for (const std::string& notice : options.notices) Error(notice);
  std::optional<ReadOnceCopy> spool;
  try {
    if (options.input == "-")
      spool.emplace(STDIN_FILENO, kStandardInput, "the copy of standard input");
  } catch (const IoError& e) {
    Error(DescribeIoError(e, {}));
    return kIoError;
  }
  const FileJob job{spool ? spool->Path() : options.input, options.output, spool.has_value()};
  Converter converter;
  configure(converter);
  if (options.surface) return ConvertSurface(options, job, converter);
  return options.identify ? Identify(options, job, converter) : Convert(options, job, converter);
}

// The batch form: every input into the output folder, a line for each in input order
// (converted ones on stdout, the others on stderr), then the summary.
int ConvertBatch(const Options& options, const std::function<void(Converter&)>& configure) {
  std::vector<BatchItem> items;
  try {
    items = PlanBatch(options.inputs, *options.outputDir, options.saveType, options.compress);
    MakeOutputFolder(*options.outputDir);
  } catch (const BatchRefused& e) {
    const std::string lines = e.what();
    for (std::size_t at = 0, end; at < lines.size(); at = end + 1) {
      end = std::min(lines.find('\n', at), lines.size());
      Error(lines.substr(at, end - at));
    }
    Error("nothing was converted");
    return e.Status();
  } catch (const IoError& e) {
    Error(DescribeIoError(e, {}));
    return kIoError;
  }

  FileCountProgress shown(!options.quiet && ::isatty(STDERR_FILENO), items.size());
  BatchTally tally;
  int status = kConverted;
  BatchListener listener;
  listener.report = [&](std::size_t index, const FileReport& report) {
    tally.Add(report);
    status = std::max(status, ExitStatusOf(report.result));
    const bool converted = report.result == FileResult::Converted;
    const std::vector<std::string> notes = BatchNotes(items[index], report);
    if (converted && options.quiet && notes.empty()) return;
    shown.Clear();
    if (!converted || !options.quiet)
      PrintLine(converted ? stdout : stderr, BatchLine(items[index], report));
    for (const std::string& note : notes) PrintLine(stderr, note);
  };
  listener.progress = [&](std::size_t finished) { shown.Show(finished); };
  BatchWork work;
  work.items = &items;
  work.saveType = options.saveType;
  work.options = options.conversion;
  work.configure = [&](Converter& converter, const BatchItem&) { configure(converter); };
  work.jobs = options.jobs > 0 ? options.jobs : ProcessorCount();
  RunBatch(work, listener);
  shown.Clear();
  PrintLine(stdout, tally.Summary());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    Error(error);
    std::fprintf(stderr, "Try '%s --help'.\n", kProgram);
    return kUsageError;
  }
  if (options->help) {
    std::fputs(Usage().c_str(), stdout);
    return kConverted;
  }
  if (options->version) {
    std::printf("%s %s\n", kProgram, TORIXCRAFT_VERSION);
    return kConverted;
  }
  // A reader of standard output that goes away makes writes fail with EPIPE, which is
  // reported, instead of ending the program silently.
  std::signal(SIGPIPE, SIG_IGN);
  const char separator = options->decimalSeparator.value_or(LocaleDecimalSeparator());
  const auto configure = [&](Converter& converter) {
    static_cast<ReadSettings&>(converter) = options->read;
    static_cast<WriteSettings&>(converter) = options->write;
    converter.decimalSeparator = separator;
  };
  return options->outputDir ? ConvertBatch(*options, configure)
                            : ConvertSingle(*options, configure);
}
