// A temporary file that never has a name in any folder: made with O_TMPFILE (or made
// and unlinked at once where the file system lacks it), so that nothing is left
// behind however the program ends: success, failure, Ctrl-C, SIGTERM, kill. Inputs
// that can be read only once, and decompressed inputs, are copied into one, because
// the readers read their input more than once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace torix {

class UnnamedSpool {
 public:
  // Makes the file in $TMPDIR, or /tmp. `content` names what it holds in errors
  // ("the copy of standard input"). Raises IoError when it cannot be made.
  explicit UnnamedSpool(std::string content);
  ~UnnamedSpool();
  UnnamedSpool(const UnnamedSpool&) = delete;
  UnnamedSpool& operator=(const UnnamedSpool&) = delete;

  // Appends; raises IoError ("Disk full" when the folder holds no more).
  void Write(const char* data, std::size_t size);

  int Descriptor() const { return fd_; }
  // Hands the open file over to the caller, who closes it; the spool keeps nothing.
  int Release();
  std::uint64_t Size() const { return size_; }

 private:
  int fd_ = -1;
  std::string name_;  // the spool in errors: "/tmp (the copy of standard input)"
  std::uint64_t size_ = 0;
};

// $TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryFolder();

}  // namespace torix
