// One conversion as the command line runs it, single or one of a batch: the engine's
// ConvertFile (or ConvertToDescriptor for standard output) with its outcome sorted
// into what the user is told and the exit status it gives.
#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/io/errors.h"
#include "engine/model/conversion_options.h"

namespace torix::cli {

enum class FileResult {
  Converted,
  NotRecognised,  // no probe said yes; the output was left empty
  Stopped,        // the reader stopped at a bad line; the output keeps what came before
  IoFailed,       // a file could not be created, opened, read, written or closed
  NotAFile,       // the input is no existing file, or the output path is empty
  CellRefused,    // the layout cannot hold the input's cell; the output was left empty
};

int ExitStatusOf(FileResult result);

struct FileReport {
  FileResult result = FileResult::Converted;
  // The status text ("Converted 3 atoms to PDB format."); also set when only the
  // closing failed, since the conversion had finished by then. Empty otherwise.
  std::string statusText;
  std::string stopReason;  // Stopped, CellRefused: where and why
  std::string ioError;     // IoFailed: "Disk full: out/run1.pdb"
  // What readers of the output will misread, one text per condition (see
  // ConvertOutcome::warnings); they leave the result as it is.
  std::vector<std::string> warnings;
  // The conversion ran under --line-ends cr on a file whose lines end in LF alone,
  // so it read the file as one single line.
  bool crRuleOnLfOnlyFile = false;
  bool emptyInput = false;  // NotRecognised: the input holds not one byte
};

// What the conversion reads and writes. `outputPath` "-" is standard output.
struct FileJob {
  std::string inputPath;  // the file read (a spooled copy for standard input)
  std::string outputPath;
  bool fromStandardInput = false;  // inputPath is the copy of standard input
};

// The names of the standard streams in messages.
inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

// Runs the conversion. `progress` is the sink the conversion reports to and
// `finishedText` the status text it has received so far (read after a failure while
// closing). Raises nothing but std::bad_alloc.
FileReport ConvertOne(Converter& converter, const FileJob& job, SaveType saveType,
                      ConversionOptions options, ConversionProgress& progress,
                      const std::string& finishedText);

// What --identify prints: the kind, and the compression when there is one
// ("PDB (gzip)").
std::string IdentityText(const IdentifyOutcome& outcome);

// "Disk full: out/run1.pdb"; a broken pipe is named as such, and the copy of
// standard input is called "standard input".
std::string DescribeIoError(const IoError& error, const FileJob& job);

}  // namespace torix::cli
