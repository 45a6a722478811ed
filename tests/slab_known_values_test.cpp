// Slabs whose numbers are known: copper's (100) and (111) cells, the six-plane
// Cu(111) of the command line's example, the same slab from the primitive cell, a
// rotated or shifted file, the polar faces of GaN, the terminations of rutile (110),
// SrTiO3 (001) and Si (111), and how --layers, --depth and --repeat count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/crystal/number_text.h"
#include "engine/crystal/slab.h"
#include "engine/crystal/slab_text.h"
#include "engine/conversion/line_layout.h"
#include "formats/crystal/crystal_layout.h"
#include "tests/slab_crystals.h"
#include "tests/slab_invariants.h"
#include "tests/test_support.h"

namespace torix::test {
namespace {

SlabRequest Request(const char* face, std::optional<std::int64_t> layers = std::nullopt) {
  SlabRequest request;
  request.face = ParseMillerIndices(face);
  request.layers = layers;
  return request;
}

std::vector<WrittenAtom> Sorted(std::vector<WrittenAtom> atoms) {
  std::sort(atoms.begin(), atoms.end(), [](const WrittenAtom& p, const WrittenAtom& q) {
    return std::tie(p.z, p.y, p.x, p.symbol) < std::tie(q.z, q.y, q.x, q.symbol);
  });
  return atoms;
}

// The same atoms, equal to rounding, in the same order: the same file.
void ExpectSameAtoms(const std::vector<WrittenAtom>& expected,
                     const std::vector<WrittenAtom>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].symbol, actual[i].symbol);
    EXPECT_NEAR(expected[i].x, actual[i].x, 1e-8) << "atom " << i;
    EXPECT_NEAR(expected[i].y, actual[i].y, 1e-8) << "atom " << i;
    EXPECT_NEAR(expected[i].z, actual[i].z, 1e-8) << "atom " << i;
  }
}

// The atoms of each plane, top first.
std::vector<std::vector<WrittenAtom>> Planes(const std::vector<WrittenAtom>& atoms) {
  std::vector<std::vector<WrittenAtom>> planes;
  for (const WrittenAtom& atom : Sorted(atoms)) {
    if (planes.empty() || atom.z - planes.back().back().z >= kPlaneTolerance) planes.emplace_back();
    planes.back().push_back(atom);
  }
  return planes;
}

TEST(SlabKnownValues, CopperFacesHaveTheirTextbookCells) {
  const BulkCrystal copper = MakeBulk(Copper());
  const double side = 3.615 / std::sqrt(2.0);
  {
    const SlabRequest request = Request("1,0,0", 4);
    const SlabPlan plan(CrystalFace(copper, request), request);
    EXPECT_NEAR(plan.CellA(), side, 1e-12);
    EXPECT_NEAR(plan.CellB(), side, 1e-12);
    EXPECT_EQ(FixedText(plan.CellA(), 3), "2.556");
    EXPECT_EQ(plan.AtomCount(), 4);  // one atom a plane
    for (const auto& plane : Planes(WrittenAtoms(plan))) EXPECT_EQ(plane.size(), 1u);
  }
  {
    const SlabRequest request = Request("1,1,1", 3);
    const SlabPlan plan(CrystalFace(copper, request), request);
    EXPECT_NEAR(plan.CellA(), side, 1e-12);
    EXPECT_NEAR(plan.CellB(), side * std::sqrt(3.0), 1e-12);
    EXPECT_EQ(FixedText(plan.CellB(), 3), "4.427");
    for (const auto& plane : Planes(WrittenAtoms(plan))) EXPECT_EQ(plane.size(), 2u);
    // ABC: three planes a period, each shifted by a third of the long diagonal.
    EXPECT_NEAR(plan.DeepestZ(), 2 * 3.615 / std::sqrt(3.0), 1e-12);
  }
}

