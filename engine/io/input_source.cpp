#include "engine/io/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/io/errors.h"
#include "engine/io/stream_decoder.h"
#include "engine/io/unnamed_spool.h"

namespace torix {
namespace {

constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// Closes `fd` when it goes out of scope, unless released.
struct FdGuard {
  int fd;
  ~FdGuard() {
    if (fd >= 0) ::close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

// Up to `size` bytes read from `fd` at `offset` (pread, which leaves the position),
// or from where it stands (read) when offset < 0. Stops early only at the end.
std::size_t ReadHead(int fd, char* into, std::size_t size, off_t offset, const std::string& path) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = offset >= 0
                          ? ::pread(fd, into + got, size - got, offset + static_cast<off_t>(got))
                          : ::read(fd, into + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw MakeIoError(errno, path);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Scans the file for LF and CR bytes from the start; leaves its position alone.
bool LfButNoCr(int fd, const std::string& path) {
  constexpr std::size_t kBlock = 64 << 10;
  const auto block = std::make_unique<char[]>(kBlock);
  bool sawLf = false;
  for (off_t at = 0;;) {
    const std::size_t n = ReadHead(fd, block.get(), kBlock, at, path);
    if (n == 0) return sawLf;
    if (std::memchr(block.get(), '\r', n) != nullptr) return false;
    sawLf = sawLf || std::memchr(block.get(), '\n', n) != nullptr;
    at += static_cast<off_t>(n);
  }
}

// Copies what `fd` still gives after `head` (its first bytes, already read) into
// `spool`, decoded on the way when `compression` says so: the one way a stream that can
// be read only once is kept.
DecodeResult SpoolStream(Compression compression, int fd, std::string_view head,
                         const std::string& name, UnnamedSpool& spool) {
  return DecodeStream(compression, fd, head, name,
                      [&](const char* data, std::size_t size) { spool.Write(data, size); });
}

}  // namespace

ReadOnceCopy::ReadOnceCopy(int source, const std::string& sourceName, std::string content)
    : spool_(std::move(content)), path_("/proc/self/fd/" + std::to_string(spool_.Descriptor())) {
  if (::access(path_.c_str(), R_OK) != 0)
    throw IoError(errno, "Reading " + sourceName + " needs /proc", path_);
  SpoolStream(Compression::None, source, {}, sourceName, spool_);
}

bool IsReadOnce(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

InputFacts OpenInput(TextInput& input, LineEnds lineEnds) {
  const std::string& path = input.Path();
  FdGuard source{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (source.fd < 0) throw MakeIoError(errno, path);
  struct stat st {};
  if (::fstat(source.fd, &st) != 0) throw MakeIoError(errno, path);
  if (S_ISDIR(st.st_mode)) throw MakeIoError(EISDIR, path);

  InputFacts facts;
  const bool regular = S_ISREG(st.st_mode);
  char head[kCompressionHeadSize];
  // A regular file is looked at in place; a stream gives its first bytes only once,
  // so they are kept and copied first.
  const std::size_t headSize = ReadHead(source.fd, head, sizeof head, regular ? 0 : -1, path);
  facts.compression = CompressionOf(std::string_view(head, headSize));
  if (regular && facts.compression == Compression::None) {
    facts.empty = headSize == 0;
    facts.byteOrderMark = std::string_view(head, headSize).starts_with(kByteOrderMark);
    facts.size = static_cast<std::uint64_t>(st.st_size);
    if (lineEnds == LineEnds::Cr) facts.lfButNoCr = LfButNoCr(source.fd, path);
    input.Adopt(source.Release());
    return facts;
  }

  facts.spooled = true;
  const std::string quoted = "'" + path + "'";
  UnnamedSpool spool(facts.compression == Compression::None ? "the copy of " + quoted
                                                            : "the decompressed copy of " + quoted);
  const DecodeResult decoded =
      SpoolStream(facts.compression, source.fd,
                  regular ? std::string_view() : std::string_view(head, headSize), path, spool);
  facts.size = decoded.bytes;
  facts.empty = decoded.bytes == 0 && decoded.damage.empty();
  char first[kByteOrderMark.size()];
  const std::size_t firstSize = ReadHead(spool.Descriptor(), first, sizeof first, 0, path);
  facts.byteOrderMark = std::string_view(first, firstSize) == kByteOrderMark;
  if (lineEnds == LineEnds::Cr) facts.lfButNoCr = LfButNoCr(spool.Descriptor(), path);
  input.Adopt(spool.Release());
  facts.damage = decoded.damage;
  if (!decoded.damage.empty()) input.EndWithDamage(decoded.damage);
  return facts;
}

}  // namespace torix
