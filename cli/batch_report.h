// What a batch tells its user: one line per input, in input order, and a summary.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "cli/batch_plan.h"
#include "cli/file_conversion.h"

namespace torix::cli {

// The line for one input: "run1.out -> out/run1.pdb: Converted 812 atoms to PDB
// format.", or what went wrong. Converted lines go to stdout, the others to stderr.
std::string BatchLine(const BatchItem& item, const FileReport& report);

// The lines that follow it on stderr, also under -q: one per warning
// ("run1.out -> out/run1.pdb: warning: ..."), then the note on a file that
// --line-ends cr read as one single line.
std::vector<std::string> BatchNotes(const BatchItem& item, const FileReport& report);

// Counts of each FileResult, in the order of its values, and of inputs with warnings.
class BatchTally {
 public:
  void Add(const FileReport& report) {
    ++counts_[static_cast<std::size_t>(report.result)];
    if (!report.warnings.empty()) ++withWarnings_;
  }
  std::size_t Count(FileResult result) const { return counts_[static_cast<std::size_t>(result)]; }
  // "12 converted, 1 not recognised, 1 stopped at a bad line, 1 refused for its cell,
  // 2 with warnings":
  // converted always, the others when they happened.
  std::string Summary() const;

 private:
  std::array<std::size_t, 6> counts_{};
  std::size_t withWarnings_ = 0;
};

}  // namespace torix::cli