TEST(SlabKnownValues, SixPlanesOfCopper111RepeatedTwiceEachWay) {
  SlabRequest request = Request("1,1,1", 6);
  request.repeatX = 2;
  request.repeatY = 2;
  const CrystalFace face(MakeBulk(Copper()), request);
  const SlabPlan plan(face, request);
  EXPECT_EQ(plan.AtomCount(), 48);
  EXPECT_EQ(plan.PlaneCount(), 6);
  // 2 a / sqrt 2 and 2 a sqrt(3/2): 5.11238 x 8.85491, which three decimals write
  // 5.112 x 8.855 (8.854 is twice the 4.427 of one cell, rounded first).
  EXPECT_NEAR(plan.CellA(), 2 * 3.615 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(plan.CellB(), 2 * 3.615 * std::sqrt(1.5), 1e-12);
  const std::vector<WrittenAtom> atoms = WrittenAtoms(plan);
  ASSERT_EQ(atoms.size(), 48u);
  EXPECT_EQ(atoms.front().z, 0);
  EXPECT_EQ(SlabSummaryText(face, plan),
            "(1 1 1) face of 'Cu.cif', Fm-3m (225): cell 5.112 x 8.855 Å, 6 planes, 48 atoms, "
            "10.436 Å deep");
  EXPECT_EQ(SymmetryNote(face),
            "'Cu.cif': space group Fm-3m (225), conventional cell 3.6150 x 3.6150 x 3.6150 Å, "
            "90.000 x 90.000 x 90.000 degrees");
}

TEST(SlabKnownValues, PrimitiveCellGivesTheSameSlabAsTheConventionalCell) {
  SlabRequest request = Request("1,1,1", 6);
  request.repeatX = 2;
  request.repeatY = 2;
  const SlabPlan conventional(CrystalFace(MakeBulk(Copper()), request), request);
  const SlabPlan primitive(CrystalFace(PrimitiveCopper(), request), request);
  EXPECT_NEAR(primitive.CellA(), conventional.CellA(), 1e-12);
  EXPECT_NEAR(primitive.CellB(), conventional.CellB(), 1e-12);
  EXPECT_EQ(primitive.AtomCount(), conventional.AtomCount());
  ExpectSameAtoms(WrittenAtoms(conventional), WrittenAtoms(primitive));
  // The TORIX crystal layout's lines, byte for byte.
  auto lines = [](const SlabPlan& plan) {
    std::string text;
    const FormatSettings settings;
    plan.Generate([&](std::string_view symbol, double x, double y, double z) {
      char line[256];
      text.append(line, layouts::CrystalAtom(line, settings, symbol, x, y, z, 0, 0));
      text += "\r\n";
    });
    return text;
  };
  EXPECT_TRUE(SameBytes(lines(conventional), lines(primitive)));
}

TEST(SlabKnownValues, SupercellGivesTheSameSlabAsItsCell) {
  for (const auto& [recipe, face] :
       {std::pair{Rutile(), "1,1,0"}, std::pair{GalliumNitride(), "1,0,-1,0"}}) {
    SCOPED_TRACE(recipe.name);
    const SlabRequest request = Request(face, 6);
    const SlabPlan cell(CrystalFace(MakeBulk(recipe), request), request);
    const SlabPlan block(CrystalFace(MakeBulk(Supercell(recipe, 2, 3, 2)), request), request);
    ExpectSameAtoms(WrittenAtoms(cell), WrittenAtoms(block));
  }
}

// The file's orientation and origin are the file's business: the slab has its own frame.
TEST(SlabKnownValues, RotatedOrShiftedCrystalGivesTheSameSlab) {
  for (const auto& [recipe, face] :
       {std::pair{Rutile(), "1,1,0"}, std::pair{GalliumNitride(), "0,0,0,1"},
        std::pair{Silicon(), "1,1,1"}}) {
    SCOPED_TRACE(recipe.name);
    const BulkCrystal bulk = MakeBulk(recipe);
    BulkCrystal turned = bulk;
    // A proper rotation about (1, 2, 2)/3 by 0.7 rad, then a shift.
    const Vector3 axis{1.0 / 3, 2.0 / 3, 2.0 / 3};
    const double c = std::cos(0.7), s = std::sin(0.7);
    auto rotate = [&](const Vector3& v) {
      const Vector3 cross = CrossOf(axis, v);
      const double along = DotOf(axis, v) * (1 - c);
      return Vector3{v[0] * c + cross[0] * s + axis[0] * along,
                     v[1] * c + cross[1] * s + axis[1] * along,
                     v[2] * c + cross[2] * s + axis[2] * along};
    };
    for (Vector3& v : turned.cell.vectors) v = rotate(v);
    for (Vector3& r : turned.positions) {
      r = rotate(r);
      r = {r[0] + 0.37, r[1] - 1.21, r[2] + 2.5};
    }
    const SlabRequest request = Request(face, 5);
    const SlabPlan plan(CrystalFace(bulk, request), request);
    const SlabPlan turnedPlan(CrystalFace(turned, request), request);
    EXPECT_NEAR(turnedPlan.CellA(), plan.CellA(), 1e-9);
    EXPECT_NEAR(turnedPlan.CellB(), plan.CellB(), 1e-9);
    ExpectSameAtoms(WrittenAtoms(plan), WrittenAtoms(turnedPlan));
  }
}

TEST(SlabKnownValues, GalliumNitridesPolarFacesHaveDifferentTops) {
  const BulkCrystal gan = MakeBulk(GalliumNitride());
  for (const auto& [face, top, below] :
       {std::tuple{"0,0,0,1", "Ga", "N"}, std::tuple{"0,0,0,-1", "N", "Ga"},
        std::tuple{"0,0,1", "Ga", "N"}, std::tuple{"0,0,-1", "N", "Ga"}}) {
    SCOPED_TRACE(face);
    const SlabRequest request = Request(face, 4);
    const SlabPlan plan(CrystalFace(gan, request), request);
    const auto planes = Planes(WrittenAtoms(plan));
    ASSERT_EQ(planes.size(), 4u);
    for (const WrittenAtom& atom : planes[0]) EXPECT_EQ(atom.symbol, top);
    for (const WrittenAtom& atom : planes[1]) EXPECT_EQ(atom.symbol, below);
    // The cut goes through the one bond along c; the bilayer below it stays whole, its
    // second plane 0.638 Å down (c (1/2 - u)).
    EXPECT_NEAR(planes[1][0].z, 5.185 * (0.5 - 0.377), 1e-9);
  }
}

// Planes the symmetry relates give one termination: hcp's A and B, GaN's two Ga
// planes (related by the screw axis along c), copper's one plane a period.
TEST(SlabKnownValues, EquivalentPlanesAreOneTermination) {
  struct Case {
    CrystalRecipe recipe;
    const char* face;
    std::size_t planes;  // a period
    std::vector<std::string> tops;
  };
  for (const Case& c :
       {Case{Magnesium(), "0,0,0,1", 2, {"Mg2"}},
        Case{GalliumNitride(), "0,0,0,1", 4, {"Ga2", "N2"}},
        Case{GalliumNitride(), "0,0,0,-1", 4, {"N2", "Ga2"}}, Case{Copper(), "1,1,1", 1, {"Cu2"}},
        Case{Magnesium(), "1,0,-1,0", 2, {"Mg", "Mg"}}}) {
    SCOPED_TRACE(c.recipe.name + " " + c.face);
    const CrystalFace face(MakeBulk(c.recipe), Request(c.face));
    EXPECT_EQ(face.Stack().planes.size(), c.planes);
    std::vector<std::string> tops;
    for (const Termination& t : face.Terminations()) tops.push_back(t.composition);
    EXPECT_EQ(tops, c.tops);
  }
}

TEST(SlabKnownValues, RutileTerminatesWithItsBridgingOxygenRows) {
  SlabRequest request = Request("1,1,0");
  const CrystalFace face(MakeBulk(Rutile()), request);
  const std::vector<Termination> terminations = face.Terminations();
  ASSERT_EQ(terminations.size(), 3u);
  // The bridging oxygen on top breaks two Ti-O bonds per cell, the other cuts three.
  EXPECT_EQ(terminations[0].composition, "O");
  EXPECT_EQ(terminations[0].bondsCut, 2);
  EXPECT_NEAR(terminations[0].spacingBelow, 4.594 * std::sqrt(2.0) * (0.5 - 0.305), 1e-9);
  EXPECT_EQ(terminations[1].composition, "Ti2O2");
  EXPECT_EQ(terminations[1].bondsCut, 3);
  EXPECT_EQ(terminations[2].composition, "O");
  EXPECT_EQ(terminations[2].bondsCut, 3);
  EXPECT_NEAR(terminations[1].atomsPerArea, 4 / (2.959 * 4.594 * std::sqrt(2.0)), 1e-12);
  EXPECT_EQ(TerminationsText(face),
            "(1 1 0) face of 'TiO2.cif', P4_2/mnm (136): 3 terminations in a 2.959 x 6.497 Å cell\n"
            "  K  top plane  atoms/Å²  spacing below (Å)  bonds cut per cell\n"
            "  1  O          0.0520    1.267              2\n"
            "  2  Ti2O2      0.2081    1.267              3\n"
            "  3  O          0.0520    0.715              3\n");

  // The default slab is two O / Ti2O2 / O trilayers (the stacking vector's in-plane
  // part is half the cell's long side, so the registry repeats after two periods);
  // --termination 2 puts Ti2O2 on top.
  const SlabPlan trilayers(face, request);
  const auto planes = Planes(WrittenAtoms(trilayers));
  ASSERT_EQ(planes.size(), 6u);
  for (std::size_t p = 0; p < planes.size(); ++p) EXPECT_EQ(planes[p].size(), p % 3 == 1 ? 4u : 1u);
  request.termination = 2;
  const auto second = Planes(WrittenAtoms(SlabPlan(face, request)));
  EXPECT_EQ(second[0].size(), 4u);
}

TEST(SlabKnownValues, PerovskiteAndSiliconTops) {
  {
    SlabRequest request = Request("0,0,1");
    const CrystalFace face(MakeBulk(StrontiumTitanate()), request);
    const std::vector<Termination> terminations = face.Terminations();
    ASSERT_EQ(terminations.size(), 2u);
    // Both cuts break as many bonds; the denser TiO2 plane wins.
    EXPECT_EQ(terminations[0].bondsCut, terminations[1].bondsCut);
    EXPECT_EQ(terminations[0].composition, "TiO2");
    EXPECT_EQ(terminations[1].composition, "SrO");
    EXPECT_NEAR(terminations[0].spacingBelow, 3.905 / 2, 1e-9);
  }
  {
    const SlabRequest request = Request("1,1,1");
    const CrystalFace face(MakeBulk(Silicon()), request);
    const std::vector<Termination> terminations = face.Terminations();
    ASSERT_EQ(terminations.size(), 2u);
    // Between bilayers: one bond per surface atom (two per cell of two atoms), and the
    // bilayer's second plane a quarter of the bond length below... a/(4 sqrt 3).
    EXPECT_EQ(terminations[0].bondsCut, 2);
    EXPECT_EQ(terminations[1].bondsCut, 6);
    EXPECT_NEAR(terminations[0].spacingBelow, 5.431 / (4 * std::sqrt(3.0)), 1e-9);
  }
}

TEST(SlabKnownValues, LayersDepthAndRepeatCountPlanesAndCells) {
  const BulkCrystal copper = MakeBulk(Copper());
  const double spacing = 3.615 / std::sqrt(3.0);
  struct Case {
    std::optional<std::int64_t> layers;
    std::optional<double> depth;
    std::int64_t planes;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, 3},  // until the registry repeats: ABC
                        Case{1, std::nullopt, 1}, Case{7, std::nullopt, 7},
                        Case{std::nullopt, 0.0, 1}, Case{std::nullopt, 2 * spacing - 1e-3, 2},
                        Case{std::nullopt, 2 * spacing + 1e-3, 3}, Case{std::nullopt, 30.0, 15}}) {
    SlabRequest request = Request("1,1,1", c.layers);
    request.depth = c.depth;
    const SlabPlan plan(CrystalFace(copper, request), request);
    EXPECT_EQ(plan.PlaneCount(), c.planes);
    EXPECT_EQ(plan.AtomCount(), 2 * c.planes);
    EXPECT_NEAR(plan.DeepestZ(), spacing * static_cast<double>(c.planes - 1), 1e-9);
  }

  SlabRequest request = Request("1,1,1", 4);
  request.repeatX = 3;
  request.repeatY = 2;
  const CrystalFace face(copper, request);
  const SlabPlan plan(face, request);
  EXPECT_EQ(plan.AtomCount(), 4 * 2 * 3 * 2);
  EXPECT_NEAR(plan.CellA(), 3 * face.Rectangle().lengthA, 1e-12);
  EXPECT_NEAR(plan.CellB(), 2 * face.Rectangle().lengthB, 1e-12);
  // Every repeat is the first cell moved by whole sides.
  const std::vector<WrittenAtom> atoms = WrittenAtoms(plan);
  const double a = face.Rectangle().lengthA, b = face.Rectangle().lengthB;
  for (const WrittenAtom& atom : atoms) {
    const double x = std::fmod(atom.x, a), y = std::fmod(atom.y, b);
    const bool inFirstCell = std::any_of(atoms.begin(), atoms.end(), [&](const WrittenAtom& other) {
      return other.x < a && other.y < b && std::abs(other.z - atom.z) < 1e-12 &&
             std::abs(other.x - x) < 1e-9 && std::abs(other.y - y) < 1e-9;
    });
    EXPECT_TRUE(inFirstCell) << atom.x << " " << atom.y << " " << atom.z;
  }
}

