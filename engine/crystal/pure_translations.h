// A crystal's pure translations: the lattice vectors of its primitive cell that a file
// holding a supercell hides. spglib finds them too, but its search over a supercell of
// a symmetric crystal (copper's 1,000-atom 5 x 5 x 10 block) takes a quarter of a
// second; this one checks a candidate only when it is new to the lattice found so far,
// and looks atoms up in a grid, so the same block takes milliseconds. spglib then
// analyses the small cell. The tolerance is half spglib's, so that whatever is taken
// here spglib would take too; what is missed here, spglib still finds.
#pragma once

#include <vector>

#include "engine/model/cell.h"
#include "engine/crystal/bulk_crystal.h"

namespace torix {

struct TranslationReduction {
  Cell cell;                        // the input's cell divided by the translations found
  std::vector<int> atomOf;          // for each input atom, its atom in the small cell
  std::vector<int> firstAtom;       // for each atom of the small cell, its first input atom
  std::vector<int> species;         // for each atom of the small cell
  std::vector<Vector3> fractional;  // its fractional coordinates in the small cell
  int translations = 1;             // lattice points of the small cell in the input's cell
};

// The smallest cell the pure translations of `bulk` (within `tolerance` Å) allow; the
// input's own cell where there are none. `bulk` must pass CheckBulkCrystal.
TranslationReduction ReduceByPureTranslations(const BulkCrystal& bulk, double tolerance);

}  // namespace torix
