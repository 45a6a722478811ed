// What a conversion does to every atom's coordinates, the window's Mirror z and
// Transpose x and y, and how: to a point (an atom line, a structure kept in memory and
// a layout written whole apply it alike) and to a cell (the same crystal, moved).
#pragma once

#include <utility>

#include "engine/model/cell.h"

namespace torix {

struct ConversionOptions {
  bool MirrorZ = false;      // negate z
  bool TransposeXY = false;  // exchange x and y
};

// The coordinates as an atom line writes them: MirrorZ (z becomes -z), then
// TransposeXY (x and y change places).
inline void ApplyOptions(const ConversionOptions& options, double& X, double& Y, double& Z) {
  if (options.MirrorZ) Z = -Z;
  if (options.TransposeXY) std::swap(X, Y);
}

// The cell of the transformed atoms: each vector transformed as a point. Either
// transform alone is a mirror and turns a right-handed cell left-handed; a and b (with
// whether they repeat) then change places, which describes the same lattice with a
// right-handed cell again. Both together are a rotation and keep the cell as it is. A
// cell that was left-handed comes out right-handed too; one without a volume (no c)
// follows the mirror rule.
inline Cell TransformCell(const ConversionOptions& options, const Cell& cell) {
  if (!options.MirrorZ && !options.TransposeXY) return cell;
  Cell moved = cell;
  for (Vector3& v : moved.vectors) {
    ApplyOptions(options, v[0], v[1], v[2]);
    for (double& component : v) component += 0.0;  // -0 written as 0
  }
  const double volume = Volume(moved);
  if (volume < 0 || (volume == 0 && options.MirrorZ != options.TransposeXY)) {
    std::swap(moved.vectors[0], moved.vectors[1]);
    std::swap(moved.periodic[0], moved.periodic[1]);
  }
  return moved;
}

}  // namespace torix
