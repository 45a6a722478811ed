/*
 * Runs one conversion and sorts its ending, whether a thrown IoError or a returned outcome, into a
 * FileReport. ConvertOne leaves the wording of I/O failures to DescribeIoError, and ExitStatusOf
 * later maps the report's result to a process status. The report starts as Converted, and that
 * result stands unless a check in ConvertOne replaces it.
 */
#include "cli/file_conversion.h"

#include <unistd.h>

#include <cerrno>

#include "engine/io/errors.h"

namespace torix::cli {

// CellRefused and Stopped share one status, so a caller that must tell them apart needs the
// FileResult itself. The return after the switch covers a value outside the enumeration.
int ExitStatusOf(FileResult result) {
  switch (result) {
    case FileResult::Converted: return kConverted;
    case FileResult::NotRecognised: return kUnknownInput;
    case FileResult::Stopped: return kStopped;
    case FileResult::IoFailed: return kIoError;
    case FileResult::NotAFile: return kUsageError;
    case FileResult::CellRefused: return kStopped;
  }
  return kIoError;
}

std::string IdentityText(const IdentifyOutcome& outcome) {
  std::string text(KindName(outcome.kind));
  if (outcome.input.compression != Compression::None)
    text += " (" + std::string(CompressionName(outcome.input.compression)) + ")";
  return text;
}

std::string DescribeIoError(const IoError& error, const FileJob& job) {
  // The engine's texts stop at "I/O error 32" for a reader of the output that went
  // away; on a command line that is a pipe whose reader stopped reading.
  std::string message = error.Code() == EPIPE ? "Broken pipe (the output's reader stopped reading)"
                                              : std::string(error.what());
  if (!error.Path().empty()) {
    message += ": ";
    message +=
        job.fromStandardInput && error.Path() == job.inputPath ? kStandardInput : error.Path();
  }
  return message;
}

FileReport ConvertOne(Converter& converter, const FileJob& job, SaveType saveType,
                      ConversionOptions options, ConversionProgress& progress,
                      const std::string& finishedText) {
  FileReport report;
  ConvertOutcome outcome;
  try {
    outcome =
        job.outputPath == "-"
            ? converter.ConvertToDescriptor(job.inputPath, STDOUT_FILENO, kStandardOutput, saveType,
                                            options, progress)
            : converter.ConvertFile(job.inputPath, job.outputPath, saveType, options, progress);
  } catch (const IoError& e) {
    // finishedText is a reference read only after the throw, so it can show text that reached the
    // caller's string during the conversion.
    report.result = FileResult::IoFailed;
    report.statusText = finishedText;
    report.ioError = DescribeIoError(e, job);
    return report;
  }
  if (!outcome.ran) {
    report.result = FileResult::NotAFile;
    return report;
  }
  report.statusText = std::move(outcome.statusText);
  report.warnings = std::move(outcome.warnings);
  // A stop reason without a kind: a compressed input damaged before a probe could tell.
  if (!outcome.stopReason.empty()) {
    // The stop reason is tested before the kind, so an input that stopped while its kind was still
    // Unknown is reported as Stopped, not NotRecognised. cellRefused counts only when there is a
    // stop reason.
    report.result = outcome.cellRefused ? FileResult::CellRefused : FileResult::Stopped;
    report.stopReason = std::move(outcome.stopReason);
  } else if (outcome.kind == InputKind::Unknown) {
    report.result = FileResult::NotRecognised;
    report.emptyInput = outcome.input.empty;
  }
  // Set for every conversion that ran, including one that stopped or was not recognised.
  report.crRuleOnLfOnlyFile = outcome.input.lfButNoCr;
  return report;
}

}  // namespace torix::cli
