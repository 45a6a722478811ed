/*
 * Turns finished reports into text: a line for each input, extra notes, and a closing tally.
 * BatchLine picks its wording from the report's result, while BatchNotes ignores the result and
 * looks only at warnings and the line-end flag, so a converted input can still yield notes.
 * Summary reads the counts that Add gathered, so it covers just the reports added before the call.
 */
#include "cli/batch_report.h"

#include "formats/input_kinds.h"

namespace torix::cli {
std::string BatchLine(const BatchItem& item, const FileReport& report) {
  std::string line = item.input;
  // No output path is named here, because the conversion never ran for this input.
  if (report.result == FileResult::NotAFile) return line + ": not an existing file";
  line += " -> " + item.output + ": ";
  switch (report.result) {
    case FileResult::Converted: line += report.statusText; break;
    case FileResult::NotRecognised:
      line += report.emptyInput ? "the input is empty; the output was left empty"
                                : "not a " + KindNames() + " file; the output was left empty";
      break;
    case FileResult::CellRefused:
      line += "conversion stopped: " + report.stopReason + "; the output was left empty";
      break;
    case FileResult::Stopped:
      line += "conversion stopped: " + report.stopReason +
              "; the output keeps the lines written before it";
      break;
    case FileResult::IoFailed: line += report.ioError; break;
    // Already returned above; the case keeps every FileResult value listed in the switch.
    case FileResult::NotAFile: break;
  }
  return line;
}

std::vector<std::string> BatchNotes(const BatchItem& item, const FileReport& report) {
  std::vector<std::string> notes;
  for (const std::string& warning : report.warnings)
    notes.push_back(item.input + " -> " + item.output + ": warning: " + warning);
  if (report.crRuleOnLfOnlyFile) {
    notes.push_back(item.input +
                    ": note: it has LF line ends but no CR, so --line-ends cr reads it as one "
                    "single line; leave --line-ends out to end its lines at LF");
  }
  return notes;
}

std::string BatchTally::Summary() const {
  std::string text = std::to_string(Count(FileResult::Converted)) + " converted";
  // A count of zero adds nothing; for IoFailed, 1 gives ", 1 I/O error" and 2 gives ", 2 I/O
  // errors".
  auto add = [&](FileResult result, const char* one, const char* many) {
    const std::size_t n = Count(result);
    if (n > 0) text += ", " + std::to_string(n) + " " + (n == 1 ? one : many);
  };
  add(FileResult::NotRecognised, "not recognised", "not recognised");
  add(FileResult::Stopped, "stopped at a bad line", "stopped at a bad line");
  add(FileResult::CellRefused, "refused for its cell", "refused for their cells");
  add(FileResult::IoFailed, "I/O error", "I/O errors");
  add(FileResult::NotAFile, "not an existing file", "not existing files");
  // These inputs are also counted under their result, so the numbers can add up to more than the
  // inputs.
  if (withWarnings_ > 0) text += ", " + std::to_string(withWarnings_) + " with warnings";
  return text;
}

}  // namespace torix::cli
