// What the slab builder tells the user: the note on the crystal's symmetry, the summary
// line of a slab written, and the listing of --terminations.
#pragma once

#include <string>

#include "engine/crystal/crystal_face.h"
#include "engine/crystal/slab.h"

namespace torix {

// "'Cu.cif': space group Fm-3m (225), conventional cell 3.615 x 3.615 x 3.615 Å,
// 90 x 90 x 90 degrees" (the cell as the file gives it).
std::string SymmetryNote(const CrystalFace& face);

// "(1 1 1) face of 'Cu.cif', Fm-3m (225): cell 5.112 x 8.854 Å, 6 planes, 48 atoms,
// 10.435 Å deep".
std::string SlabSummaryText(const CrystalFace& face, const SlabPlan& plan);

// A heading line and one line per termination: K, the top plane's composition per
// cell, its atoms per Å², the spacing to the next plane down and the bonds per cell
// the cut above it breaks. Lines end in "\n".
std::string TerminationsText(const CrystalFace& face);

}  // namespace torix
