/*
 * Checks the conversions between cell parameters, cell vectors and fractional coordinates, and the
 * messages for parameters that make no cell. Results that go through cosines and roots are
 * compared within a tolerance, while zeros due to right angles must be exact.
 */
#include "engine/model/cell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace torix {
namespace {

TEST(Cell, ParametersPlaceAAlongXAndBInTheXyPlane) {
  const Cell hexagonal = CellFromParameters({3, 3, 5, 90, 90, 120});
  EXPECT_DOUBLE_EQ(hexagonal.vectors[0][0], 3);
  EXPECT_EQ(hexagonal.vectors[0][1], 0);
  // At 120 degrees b is 3 * cos 120 = -1.5 along x and 3 * sin 120 = 1.5 * sqrt(3) along y.
  EXPECT_NEAR(hexagonal.vectors[1][0], -1.5, 1e-12);
  EXPECT_NEAR(hexagonal.vectors[1][1], 1.5 * std::sqrt(3.0), 1e-12);
  EXPECT_EQ(hexagonal.vectors[1][2], 0);
  EXPECT_NEAR(hexagonal.vectors[2][0], 0, 1e-12);
  EXPECT_NEAR(hexagonal.vectors[2][2], 5, 1e-12);
  EXPECT_NEAR(Volume(hexagonal), 3 * 1.5 * std::sqrt(3.0) * 5, 1e-9);

  // Right angles give exact zeros, so an orthorhombic cell has no rounding crumbs.
  const Cell box = CellFromParameters({4, 5, 6, 90, 90, 90});
  EXPECT_EQ(box.vectors[1][0], 0);
  EXPECT_EQ(box.vectors[2][0], 0);
  EXPECT_EQ(box.vectors[2][1], 0);
  EXPECT_EQ(box.vectors[2][2], 6);
}

TEST(Cell, ParametersComeBackFromTheVectors) {
  // No angle is 90, so the slanted components of b and c take part in the round trip.
  const CellParameters triclinic{4.9, 5.3, 7.1, 77, 84, 102};
  const CellParameters back = ParametersOf(CellFromParameters(triclinic));
  EXPECT_NEAR(back.a, 4.9, 1e-12);
  EXPECT_NEAR(back.b, 5.3, 1e-12);
  EXPECT_NEAR(back.c, 7.1, 1e-12);
  EXPECT_NEAR(back.alpha, 77, 1e-9);
  EXPECT_NEAR(back.beta, 84, 1e-9);
  EXPECT_NEAR(back.gamma, 102, 1e-9);
}

TEST(Cell, FractionalAndCartesianAreInverse) {
  const Cell cell = CellFromParameters({4.9, 5.3, 7.1, 77, 84, 102});
  // One coordinate is negative and one above 1: neither conversion may wrap a point into the cell.
  const Vector3 f{0.25, -0.5, 1.75};
  const Vector3 back = Fractional(cell, Cartesian(cell, f));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], f[i], 1e-12);
}

TEST(Cell, ProblemsNameWhatIsWrong) {
  EXPECT_EQ(CellProblem({3, 3, 5, 90, 90, 120}), "");
  EXPECT_EQ(CellProblem({3, 0, 5, 90, 90, 90}),
            "the cell's lengths 3, 0 and 5 are not all positive");
  EXPECT_EQ(CellProblem({3, 3, 5, 90, 90, 190}),
            "the cell's angles alpha 90, beta 90 and gamma 190 degrees make no cell");
  // Angles each below 180 whose sum of two equals the third: a flat cell.
  EXPECT_NE(CellProblem({3, 3, 5, 60, 60, 120}), "");
}

}  // namespace
}  // namespace torix
