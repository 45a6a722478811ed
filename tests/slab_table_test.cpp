// A table of crystals and faces, each slab checked against its bulk by brute force
// (tests/slab_invariants.h): whole planes that run down the bulk's plane sequence, the
// least-area rectangle of the in-plane lattice, the bulk's neighbour distances deep
// inside, every atom in the cell and at z >= 0 with the top plane at z = 0.
#include <gtest/gtest.h>

#include <functional>

#include "engine/crystal/slab.h"
#include "tests/slab_crystals.h"
#include "tests/slab_invariants.h"

namespace torix::test {
namespace {

struct FaceRow {
  std::function<CrystalRecipe()> crystal;
  const char* face;        // as --surface takes it
  std::array<int, 3> hkl;  // (h k l) of the conventional cell, for the brute-force normal
  double neighbourCutoff;  // Å, between two of the bulk's neighbour shells
  int termination = 1;
};

void PrintTo(const FaceRow& row, std::ostream* out) {
  *out << row.crystal().name << " " << row.face;
}

class SlabAgainstBulk : public ::testing::TestWithParam<FaceRow> {};

TEST_P(SlabAgainstBulk, PlanesCellAndNeighboursAreTheBulks) {
  const FaceRow& row = GetParam();
  const CrystalRecipe recipe = row.crystal();
  const BulkCrystal bulk = MakeBulk(recipe);
  const BulkPlanes bulkPlanes = BulkPlaneSequence(recipe, row.hkl, kPlaneTolerance);

  SlabRequest request;
  request.face = ParseMillerIndices(row.face);
  request.termination = row.termination;
  // Deep enough that some atoms lie a whole cutoff away from both surfaces.
  request.depth = 2 * row.neighbourCutoff + 2 * bulkPlanes.period + 0.5;
  const CrystalFace face(bulk, request);
  const SlabPlan plan(face, request);
  const std::vector<WrittenAtom> atoms = WrittenAtoms(plan);

  // Counts, ranges and the top.
  ASSERT_EQ(static_cast<std::int64_t>(atoms.size()), plan.AtomCount());
  double shallowest = 1e300, deepest = -1e300;
  for (const WrittenAtom& atom : atoms) {
    EXPECT_GE(atom.x, 0);
    EXPECT_LT(atom.x, plan.CellA());
    EXPECT_GE(atom.y, 0);
    EXPECT_LT(atom.y, plan.CellB());
    shallowest = std::min(shallowest, atom.z);
    deepest = std::max(deepest, atom.z);
  }
  EXPECT_EQ(shallowest, 0);
  EXPECT_EQ(deepest, plan.DeepestZ());

  // The planes: whole, and a window of the bulk's sequence.
  const std::vector<PlaneLayer> slabPlanes =
      SlabPlaneSequence(atoms, plan.CellA(), plan.CellB(), kPlaneTolerance);
  EXPECT_EQ(static_cast<std::int64_t>(slabPlanes.size()), plan.PlaneCount());
  const std::vector<int> starts = WindowStarts(bulkPlanes, slabPlanes);
  EXPECT_FALSE(starts.empty()) << "the slab's planes are no window of the bulk's";
  for (const PlaneLayer& plane : slabPlanes) EXPECT_LE(plane.height, *request.depth + 0.5);

  // Terminations count down the same sequence: K starts as many planes below the
  // default as its top lies below the default top in the period.
  if (row.termination > 1) {
    SlabRequest first = request;
    first.termination = 1;
    const SlabPlan defaultPlan(face, first);
    const std::vector<int> defaultStarts = WindowStarts(
        bulkPlanes,
        SlabPlaneSequence(WrittenAtoms(defaultPlan), plan.CellA(), plan.CellB(), kPlaneTolerance));
    const int q = static_cast<int>(bulkPlanes.planes.size());
    const PlaneStack& stack = face.Stack();
    const int below = static_cast<int>(
        (stack.terminationTops[row.termination - 1] + stack.planes.size() - stack.defaultTop) %
        stack.planes.size());
    const bool counted = std::any_of(defaultStarts.begin(), defaultStarts.end(), [&](int start) {
      return std::count(starts.begin(), starts.end(), (start + below) % q) > 0;
    });
    EXPECT_TRUE(counted) << "termination " << row.termination << " is not that many planes down";
  }

  // The cell: a rectangle of the least area, the shorter side along x.
  const double smallest = SmallestRectangleArea(recipe, FaceNormal(recipe, row.hkl), kMostCellSide);
  EXPECT_NEAR(plan.CellA() * plan.CellB(), smallest, 1e-9 * smallest);
  EXPECT_LE(plan.CellA(), plan.CellB() * (1 + 1e-12));

  // Registry and stacking: deep atoms see what bulk atoms see.
  EXPECT_GT(CheckDeepNeighbours(atoms, plan.CellA(), plan.CellB(), bulk, row.neighbourCutoff), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Crystals, SlabAgainstBulk,
    ::testing::Values(
        // fcc
        FaceRow{Copper, "1,0,0", {1, 0, 0}, 4.6}, FaceRow{Copper, "1,1,0", {1, 1, 0}, 4.6},
        FaceRow{Copper, "1,1,1", {1, 1, 1}, 4.6}, FaceRow{Copper, "2,1,1", {2, 1, 1}, 4.6},
        FaceRow{Copper, "3,2,1", {3, 2, 1}, 4.6}, FaceRow{Copper, "-1,1,1", {-1, 1, 1}, 4.6},
        // bcc
        FaceRow{Iron, "1,0,0", {1, 0, 0}, 4.4}, FaceRow{Iron, "1,1,0", {1, 1, 0}, 4.4},
        FaceRow{Iron, "1,1,1", {1, 1, 1}, 4.4}, FaceRow{Iron, "2,1,0", {2, 1, 0}, 4.4},
        // diamond
        FaceRow{Silicon, "1,0,0", {1, 0, 0}, 4.6}, FaceRow{Silicon, "1,1,0", {1, 1, 0}, 4.6},
        FaceRow{Silicon, "1,1,1", {1, 1, 1}, 4.6}, FaceRow{Silicon, "1,1,1", {1, 1, 1}, 4.6, 2},
        FaceRow{Silicon, "3,1,1", {3, 1, 1}, 4.6},
        // rock salt
        FaceRow{RockSalt, "1,0,0", {1, 0, 0}, 5.0}, FaceRow{RockSalt, "1,1,0", {1, 1, 0}, 5.0},
        FaceRow{RockSalt, "1,1,1", {1, 1, 1}, 5.0}, FaceRow{RockSalt, "1,1,1", {1, 1, 1}, 5.0, 2},
        // hcp
        FaceRow{Magnesium, "0,0,0,1", {0, 0, 1}, 5.0},
        FaceRow{Magnesium, "1,0,-1,0", {1, 0, 0}, 5.0},
        FaceRow{Magnesium, "1,1,-2,0", {1, 1, 0}, 5.0},
        FaceRow{Magnesium, "1,0,-1,1", {1, 0, 1}, 5.0},
        FaceRow{Magnesium, "1,0,-1,0", {1, 0, 0}, 5.0, 2},
        // wurtzite, both polar faces
        FaceRow{GalliumNitride, "0,0,0,1", {0, 0, 1}, 3.71},
        FaceRow{GalliumNitride, "0,0,0,-1", {0, 0, -1}, 3.71},
        FaceRow{GalliumNitride, "1,0,-1,0", {1, 0, 0}, 3.71},
        FaceRow{GalliumNitride, "1,1,-2,0", {1, 1, 0}, 3.71},
        FaceRow{GalliumNitride, "0,0,0,1", {0, 0, 1}, 3.71, 2},
        // rutile and its terminations
        FaceRow{Rutile, "1,1,0", {1, 1, 0}, 3.7}, FaceRow{Rutile, "1,1,0", {1, 1, 0}, 3.7, 2},
        FaceRow{Rutile, "1,1,0", {1, 1, 0}, 3.7, 3}, FaceRow{Rutile, "1,0,0", {1, 0, 0}, 3.7},
        FaceRow{Rutile, "0,0,1", {0, 0, 1}, 3.7}, FaceRow{Rutile, "1,0,1", {1, 0, 1}, 3.7},
        // perovskite
        FaceRow{StrontiumTitanate, "0,0,1", {0, 0, 1}, 4.1},
        FaceRow{StrontiumTitanate, "0,0,1", {0, 0, 1}, 4.1, 2},
        FaceRow{StrontiumTitanate, "1,1,0", {1, 1, 0}, 4.1},
        FaceRow{StrontiumTitanate, "1,1,1", {1, 1, 1}, 4.1}));

}  // namespace
}  // namespace torix::test
