// The lattice of a crystal as seen from one face: the lattice vectors that lie in the
// plane (a two-dimensional lattice), the outward normal, and the stacking vector that
// steps from one period of planes to the next. Found exactly: lattice vectors are
// integers (conventional fractions in sixths), the plane's vectors the integer null
// space of the face's indices over a primitive basis.
#pragma once

#include <array>

#include "engine/model/cell.h"
#include "engine/crystal/integer_vectors.h"

namespace torix {

struct SurfaceLattice {
  // The outward unit normal, along the reciprocal vector h a* + k b* + l c*: the
  // crystal lies below the face, on the side the normal does not point to.
  Vector3 normal{};
  // A reduced basis of the in-plane lattice (Lagrange-Gauss: |u| <= |v|, |u.v| <=
  // |u|^2 / 2), in conventional sixths.
  std::array<IntVector3, 2> inPlane{};
  // A lattice vector of the smallest positive height along the normal, its in-plane
  // part reduced to the cell of u and v; the crystal is the in-plane lattice's planes
  // repeated by it.
  IntVector3 stacking{};
  double period = 0;       // the stacking vector's height (Å): one period of the planes
  double inPlaneArea = 0;  // the area of the in-plane lattice's cell (Å²)
};

// The face (h k l) of the conventional cell with vectors `conventional` and this
// centering letter (lattice_centering.h); the indices must not all be zero.
SurfaceLattice SurfaceLatticeOf(const std::array<Vector3, 3>& conventional, char centering,
                                const std::array<int, 3>& hkl);

// The Cartesian vector of conventional sixths.
Vector3 CartesianOfSixths(const std::array<Vector3, 3>& conventional, const IntVector3& sixths);

}  // namespace torix
