/*
 * Drains a descriptor to its end into a temporary file that can then be opened by path repeatedly.
 */
#include "cli/stdin_spool.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "engine/io/errors.h"

namespace torix::cli {
namespace {

constexpr std::size_t kBlockSize = 1 << 16;

}  // namespace

// spool_ is declared before path_, so its descriptor exists here.
StdinSpool::StdinSpool(int source)
    : spool_("the copy of standard input"),
      path_("/proc/self/fd/" + std::to_string(spool_.Descriptor())) {
  // Tested before the first read, so a missing /proc fails without consuming any input.
  if (::access(path_.c_str(), R_OK) != 0)
    throw IoError(errno, "Reading standard input needs /proc", path_);
  const auto block = std::make_unique<char[]>(kBlockSize);
  for (;;) {
    const ssize_t n = ::read(source, block.get(), kBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw MakeIoError(errno, "standard input");
    if (n == 0) break;
    spool_.Write(block.get(), static_cast<std::size_t>(n));
  }
}

}  // namespace torix::cli
