// The symmetry operations of the CIF reader: operations read from their "x,y,z" form,
// with the reason for each one that does not parse, and the space groups of spglib's
// database found by Hall symbol, Hermann-Mauguin symbol (with its setting) and number.
#include "formats/cif/cif_symmetry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace torix::cif {
namespace {

using Rotation = std::array<std::array<double, 3>, 3>;

constexpr Rotation kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

bool SameOperation(const SymmetryOperation& a, const SymmetryOperation& b) {
  for (int row = 0; row < 3; ++row) {
    if (std::abs(a.translation[row] - b.translation[row]) > 1e-12) return false;
    if (a.rotation[row] != b.rotation[row]) return false;
  }
  return true;
}

std::string Text(const SymmetryOperation& operation) {
  std::string text;
  for (int row = 0; row < 3; ++row) {
    text += "[";
    for (const double value : operation.rotation[row]) text += std::to_string(value) + " ";
    text += "| " + std::to_string(operation.translation[row]) + "] ";
  }
  return text;
}

TEST(CifSymmetryTest, OperationsAsWrittenParse) {
  const struct {
    const char* text;
    Rotation rotation;
    Vector3 translation;
  } cases[] = {
      {"x,y,z", kIdentity, {0, 0, 0}},
      {" x , y , z ", kIdentity, {0, 0, 0}},
      {"X,Y,Z", kIdentity, {0, 0, 0}},
      {"-x+1/2, y, z+1/4", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5, 0, 0.25}},
      {"x-y,x,z+5/6", {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 5.0 / 6}},
      {"1/2+z, 2*x, -Y", {{{0, 0, 1}, {2, 0, 0}, {0, -1, 0}}}, {0.5, 0, 0}},
      {"x+0.25,-y-0.5,+z", {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.25, -0.5, 0}},
      {"- x + 1/3 , y-x , 2 * z - 2/3",
       {{{-1, 0, 0}, {-1, 1, 0}, {0, 0, 2}}},
       {1.0 / 3, 0, -2.0 / 3}},
      {"x+y-y,y,z", kIdentity, {0, 0, 0}},  // terms of one variable add up
      {"1/2z,y,z", {{{0, 0, 0.5}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},  // no "*" needed
      {"1/2,y,z", {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SymmetryOperation operation;
    EXPECT_EQ(ParseOperation(c.text, operation), "");
    SymmetryOperation expected;
    expected.rotation = c.rotation;
    expected.translation = c.translation;
    EXPECT_TRUE(SameOperation(operation, expected)) << Text(operation);
  }
}

TEST(CifSymmetryTest, OperationsThatDoNotParseSayWhy) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"x, y", "it needs three coordinates separated by commas"},
      {"x,y,z,x", "it needs three coordinates separated by commas"},
      {"x y z", "it needs three coordinates separated by commas"},
      {"-x,y+q,z", "'q' is no x, y, z or number"},
      {"x,y,z+", "it ends with a sign"},
      {"x,,z", "a coordinate is empty"},
      {"x,y, ", "a coordinate is empty"},
      {"x y,y,z", "'y' where a sign was expected"},
      {"x,y,z 1/2", "'1' where a sign was expected"},
      {"x,y,*z", "'*' is no x, y, z or number"},
      {"x,y,z+1/0", "'1/0' is no number: it divides by zero"},
      {"x,y,z+1/", "'1/' is no number"},
      {"x,y,2*", "'*' is not followed by x, y or z"},
      {"x,2* ,z", "'*' is not followed by x, y or z"},
      {"x,y,2*3", "'*' is not followed by x, y or z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SymmetryOperation operation;
    EXPECT_EQ(ParseOperation(c.text, operation), c.reason);
  }
}

TEST(CifSymmetryTest, IdentityIsTheOnlyOperationThatLeavesEveryPointAlone) {
  EXPECT_TRUE(IdentityOperation().IsIdentity());
  SymmetryOperation translated = IdentityOperation();
  translated.translation[2] = 0.5;
  EXPECT_FALSE(translated.IsIdentity());
  SymmetryOperation inverted = IdentityOperation();
  inverted.rotation[0][0] = -1;
  EXPECT_FALSE(inverted.IsIdentity());

  SymmetryOperation screw;
  ASSERT_EQ(ParseOperation("-y,x-y,z+1/3", screw), "");
  const Vector3 moved = screw.Apply({0.25, 0.5, 0.75});
  EXPECT_DOUBLE_EQ(moved[0], -0.5);
  EXPECT_DOUBLE_EQ(moved[1], -0.25);
  EXPECT_DOUBLE_EQ(moved[2], 0.75 + 1.0 / 3);
}

// Hall numbers are those of spglib's database (the 530 settings of the International
// Tables, in their usual order).
enum class By { Hall, Hm, Number };

int Lookup(By by, const std::string& name) {
  switch (by) {
    case By::Hall: return HallNumberOfHallSymbol(name);
    case By::Hm: return HallNumberOfHmSymbol(name);
    case By::Number: return HallNumberOfGroupNumber(std::stoi(name));
  }
  return -1;
}

TEST(CifSymmetryTest, SpaceGroupsAreFoundByHallSymbolHermannMauguinSymbolOrNumber) {
  const struct {
    By by;
    const char* name;
    int hallNumber;  // 0: none
  } cases[] = {
      // P 42/m n m (136), in every way a file may name it.
      {By::Hall, "-P 4n 2n", 419},
      {By::Hall, " -p  4N\t2n ", 419},
      {By::Hm, "P 42/m n m", 419},
      {By::Hm, "P4_2/mnm", 419},
      {By::Hm, "p 42/M N M", 419},
      {By::Hm, "P 4_2/m 2_1/n 2/m", 419},
      {By::Number, "136", 419},
      // P 21/c (14): the short monoclinic symbols take the unique axis b.
      {By::Hm, "P 21/c", 81},
      {By::Hm, "P 1 21/c 1", 81},
      {By::Hm, "P 21/n", 82},
      {By::Number, "14", 81},
      // A final 1 or 2 is part of the symbol, not a setting.
      {By::Hm, "P 1 2 1", 3},
      {By::Number, "1", 1},
      // F d -3 m (227): the origin choice by suffix; none named is the first.
      {By::Hm, "F d -3 m", 525},
      {By::Hm, "F d -3 m:1", 525},
      {By::Hm, "F d -3 m :2", 526},
      {By::Hm, "F d -3 m Z", 526},
      {By::Hm, "F d -3 m S", 525},
      {By::Number, "227", 525},
      // R -3 m (166): hexagonal or rhombohedral axes.
      {By::Hm, "R -3 m", 458},
      {By::Hm, "R -3 m H", 458},
      {By::Hm, "R -3 m:R", 459},
      {By::Hm, "R -3 m R", 459},
      // None.
      {By::Hm, "P 42/q n m", 0},
      {By::Hm, "F d -3 m:3", 0},
      {By::Hm, "", 0},
      {By::Hm, " _ ", 0},
      {By::Hall, "Q 9", 0},
      {By::Hall, "", 0},
      {By::Number, "0", 0},
      {By::Number, "231", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lookup(c.by, c.name), c.hallNumber);
  }
}

TEST(CifSymmetryTest, TheDatabaseGivesEveryOperationOfASettingIdentityFirst) {
  const struct {
    int hallNumber;
    std::size_t count;
    const char* member;  // one of the operations, as a file would list it
  } cases[] = {
      {1, 1, "x,y,z"},
      {81, 4, "-x,y+1/2,-z+1/2"},
      {419, 16, "-y+1/2,x+1/2,z+1/2"},
      {458, 36, "-y+2/3,x-y+1/3,z+1/3"},
      {459, 12, "z,x,y"},
      {525, 192, "-x+1/4,-y+1/4,-z+1/4"},  // origin choice 1: the inversion off the origin
      {526, 192, "-x,-y,-z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hallNumber);
    const std::vector<SymmetryOperation> operations = OperationsOfHallNumber(c.hallNumber);
    ASSERT_EQ(operations.size(), c.count);
    EXPECT_TRUE(operations.front().IsIdentity());
    SymmetryOperation member;
    ASSERT_EQ(ParseOperation(c.member, member), "");
    EXPECT_TRUE(std::any_of(operations.begin(), operations.end(), [&](const SymmetryOperation& o) {
      return SameOperation(o, member);
    })) << c.member;
  }
}

}  // namespace
}  // namespace torix::cif
