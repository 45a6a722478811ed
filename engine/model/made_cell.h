// The cell of a file that gives only the lengths a (along x) and b (along y) of a
// rectangular cell that repeats in x and y (TORIX files, a PDB CRYST1 as the TORIX
// layouts read it): its third edge, along z, is made to hold the atoms with room to
// spare, the vacuum. The box of a file without any cell, for a layout that needs one,
// is made by the same rule.
#pragma once

#include <span>

namespace torix {

// Å of vacuum added to the atoms' extent where an edge is made; --vacuum sets another
// for a conversion.
inline constexpr double kDefaultVacuum = 10;

// The length of an edge the file does not give: the atoms' extent along it plus the
// vacuum.
constexpr double MadeEdge(double extent, double vacuum) { return extent + vacuum; }

struct MadeCell {
  bool present = false;  // false where a and b are both 0 (Alchemy, PDB without CRYST1)
  double a = 0, b = 0, c = 0;
};

// The cell of a structure with cell lengths `cellA` and `cellB` and the positions
// (x, y, z per atom): a x b x MadeEdge(z extent, kDefaultVacuum). Atoms with a z that
// is not finite are left out of the extent.
MadeCell MadeCellOf(double cellA, double cellB, std::span<const double> positions);

}  // namespace torix
