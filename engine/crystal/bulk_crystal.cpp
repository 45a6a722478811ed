/*
 * Brings a structure that was read into the form the slab code takes, and tests whether that form
 * can be cut at all. BulkCrystalOf only copies and judges nothing, so its result has to go through
 * CheckBulkCrystal before the analysis. The check throws at the first fault it meets, with the
 * crystal's name in the message.
 */
#include "engine/crystal/bulk_crystal.h"

#include <cmath>

#include "engine/crystal/slab_errors.h"

namespace torix {

std::string CrystalName(const BulkCrystal& bulk) {
  return bulk.name.empty() ? std::string("the crystal") : bulk.name;
}

namespace {

// "c", "b and c", "a, b and c": the axes that do not repeat.
std::string AxesNotPeriodic(const Cell& cell) {
  static constexpr const char* kAxisNames[3] = {"a", "b", "c"};
  std::vector<std::string> missing;
  for (int axis = 0; axis < 3; ++axis) {
    if (!cell.periodic[axis]) missing.emplace_back(kAxisNames[axis]);
  }
  std::string text;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // The last name gets " and ", those between get ", ": three missing axes give "a, b and c",
    // two give "b and c".
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text;
}

}  // namespace

void CheckBulkCrystal(const BulkCrystal& bulk) {
  const std::string name = CrystalName(bulk);
  const std::string missing = AxesNotPeriodic(bulk.cell);
  if (!missing.empty()) {
    throw SlabNotPossible(name + " has no cell periodic in " + missing +
                          ": --surface needs a bulk crystal");
  }
  const double volume = Volume(bulk.cell);
  // Either sign of the volume passes, so the handedness of the vectors does not matter. NaN needs
  // the finite test, since it compares false with 1e-6.
  if (!std::isfinite(volume) || std::abs(volume) < 1e-6) {
    throw SlabNotPossible(name + " has a flat cell (no volume): --surface needs a bulk crystal");
  }
  if (bulk.positions.empty()) {
    throw SlabNotPossible(name + " holds no atoms: --surface needs a bulk crystal");
  }
  // The loop below indexes speciesOfAtom by position, so the two lengths must agree first.
  if (bulk.speciesOfAtom.size() != bulk.positions.size()) {
    throw SlabNotPossible(name + ": every atom needs a species");
  }
  for (std::size_t atom = 0; atom < bulk.positions.size(); ++atom) {
    const int species = bulk.speciesOfAtom[atom];
    if (species < 0 || static_cast<std::size_t>(species) >= bulk.species.size()) {
      throw SlabNotPossible(name + ": atom " + std::to_string(atom + 1) + " has no species");
    }
    for (double coordinate : bulk.positions[atom]) {
      if (!std::isfinite(coordinate)) {
        throw SlabNotPossible(name + ": atom " + std::to_string(atom + 1) +
                              " has a coordinate that is not a finite number");
      }
    }
  }
}

BulkCrystal BulkCrystalOf(const PreciseStructure& structure, std::string name) {
  BulkCrystal bulk;
  bulk.name = std::move(name);
  if (structure.cell) bulk.cell = *structure.cell;
  bulk.species.reserve(structure.symbols.size());
  for (const StructureSymbol& symbol : structure.symbols) bulk.species.push_back(symbol.text);
  const std::size_t atoms = structure.AtomCount();
  bulk.speciesOfAtom.reserve(atoms);
  bulk.positions.reserve(atoms);
  for (std::size_t atom = 0; atom < atoms; ++atom) {
    // The symbol's index serves as the species index because the species were copied in the order
    // of the symbols.
    bulk.speciesOfAtom.push_back(static_cast<int>(structure.symbolOfAtom[atom]));
    // The positions lie flat, three numbers per atom: atom 2 takes entries 6, 7 and 8.
    bulk.positions.push_back({structure.positions[3 * atom], structure.positions[3 * atom + 1],
                              structure.positions[3 * atom + 2]});
  }
  return bulk;
}

}  // namespace torix
