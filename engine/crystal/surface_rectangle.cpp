#include "engine/crystal/surface_rectangle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/crystal/number_text.h"
#include "engine/crystal/slab_errors.h"
#include "engine/crystal/vector_math.h"

namespace torix {

namespace {

inline constexpr double kMostLatticeVectors = 1e6;

// A primitive lattice vector s u + t v of the upper half-plane.
struct PlaneVector {
  std::int64_t s = 0, t = 0;
  Vector3 r{};
  double length = 0;
  double angle = 0;  // direction in [0, pi)
};

// Equal up to rounding, relative to the larger.
bool Close(double x, double y) {
  return std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y));
}

double AbsCos(const PlaneVector& p, const PlaneVector& q) {
  return std::abs(Dot(p.r, q.r)) / (p.length * q.length);
}

std::vector<PlaneVector> PlaneVectors(const Vector3& u, const Vector3& v, const Vector3& normal,
                                      double area, double mostSide) {
  if (std::numbers::pi * mostSide * mostSide / area > kMostLatticeVectors) {
    throw SlabNotPossible("the face's in-plane lattice is too fine to search (a cell of " +
                          ShortestText(area) + " Å²)");
  }
  const Vector3 e1 = Scaled(u, 1 / Length(u));
  const Vector3 e2 = Cross(normal, e1);
  // The coefficients of a vector of length L are at most L |v| / area and L |u| / area.
  const auto mostS = static_cast<std::int64_t>(mostSide * Length(v) / area) + 1;
  const auto mostT = static_cast<std::int64_t>(mostSide * Length(u) / area) + 1;
  const double limit = mostSide * (1 + 1e-12);
  std::vector<PlaneVector> vectors;
  for (std::int64_t t = 0; t <= mostT; ++t) {
    for (std::int64_t s = -mostS; s <= mostS; ++s) {
      if (t == 0 && s <= 0) continue;
      if (Gcd(s, t) != 1) continue;
      PlaneVector p{s, t,
                    Sum(Scaled(u, static_cast<double>(s)), Scaled(v, static_cast<double>(t)))};
      p.length = Length(p.r);
      if (p.length > limit) continue;
      p.angle = std::atan2(Dot(p.r, e2), Dot(p.r, e1));
      if (p.angle < 0) p.angle += std::numbers::pi;
      if (p.angle >= std::numbers::pi) p.angle -= std::numbers::pi;
      vectors.push_back(p);
    }
  }
  std::sort(vectors.begin(), vectors.end(),
            [](const PlaneVector& p, const PlaneVector& q) { return p.angle < q.angle; });
  return vectors;
}

// The vector whose direction is closest to a right angle with `a`: one of the two
// neighbours of the perpendicular direction in the sorted ring of directions.
const PlaneVector& MostPerpendicular(const std::vector<PlaneVector>& vectors,
                                     const PlaneVector& a) {
  double target = a.angle + std::numbers::pi / 2;
  if (target >= std::numbers::pi) target -= std::numbers::pi;
  const auto after =
      std::lower_bound(vectors.begin(), vectors.end(), target,
                       [](const PlaneVector& p, double angle) { return p.angle < angle; });
  const std::size_t n = vectors.size();
  const std::size_t next = static_cast<std::size_t>(after - vectors.begin()) % n;
  const std::size_t previous = (next + n - 1) % n;
  return AbsCos(a, vectors[next]) <= AbsCos(a, vectors[previous]) ? vectors[next]
                                                                  : vectors[previous];
}

// The x side's order among equal rectangles: along fewer conventional axes first (a
// rather than a + b), then the conventional fractions that come last.
bool PreferredSide(const IntVector3& p, const IntVector3& q) {
  const auto axes = [](const IntVector3& v) {
    return std::count_if(v.begin(), v.end(), [](std::int64_t x) { return x != 0; });
  };
  if (axes(p) != axes(q)) return axes(p) < axes(q);
  return std::lexicographical_compare(q.begin(), q.end(), p.begin(), p.end());
}

}  // namespace

