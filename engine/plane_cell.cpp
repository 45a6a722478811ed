/*
 * Decides which cells a TORIX crystal can hold, a rectangle with a along x and b along y, and
 * reduces them to plain lengths. PlaneCellOf starts from two known lengths and takes the height
 * from the atoms, while RectangularLengths starts from three row vectors and throws
 * CellNotWritable with the reason when they do not fit.
 */
#include "engine/plane_cell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace torix {
namespace {

// Cells made from lengths and angles carry rounding of about 1e-15 of their size;
// this leaves that alone and refuses any real tilt.
constexpr double kRelativeTolerance = 1e-9;

double Length(const double (&v)[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::string Shortest(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

// Two zero lengths mean no cell. Otherwise c is the spread of the atoms in z plus kCellRoomInZ:
// atoms at z = 1 and z = 4 give 3 plus that room.
PlaneCell PlaneCellOf(double cellA, double cellB, std::span<const double> positions) {
  PlaneCell cell;
  if (cellA == 0 && cellB == 0) return cell;
  cell.present = true;
  cell.a = cellA;
  cell.b = cellB;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t z = 2; z < positions.size(); z += 3) {
    if (!std::isfinite(positions[z])) continue;
    low = std::min(low, positions[z]);
    high = std::max(high, positions[z]);
  }
  // Without a finite z, low is still +infinity and high -infinity, so the spread counts as 0.
  cell.c = (low <= high ? high - low : 0) + kCellRoomInZ;
  return cell;
}

std::string NonRectangularCellMessage(double gammaDegrees) {
  return "the cell's gamma of " + Shortest(gammaDegrees) +
         " degrees cannot be written: a TORIX crystal holds a rectangular a x b cell";
}

PlaneLengths RectangularLengths(const double (&rows)[3][3]) {
  const auto& a = rows[0];
  const auto& b = rows[1];
  const double lengthA = Length(a), lengthB = Length(b);
  // Only three zero rows mean no cell; a zero a or b beside a nonzero third row is refused below.
  if (lengthA == 0 && lengthB == 0 && Length(rows[2]) == 0) return {};
  if (!std::isfinite(lengthA) || !std::isfinite(lengthB) || lengthA == 0 || lengthB == 0) {
    throw CellNotWritable(
        "the cell's a and b must be finite and not 0 to be written: "
        "a TORIX crystal holds a rectangular a x b cell");
  }
  // The cosine is 0 at a right angle; a gamma of 60 degrees gives 0.5 and is refused.
  const double cosGamma = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (lengthA * lengthB);
  if (std::fabs(cosGamma) > kRelativeTolerance) {
    // Rounding can push the quotient of parallel vectors just past 1, where acos would return NaN.
    const double gamma = std::acos(std::clamp(cosGamma, -1.0, 1.0)) * 180 / std::numbers::pi;
    throw CellNotWritable(NonRectangularCellMessage(gamma));
  }
  // A right angle is not enough: a rectangle turned in the plane, or one with a along -x, passes
  // the test above and is stopped here.
  const bool aAlongX = a[0] > 0 && std::fabs(a[1]) <= kRelativeTolerance * lengthA &&
                       std::fabs(a[2]) <= kRelativeTolerance * lengthA;
  const bool bAlongY = b[1] > 0 && std::fabs(b[0]) <= kRelativeTolerance * lengthB &&
                       std::fabs(b[2]) <= kRelativeTolerance * lengthB;
  if (!aAlongX || !bAlongY) {
    throw CellNotWritable(
        "the cell's a (" + Shortest(a[0]) + ", " + Shortest(a[1]) + ", " + Shortest(a[2]) +
        ") and b (" + Shortest(b[0]) + ", " + Shortest(b[1]) + ", " + Shortest(b[2]) +
        ") cannot be written: a TORIX crystal holds a cell with a along x and b along y");
  }
  return {a[0], b[1]};
}

}  // namespace torix