// What the whole-cell layouts and the in-memory structures receive.
class RecordingSink final : public AtomSink {
 public:
  void Header(std::int32_t AtomCount, std::int32_t TypeCount, double CellA, double CellB,
              std::string_view Title) override {
    calls.push_back("header " + std::to_string(AtomCount) + " " + std::to_string(TypeCount) + " " +
                    FixedText(CellA, 3) + " " + FixedText(CellB, 3) + " " + std::string(Title));
  }
  void Atom(std::string_view, double, double, double) override { ++atoms; }
  void Trailer(std::int32_t AtomCount, double, double) override {
    calls.push_back("trailer " + std::to_string(AtomCount));
  }
  void SetCell(const Cell& given) override {
    cell = given;
    calls.push_back("cell");
  }
  std::vector<std::string> calls;
  int atoms = 0;
  Cell cell;
};

TEST(SlabKnownValues, FeedSlabPassesTheCellHeaderAtomsAndTrailer) {
  const SlabRequest request = Request("1,1,0", 2);
  const SlabPlan plan(CrystalFace(MakeBulk(Rutile()), request), request);
  RecordingSink sink;
  FeedSlab(plan, sink, "TiO2 (110)", 10);
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"cell", "header 5 2 2.959 6.497 TiO2 (110)", "trailer 5"}));
  EXPECT_EQ(sink.atoms, 5);
  EXPECT_EQ(sink.cell.periodic, (std::array<bool, 3>{true, true, false}));
  EXPECT_EQ(sink.cell.vectors[0][0], plan.CellA());
  EXPECT_EQ(sink.cell.vectors[1][1], plan.CellB());
  EXPECT_NEAR(sink.cell.vectors[2][2], plan.DeepestZ() + 10, 1e-12);

  // One plane of bridging oxygen holds one species only.
  const SlabRequest top = Request("1,1,0", 1);
  EXPECT_EQ(SlabPlan(CrystalFace(MakeBulk(Rutile()), top), top).SpeciesWritten(), 1);
}

}  // namespace
}  // namespace torix::test
