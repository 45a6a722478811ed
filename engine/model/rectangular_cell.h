// TORIX crystal files hold a rectangular cell: a along x, b along y. A cell of any
// other shape is either refused with the way out, or replaced by its smallest
// rectangular supercell in the ab plane.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/model/cell.h"

namespace torix {

// True when a lies along x and b along y (within rounding).
bool IsRectangularAlongXY(const Cell& cell);

// Why the cell cannot be written as a TORIX crystal's a and b ("the cell's gamma of
// 120 degrees cannot be written: ..."), naming --rectangular as the way out; empty
// when it can.
std::string RectangularCellProblem(const Cell& cell);

// Integer combinations of a and b: A = m[0][0] a + m[0][1] b, B = m[1][0] a + m[1][1] b.
struct Supercell {
  std::array<std::array<int, 2>, 2> multiples{};
  int copies = 1;  // |det m|: how many cells the supercell holds
};

// The smallest supercell of integer combinations of a and b (each multiple from -6 to
// 6) whose A and B stand at right angles; none when no combination in that range is
// rectangular.
std::optional<Supercell> SmallestRectangularSupercell(const Cell& cell);

// "a x a+2b" for the message that says which combination was used.
std::string SupercellText(const Supercell& supercell);

// A cell the TORIX crystal layout cannot hold; what() names the angle or the edge.
class CellNotWritable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lengths a and b of the cell whose edge vectors are the rows of `rows`, when a
// lies along x and b along y; raises CellNotWritable otherwise, with the command line's
// text (RectangularCellProblem). All zero rows stand for no cell and give a and b of 0.
struct LengthsAlongXY {
  double a = 0, b = 0;
};
LengthsAlongXY RectangularLengths(const double (&rows)[3][3]);

}  // namespace torix
