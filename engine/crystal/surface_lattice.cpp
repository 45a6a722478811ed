#include "engine/crystal/surface_lattice.h"

#include <cmath>

#include "engine/crystal/lattice_centering.h"
#include "engine/crystal/vector_math.h"

namespace torix {

Vector3 CartesianOfSixths(const std::array<Vector3, 3>& conventional, const IntVector3& sixths) {
  Vector3 r{};
  for (int axis = 0; axis < 3; ++axis) {
    r = Sum(r, Scaled(conventional[axis], static_cast<double>(sixths[axis]) / kSixths));
  }
  return r;
}

namespace {

// A basis of the integer vectors n with m . n = 0, and a vector with m . n = 1, for a
// primitive integer vector m (gcd 1). With g = gcd(m0, m1) = m0 x + m1 y:
// (m1/g, -m0/g, 0) and (-m2 x, -m2 y, g) span the null lattice (their cross product is
// -m, whose length is the null lattice's cell), and since gcd(g, m2) = 1 some
// g s + m2 t = 1 gives (x s, y s, t).
struct NullSpace {
  std::array<IntVector3, 2> basis;
  IntVector3 unit;
};

NullSpace NullSpaceOf(const IntVector3& m) {
  if (m[0] == 0 && m[1] == 0) return {{{{1, 0, 0}, {0, 1, 0}}}, {0, 0, m[2]}};  // m2 = ±1
  const Bezout first = ExtendedGcd(m[0], m[1]);
  const std::int64_t g = first.g;
  const Bezout second = ExtendedGcd(g, m[2]);  // second.g == 1
  return {{{{m[1] / g, -m[0] / g, 0}, {-m[2] * first.x, -m[2] * first.y, g}}},
          {first.x * second.x, first.y * second.x, second.y}};
}

IntVector3 InSixths(const std::array<IntVector3, 3>& basis, const IntVector3& n) {
  IntVector3 sixths{};
  for (int k = 0; k < 3; ++k) {
    for (int axis = 0; axis < 3; ++axis) sixths[axis] += n[k] * basis[k][axis];
  }
  return sixths;
}

}  // namespace

SurfaceLattice SurfaceLatticeOf(const std::array<Vector3, 3>& conventional, char centering,
                                const std::array<int, 3>& hkl) {
  const std::array<IntVector3, 3> basis = PrimitiveBasisInSixths(centering);
  // The face's indices over the primitive basis, made primitive.
  IntVector3 m{};
  for (int k = 0; k < 3; ++k) {
    m[k] = hkl[0] * basis[k][0] + hkl[1] * basis[k][1] + hkl[2] * basis[k][2];
  }
  const std::int64_t g = Gcd(Gcd(m[0], m[1]), m[2]);
  for (std::int64_t& value : m) value /= g;
  const NullSpace null = NullSpaceOf(m);

  SurfaceLattice lattice;
  // G = h a* + k b* + l c*, with a* = (b x c) / V and so on.
  const double volume = Dot(conventional[0], Cross(conventional[1], conventional[2]));
  Vector3 reciprocal{};
  for (int axis = 0; axis < 3; ++axis) {
    const Vector3 star =
        Scaled(Cross(conventional[(axis + 1) % 3], conventional[(axis + 2) % 3]), 1 / volume);
    reciprocal = Sum(reciprocal, Scaled(star, hkl[axis]));
  }
  lattice.normal = Scaled(reciprocal, 1 / Length(reciprocal));

  // Lagrange-Gauss reduction of the in-plane basis.
  IntVector3 u = InSixths(basis, null.basis[0]);
  IntVector3 v = InSixths(basis, null.basis[1]);
  auto cartesian = [&](const IntVector3& sixths) {
    return CartesianOfSixths(conventional, sixths);
  };
  for (int step = 0; step < 1000; ++step) {
    if (Dot(cartesian(v), cartesian(v)) < Dot(cartesian(u), cartesian(u))) std::swap(u, v);
    const Vector3 cu = cartesian(u);
    const auto shift = static_cast<std::int64_t>(std::llround(Dot(cu, cartesian(v)) / Dot(cu, cu)));
    if (shift == 0) break;
    v = Combine(1, v, -shift, u);
  }
  lattice.inPlane = {u, v};
  const Vector3 cu = cartesian(u), cv = cartesian(v);
  lattice.inPlaneArea = Length(Cross(cu, cv));

  // The stacking vector, its in-plane part brought into the cell of u and v.
  IntVector3 stacking = InSixths(basis, null.unit);
  const Vector3 cs = cartesian(stacking);
  const double uu = Dot(cu, cu), uv = Dot(cu, cv), vv = Dot(cv, cv);
  const double su = Dot(cs, cu), sv = Dot(cs, cv);
  const double det = uu * vv - uv * uv;
  const auto alongU = static_cast<std::int64_t>(std::llround((su * vv - sv * uv) / det));
  const auto alongV = static_cast<std::int64_t>(std::llround((sv * uu - su * uv) / det));
  stacking = Combine(1, stacking, -alongU, u);
  stacking = Combine(1, stacking, -alongV, v);
  lattice.stacking = stacking;
  lattice.period = Dot(cartesian(stacking), lattice.normal);
  return lattice;
}

}  // namespace torix
