#include "engine/io/text_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/io/errors.h"

namespace torix {
namespace {

// Small enough that a block stays in the core's cache between the kernel's copy and
// the parse; reading in 128 KiB blocks and more doubled the system time here.
constexpr std::size_t kBlockSize = 64 << 10;
constexpr char kCtrlZ = 26;

// read(2) that retries on EINTR; raises IoError on failure.
std::size_t ReadSome(int fd, char* into, std::size_t size, const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw MakeIoError(errno, path);
  }
}

// The CRs in [from, to): a loop the compiler turns into vector compares, summed in
// byte lanes 255 bytes at a time so that no lane overflows.
std::int64_t CountCrs(const char* from, const char* to) {
  std::int64_t total = 0;
  while (from < to) {
    const std::size_t chunk = std::min<std::size_t>(255 * 16, static_cast<std::size_t>(to - from));
    unsigned char lanes[16] = {};
    std::size_t i = 0;
    for (; i + 16 <= chunk; i += 16) {
      for (int k = 0; k < 16; ++k) lanes[k] += from[i + k] == '\r';
    }
    for (; i < chunk; ++i) total += from[i] == '\r';
    for (const unsigned char lane : lanes) total += lane;
    from += chunk;
  }
  return total;
}

}  // namespace

std::optional<LineEnds> LineEndsByWord(std::string_view word) {
  if (word == "auto") return LineEnds::Auto;
  if (word == "cr") return LineEnds::Cr;
  if (word == "any") return LineEnds::Any;
  return std::nullopt;
}

TextInput::TextInput(std::string path, LineEnds lineEnds)
    : path_(std::move(path)), requested_(lineEnds), rule_(lineEnds) {}

TextInput::~TextInput() {
  if (fd_ >= 0) ::close(fd_);
}

void TextInput::Rewind() {
  if (fd_ >= 0) {
    if (::lseek(fd_, static_cast<off_t>(start_), SEEK_SET) < 0) {
      // Not seekable (a pipe, say): open it anew.
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw MakeIoError(errno, path_);
    if (start_ != 0 && ::lseek(fd_, static_cast<off_t>(start_), SEEK_SET) < 0)
      throw MakeIoError(errno, path_);
  }
  if (!block_) block_ = std::make_unique<char[]>(kBlockSize);
  pos_ = end_ = nextCr_ = nextLf_ = block_.get();
  endOfFile_ = false;
  skipLf_ = false;
  lineNumber_ = 0;
  rule_ = requested_;
  carry_.clear();
}

bool TextInput::Fill() {
  if (endOfFile_ || fd_ < 0) return false;
  if (stopWhen_ != nullptr && stopWhen_->load(std::memory_order_relaxed)) throw ReadCancelled();
  char* start = block_.get();
  std::size_t n = ReadSome(fd_, start, kBlockSize, path_);
  if (const void* z = std::memchr(start, kCtrlZ, n)) {
    n = static_cast<std::size_t>(static_cast<const char*>(z) - start);
    endOfFile_ = true;
  }
  if (n == 0) {
    if (!damage_.empty()) [[unlikely]]
      throw DamagedInput(damage_);
    endOfFile_ = true;
    return false;
  }
  pos_ = start;
  end_ = start + n;
  nextCr_ = nextLf_ = start;
  if (skipLf_ && *pos_ == '\n') ++pos_;
  skipLf_ = false;
  return true;
}

bool TextInput::AtEnd() {
  while (pos_ == end_) {
    if (!Fill()) return true;
  }
  return false;
}

// The first CR (or, unless the rule is Cr, CR or LF) at or after `from` in the block,
// or end_. Each search result is kept until the reading position passes it, so a
// block is scanned once however its lines end.
const char* TextInput::FindLineEnd(const char* from) {
  if (nextCr_ < from || (nextCr_ != end_ && *nextCr_ != '\r')) {
    const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(end_ - from));
    nextCr_ = cr ? static_cast<const char*>(cr) : end_;
  }
  if (rule_ == LineEnds::Cr) return nextCr_;
  if (nextLf_ < from || (nextLf_ != end_ && *nextLf_ != '\n')) {
    const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(end_ - from));
    nextLf_ = lf ? static_cast<const char*>(lf) : end_;
  }
  return nextLf_ < nextCr_ ? nextLf_ : nextCr_;
}

std::string_view TextInput::ReadLineSlowly() {
  ++lineNumber_;
  bool spans = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) {
      if (spans) return carry_;
      return {};
    }
    const char* lineEnd = FindLineEnd(pos_);
    if (lineEnd == end_) {
      if (!spans) carry_.clear();
      carry_.append(pos_, end_);
      spans = true;
      pos_ = end_;
      continue;
    }
    // Before the first line end the two rules agree; that line end decides Auto. An
    // LF right after a first CR belongs to it under both rules.
    if (rule_ == LineEnds::Auto) rule_ = *lineEnd == '\n' ? LineEnds::Any : LineEnds::Cr;
    std::string_view line(pos_, static_cast<std::size_t>(lineEnd - pos_));
    pos_ = lineEnd + 1;
    if (*lineEnd == '\r') {
      if (pos_ < end_) {
        if (*pos_ == '\n') ++pos_;
      } else {
        skipLf_ = true;
      }
    }
    if (!spans) return line;
    carry_.append(line);
    return carry_;
  }
}

void TextInput::SkipLines(std::int64_t count) {
  // The first line read under Auto decides the rule, so that the rest may be counted.
  if (rule_ == LineEnds::Auto && count > 0 && !AtEnd()) {
    ReadLineSlowly();
    --count;
  }
  // Blocks that end fewer lines than are left to skip are counted whole, not split
  // into lines (a vectorised count of CRs); the block where the skip ends, and every
  // block of a file whose lines may also end at a lone LF, go line by line below.
  while (rule_ == LineEnds::Cr && count > 0 && (pos_ != end_ || Fill())) {
    const std::int64_t ends = CountCrs(pos_, end_);
    if (ends >= count) break;
    count -= ends;
    lineNumber_ += ends;
    skipLf_ = end_[-1] == '\r';  // its LF, if any, opens the next block
    pos_ = end_;                 // a line cut here goes on in the next block
  }
  for (std::int64_t i = 0; i < count; ++i) {
    if (AtEnd()) {
      lineNumber_ += count - i;
      return;
    }
    ReadLine();
  }
}

void TextInput::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw MakeIoError(errno, path_);
}

bool HasLfButNoCr(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto block = std::make_unique<char[]>(kBlockSize);
  bool sawLf = false;
  for (;;) {
    const ssize_t n = ::read(fd, block.get(), kBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const auto size = static_cast<std::size_t>(n);
    if (std::memchr(block.get(), '\r', size)) {
      ::close(fd);
      return false;
    }
    sawLf = sawLf || std::memchr(block.get(), '\n', size) != nullptr;
  }
  ::close(fd);
  return sawLf;
}

}  // namespace torix
