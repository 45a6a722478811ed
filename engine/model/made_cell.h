// The cell as far as the engine knows it: TORIX files and PDB CRYST1 records give the
// lengths a (along x) and b (along y) of a rectangular cell that repeats in x and y;
// the third edge, along z, is made to hold the atoms with room to spare. Also the
// other way: whether a cell given as three vectors is one the layouts can hold.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/model/cell.h"

namespace torix {

// Room added above and below nothing: the height c of the cell is the extent of the
// atoms in z plus this many angstroms.
inline constexpr double kCellRoomInZ = 10.0;

struct PlaneCell {
  bool present = false;  // false where a and b are both 0 (Alchemy, PDB without CRYST1)
  double a = 0, b = 0, c = 0;
};

// The cell of a structure with cell lengths `cellA` and `cellB` and the positions
// (x, y, z per atom): a x b x (z extent + kCellRoomInZ). Atoms with a z that is not
// finite are left out of the extent.
PlaneCell PlaneCellOf(double cellA, double cellB, std::span<const double> positions);

// A cell the TORIX crystal layout cannot hold; what() names the angle or the edge.
class CellNotWritable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lengths a and b of the cell whose edge vectors are the rows of `rows`, when a
// lies along x and b along y; raises CellNotWritable otherwise, with the command line's
// text (RectangularCellProblem). All zero rows stand for no cell and give a and b of 0.
struct PlaneLengths {
  double a = 0, b = 0;
};
PlaneLengths RectangularLengths(const double (&rows)[3][3]);

}  // namespace torix
