/*
 * Collects atoms of a structure in blocks of fixed size, keeping the newest block in memory and
 * moving full ones to a temporary file. Add interns the symbol, counts it, stores the atom and
 * widens the bounds; Block hands a block back by index, from memory or from the file. Spilled
 * blocks lie end to end in the file, so an index alone gives the offset.
 */
#include "engine/atom_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/errors.h"
#include "engine/fields.h"

namespace torix {
namespace {

// $TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// A new file without a name in `folder`, open for reading and writing.
int MakeNamelessFile(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // These errors mean that the kernel or the file system does not offer nameless files, so a named
  // one is tried; others, such as a missing folder, would fail again.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  std::string pattern = folder + "/torixcraft-atoms-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // mkostemp has put the real name into the pattern. Once unlinked, the file lives only as long as
  // its descriptor, so nothing remains even after a crash.
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

constexpr std::size_t kBlockBytes = sizeof(SpooledAtom) * (1 << 15);

}  // namespace

AtomSpool::AtomSpool() : block_(std::make_unique<SpooledAtom[]>(kBlockAtoms)) {}

AtomSpool::~AtomSpool() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint32_t AtomSpool::SymbolIndex(std::string_view symbol) {
  // Runs of one element skip the map lookup. The empty test is needed because lastSymbol_ refers
  // to no entry before the first symbol.
  if (!symbols_.empty() && symbols_[lastSymbol_].text == symbol) return lastSymbol_;
  // The new index is the list's size before the push, so map values and list positions agree.
  const auto [found, added] =
      symbolIndex_.try_emplace(std::string(symbol), static_cast<std::uint32_t>(symbols_.size()));
  if (added) symbols_.push_back({std::string(symbol), 0});
  lastSymbol_ = found->second;
  return lastSymbol_;
}

void AtomSpool::Add(std::string_view symbol, double x, double y, double z) {
  const std::uint32_t index = SymbolIndex(Trim(symbol));
  ++symbols_[index].atomCount;
  // Spilling waits for the atom that no longer fits, so a block that is exactly full stays in
  // memory until another atom comes.
  if (inBlock_ == kBlockAtoms) SpillBlock();
  block_[inBlock_++] = {x, y, z, index, 0};
  ++atomCount_;
  const double coordinates[3] = {x, y, z};
  // An atom with one non-finite coordinate is stored and counted but leaves the bounds alone on
  // all three axes.
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
    for (int axis = 0; axis < 3; ++axis) {
      if (!anyFinite_ || coordinates[axis] < low_[axis]) low_[axis] = coordinates[axis];
      if (!anyFinite_ || coordinates[axis] > high_[axis]) high_[axis] = coordinates[axis];
    }
    anyFinite_ = true;
  }
}

void AtomSpool::SpillBlock() {
  const std::string folder = TemporaryFolder();
  if (fd_ < 0) {
    fd_ = MakeNamelessFile(folder);
    if (fd_ < 0) throw MakeIoError(errno, folder);
  }
  const char* data = reinterpret_cast<const char*>(block_.get());
  std::size_t left = kBlockBytes;
  off_t at = static_cast<off_t>(spilledBlocks_) * static_cast<off_t>(kBlockBytes);
  while (left > 0) {
    const ssize_t n = ::pwrite(fd_, data, left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw MakeIoError(n < 0 ? errno : kShortWriteCode, folder);
    data += n;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  // Counted only after the whole block is written; an exception in the loop leaves the block and
  // its count as they were.
  ++spilledBlocks_;
  inBlock_ = 0;
}

// Spilled blocks share one read buffer, so a pointer to one holds only until the next spilled
// block is asked for.
const SpooledAtom* AtomSpool::Block(std::int64_t index) const {
  if (index == spilledBlocks_) return block_.get();  // the last one never left memory
  if (!readBack_) readBack_ = std::make_unique<SpooledAtom[]>(kBlockAtoms);
  char* into = reinterpret_cast<char*>(readBack_.get());
  std::size_t left = kBlockBytes;
  off_t at = static_cast<off_t>(index) * static_cast<off_t>(kBlockBytes);
  while (left > 0) {
    const ssize_t n = ::pread(fd_, into, left, at);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes means the file ends inside the block; errno says nothing then, so EIO
    // stands in.
    if (n <= 0) throw MakeIoError(n < 0 ? errno : EIO, TemporaryFolder());
    into += n;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return readBack_.get();
}

}  // namespace torix
