// The one place that asks spglib about a bulk crystal: its space group, its
// conventional standard cell, and one atom of each kind in its primitive cell. Miller
// indices refer to that conventional cell, so (1 1 1) of copper is the cubic (111)
// whether the file holds the cubic cell or the primitive fcc cell.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/crystal/bulk_crystal.h"
#include "engine/model/cell.h"

namespace torix {

// How far apart (Å) two positions may be and still count as the same under a symmetry
// operation. Files round their coordinates: CIF fractions to four decimals (0.3333 for
// 1/3, up to 1e-3 Å off on a 20 Å axis), PDB to a thousandth of an Å on each axis, so
// two rounded atoms related by a translation can be 1.5e-3 Å off; spglib's own
// default of 1e-5 would miss the symmetry of most such files. 1e-2 Å (the usual
// tolerance of crystallographic tools) finds it and is still far below any real
// displacement. The positions are kept as given, not symmetrized.
inline constexpr double kSymmetryTolerance = 1e-2;

struct PrimitiveAtom {
  int species = 0;
  Vector3 conventional{};  // fractional coordinates in the conventional cell
};

struct CrystalSymmetry {
  int spaceGroupNumber = 0;
  std::string internationalSymbol;  // "Fm-3m", "P6_3mc"
  char centering = 'P';             // P, A, B, C, I, F or R (hexagonal axes)
  // The conventional standard cell in the input's own orientation and origin: the
  // input's vectors through spglib's transformation, as the file gives them (not
  // idealized).
  Cell conventionalCell;
  // The same cell as its symmetry makes it (spglib's idealized standard cell, in
  // spglib's standard orientation): right angles and equal lengths that the symmetry
  // requires are exact, so a rectangle of the lattice is found as one even where the
  // file's coordinates were rounded. The slab is measured with these vectors.
  std::array<Vector3, 3> idealVectors{};
  // One atom of the input for each atom of the primitive cell, in the conventional
  // cell's fractional coordinates (the standard origin).
  std::vector<PrimitiveAtom> primitiveAtoms;
};

// Raises SlabNotPossible when spglib cannot analyse the crystal (two atoms closer than
// the tolerance, a cell it cannot reduce), with its reason. `bulk` must pass
// CheckBulkCrystal.
CrystalSymmetry AnalyseCrystal(const BulkCrystal& bulk, double tolerance = kSymmetryTolerance);

// True for the trigonal and hexagonal space groups (143-194), whose conventional cell
// has hexagonal axes: the ones Miller-Bravais indices (H K I L) are made for.
bool HasHexagonalAxes(const CrystalSymmetry& symmetry);

}  // namespace torix
