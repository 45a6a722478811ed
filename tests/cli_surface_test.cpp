// torixcraft-convert --surface as a user runs it: the slab written into every layout,
// its cell, planes and top checked from the file written (not from the code that made
// it), the option errors with their exit statuses, and the inputs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "tests/cli_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

const std::string kData = std::string(TORIXCRAFT_TEST_DATA) + "/slab/";
const std::string kCopper = kData + "Cu.cif";
const std::string kCopperPrimitive = kData + "Cu_primitive.poscar";
const std::string kRutile = kData + "TiO2_rutile.cif";
const std::string kGalliumNitride = kData + "GaN_wurtzite.cif";
const std::string kCopperSlab = kData + "Cu_slab.xyz";
// fcc Cu as a PDB file writes it: coordinates rounded to a thousandth of an Å.
const std::string kCopperRoundedPdb = kData + "Cu_rounded.pdb";

test::ShellRun RunSurface(const test::ScratchDir& dir, const std::string& args) {
  return test::RunShell(dir, test::Convert() + " " + args);
}

struct SlabAtom {
  std::string symbol;
  double x, y, z;
};

// A TORIX crystal file as written: the count, "x y z symbol" per atom, then "a b".
struct CrystalFile {
  std::vector<SlabAtom> atoms;
  double a = 0, b = 0;
};

CrystalFile ReadCrystalFile(const std::string& path) {
  std::istringstream lines(test::ReadFile(path));
  CrystalFile file;
  std::size_t count = 0;
  lines >> count;
  for (std::size_t i = 0; i < count; ++i) {
    SlabAtom atom;
    lines >> atom.x >> atom.y >> atom.z >> atom.symbol;
    file.atoms.push_back(atom);
  }
  lines >> file.a >> file.b;
  EXPECT_FALSE(lines.fail()) << path;
  return file;
}

// The planes' depths, 0.01 Å apart at least (the layout writes three decimals), with
// the atoms of each.
std::map<double, std::vector<SlabAtom>> Planes(const CrystalFile& file) {
  std::map<double, std::vector<SlabAtom>> planes;
  for (const SlabAtom& atom : file.atoms) {
    auto near = std::find_if(planes.begin(), planes.end(),
                             [&](const auto& p) { return std::abs(p.first - atom.z) < 0.01; });
    if (near == planes.end()) near = planes.emplace(atom.z, std::vector<SlabAtom>{}).first;
    near->second.push_back(atom);
  }
  return planes;
}

std::string Sorted(double a, double b) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f x %.3f", std::min(a, b), std::max(a, b));
  return text;
}

