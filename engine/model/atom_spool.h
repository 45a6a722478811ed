// Atoms kept aside until the whole structure is known, for the layouts that write
// something about all atoms before the first of them (the cell's extent, the count of
// each species): each atom is 32 bytes in a block of memory that, once full, goes to a
// temporary file without a name (so nothing is left behind however the program ends),
// and the atoms are read back, as often as a layout needs, in the order they came.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/unnamed_spool.h"
#include "engine/model/symbol_interner.h"

namespace torix {

struct SpooledAtom {
  double x, y, z;
  std::uint32_t symbol;  // index into AtomSpool::Symbols()
  std::uint32_t unused;
};
static_assert(sizeof(SpooledAtom) == 32);

// One distinct symbol (trimmed) and how many atoms carry it.
using SpooledSymbol = StructureSymbol;

class AtomSpool {
 public:
  AtomSpool();
  ~AtomSpool();
  AtomSpool(const AtomSpool&) = delete;
  AtomSpool& operator=(const AtomSpool&) = delete;

  // Raises IoError when the temporary file cannot be made or written.
  void Add(std::string_view symbol, double x, double y, double z);

  std::int64_t AtomCount() const { return atomCount_; }
  // The distinct symbols in the order of their first atom.
  const std::vector<SpooledSymbol>& Symbols() const { return symbols_; }
  // Smallest and largest finite coordinate on each axis; both 0 without such atoms.
  const std::array<double, 3>& Low() const { return low_; }
  const std::array<double, 3>& High() const { return high_; }

  // Calls `visit(const SpooledAtom&)` for every atom in order. Raises IoError.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    std::int64_t left = atomCount_;
    for (std::int64_t block = 0; left > 0; ++block) {
      const SpooledAtom* atoms = Block(block);
      const std::int64_t count = left < kBlockAtoms ? left : kBlockAtoms;
      for (std::int64_t i = 0; i < count; ++i) visit(atoms[i]);
      left -= count;
    }
  }

 private:
  // 128 KiB of atoms: small, since each page a conversion touches first costs a fault
  // (tens of microseconds on some virtual machines), yet few calls write and read the
  // file.
  static constexpr std::int64_t kBlockAtoms = 1 << 12;
  static constexpr std::size_t kBlockBytes = sizeof(SpooledAtom) * kBlockAtoms;

  const SpooledAtom* Block(std::int64_t index) const;  // reads block `index` back
  void SpillBlock();

  std::unique_ptr<SpooledAtom[]> block_;             // the block being filled
  mutable std::unique_ptr<SpooledAtom[]> readBack_;  // a spilled block read back
  std::int64_t inBlock_ = 0;
  std::int64_t spilledBlocks_ = 0;
  std::int64_t atomCount_ = 0;
  std::optional<UnnamedSpool> spool_;  // the temporary file, once the first block is full
  std::vector<SpooledSymbol> symbols_;
  SymbolInterner symbolIndex_;
  std::array<double, 3> low_{}, high_{};
  bool anyFinite_ = false;
};

}  // namespace torix
