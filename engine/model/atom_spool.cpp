/*
 * Gathers atoms in one memory block and moves each full block to a nameless temporary file, so
 * that they can be walked again in order. Add fills the block, while Block hands back either that
 * block or a copy read from the file.
 */
#include "engine/model/atom_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/io/errors.h"
#include "engine/io/unnamed_spool.h"
#include "engine/text/fields.h"

namespace torix {
AtomSpool::AtomSpool() : block_(std::make_unique<SpooledAtom[]>(kBlockAtoms)) {}

AtomSpool::~AtomSpool() = default;

void AtomSpool::Add(std::string_view symbol, double x, double y, double z) {
  const std::uint32_t index = symbolIndex_.IndexTrimmed(symbol, symbols_);
  // Spilling waits for the next atom, so exactly 4096 atoms need no file, and the last block, even
  // a full one, is still in memory.
  if (inBlock_ == kBlockAtoms) SpillBlock();
  block_[inBlock_++] = {x, y, z, index, 0};
  ++atomCount_;
  if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
    if (!anyFinite_) {
      low_ = high_ = {x, y, z};
      anyFinite_ = true;
    }
    low_ = {std::min(low_[0], x), std::min(low_[1], y), std::min(low_[2], z)};
    high_ = {std::max(high_[0], x), std::max(high_[1], y), std::max(high_[2], z)};
  }
}

void AtomSpool::SpillBlock() {
  if (!spool_) spool_.emplace("the atoms kept for the layout");
  spool_->Write(reinterpret_cast<const char*>(block_.get()), kBlockBytes);
  ++spilledBlocks_;
  inBlock_ = 0;
}

const SpooledAtom* AtomSpool::Block(std::int64_t index) const {
  if (index == spilledBlocks_) return block_.get();  // the last one never left memory
  // One buffer serves every spilled block, so a returned pointer holds only until the next spilled
  // block is read.
  if (!readBack_) readBack_ = std::make_unique<SpooledAtom[]>(kBlockAtoms);
  char* into = reinterpret_cast<char*>(readBack_.get());
  std::size_t left = kBlockBytes;
  off_t at = static_cast<off_t>(index) * static_cast<off_t>(kBlockBytes);
  while (left > 0) {
    const ssize_t n = ::pread(spool_->Descriptor(), into, left, at);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the file ends before the block does, reported as EIO.
    if (n <= 0) throw MakeIoError(n < 0 ? errno : EIO, TemporaryFolder());
    into += n;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  return readBack_.get();
}

}  // namespace torix
