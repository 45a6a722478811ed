/*
 * Builds an in-memory structure from a reader's calls, in single or double precision, and measures
 * the result. One builder template serves both kinds; a compile-time branch on the kind picks how
 * the room is reserved and how an atom is stored. The header comes first, since it sets the
 * reserve, then the atoms, then the trailer, which alone sets the complete flag. BoundsOf works on
 * the finished single-precision atoms.
 */
#include "engine/model/structure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace torix {
namespace {

// Every atom takes at least one input line holding three number fields and a line
// end, so a file of n bytes holds fewer than n / 16 atoms.
constexpr std::uint64_t kFewestBytesPerAtom = 16;
// What a header's count may reserve when the input's size is not known.
constexpr std::uint64_t kUnboundedReserve = 1 << 16;

}  // namespace

std::size_t AtomsToReserve(std::int32_t declaredCount, std::uint64_t inputBytes) {
  if (declaredCount <= 0) return 0;
  // An input of 1600 bytes reserves at most 101 atoms even if its header claims a million. This
  // limits the reserve only: the vectors still grow if more atoms arrive.
  const std::uint64_t most =
      inputBytes > 0 ? inputBytes / kFewestBytesPerAtom + 1 : kUnboundedReserve;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(declaredCount), most));
}

double StructureFacts::SymbolBytes() const {
  double bytes = 0;
  for (const StructureSymbol& symbol : symbols) {
    // Adds the text's capacity to the size of the entry itself; a string that stores short text
    // inside itself has those bytes counted twice.
    bytes += static_cast<double>(sizeof(StructureSymbol) + symbol.text.capacity());
  }
  return bytes;
}

double Structure::BytesPerAtom() const {
  if (atoms.empty()) return 0;
  // Uses capacity, so a generous reserve shows up as more than 16 bytes per atom.
  const double bytes = static_cast<double>(atoms.capacity() * sizeof(StructureAtom));
  return (bytes + SymbolBytes()) / static_cast<double>(atoms.size());
}

double PreciseStructure::BytesPerAtom() const {
  if (symbolOfAtom.empty()) return 0;
  const double bytes = static_cast<double>(positions.capacity() * sizeof(double) +
                                           symbolOfAtom.capacity() * sizeof(std::uint32_t));
  return (bytes + SymbolBytes()) / static_cast<double>(symbolOfAtom.size());
}

template <typename Kept>
BasicStructureBuilder<Kept>::BasicStructureBuilder(ConversionOptions options,
                                                   std::uint64_t inputBytes)
    : options_(options), inputBytes_(inputBytes) {
  structure_.options = options;
}

template <typename Kept>
void BasicStructureBuilder<Kept>::Header(std::int32_t AtomCount, std::int32_t, double CellA,
                                         double CellB, std::string_view Title) {
  structure_.title = std::string(Title);
  structure_.cellA = CellA;
  structure_.cellB = CellB;
  structure_.declaredAtomCount = AtomCount;
  const std::size_t reserve = AtomsToReserve(AtomCount, inputBytes_);
  // The else branch expects positions and symbolOfAtom, so another kept type would need those
  // members or a branch of its own.
  if constexpr (std::is_same_v<Kept, Structure>) {
    structure_.atoms.reserve(reserve);
  } else {
    structure_.positions.reserve(3 * reserve);
    structure_.symbolOfAtom.reserve(reserve);
  }
}

template <typename Kept>
void BasicStructureBuilder<Kept>::Atom(std::string_view Symbol, double X, double Y, double Z) {
  // Runs before anything is stored, while the coordinates are still doubles, so both kinds get the
  // same treatment and rounding to float comes last.
  ApplyOptions(options_, X, Y, Z);
  if constexpr (std::is_same_v<Kept, Structure>) {
    structure_.atoms.push_back(
        {ToFloat(X), ToFloat(Y), ToFloat(Z), symbols_.Index(Symbol, structure_.symbols)});
  } else {
    const std::uint32_t symbol = symbols_.Index(Symbol, structure_.symbols);
    structure_.positions.insert(structure_.positions.end(), {X, Y, Z});
    structure_.symbolOfAtom.push_back(symbol);
  }
}

template <typename Kept>
void BasicStructureBuilder<Kept>::Trailer(std::int32_t, double CellA, double CellB) {
  structure_.cellA = CellA;
  structure_.cellB = CellB;
  structure_.complete = true;
}

template <typename Kept>
Kept BasicStructureBuilder<Kept>::Take() {
  Kept taken = std::move(structure_);
  // Moving does not reset plain numbers and flags, so a new structure replaces the old one. The
  // interner is cleared as well, because its indices refer to the symbol list that has just been
  // handed out.
  structure_ = Kept{};
  structure_.options = options_;
  symbols_.Clear();
  return taken;
}

template <typename Kept>
float BasicStructureBuilder<Kept>::ToFloat(double value) {
  // Converting a double outside the float range is undefined in C++, so such values are caught
  // first: 1e39 becomes infinity. NaN fails both comparisons and reaches the cast.
  constexpr double kMost = std::numeric_limits<float>::max();
  if (value > kMost) return std::numeric_limits<float>::infinity();
  if (value < -kMost) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);  // NaN stays NaN
}

// The member definitions are visible in this source file alone and the header declares both
// instantiations extern, so without these two lines users of the builders would not link.
template class BasicStructureBuilder<Structure>;
template class BasicStructureBuilder<PreciseStructure>;

StructureBounds BoundsOf(const Structure& structure) {
  StructureBounds bounds;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Starting from inverted infinities lets the first finite atom set both ends on each axis.
  float low[3] = {kInf, kInf, kInf}, high[3] = {-kInf, -kInf, -kInf};
  for (const StructureAtom& atom : structure.atoms) {
    // One coordinate that is not finite drops the whole atom, so the three axes describe the same
    // set of atoms.
    if (!std::isfinite(atom.x) || !std::isfinite(atom.y) || !std::isfinite(atom.z)) continue;
    const float at[3] = {atom.x, atom.y, atom.z};
    for (int axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], at[axis]);
      high[axis] = std::max(high[axis], at[axis]);
    }
    ++bounds.drawable;
  }
  // Returns the zero defaults, so the inverted infinities never reach the caller.
  if (bounds.drawable == 0) return bounds;
  for (int axis = 0; axis < 3; ++axis) {
    bounds.low[axis] = low[axis];
    bounds.high[axis] = high[axis];
  }
  return bounds;
}

}  // namespace torix
