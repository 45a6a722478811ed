// The smallest rectangular cell of a face's in-plane lattice: two lattice vectors at an
// exact right angle, each at most kMostCellSide long, spanning the least area (ties:
// the one closest to square, then the x vector along the fewest conventional axes and
// with the conventional fractions last in lexicographic order, so that the same crystal
// gives the same cell whatever cell the file holds). A lattice without one gets the pair of lattice
// vectors closest to a right angle, for the message that refuses it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/model/cell.h"
#include "engine/crystal/integer_vectors.h"
#include "engine/crystal/surface_lattice.h"

namespace torix {

inline constexpr double kMostCellSide = 50;  // Å

// Two lattice vectors are at a right angle when |cos| of their angle is below this.
// The metric is the idealized one (CrystalSymmetry::idealVectors), so a right angle
// the symmetry requires comes out to about 1e-15 however the file rounded its
// coordinates; and two distinct lattice directions within 50 Å differ in sine by at
// least the cell area over 50², above 1e-4 for any real face, so the tolerance can
// neither take a near miss for a right angle at any visible strain nor miss one.
inline constexpr double kRightAngleTolerance = 1e-9;

struct SurfaceRectangle {
  // The sides in conventional sixths: a along x, b along y, with a, b and the inward
  // normal (-normal) right-handed.
  IntVector3 a{}, b{};
  double lengthA = 0, lengthB = 0;  // Å
  // The sides as integer combinations (s, t) of the reduced in-plane basis u, v.
  std::array<std::int64_t, 2> aInPlane{}, bInPlane{};
  std::int64_t latticeCells = 1;  // cells of the in-plane lattice the rectangle holds
};

// The pair of lattice vectors (within the size limit) closest to a right angle.
struct NearestRectangle {
  bool found = false;  // false: no lattice vector in the plane is short enough
  double lengthA = 0, lengthB = 0;
  double angleDegrees = 0;  // between them, at most 90
};

struct RectangleSearch {
  std::optional<SurfaceRectangle> rectangle;
  NearestRectangle nearest;  // filled when there is no rectangle
};

// Raises SlabNotPossible for an in-plane lattice so fine that more than a million
// vectors fit within the limit (no real crystal's face).
RectangleSearch FindSurfaceRectangle(const std::array<Vector3, 3>& conventional,
                                     const SurfaceLattice& lattice,
                                     double mostSide = kMostCellSide);

}  // namespace torix
