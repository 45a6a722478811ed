// The in-plane lattice, stacking vector and rectangle of a face, checked on lattices
// alone: every centring, faces of low and high index, and lattices with and without a
// rectangular cell.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/crystal/lattice_centering.h"
#include "engine/crystal/surface_lattice.h"
#include "engine/crystal/surface_rectangle.h"
#include "tests/slab_invariants.h"

namespace torix::test {
namespace {

// The centring translations in sixths, written out independently of lattice_centering.
std::vector<IntVector3> CentringInSixths(char centering) {
  // Components count sixths of the cell vectors, so 3 is a half and {4, 2, 2} is (2/3, 1/3, 1/3).
  // Each list includes the origin, which makes its size the number of lattice points in the
  // conventional cell; the volume checks below divide by that size.
  switch (centering) {
    case 'A': return {{0, 0, 0}, {0, 3, 3}};
    case 'B': return {{0, 0, 0}, {3, 0, 3}};
    case 'C': return {{0, 0, 0}, {3, 3, 0}};
    case 'I': return {{0, 0, 0}, {3, 3, 3}};
    case 'F': return {{0, 0, 0}, {0, 3, 3}, {3, 0, 3}, {3, 3, 0}};
    case 'R': return {{0, 0, 0}, {4, 2, 2}, {2, 4, 4}};
    default: return {{0, 0, 0}};
  }
}

// A vector belongs to the lattice if taking away one of the centring translations leaves whole
// cells, that is multiples of 6. {3, 3, 0} passes for 'C' but not for 'P'. Negative components
// work too, since the remainder is compared only with zero: -3 - 3 = -6 passes.
bool IsLatticeVector(const IntVector3& sixths, char centering) {
  for (const IntVector3& c : CentringInSixths(centering)) {
    bool whole = true;
    for (int k = 0; k < 3; ++k) whole = whole && (sixths[k] - c[k]) % 6 == 0;
    if (whole) return true;
  }
  return false;
}

// The triple product in exact integers, in sixths cubed: a whole cell is 6 * 6 * 6 = 216, and the
// three 'F' translations give 54, a quarter of it. The sign follows the order of the vectors, so
// the caller takes the absolute value.
std::int64_t Determinant(const IntVector3& a, const IntVector3& b, const IntVector3& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
         a[2] * (b[0] * c[1] - b[1] * c[0]);
}

TEST(SlabLattice, InPlaneBasisAndStackingSpanTheWholeLattice) {
  // A general metric, so that nothing rests on right angles.
  const Cell cell = CellFromParameters({4.1, 5.3, 6.7, 81, 97, 104});
  const std::array<Vector3, 3> vectors = cell.vectors;
  for (char centering : {'P', 'A', 'B', 'C', 'I', 'F', 'R'}) {
    // Negative, zero and high indices are mixed, and 0 4 2 has a common factor: in a 'P' lattice
    // its smallest positive product with a lattice vector is 12 sixths, against 6 for 1 0 0.
    for (const std::array<int, 3>& hkl : {std::array<int, 3>{1, 0, 0},
                                          {0, 0, 1},
                                          {1, 1, 1},
                                          {1, -1, 0},
                                          {2, 1, 0},
                                          {3, 2, 1},
                                          {0, 4, 2},
                                          {7, -5, 3},
                                          {-2, -2, 5}}) {
      SCOPED_TRACE(std::string(1, centering) + " " + std::to_string(hkl[0]) + " " +
                   std::to_string(hkl[1]) + " " + std::to_string(hkl[2]));
      const SurfaceLattice lattice = SurfaceLatticeOf(vectors, centering, hkl);
      const auto& [u, v] = lattice.inPlane;
      const IntVector3 h{hkl[0], hkl[1], hkl[2]};
      // Indices times components need no metric, so lying in the plane is tested exactly, without
      // a tolerance.
      EXPECT_EQ(Dot(h, u), 0);
      EXPECT_EQ(Dot(h, v), 0);
      EXPECT_GT(Dot(h, lattice.stacking), 0);
      EXPECT_TRUE(IsLatticeVector(u, centering));
      EXPECT_TRUE(IsLatticeVector(v, centering));
      EXPECT_TRUE(IsLatticeVector(lattice.stacking, centering));
      // u, v and the stacking vector hold one lattice point: 216 / points sixths³.
      EXPECT_EQ(std::llabs(Determinant(u, v, lattice.stacking)),
                216 / static_cast<std::int64_t>(CentringInSixths(centering).size()));
      // Reduced, and the heights and area as the vectors give them.
      const Vector3 cu = CartesianOfSixths(vectors, u), cv = CartesianOfSixths(vectors, v);
      EXPECT_LE(DotOf(cu, cu), DotOf(cv, cv) * (1 + 1e-12));
      // With this bound, adding or subtracting u cannot make v shorter. The slack lets a tie
      // through despite rounding.
      EXPECT_LE(std::abs(DotOf(cu, cv)), DotOf(cu, cu) / 2 * (1 + 1e-12));
      EXPECT_NEAR(DotOf(cu, lattice.normal), 0, 1e-9);
      EXPECT_NEAR(DotOf(cv, lattice.normal), 0, 1e-9);
      const Vector3 cs = CartesianOfSixths(vectors, lattice.stacking);
      // Only the height along the normal counts; adding u or v to the stacking vector would leave
      // the period unchanged.
      EXPECT_NEAR(lattice.period, DotOf(cs, lattice.normal), 1e-12);
      const Vector3 area = CrossOf(cu, cv);
      EXPECT_NEAR(lattice.inPlaneArea, std::sqrt(DotOf(area, area)), 1e-9);
      // The volume of one lattice point again, now in Cartesian lengths: for 'F' a quarter of the
      // cell. It holds only if the normal has unit length.
      EXPECT_NEAR(lattice.inPlaneArea * lattice.period,
                  std::abs(Volume(cell)) / static_cast<double>(CentringInSixths(centering).size()),
                  1e-9);
      // The outward normal is along h a* + k b* + l c*.
      const double volume = Volume(cell);
      Vector3 g{};
      for (int i = 0; i < 3; ++i) {
        // The cyclic order gives b x c, c x a and a x b for i = 0, 1, 2. The normal is already
        // known to be perpendicular to the plane, so only its side remains to be tested.
        const Vector3 star = CrossOf(vectors[(i + 1) % 3], vectors[(i + 2) % 3]);
        for (int k = 0; k < 3; ++k) g[k] += hkl[i] * star[k] / volume;
      }
      EXPECT_GT(DotOf(g, lattice.normal), 0);
    }
  }
}

TEST(SlabLattice, HexagonalBasalPlaneGetsTheCentredRectangle) {
  const Cell cell = CellFromParameters({3.2, 3.2, 5.2, 90, 90, 120});
  const SurfaceLattice lattice = SurfaceLatticeOf(cell.vectors, 'P', {0, 0, 1});
  const RectangleSearch search = FindSurfaceRectangle(cell.vectors, lattice);
  ASSERT_TRUE(search.rectangle);
  EXPECT_NEAR(search.rectangle->lengthA, 3.2, 1e-12);
  EXPECT_NEAR(search.rectangle->lengthB, 3.2 * std::sqrt(3.0), 1e-12);
  // The rectangle covers 3.2 * 5.543 = 17.74, twice the 8.87 of the primitive hexagonal cell.
  EXPECT_EQ(search.rectangle->latticeCells, 2);
  // Of the six shortest sides, x is the one whose conventional fractions come last: a.
  EXPECT_EQ(search.rectangle->a, (IntVector3{6, 0, 0}));
}

TEST(SlabLattice, RectangleIsRightHandedWithTheInwardNormal) {
  const Cell cell = CellFromParameters({3.615, 3.615, 3.615, 90, 90, 90});
  for (const std::array<int, 3>& hkl :
       {std::array<int, 3>{1, 1, 1}, {-1, 0, 0}, {2, -1, 3}, {0, 1, -1}}) {
    const SurfaceLattice lattice = SurfaceLatticeOf(cell.vectors, 'F', hkl);
    const RectangleSearch search = FindSurfaceRectangle(cell.vectors, lattice);
    ASSERT_TRUE(search.rectangle);
    const Vector3 a = CartesianOfSixths(cell.vectors, search.rectangle->a);
    const Vector3 b = CartesianOfSixths(cell.vectors, search.rectangle->b);
    EXPECT_NEAR(DotOf(a, b), 0, 1e-12);
    // With x along a and y along b, a right-handed z points into the crystal, so depth below the
    // surface counts as positive.
    EXPECT_LT(DotOf(CrossOf(a, b), lattice.normal), 0);
    EXPECT_NEAR(std::sqrt(DotOf(a, a)), search.rectangle->lengthA, 1e-12);
    // Equal sides are allowed: the -1 0 0 face has a square cell.
    EXPECT_LE(search.rectangle->lengthA, search.rectangle->lengthB);
    const Vector3 area = CrossOf(a, b);
    // For 1 1 1 the sides 2.556 and 4.427 enclose 11.32, two primitive cells of 5.66.
    EXPECT_NEAR(std::sqrt(DotOf(area, area)),
                lattice.inPlaneArea * static_cast<double>(search.rectangle->latticeCells), 1e-9);
  }
}

TEST(SlabLattice, ObliqueLatticeNamesItsNearestRectangle) {
  const Cell cell = CellFromParameters({4.1, 5.3, 6.7, 81, 97, 104});
  const SurfaceLattice lattice = SurfaceLatticeOf(cell.vectors, 'P', {0, 0, 1});
  const RectangleSearch search = FindSurfaceRectangle(cell.vectors, lattice);
  EXPECT_FALSE(search.rectangle);
  // Finding no rectangle still leaves a closest pair of sides, whose fields are read only once
  // found is known to be true.
  ASSERT_TRUE(search.nearest.found);
  EXPECT_LT(search.nearest.angleDegrees, 90);
  EXPECT_GT(search.nearest.angleDegrees, 89);
  EXPECT_LE(search.nearest.lengthA, search.nearest.lengthB);
  EXPECT_LE(search.nearest.lengthB, kMostCellSide);

  // With a limit below the shortest vector there is no pair at all.
  const RectangleSearch tiny = FindSurfaceRectangle(cell.vectors, lattice, 1.0);
  EXPECT_FALSE(tiny.rectangle);
  // The shortest in-plane vector is 4.1 long, so a limit of 1.0 leaves no side to pair, and found
  // must say so.
  EXPECT_FALSE(tiny.nearest.found);
}

}  // namespace
}  // namespace torix::test
