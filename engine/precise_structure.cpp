/*
 * Collects a structure in memory from a sequence of calls: Header sets the title, cell and
 * expected size, Atom adds one atom at a time, Trailer completes it and Take hands it over.
 * Positions lie in one flat array of x, y, z, and each atom refers to its symbol by an index into
 * the structure's list of distinct symbols. The lookup tables behind those indexes belong to the
 * structure being built and are reset with it.
 */
#include "engine/precise_structure.h"

#include <algorithm>

#include "engine/elements.h"
#include "engine/formatters.h"

namespace torix {
namespace {

// Every atom takes at least one input line holding three number fields and a line
// end, so a file of n bytes holds fewer than n / 16 atoms.
constexpr std::uint64_t kFewestBytesPerAtom = 16;
// What a header's count may reserve when the input's size is not known.
constexpr std::uint64_t kUnboundedReserve = 1 << 16;

}  // namespace

// Works from capacities, so room reserved but not filled counts as well.
double PreciseStructure::BytesPerAtom() const {
  if (symbolOfAtom.empty()) return 0;
  double bytes = static_cast<double>(positions.capacity() * sizeof(double) +
                                     symbolOfAtom.capacity() * sizeof(std::uint32_t));
  for (const StructureSymbol& symbol : symbols) {
    bytes += static_cast<double>(sizeof(StructureSymbol) + symbol.text.capacity());
  }
  return bytes / static_cast<double>(symbolOfAtom.size());
}

PreciseStructureBuilder::PreciseStructureBuilder(ConversionOptions options,
                                                 std::uint64_t inputBytes)
    : options_(options), inputBytes_(inputBytes) {
  structure_.options = options;
}

void PreciseStructureBuilder::Header(std::int32_t AtomCount, std::int32_t, double CellA,
                                     double CellB, std::string_view Title) {
  structure_.title = std::string(Title);
  structure_.cellA = CellA;
  structure_.cellB = CellB;
  structure_.declaredAtomCount = AtomCount;
  if (AtomCount <= 0) return;
  // The declared count is only a claim, so the input's size caps what it may reserve: 1600 bytes
  // allow 1600 / 16 + 1 = 101 atoms, even if the header says a million. Further atoms still fit,
  // as the vectors grow.
  const std::uint64_t most =
      inputBytes_ > 0 ? inputBytes_ / kFewestBytesPerAtom + 1 : kUnboundedReserve;
  const auto reserve = static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(AtomCount), most));
  structure_.positions.reserve(3 * reserve);
  structure_.symbolOfAtom.reserve(reserve);
}

void PreciseStructureBuilder::Atom(std::string_view Symbol, double X, double Y, double Z) {
  // Runs before the insert, so the stored position is the one the options leave.
  ApplyOptions(options_, X, Y, Z);
  const std::uint32_t symbol = SymbolIndex(Symbol);
  structure_.positions.insert(structure_.positions.end(), {X, Y, Z});
  structure_.symbolOfAtom.push_back(symbol);
}

// The cell given here replaces the header's.
void PreciseStructureBuilder::Trailer(std::int32_t, double CellA, double CellB) {
  structure_.cellA = CellA;
  structure_.cellB = CellB;
  structure_.complete = true;
}

PreciseStructure PreciseStructureBuilder::Take() {
  PreciseStructure taken = std::move(structure_);
  // A moved-from structure has unspecified contents, so a fresh one takes its place and gets the
  // options again.
  structure_ = PreciseStructure{};
  structure_.options = options_;
  // The remembered indexes point into the symbol list just handed over; kept, they would reach
  // past the end of the new, empty list.
  packedCount_ = 0;
  symbolIndex_.clear();
  return taken;
}

// The length sits in the top byte and the text below it, first byte lowest: "C" becomes
// 0x0100000000000043. This leaves room for seven bytes of text.
std::uint64_t PreciseStructureBuilder::Pack(std::string_view text) {
  std::uint64_t key = std::uint64_t{text.size()} << 56;
  for (std::size_t i = 0; i < text.size(); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return key;
}

std::uint32_t PreciseStructureBuilder::SymbolIndex(std::string_view text) {
  if (text.size() <= kPackedLength) [[likely]] {
    const std::uint64_t key = Pack(text);
    for (std::size_t i = 0; i < packedCount_; ++i) {
      if (packedKeys_[i] == key) {
        ++structure_.symbols[packedIndex_[i]].atomCount;
        return packedIndex_[i];
      }
    }
  }
  // A miss above does not prove the text new: it may be too long to pack or have come after the
  // packed table was full.
  return FindOrAddSymbol(text);
}

std::uint32_t PreciseStructureBuilder::FindOrAddSymbol(std::string_view text) {
  std::vector<StructureSymbol>& symbols = structure_.symbols;
  const auto [entry, added] =
      symbolIndex_.emplace(std::string(text), static_cast<std::uint32_t>(symbols.size()));
  const std::uint32_t index = entry->second;
  if (added) {
    symbols.push_back({std::string(text), ElementNumber(text), 0});
    // Once the table is full, later short texts are found through the map alone.
    if (text.size() <= kPackedLength && packedCount_ < kPackedSymbols) {
      packedKeys_[packedCount_] = Pack(text);
      packedIndex_[packedCount_] = index;
      ++packedCount_;
    }
  }
  ++symbols[index].atomCount;
  return index;
}

}  // namespace torix
