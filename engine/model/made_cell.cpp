/*
 * Builds a cell from two given lengths and the z range of the atoms, found in one pass over every
 * third coordinate.
 */
#include "engine/model/made_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torix {

MadeCell MadeCellOf(double cellA, double cellB, std::span<const double> positions) {
  MadeCell cell;
  if (cellA == 0 && cellB == 0) return cell;
  cell.present = true;
  cell.a = cellA;
  cell.b = cellB;
  // Without a finite z, low stays above high and c becomes the vacuum alone; z from 1 to 5 gives
  // 14.
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (std::size_t z = 2; z < positions.size(); z += 3) {
    if (!std::isfinite(positions[z])) continue;
    low = std::min(low, positions[z]);
    high = std::max(high, positions[z]);
  }
  cell.c = MadeEdge(low <= high ? high - low : 0, kDefaultVacuum);
  return cell;
}

}  // namespace torix
