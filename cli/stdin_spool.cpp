#include "cli/stdin_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "engine/errors.h"

namespace torix::cli {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;

// A new file without a name in `folder`, open for reading and writing.
int MakeNamelessFile(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  // The file system cannot make a nameless file: make a named one and drop its name.
  std::string pattern = folder + "/torixcraft-stdin-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw MakeIoError(n < 0 ? errno : kShortWriteCode, name);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

StdinSpool::StdinSpool(int source) {
  const std::string folder = TemporaryFolder();
  const std::string name = folder + " (the copy of standard input)";
  fd_ = MakeNamelessFile(folder);
  if (fd_ < 0) {
    const IoError error = MakeIoError(errno, folder);
    throw IoError(error.Code(), error.what(),
                  folder + " (the folder for the copy of standard input; TMPDIR sets it)");
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
  if (::access(path_.c_str(), R_OK) != 0) {
    const int code = errno;
    ::close(fd_);
    fd_ = -1;
    throw IoError(code, "Reading standard input needs /proc", path_);
  }
  const auto block = std::make_unique<char[]>(kBlockSize);
  try {
    for (;;) {
      const ssize_t n = ::read(source, block.get(), kBlockSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw MakeIoError(errno, "standard input");
      if (n == 0) break;
      WriteAll(fd_, block.get(), static_cast<std::size_t>(n), name);
    }
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

StdinSpool::~StdinSpool() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace torix::cli
