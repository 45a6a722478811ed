// Everything the slab builder refuses, and the words it refuses it with: the values of
// --surface and the other options (usage errors), and crystals that cannot give the
// slab asked for (conversion stops).
#include "engine/crystal/slab_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/crystal/slab.h"
#include "tests/slab_crystals.h"

namespace torix::test {
namespace {

// Blanks around an index, a plus sign and a fourth index are all accepted. The four-index form
// drops its third index from hkl and sets bravais, which is what lets FaceText write it again:
// "1,0,-1,2" becomes hkl (1, 0, 2), and the text regains the third as -(1+0) = -1.
TEST(SlabErrors, MillerIndicesParse) {
  struct Case {
    const char* text;
    std::array<int, 3> hkl;
    bool bravais;
  };
  // 1000 and -1000 are the ends of the accepted range, both included; 1001 is refused in the next
  // test.
  for (const Case& c : {Case{"1,1,1", {1, 1, 1}, false}, Case{" 1, -1 ,0 ", {1, -1, 0}, false},
                        Case{"+2,0,-3", {2, 0, -3}, false}, Case{"1,1,-2,0", {1, 1, 0}, true},
                        Case{"0,0,0,1", {0, 0, 1}, true}, Case{"0,0,0,-1", {0, 0, -1}, true},
                        Case{"1000,-1000,7", {1000, -1000, 7}, false}}) {
    SCOPED_TRACE(c.text);
    const MillerIndices face = ParseMillerIndices(c.text);
    EXPECT_EQ(face.hkl, c.hkl);
    EXPECT_EQ(face.bravais, c.bravais);
  }
  EXPECT_EQ(FaceText(ParseMillerIndices("1,-1,0")), "(1 -1 0)");
  EXPECT_EQ(FaceText(ParseMillerIndices("0,0,0,-1")), "(0 0 0 -1)");
  EXPECT_EQ(FaceText(ParseMillerIndices("1,0,-1,2")), "(1 0 -1 2)");
}

TEST(SlabErrors, MillerIndicesThatNameNoFace) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {
           // The text is split at commas and the pieces counted before any is read as a number. So
           // "1 1 1" is one piece and gets the count message, while "1,,1" has three and fails on
           // its empty middle one. "1,1,1,1" fails because -(1+1) is -2, not 1. The twenty-digit
           // index is too big for a 64-bit integer, yet must be reported as out of range and not
           // as a malformed number.
           Case{"1,1", "--surface '1,1': give three indices H,K,L or four H,K,I,L"},
           Case{"1,1,1,1,1", "--surface '1,1,1,1,1': give three indices H,K,L or four H,K,I,L"},
           Case{"", "--surface '': give three indices H,K,L or four H,K,I,L"},
           Case{"1,x,1", "--surface '1,x,1': 'x' is not a whole number"},
           Case{"1.5,0,0", "--surface '1.5,0,0': '1.5' is not a whole number"},
           Case{"1,,1", "--surface '1,,1': '' is not a whole number"},
           Case{"1 1 1", "--surface '1 1 1': give three indices H,K,L or four H,K,I,L"},
           Case{"0,0,0", "--surface '0,0,0': the indices are all zero, which names no face"},
           Case{"0,0,0,0", "--surface '0,0,0,0': the indices are all zero, which names no face"},
           Case{"1,1,1,1",
                "--surface '1,1,1,1': the third of four indices must be -(H+K), here -2"},
           Case{"1001,0,0", "--surface '1001,0,0': each index must lie from -1000 to 1000"},
           Case{"99999999999999999999,0,0",
                "--surface '99999999999999999999,0,0': each index must lie from -1000 to 1000"},
       }) {
    SCOPED_TRACE(c.text);
    // Accepting the text reaches ADD_FAILURE; an exception of an unrelated type is not caught here
    // and fails the test too.
    try {
      ParseMillerIndices(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const SurfaceOptionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SlabErrors, OptionValuesAreUsageErrors) {
  struct Case {
    // Applied to a request that is otherwise valid, so the message can only come from what the
    // case changed. A std::function is needed because the NaN case captures a local.
    std::function<void(SlabRequest&)> change;
    const char* message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The texts also pin the defaults: "--repeat 0,1" shows that the repeat left alone is 1, and the
  // cases that set a bad depth alone must not be told that layers and depth were both given. NaN
  // has its own case because it compares false with everything, so a plain "less than 0" test
  // would let it through.
  for (const Case& c : {
           Case{[](SlabRequest& r) { r.layers = 0; },
                "--layers 0: a slab needs at least one plane"},
           Case{[](SlabRequest& r) { r.layers = -3; },
                "--layers -3: a slab needs at least one plane"},
           Case{[](SlabRequest& r) { r.layers = 2, r.depth = 5.0; },
                "--layers and --depth both say how deep the slab goes: give one"},
           Case{[](SlabRequest& r) { r.depth = -1.5; },
                "--depth -1.5: the depth is a length in Å, 0 or more"},
           Case{[&](SlabRequest& r) { r.depth = nan; },
                "--depth nan: the depth is a length in Å, 0 or more"},
           Case{[](SlabRequest& r) { r.repeatX = 0; },
                "--repeat 0,1: each repeat is a whole number, 1 or more"},
           Case{[](SlabRequest& r) { r.repeatY = -2; },
                "--repeat 1,-2: each repeat is a whole number, 1 or more"},
           Case{[](SlabRequest& r) { r.termination = 0; },
                "--termination 0: terminations are counted from 1"},
           Case{[](SlabRequest& r) { r.planeTolerance = 0; },
                "--plane-tolerance 0: the tolerance is a length in Å, more than 0"},
           Case{[](SlabRequest& r) { r.symmetryTolerance = -1; },
                "the symmetry tolerance -1 is not a length in Å more than 0"},
       }) {
    SlabRequest request;
    request.face = ParseMillerIndices("1,1,1");
    c.change(request);
    SCOPED_TRACE(c.message);
    // The check is tried by itself first, then through the constructor below, which must give the
    // same refusal with the exact words.
    EXPECT_THROW(CheckSlabRequest(request), SurfaceOptionError);
    // The face refuses the same request before it looks at the crystal.
    try {
      CrystalFace face(MakeBulk(Copper()), request);
      ADD_FAILURE() << "accepted";
    } catch (const SurfaceOptionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Builds the face and then the plan, since either step may refuse. The plan's atoms are never
// generated, so the cases asking for billions of atoms cost no memory for them. With no refusal
// the result is "no stop", which makes a failed comparison easy to read.
std::string StopMessage(const BulkCrystal& bulk, const SlabRequest& request) {
  try {
    const CrystalFace face(bulk, request);
    const SlabPlan plan(face, request);
  } catch (const SlabNotPossible& e) {
    return e.what();
  }
  return "no stop";
}

SlabRequest Face(const char* face) {
  SlabRequest request;
  request.face = ParseMillerIndices(face);
  return request;
}

TEST(SlabErrors, StructuresThatAreNoBulkCrystal) {
  BulkCrystal slab = MakeBulk(Copper());
  slab.name = "'slab.xyz'";
  slab.cell.periodic = {true, true, false};
  EXPECT_EQ(StopMessage(slab, Face("1,1,1")),
            "'slab.xyz' has no cell periodic in c: --surface needs a bulk crystal");
  slab.cell.periodic = {false, false, false};
  EXPECT_EQ(StopMessage(slab, Face("1,1,1")),
            "'slab.xyz' has no cell periodic in a, b and c: --surface needs a bulk crystal");
  // Clearing the name as well shows the fallback wording, "the crystal" in place of a quoted file
  // name.
  slab.cell.periodic = {true, false, false};
  slab.name.clear();
  EXPECT_EQ(StopMessage(slab, Face("1,1,1")),
            "the crystal has no cell periodic in b and c: --surface needs a bulk crystal");

  BulkCrystal flat = MakeBulk(Copper());
  // With c equal to a, the triple product of the cell vectors is zero, though all three axes are
  // still marked periodic.
  flat.cell.vectors[2] = flat.cell.vectors[0];
  EXPECT_EQ(StopMessage(flat, Face("1,1,1")),
            "'Cu.cif' has a flat cell (no volume): --surface needs a bulk crystal");

  BulkCrystal empty = MakeBulk(Copper());
  // Positions and species indices run in parallel, one of each per atom, so both are emptied
  // together.
  empty.positions.clear();
  empty.speciesOfAtom.clear();
  EXPECT_EQ(StopMessage(empty, Face("1,1,1")),
            "'Cu.cif' holds no atoms: --surface needs a bulk crystal");

  BulkCrystal infinite = MakeBulk(Copper());
  // Index 2 is reported as atom 3: messages count atoms from 1.
  infinite.positions[2][1] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(StopMessage(infinite, Face("1,1,1")),
            "'Cu.cif': atom 3 has a coordinate that is not a finite number");
}

TEST(SlabErrors, CrystalsThatCannotGiveTheSlab) {
  const BulkCrystal copper = MakeBulk(Copper());
  // These indices parse, as -(1+1) is -2; the refusal comes from copper's cubic symmetry.
  EXPECT_EQ(StopMessage(copper, Face("1,1,-2,0")),
            "--surface (1 1 -2 0): four indices H,K,I,L are for a crystal with hexagonal axes, "
            "and 'Cu.cif' is Fm-3m (225): give three, H,K,L");

  // Rutile's (1 1 0) face has 3 terminations, so 4 is the first number past the end. The copper
  // case after it checks the singular, "1 termination".
  SlabRequest past = Face("1,1,0");
  past.termination = 4;
  EXPECT_EQ(StopMessage(MakeBulk(Rutile()), past),
            "--termination 4: the (1 1 0) face of 'TiO2.cif' has 3 terminations");
  EXPECT_EQ(StopMessage(copper,
                        [] {
                          SlabRequest r = Face("1,1,1");
                          r.termination = 2;
                          return r;
                        }()),
            "--termination 2: the (1 1 1) face of 'Cu.cif' has 1 termination");

  // The rectangular cell of copper (1 1 1) holds 2 atoms per plane, so the count is 1000000 x 2000
  // x 2000 x 2 = 8000000000000. It must be worked out without wrapping at 32 bits to be reported
  // correctly.
  SlabRequest huge = Face("1,1,1");
  huge.layers = 1000000;
  huge.repeatX = 2000;
  huge.repeatY = 2000;
  EXPECT_EQ(StopMessage(copper, huge),
            "the slab would hold 8000000000000 atoms, more than 2147483647");
  // Copper (1 0 0) has 1 atom per plane in its smallest cell, so 2147483648 planes give exactly
  // one atom more than the limit.
  SlabRequest justOver = Face("1,0,0");
  justOver.layers = 2147483648;
  EXPECT_EQ(StopMessage(copper, justOver),
            "the slab would hold 2147483648 atoms, more than 2147483647");
  // A depth of 1e300 Å gives more planes than any built-in integer can count, so the message
  // states a bound instead of a number.
  SlabRequest deep = Face("1,0,0");
  deep.depth = 1e300;
  EXPECT_EQ(StopMessage(copper, deep),
            "the slab would hold more than 10^15 atoms, more than 2147483647");

  // A general face of a hexagonal crystal with an irrational c/a has no exact rectangle.
  const std::string noRectangle = StopMessage(MakeBulk(Magnesium()), Face("1,2,-3,1"));
  // rfind with position 0 matches only at the start, so this is a prefix test; the figures for the
  // nearest cell that follow are left unpinned.
  EXPECT_EQ(noRectangle.rfind("the (1 2 -3 1) face of 'Mg.cif', P6_3/mmc (194), has no rectangular "
                              "cell with sides up to 50 Å; the nearest is ",
                              0),
            0u)
      << noRectangle;
  EXPECT_NE(noRectangle.find(" degrees, which would take a shear strain of "), std::string::npos);

  // Planes closer than the tolerance.
  SlabRequest coarse = Face("1,1,1");
  // The (1 1 1) planes of copper lie 3.615 / sqrt(3) = 2.087 Å apart, less than 2.5, so no gap
  // counts as a break between planes.
  coarse.planeTolerance = 2.5;
  EXPECT_EQ(StopMessage(copper, coarse),
            "the (1 1 1) face of 'Cu.cif', Fm-3m (225), cannot be cut into planes: no gap between "
            "the atoms' heights along the normal reaches the plane tolerance of 2.5 Å");

  // Two atoms on one spot.
  BulkCrystal doubled = copper;
  // The fifth atom repeats the first at distance 0, under the 0.01 Å tolerance. Its species index
  // is added too, to keep the two arrays the same length.
  doubled.positions.push_back(doubled.positions.front());
  doubled.speciesOfAtom.push_back(0);
  EXPECT_EQ(StopMessage(doubled, Face("1,1,1")),
            "two atoms of 'Cu.cif' lie closer together than the symmetry tolerance (0.01 Å): "
            "the crystal cannot be analysed");
}

}  // namespace
}  // namespace torix::test