TEST(CliSurface, WritesTheCopper111SlabAskedFor) {
  test::ScratchDir dir;
  const std::string out = dir.File("cu111.crs");
  const auto run = RunSurface(dir, "--surface 1,1,1 --layers 6 --repeat 2,2 -t crystal " +
                                       test::Quote(kCopper) + " " + test::Quote(out));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Converted 48 atoms to TORIX format.\n");
  EXPECT_NE(run.err.find("space group Fm-3m (225), conventional cell 3.6150 x 3.6150 x 3.6150"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("(1 1 1) face of"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("6 planes, 48 atoms"), std::string::npos) << run.err;

  const CrystalFile slab = ReadCrystalFile(out);
  ASSERT_EQ(slab.atoms.size(), 48u);
  EXPECT_EQ(Sorted(slab.a, slab.b), "5.112 x 8.855");
  const auto planes = Planes(slab);
  ASSERT_EQ(planes.size(), 6u);
  EXPECT_EQ(planes.begin()->first, 0.0);  // the top plane at z = 0, z into the crystal
  double previous = -1;
  for (const auto& [depth, atoms] : planes) {
    EXPECT_EQ(atoms.size(), 8u) << "plane at " << depth;
    if (previous >= 0) {
      EXPECT_NEAR(depth - previous, 3.615 / std::sqrt(3.0), 0.002);
    }
    previous = depth;
    for (const SlabAtom& atom : atoms) {
      EXPECT_EQ(atom.symbol, "Cu");
      EXPECT_TRUE(atom.x >= 0 && atom.x < slab.a && atom.y >= 0 && atom.y < slab.b)
          << atom.x << " " << atom.y;
    }
  }
  // The deep planes keep the bulk's nearest-neighbour distance a/sqrt(2) across the
  // periodic cell: wrong stacking or registry would bring atoms closer.
  double nearest = 1e9;
  for (std::size_t i = 0; i < slab.atoms.size(); ++i) {
    for (std::size_t j = i + 1; j < slab.atoms.size(); ++j) {
      double dx = slab.atoms[i].x - slab.atoms[j].x, dy = slab.atoms[i].y - slab.atoms[j].y;
      dx -= slab.a * std::round(dx / slab.a);
      dy -= slab.b * std::round(dy / slab.b);
      const double dz = slab.atoms[i].z - slab.atoms[j].z;
      nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
  EXPECT_NEAR(nearest, 3.615 / std::sqrt(2.0), 0.003);
}

TEST(CliSurface, ThePrimitiveCellGivesTheSameFileAsTheConventionalOne) {
  test::ScratchDir dir;
  for (const std::string to : {"crystal", "xyz"}) {
    const std::string fromCif = dir.File("cif." + to), fromPoscar = dir.File("poscar." + to);
    const std::string shape = "--surface 1,1,1 --layers 6 --repeat 2,2 -t " + to + " ";
    ASSERT_EQ(RunSurface(dir, shape + test::Quote(kCopper) + " " + test::Quote(fromCif)).status, 0);
    const auto run =
        RunSurface(dir, shape + test::Quote(kCopperPrimitive) + " " + test::Quote(fromPoscar));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadFile(fromPoscar), test::ReadFile(fromCif)) << to;
  }
}

// Rounded coordinates (1.808 for a/2 = 1.8075) still show the crystal's symmetry: the
// fcc lattice, not a simple cubic one with four atoms, and so the smallest cell.
TEST(CliSurface, APdbFilesRoundedCoordinatesKeepTheCrystalsSymmetry) {
  test::ScratchDir dir;
  const std::string out = dir.File("cu111.crs");
  const auto run = RunSurface(dir, "--surface 1,1,1 --layers 6 -t crystal " +
                                       test::Quote(kCopperRoundedPdb) + " " + test::Quote(out));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("space group Fm-3m (225)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("cell 2.556 x 4.427 Å, 6 planes, 12 atoms"), std::string::npos) << run.err;
}

TEST(CliSurface, ListsTheTerminationsOfRutile110AndWritesNothing) {
  test::ScratchDir dir;
  const std::string out = dir.File("never.crs");
  const auto run = RunSurface(
      dir, "--surface 1,1,0 --terminations " + test::Quote(kRutile) + " " + test::Quote(out));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_NE(run.err.find("P4_2/mnm (136)"), std::string::npos) << run.err;
  // The heading, then one line per termination: K, the top plane's composition.
  std::istringstream lines(run.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_NE(line.find("(1 1 0) face of"), std::string::npos) << line;
  std::getline(lines, line);  // the column heads
  std::set<std::string> tops;
  int number = 0;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int k = 0;
    std::string composition;
    fields >> k >> composition;
    EXPECT_EQ(k, ++number) << line;
    tops.insert(composition);
  }
  EXPECT_GE(number, 2) << run.out;
  EXPECT_EQ(tops, (std::set<std::string>{"O", "Ti2O2"})) << run.out;

  // Without OUTPUT as well.
  const auto alone = RunSurface(dir, "--surface 1,1,0 --terminations -q " + test::Quote(kRutile));
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out, run.out);
  // A list writes no file, so no layout is chosen or noted for it.
  const auto noted = RunSurface(dir, "--surface 1,1,0 --terminations " + test::Quote(kRutile));
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_EQ(noted.err.find("layout"), std::string::npos) << noted.err;
}

TEST(CliSurface, TheTerminationChosenIsTheTop) {
  test::ScratchDir dir;
  std::set<std::string> tops;
  for (const std::string k : {"1", "2"}) {
    const std::string out = dir.File("rutile" + k + ".crs");
    const auto run =
        RunSurface(dir, "--surface 1,1,0 --termination " + k + " --layers 4 -t crystal " +
                            test::Quote(kRutile) + " " + test::Quote(out));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto planes = Planes(ReadCrystalFile(out));
    ASSERT_EQ(planes.size(), 4u);
    std::multiset<std::string> top;
    for (const SlabAtom& atom : planes.begin()->second) top.insert(atom.symbol);
    std::string composition;
    for (const std::string& s : top) composition += s;
    tops.insert(composition);
  }
  EXPECT_EQ(tops.size(), 2u);
}

TEST(CliSurface, ThePolarFacesOfWurtziteHaveDifferentTops) {
  test::ScratchDir dir;
  std::map<std::string, std::string> topOf;
  for (const std::string face : {"0,0,0,1", "0,0,0,-1", "0,0,1", "0,0,-1"}) {
    const std::string out = dir.File("gan.crs");
    const auto run = RunSurface(dir, "--surface " + face + " --layers 4 -t crystal " +
                                         test::Quote(kGalliumNitride) + " " + test::Quote(out));
    ASSERT_EQ(run.status, 0) << face << ": " << run.err;
    const auto planes = Planes(ReadCrystalFile(out));
    ASSERT_EQ(planes.size(), 4u) << face;
    // Two atoms a plane in the 3.189 x 5.524 Å rectangle, all of one species.
    const auto& top = planes.begin()->second;
    ASSERT_EQ(top.size(), 2u) << face;
    EXPECT_EQ(top[0].symbol, top[1].symbol) << face;
    topOf[face] = top[0].symbol;
  }
  // The fixture is Ga-polar: its Ga-N bonds along c point from Ga to N in +c.
  EXPECT_EQ(topOf["0,0,0,1"], "Ga");
  EXPECT_EQ(topOf["0,0,0,-1"], "N");
  EXPECT_EQ(topOf["0,0,0,1"], topOf["0,0,1"]);  // four indices name the same face as three
  EXPECT_EQ(topOf["0,0,0,-1"], topOf["0,0,-1"]);
}

TEST(CliSurface, DepthWritesEveryWholePlaneDownToIt) {
  test::ScratchDir dir;
  // Cu(100): one atom per 2.556 Å square, planes 1.8075 Å apart.
  struct Case {
    std::string depth;
    std::size_t planes;
  };
  for (const Case& c : {Case{"0", 1}, Case{"1.8", 1}, Case{"3.615", 3}, Case{"9.1", 6}}) {
    const std::string out = dir.File("cu100.crs");
    const auto run = RunSurface(dir, "--surface 1,0,0 --depth " + c.depth + " -t crystal " +
                                         test::Quote(kCopper) + " " + test::Quote(out));
    ASSERT_EQ(run.status, 0) << run.err;
    const CrystalFile slab = ReadCrystalFile(out);
    EXPECT_EQ(Sorted(slab.a, slab.b), "2.556 x 2.556");
    EXPECT_EQ(slab.atoms.size(), c.planes) << "--depth " << c.depth;
    EXPECT_EQ(Planes(slab).size(), c.planes) << "--depth " << c.depth;
  }
}

TEST(CliSurface, MirrorZPutsTheSurfaceUp) {
  test::ScratchDir dir;
  const std::string out = dir.File("up.crs");
  const auto run = RunSurface(dir, "--surface 1,0,0 --layers 3 -z -t crystal " +
                                       test::Quote(kCopper) + " " + test::Quote(out));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto planes = Planes(ReadCrystalFile(out));
  ASSERT_EQ(planes.size(), 3u);
  EXPECT_NEAR(planes.begin()->first, -3.615, 0.001);
  EXPECT_EQ(planes.rbegin()->first, 0.0);
}

// Every layout takes the slab; the whole-cell ones get a x b in the plane and c = the
// deepest z plus the vacuum along z, periodic only in the plane.
TEST(CliSurface, EveryLayoutWritesTheSlab) {
  test::ScratchDir dir;
  struct Case {
    std::string to, vacuum;
    bool wholeCell;
  };
  const double deepest = 5 * 3.615 / std::sqrt(3.0);  // six planes of Cu(111)
  for (const Case& c : {Case{"pdb", "", false}, Case{"alchemy", "", false},
                        Case{"crystal", "", false}, Case{"xyz", "", true}, Case{"poscar", "", true},
                        Case{"cif", "", true}, Case{"xyz", "4.5", true}}) {
    const std::string out = dir.File("slab." + c.to);
    const std::string vacuum = c.vacuum.empty() ? "" : " --vacuum " + c.vacuum;
    const auto run = RunSurface(dir, "--surface 1,1,1 --layers 6 -t " + c.to + vacuum + " " +
                                         test::Quote(kCopper) + " " + test::Quote(out));
    ASSERT_EQ(run.status, 0) << c.to << ": " << run.err;
    EXPECT_NE(run.out.find("Converted 12 atoms"), std::string::npos) << c.to << ": " << run.out;
    Converter converter;
    SilentProgress progress;
    const StructureOutcome read = converter.ReadStructure(out, {}, progress);
    ASSERT_TRUE(read.structure.stopReason.empty()) << c.to << ": " << read.structure.stopReason;
    EXPECT_EQ(read.structure.atoms.size(), 12u) << c.to;
    if (!c.wholeCell) continue;
    ASSERT_TRUE(read.structure.cell.has_value()) << c.to;
    const Cell& cell = *read.structure.cell;
    // POSCAR and CIF hold no periodicity: they read back periodic in all three.
    if (c.to == "xyz") {
      EXPECT_EQ(cell.periodic, (std::array<bool, 3>{true, true, false}));
      EXPECT_NE(test::ReadFile(out).find("pbc=\"T T F\""), std::string::npos);
    }
    EXPECT_EQ(Sorted(Length(cell.vectors[0]), Length(cell.vectors[1])), "2.556 x 4.427") << c.to;
    const double vacuumLength = c.vacuum.empty() ? 10.0 : 4.5;
    EXPECT_NEAR(cell.vectors[2][2], deepest + vacuumLength, 0.002) << c.to;
    float top = 1e9f;
    for (const StructureAtom& atom : read.structure.atoms) top = std::min(top, atom.z);
    EXPECT_NEAR(top, 0.0, 1e-6) << c.to;
  }
}

TEST(CliSurface, WritesToStandardOutputAndKeepsQuietWhenAsked) {
  test::ScratchDir dir;
  const auto run =
      RunSurface(dir, "--surface 1,0,0 --layers 2 -t crystal " + test::Quote(kCopper) + " -");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 7), "    2\r\n");
  EXPECT_NE(run.err.find("Converted 2 atoms to TORIX format."), std::string::npos) << run.err;

  const std::string out = dir.File("quiet.crs");
  const auto quiet = RunSurface(
      dir, "-q --surface 1,0,0 -t crystal " + test::Quote(kCopper) + " " + test::Quote(out));
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_TRUE(std::filesystem::exists(out));
}

// Option values wrong whatever the crystal are usage errors (2); a crystal that cannot
// give the slab stops the conversion (4) and nothing is written.
TEST(CliSurface, RefusesBadRequestsWithTheReason) {
  struct Case {
    std::string options;
    int status;
    std::string message;
  };
  const std::vector<Case> cases{
      {"--surface 0,0,0", 2, "--surface '0,0,0': the indices are all zero, which names no face"},
      {"--surface 1,x,1", 2, "--surface '1,x,1': 'x' is not a whole number"},
      {"--surface 1,1", 2, "give three indices H,K,L or four H,K,I,L"},
      {"--surface 1,1,-1,0", 2, "the third of four indices must be -(H+K), here -2"},
      {"--surface 1,1,1 --layers 0", 2, "--layers 0: a slab needs at least one plane"},
      {"--surface 1,1,1 --layers two", 2, "--layers 'two': the number of planes is a whole"},
      {"--surface 1,1,1 --layers 3 --depth 5", 2, "--layers and --depth both say how deep"},
      {"--surface 1,1,1 --depth -1", 2, "--depth -1: the depth is a length in Å, 0 or more"},
      {"--surface 1,1,1 --repeat 2", 2, "--repeat '2': the repeats are two whole numbers"},
      {"--surface 1,1,1 --repeat 0,2", 2, "--repeat 0,2: each repeat is a whole number"},
      {"--surface 1,1,1 --termination 0", 2, "--termination 0: terminations are counted from 1"},
      {"--surface 1,1,1 --plane-tolerance 0", 2, "--plane-tolerance 0: the tolerance"},
      {"--layers 3", 2, "--layers shapes a slab and goes with --surface H,K,L"},
      {"--repeat 2,2 --surface 1,1,1 -o out", 2, "--surface makes one slab"},
      {"--terminations", 2, "--terminations shapes a slab and goes with --surface"},
      {"--surface 1,1,1 --termination 9", 4, "--termination 9: the"},
      {"--surface 1,1,-2,0", 4, "four indices H,K,I,L are for a"},
  };
  test::ScratchDir dir;
  const std::string out = dir.File("never.crs");
  for (const Case& c : cases) {
    const auto run =
        RunSurface(dir, c.options + " -t crystal " + test::Quote(kCopper) + " " + test::Quote(out));
    EXPECT_EQ(run.status, c.status) << c.options << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.options << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.options;
  }
}

TEST(CliSurface, RefusesAnInputThatIsNoBulkCrystal) {
  test::ScratchDir dir;
  const std::string out = dir.File("never.crs");
  const auto slab =
      RunSurface(dir, "--surface 1,1,1 " + test::Quote(kCopperSlab) + " " + test::Quote(out));
  EXPECT_EQ(slab.status, 4);
  EXPECT_NE(slab.err.find("'" + kCopperSlab +
                          "' has no cell periodic in c: --surface needs a bulk crystal; "
                          "nothing was written"),
            std::string::npos)
      << slab.err;
  EXPECT_FALSE(std::filesystem::exists(out));

  // A molecule without any cell, and a file of no known kind.
  const std::string molecule = dir.Write(
      "molecule.pdb", test::CrLfLines({"ATOM      1 C    MOL     1       1.500   2.000   3.000"}));
  const auto noCell =
      RunSurface(dir, "--surface 1,1,1 " + test::Quote(molecule) + " " + test::Quote(out));
  EXPECT_EQ(noCell.status, 4) << noCell.err;
  EXPECT_NE(noCell.err.find("--surface needs a bulk crystal"), std::string::npos) << noCell.err;

  const std::string text = dir.Write("notes.txt", "nothing here\n");
  const auto unknown =
      RunSurface(dir, "--surface 1,1,1 " + test::Quote(text) + " " + test::Quote(out));
  EXPECT_EQ(unknown.status, 3) << unknown.err;
  const auto missing = RunSurface(
      dir, "--surface 1,1,1 " + test::Quote(dir.File("absent.cif")) + " " + test::Quote(out));
  EXPECT_EQ(missing.status, 2) << missing.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A triclinic lattice has no exactly rectangular cell in the plane: the slab is
// refused with the nearest cell and the strain it would take, never strained silently.
TEST(CliSurface, AFaceWithoutARectangularCellStopsAndNamesTheNearest) {
  test::ScratchDir dir;
  const std::string out = dir.File("never.xyz");
  const auto run =
      RunSurface(dir, "--surface 1,0,0 -t xyz " + test::Quote(kData + "triclinic.cif") + " " +
                          test::Quote(out));
  EXPECT_EQ(run.status, 4);
  EXPECT_NE(run.err.find("P-1 (2), has no rectangular cell with sides up to 50 Å; the nearest "
                         "is "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("shear strain of"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; nothing was written"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace torix
