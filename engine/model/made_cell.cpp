#include "engine/model/made_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/model/rectangular_cell.h"

namespace torix {
namespace {

double Length(const Vector3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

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
  cell.c = (low <= high ? high - low : 0) + kCellRoomInZ;
  return cell;
}

PlaneLengths RectangularLengths(const double (&rows)[3][3]) {
  Cell cell;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) cell.vectors[i][j] = rows[i][j];
  }
  const auto& [a, b, c] = cell.vectors;
  const double lengthA = Length(a), lengthB = Length(b);
  if (lengthA == 0 && lengthB == 0 && Length(c) == 0) return {};
  if (!std::isfinite(lengthA) || !std::isfinite(lengthB) || lengthA == 0 || lengthB == 0) {
    throw CellNotWritable(
        "the cell's a and b must be finite and not 0 to be written: a TORIX crystal holds a "
        "rectangular a x b cell");
  }
  const std::string problem = RectangularCellProblem(cell);
  if (!problem.empty()) throw CellNotWritable(problem);
  return {lengthA, lengthB};
}

}  // namespace torix