RectangleSearch FindSurfaceRectangle(const std::array<Vector3, 3>& conventional,
                                     const SurfaceLattice& lattice, double mostSide) {
  const Vector3 u = CartesianOfSixths(conventional, lattice.inPlane[0]);
  const Vector3 v = CartesianOfSixths(conventional, lattice.inPlane[1]);
  const std::vector<PlaneVector> vectors =
      PlaneVectors(u, v, lattice.normal, lattice.inPlaneArea, mostSide);

  RectangleSearch search;
  if (vectors.size() < 2) return search;

  // Every rectangle, found from each of its sides; and the nearest miss.
  struct Pair {
    const PlaneVector* a;
    const PlaneVector* b;
    double area;
  };
  std::vector<Pair> rectangles;
  double nearestCos = 2;
  Pair nearest{nullptr, nullptr, 0};
  for (const PlaneVector& a : vectors) {
    const PlaneVector& b = MostPerpendicular(vectors, a);
    const double absCos = AbsCos(a, b);
    const double area = a.length * b.length;
    if (absCos <= kRightAngleTolerance) rectangles.push_back({&a, &b, area});
    if (absCos < nearestCos || (absCos == nearestCos && area < nearest.area)) {
      nearestCos = absCos;
      nearest = {&a, &b, area};
    }
  }
  if (rectangles.empty()) {
    search.nearest.found = true;
    search.nearest.lengthA = std::min(nearest.a->length, nearest.b->length);
    search.nearest.lengthB = std::max(nearest.a->length, nearest.b->length);
    search.nearest.angleDegrees = std::acos(std::min(1.0, nearestCos)) * 180 / std::numbers::pi;
    return search;
  }

  // The least area, then the shortest long side (closest to square).
  double bestArea = rectangles.front().area, bestLongSide = 1e300;
  for (const Pair& pair : rectangles) bestArea = std::min(bestArea, pair.area);
  for (const Pair& pair : rectangles) {
    if (Close(pair.area, bestArea)) {
      bestLongSide = std::min(bestLongSide, std::max(pair.a->length, pair.b->length));
    }
  }
  // Among those, the x side: the shorter side (either of a square), either sign, along
  // the fewest conventional axes and with the conventional fractions that come last.
  bool chosen = false;
  SurfaceRectangle best;
  auto sixthsOf = [&](std::int64_t s, std::int64_t t) {
    return Combine(s, lattice.inPlane[0], t, lattice.inPlane[1]);
  };
  for (const Pair& pair : rectangles) {
    if (!Close(pair.area, bestArea) ||
        !Close(std::max(pair.a->length, pair.b->length), bestLongSide)) {
      continue;
    }
    if (pair.a->length > pair.b->length && !Close(pair.a->length, pair.b->length)) continue;
    for (int sign : {1, -1}) {
      const IntVector3 x = sixthsOf(sign * pair.a->s, sign * pair.a->t);
      if (chosen && !PreferredSide(x, best.a)) continue;
      chosen = true;
      best.a = x;
      best.aInPlane = {sign * pair.a->s, sign * pair.a->t};
      best.lengthA = pair.a->length;
      // y makes (x, y, -normal) right-handed: (x cross y) . normal < 0.
      const Vector3 xr = Scaled(pair.a->r, sign);
      const int ySign = Dot(Cross(xr, pair.b->r), lattice.normal) < 0 ? 1 : -1;
      best.bInPlane = {ySign * pair.b->s, ySign * pair.b->t};
      best.b = sixthsOf(best.bInPlane[0], best.bInPlane[1]);
      best.lengthB = pair.b->length;
    }
  }
  best.latticeCells =
      std::llabs(best.aInPlane[0] * best.bInPlane[1] - best.aInPlane[1] * best.bInPlane[0]);
  search.rectangle = best;
  return search;
}

}  // namespace torix
