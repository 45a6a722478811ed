// A structure held in memory for programs that compute with it (the Python module):
// the values a reader passes on, with every coordinate in double precision as the
// reader parsed it and the options applied as an atom line would apply them. The
// positions lie in one block (x, y, z of atom 0, then of atom 1, ...) that can be
// handed on without a copy; each atom's symbol is an index into the few distinct
// symbol texts. 28 bytes per atom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/atom_sink.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/model/large_block_allocator.h"
#include "engine/model/structure.h"
#include "engine/model/symbol_interner.h"

namespace torix {

struct PreciseStructure {
  InputKind kind = InputKind::Unknown;
  std::string title;
  double cellA = 0, cellB = 0;         // the unit-cell lengths along x and y; 0 where none is given
  std::optional<Cell> cell;            // the whole cell, where the file gives more than a and b
  std::int32_t declaredAtomCount = 0;  // the atom count of the header
  ConversionOptions options;           // applied to every atom
  std::vector<double, LargeBlockAllocator<double>> positions;  // 3 per atom
  std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> symbolOfAtom;
  std::vector<StructureSymbol> symbols;  // the distinct symbol texts, in order of appearance
  bool complete = false;                 // the reader passed on its trailer
  std::string stopReason;                // why the reader stopped; empty when it completed

  std::size_t AtomCount() const { return symbolOfAtom.size(); }
  // Bytes held per atom, all storage included.
  double BytesPerAtom() const;
};

class PreciseStructureBuilder final : public AtomSink {
 public:
  // `inputBytes` bounds what a header's atom count may reserve, as in StructureBuilder.
  PreciseStructureBuilder(ConversionOptions options, std::uint64_t inputBytes);

  void Header(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
              std::string_view Title) override;
  void Atom(std::string_view Symbol, double X, double Y, double Z) override;
  void Trailer(std::int32_t AtomCount, double CellA, double CellB) override;
  void SetCell(const Cell& cell) override { structure_.cell = cell; }

  // What was built so far; the builder is left empty.
  PreciseStructure Take();

 private:
  ConversionOptions options_;
  std::uint64_t inputBytes_;
  PreciseStructure structure_;
  SymbolInterner symbols_;
};

}  // namespace torix
