// A structure held in memory: the values a reader passes on (title, cell, atoms), with
// every atom's coordinates as a conversion would write them, i.e. with Mirror z and
// Transpose x and y applied. One model in two precisions, filled by one builder:
// - Structure, for looking at it (the preview): single precision, 16 bytes per atom;
// - PreciseStructure, for computing with it (the Python module): every coordinate in
//   double precision as the reader parsed it, the positions in one block (x, y, z of
//   atom 0, then of atom 1, ...) that can be handed on without a copy; 28 bytes per
//   atom.
// Each atom's symbol is an index into the few distinct symbol texts. Plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/atom_sink.h"
#include "engine/model/cell.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/model/large_block_allocator.h"
#include "engine/model/symbol_interner.h"

namespace torix {

// What both precisions keep besides the atoms.
struct StructureFacts {
  InputKind kind = InputKind::Unknown;
  std::string title;
  double cellA = 0, cellB = 0;         // the unit-cell lengths along x and y; 0 where none is given
  std::optional<Cell> cell;            // the whole cell, where the file gives more than a and b
  std::int32_t declaredAtomCount = 0;  // the atom count of the header
  ConversionOptions options;           // applied to every atom
  std::vector<StructureSymbol> symbols;  // the distinct symbol texts, in order of appearance
  bool complete = false;                 // the reader passed on its trailer
  std::string stopReason;                // why the reader stopped; empty when it completed

  // Bytes the distinct symbols hold.
  double SymbolBytes() const;
};

// Coordinates in single precision: a picture needs no more, and it halves the memory.
// A value beyond the float range is kept as an infinity (the preview does not draw it).
struct StructureAtom {
  float x, y, z;
  std::uint32_t symbol;  // index into Structure::symbols
};
static_assert(sizeof(StructureAtom) == 16);

struct Structure : StructureFacts {
  std::vector<StructureAtom, LargeBlockAllocator<StructureAtom>> atoms;

  // Bytes held per atom, all storage included (for the figures of the preview).
  double BytesPerAtom() const;
};

struct PreciseStructure : StructureFacts {
  std::vector<double, LargeBlockAllocator<double>> positions;  // 3 per atom
  std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> symbolOfAtom;

  std::size_t AtomCount() const { return symbolOfAtom.size(); }
  // Bytes held per atom, all storage included.
  double BytesPerAtom() const;
};

// The in-memory end of what readers pass on: header, atoms and trailer, as the text
// layouts receive them, kept in a Structure or a PreciseStructure. It applies the
// options exactly as the atom-line formatter does.
template <typename Kept>
class BasicStructureBuilder final : public AtomSink {
 public:
  // `inputBytes` bounds the memory reserved from a header's atom count: every atom
  // takes a line of the input, so a header that claims more atoms than the file can
  // hold reserves no more than the file's size allows (0: no bound known).
  BasicStructureBuilder(ConversionOptions options, std::uint64_t inputBytes);

  void Header(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
              std::string_view Title) override;
  // Out of line, so that the text path of a reader's atom loop, which branches
  // around this call, keeps its own registers and code.
  void Atom(std::string_view Symbol, double X, double Y, double Z) override;
  void Trailer(std::int32_t AtomCount, double CellA, double CellB) override;
  void SetCell(const Cell& cell) override { structure_.cell = cell; }

  // What was built so far; the builder is left empty.
  Kept Take();
  const Kept& Peek() const { return structure_; }

  // The nearest float, or an infinity for a value beyond the float range.
  static float ToFloat(double value);

 private:
  ConversionOptions options_;
  std::uint64_t inputBytes_;
  Kept structure_;
  SymbolInterner symbols_;
};

extern template class BasicStructureBuilder<Structure>;
extern template class BasicStructureBuilder<PreciseStructure>;
using StructureBuilder = BasicStructureBuilder<Structure>;
using PreciseStructureBuilder = BasicStructureBuilder<PreciseStructure>;

// How many atoms a header's count may reserve room for: the count, but no more than
// an input of `inputBytes` can hold (0: size not known, a modest bound); 0 for a count
// of 0 or less.
std::size_t AtomsToReserve(std::int32_t declaredCount, std::uint64_t inputBytes);

// Smallest and largest coordinates of the atoms whose coordinates are all finite.
struct StructureBounds {
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
  std::int64_t drawable = 0;  // atoms with finite coordinates
};
StructureBounds BoundsOf(const Structure& structure);

}  // namespace torix
