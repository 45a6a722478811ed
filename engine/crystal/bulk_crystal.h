// A bulk crystal as the slab builder takes it: a cell periodic in three directions and
// the atoms of one cell, each an index into the species.
#pragma once

#include <string>
#include <vector>

#include "engine/model/cell.h"
#include "engine/model/structure.h"

namespace torix {

struct BulkCrystal {
  std::string name;                  // for messages ("'Cu.cif'"); empty: "the crystal"
  Cell cell;                         // all three vectors periodic
  std::vector<std::string> species;  // the distinct symbol texts
  std::vector<int> speciesOfAtom;    // index into species, one per atom
  std::vector<Vector3> positions;    // Cartesian, Å
};

// The name messages use: the given one, or "the crystal".
std::string CrystalName(const BulkCrystal& bulk);

// Raises SlabNotPossible when `bulk` is no bulk crystal: a cell not periodic in all
// three directions ("'slab.xyz' has no cell periodic in c: --surface needs a bulk
// crystal"), a flat cell, no atoms, a coordinate that is not finite.
void CheckBulkCrystal(const BulkCrystal& bulk);

// The crystal read into `structure` (read with no options, so that the coordinates
// are the file's); `name` as in BulkCrystal. A structure without a cell gives a
// BulkCrystal that CheckBulkCrystal refuses.
BulkCrystal BulkCrystalOf(const PreciseStructure& structure, std::string name);

}  // namespace torix
