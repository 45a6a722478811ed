#include "engine/io/unnamed_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "engine/io/errors.h"

namespace torix {
namespace {

// A new file without a name in `folder`, open for reading and writing.
int MakeNamelessFile(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  // The file system cannot make a nameless file: make a named one and drop its name.
  std::string pattern = folder + "/torixcraft-spool-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

UnnamedSpool::UnnamedSpool(std::string content) {
  const std::string folder = TemporaryFolder();
  fd_ = MakeNamelessFile(folder);
  if (fd_ < 0) {
    const IoError error = MakeIoError(errno, folder);
    throw IoError(error.Code(), error.what(),
                  folder + " (the folder for " + content + "; TMPDIR sets it)");
  }
  name_ = folder + " (" + content + ")";
}

UnnamedSpool::~UnnamedSpool() {
  if (fd_ >= 0) ::close(fd_);
}

int UnnamedSpool::Release() { return std::exchange(fd_, -1); }

void UnnamedSpool::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A file larger than the process may write (ulimit -f) is as full as a full disk.
    if (n < 0 && errno == EFBIG) throw MakeIoError(ENOSPC, name_);
    if (n <= 0) throw MakeIoError(n < 0 ? errno : kShortWriteCode, name_);
    data += n;
    size -= static_cast<std::size_t>(n);
    size_ += static_cast<std::uint64_t>(n);
  }
}

}  // namespace torix
