/*
 * Collects a reader's header, atoms and trailer into one structure with double coordinates. The
 * header sets the title and reserves room, each atom appends three coordinates and one symbol
 * index, and the trailer marks the structure complete. Take hands the result over and readies the
 * builder for another.
 */
#include "engine/model/precise_structure.h"

#include "engine/model/conversion_options.h"

namespace torix {

double PreciseStructure::BytesPerAtom() const {
  if (symbolOfAtom.empty()) return 0;
  // Capacities, not sizes, are counted, so room reserved but unused raises the figure.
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
  const std::size_t reserve = AtomsToReserve(AtomCount, inputBytes_);
  structure_.positions.reserve(3 * reserve);
  structure_.symbolOfAtom.reserve(reserve);
}

void PreciseStructureBuilder::Atom(std::string_view Symbol, double X, double Y, double Z) {
  ApplyOptions(options_, X, Y, Z);
  const std::uint32_t symbol = symbols_.Index(Symbol, structure_.symbols);
  // Both arrays grow together: atom i has its coordinates at 3i to 3i + 2 and its symbol at i.
  structure_.positions.insert(structure_.positions.end(), {X, Y, Z});
  structure_.symbolOfAtom.push_back(symbol);
}

void PreciseStructureBuilder::Trailer(std::int32_t, double CellA, double CellB) {
  // The trailer's lengths replace those of the header.
  structure_.cellA = CellA;
  structure_.cellB = CellB;
  structure_.complete = true;
}

PreciseStructure PreciseStructureBuilder::Take() {
  PreciseStructure taken = std::move(structure_);
  // A move alone would leave the numbers and the complete flag of the old structure behind, so a
  // fresh one is assigned and given the options again.
  structure_ = PreciseStructure{};
  structure_.options = options_;
  symbols_.Clear();
  return taken;
}

}  // namespace torix
