// spglib's view of the test crystals through the one facade: space group, centring,
// the conventional cell in the file's own orientation, the primitive cell's atoms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/crystal/crystal_symmetry.h"
#include "engine/crystal/pure_translations.h"
#include "engine/crystal/slab_errors.h"
#include "tests/slab_crystals.h"

namespace torix::test {
namespace {

TEST(SlabSymmetry, SpaceGroupsOfTheTestCrystals) {
  struct Case {
    CrystalRecipe recipe;
    int number;
    const char* symbol;
    char centring;
    std::size_t primitiveAtoms;
  };
  for (const Case& c :
       {Case{Copper(), 225, "Fm-3m", 'F', 1}, Case{Iron(), 229, "Im-3m", 'I', 1},
        Case{Silicon(), 227, "Fd-3m", 'F', 2}, Case{RockSalt(), 225, "Fm-3m", 'F', 2},
        Case{Magnesium(), 194, "P6_3/mmc", 'P', 2}, Case{GalliumNitride(), 186, "P6_3mc", 'P', 4},
        Case{Rutile(), 136, "P4_2/mnm", 'P', 6}, Case{StrontiumTitanate(), 221, "Pm-3m", 'P', 5}}) {
    SCOPED_TRACE(c.recipe.name);
    const CrystalSymmetry symmetry = AnalyseCrystal(MakeBulk(c.recipe));
    EXPECT_EQ(symmetry.spaceGroupNumber, c.number);
    EXPECT_EQ(symmetry.internationalSymbol, c.symbol);
    EXPECT_EQ(symmetry.centering, c.centring);
    EXPECT_EQ(symmetry.primitiveAtoms.size(), c.primitiveAtoms);
    const CellParameters p = ParametersOf(symmetry.conventionalCell);
    EXPECT_NEAR(p.a, c.recipe.cell.a, 1e-9);
    EXPECT_NEAR(p.c, c.recipe.cell.c, 1e-9);
    EXPECT_NEAR(p.gamma, c.recipe.cell.gamma, 1e-9);
    EXPECT_EQ(HasHexagonalAxes(symmetry), c.number >= 143 && c.number <= 194);
  }
}

TEST(SlabSymmetry, PrimitiveCellGetsTheCubicCellInItsOwnOrientation) {
  const CrystalSymmetry symmetry = AnalyseCrystal(PrimitiveCopper());
  EXPECT_EQ(symmetry.spaceGroupNumber, 225);
  ASSERT_EQ(symmetry.primitiveAtoms.size(), 1u);
  // Each conventional vector lies along one of the file's axes, 3.615 long.
  for (const Vector3& v : symmetry.conventionalCell.vectors) {
    int along = 0;
    for (double x : v) {
      if (std::abs(std::abs(x) - 3.615) < 1e-9)
        ++along;
      else
        EXPECT_NEAR(x, 0, 1e-9);
    }
    EXPECT_EQ(along, 1);
  }
  EXPECT_GT(Volume(symmetry.conventionalCell), 0);
}

TEST(SlabSymmetry, RotatedFileKeepsItsOrientationInTheConventionalCell) {
  BulkCrystal bulk = MakeBulk(Rutile());
  const double c = std::cos(0.4), s = std::sin(0.4);
  auto turn = [&](Vector3& v) { v = {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]}; };
  for (Vector3& v : bulk.cell.vectors) turn(v);
  for (Vector3& r : bulk.positions) turn(r);
  const CrystalSymmetry symmetry = AnalyseCrystal(bulk);
  EXPECT_EQ(symmetry.spaceGroupNumber, 136);
  // The conventional c is the file's c; a and b are turned with the file.
  EXPECT_NEAR(std::abs(symmetry.conventionalCell.vectors[2][2]), 2.959, 1e-9);
  for (int axis = 0; axis < 2; ++axis) {
    const Vector3& v = symmetry.conventionalCell.vectors[axis];
    const double along = std::abs(v[0] * c + v[1] * s), across = std::abs(-v[0] * s + v[1] * c);
    EXPECT_NEAR(std::max(along, across), 4.594, 1e-9);
    EXPECT_NEAR(std::min(along, across), 0, 1e-9);
  }
  // The idealized cell is spglib's standard orientation: a along x.
  EXPECT_NEAR(symmetry.idealVectors[0][0], 4.594, 1e-9);
}

TEST(SlabSymmetry, RhombohedralCellGetsHexagonalAxes) {
  // A rhombohedral primitive cell (a = 4.75 Å, alpha = 57.2 degrees), two atoms on the
  // three-fold axis, as a POSCAR of bismuth would give it.
  BulkCrystal bulk;
  bulk.name = "'Bi'";
  bulk.cell = CellFromParameters({4.75, 4.75, 4.75, 57.2, 57.2, 57.2});
  bulk.species = {"Bi"};
  bulk.speciesOfAtom = {0, 0};
  bulk.positions = {Cartesian(bulk.cell, {0.2, 0.2, 0.2}), Cartesian(bulk.cell, {0.8, 0.8, 0.8})};
  const CrystalSymmetry symmetry = AnalyseCrystal(bulk);
  EXPECT_EQ(symmetry.spaceGroupNumber, 166);
  EXPECT_EQ(symmetry.centering, 'R');
  EXPECT_TRUE(HasHexagonalAxes(symmetry));
  const CellParameters p = ParametersOf(symmetry.conventionalCell);
  EXPECT_NEAR(p.gamma, 120, 1e-9);
  EXPECT_NEAR(p.a, p.b, 1e-9);
  // Three lattice points in the hexagonal cell.
  EXPECT_NEAR(Volume(symmetry.conventionalCell), 3 * Volume(bulk.cell), 1e-9);
}

// Fractions to four decimals (0.3333 for 1/3), as many CIF files give them.
TEST(SlabSymmetry, DefaultToleranceSeesTheSymmetryOfRoundedFractions) {
  CrystalRecipe rounded = GalliumNitride();
  for (auto& atom : rounded.atoms) {
    for (double& f : atom.second) f = std::round(f * 1e4) / 1e4;
  }
  EXPECT_EQ(AnalyseCrystal(MakeBulk(rounded)).spaceGroupNumber, 186);
  // spglib's usual 1e-5 would not.
  EXPECT_NE(AnalyseCrystal(MakeBulk(rounded), 1e-5).spaceGroupNumber, 186);
}

TEST(SlabSymmetry, SupercellsComeDownToThePrimitiveCell) {
  struct Case {
    CrystalRecipe recipe;
    std::array<int, 3> block;
    int translations;  // lattice points of the primitive cell in the block
    std::size_t primitiveAtoms;
  };
  for (const Case& c :
       {Case{Rutile(), {2, 2, 3}, 12, 6}, Case{Copper(), {5, 5, 10}, 1000, 1},
        Case{GalliumNitride(), {3, 1, 2}, 6, 4}, Case{RockSalt(), {2, 1, 1}, 8, 2}}) {
    SCOPED_TRACE(c.recipe.name);
    const BulkCrystal bulk = MakeBulk(Supercell(c.recipe, c.block[0], c.block[1], c.block[2]));
    const TranslationReduction reduced = ReduceByPureTranslations(bulk, kSymmetryTolerance / 2);
    EXPECT_EQ(reduced.translations, c.translations);
    EXPECT_EQ(reduced.fractional.size() * static_cast<std::size_t>(c.translations),
              bulk.positions.size());
    EXPECT_NEAR(Volume(reduced.cell) * c.translations, Volume(bulk.cell), 1e-6);
    const CrystalSymmetry symmetry = AnalyseCrystal(bulk);
    EXPECT_EQ(symmetry.spaceGroupNumber, AnalyseCrystal(MakeBulk(c.recipe)).spaceGroupNumber);
    EXPECT_EQ(symmetry.primitiveAtoms.size(), c.primitiveAtoms);
  }
}

// One atom moved by 0.05 Å breaks the block's translations: it is no supercell then.
TEST(SlabSymmetry, AlmostTranslationIsNoTranslation) {
  BulkCrystal bulk = MakeBulk(Supercell(Rutile(), 2, 1, 1));
  bulk.positions[3][2] += 0.05;
  const TranslationReduction reduced = ReduceByPureTranslations(bulk, kSymmetryTolerance / 2);
  EXPECT_EQ(reduced.translations, 1);
  EXPECT_EQ(AnalyseCrystal(bulk).primitiveAtoms.size(), 12u);
}

TEST(SlabSymmetry, AtomsOfOneSpeciesOnOneSpotStopTheAnalysis) {
  BulkCrystal bulk = MakeBulk(RockSalt());
  bulk.positions.push_back(
      {bulk.positions[0][0] + 2e-4, bulk.positions[0][1], bulk.positions[0][2]});
  bulk.speciesOfAtom.push_back(bulk.speciesOfAtom[0]);
  EXPECT_THROW(AnalyseCrystal(bulk), SlabNotPossible);
}

// A site shared by two species (a CIF's partial occupancies) is the file's to keep.
TEST(SlabSymmetry, SharedSiteIsKept) {
  BulkCrystal bulk = MakeBulk(Copper());
  bulk.species.push_back("Au");
  for (std::size_t atom = 0; atom < 4; ++atom) {
    bulk.positions.push_back(bulk.positions[atom]);
    bulk.speciesOfAtom.push_back(1);
  }
  const CrystalSymmetry symmetry = AnalyseCrystal(bulk);
  EXPECT_EQ(symmetry.spaceGroupNumber, 225);
  EXPECT_EQ(symmetry.primitiveAtoms.size(), 2u);
}

}  // namespace
}  // namespace torix::test
