// The work of a batch, settled before anything is written: every input (a folder
// stands for the regular files directly inside it, in name order) with the output it
// goes to in the output folder, named as the window would name it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/conversion/save_type_row.h"
#include "engine/io/compression.h"

namespace torix::cli {

struct BatchItem {
  std::string input;   // as given, or the folder joined with the file's name
  std::string output;  // the output folder joined with the output's name
};

// A batch that must not start. The message names every offending pair, one a line.
class BatchRefused : public std::runtime_error {
 public:
  BatchRefused(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// `folder` and `name` joined by one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

// Expands the folders among `inputs` and names each output in `outputDir`: a
// compressed input ("run1.out.gz") is named without its compression's suffix
// ("run1.pdb"), and with `compress` every output name gains that one's (".xz"). Raises
// IoError when a folder cannot be listed, and BatchRefused when two inputs would
// write the same output, or an output is one of the inputs (the same file, by device
// and inode, whatever its spelling). Inputs that are no existing file stay in the plan:
// each fails alone when it is converted.
std::vector<BatchItem> PlanBatch(const std::vector<std::string>& inputs,
                                 const std::string& outputDir, SaveType saveType,
                                 Compression compress = Compression::None);

// Creates `outputDir` and any missing folders above it. Raises IoError, or
// BatchRefused when it names something that is not a folder.
void MakeOutputFolder(const std::string& outputDir);

}  // namespace torix::cli
