// Standard input copied into a temporary file, because the readers read their input
// more than once and a pipe can be read only once.
//
// The copy never has a name in any folder: it is made with O_TMPFILE (or made and
// unlinked at once where the file system lacks it) and reached as /proc/self/fd/N.
// So nothing is left behind however the program ends: success, failure, Ctrl-C,
// kill.
#pragma once

#include <string>

namespace torix::cli {

class StdinSpool {
 public:
  // Copies everything left on `source` into the temporary file, in $TMPDIR or else
  // /tmp. Raises IoError when the file cannot be made or written, or `source` read.
  explicit StdinSpool(int source);
  ~StdinSpool();
  StdinSpool(const StdinSpool&) = delete;
  StdinSpool& operator=(const StdinSpool&) = delete;

  // The path the copy is opened by: "/proc/self/fd/N".
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// $TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryFolder();

}  // namespace torix::cli
