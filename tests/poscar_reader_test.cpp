#include "formats/poscar/poscar_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::SameBytes;

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct ExpectedAtom {
  std::string symbol;
  double x, y, z;
};

// Rock salt, VASP 5, Direct.
const std::vector<std::string> kRockSalt = {
    "NaCl rock salt  ", "  1.0",         "    5.64 0.0 0.0", "    0.0 5.64 0.0", "    0.0 0.0 5.64",
    "  Na Cl",          "  2 2",         "Direct",           "  0.0 0.0 0.0",    "  0.5 0.5 0.0",
    "  0.5 0.0 0.0",    "  0.0 0.5 0.0",
};

class PoscarReaderTest : public test::ReaderTest {
 protected:
  StructureOutcome Read(const std::string& bytes) {
    SilentProgress progress;
    return converter.ReadStructure(dir.Write("POSCAR", bytes), {}, progress);
  }

  static void ExpectAtoms(const Structure& s, const std::vector<ExpectedAtom>& atoms) {
    ASSERT_EQ(s.atoms.size(), atoms.size()) << s.stopReason;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(s.symbols[s.atoms[i].symbol].text, atoms[i].symbol) << "atom " << i + 1;
      EXPECT_NEAR(s.atoms[i].x, atoms[i].x, 1e-5) << "atom " << i + 1;
      EXPECT_NEAR(s.atoms[i].y, atoms[i].y, 1e-5) << "atom " << i + 1;
      EXPECT_NEAR(s.atoms[i].z, atoms[i].z, 1e-5) << "atom " << i + 1;
    }
  }

  static void ExpectVectors(const Structure& s, const std::array<Vector3, 3>& vectors) {
    ASSERT_TRUE(s.cell.has_value());
    for (int v = 0; v < 3; ++v) {
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(s.cell->vectors[v][axis], vectors[v][axis], 1e-12) << v << ", " << axis;
      }
    }
    EXPECT_EQ(s.cell->periodic, (std::array<bool, 3>{true, true, true}));
  }
};

TEST_F(PoscarReaderTest, Vasp5DirectGivesTheCellAndTheAtomsInFileOrder) {
  const auto read = Read(LfLines(kRockSalt));
  EXPECT_EQ(read.kind, InputKind::Poscar);
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_EQ(s.title, "NaCl rock salt");
  ExpectVectors(s, {Vector3{5.64, 0, 0}, Vector3{0, 5.64, 0}, Vector3{0, 0, 5.64}});
  ExpectAtoms(s, {{"Na", 0, 0, 0}, {"Na", 2.82, 2.82, 0}, {"Cl", 2.82, 0, 0}, {"Cl", 0, 2.82, 0}});

  const auto pdb = Convert(LfLines(kRockSalt), SaveType::Pdb);
  EXPECT_EQ(pdb.atomCount, 4);
  EXPECT_TRUE(SameBytes(
      test::PdbFile("NaCl rock salt",
                    "CRYST1    5.640    5.640    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 Na   MOL     1       0.000   0.000   0.000  1.00  0.00",
                     "HETATM    2 Na   MOL     1       2.820   2.820   0.000  1.00  0.00",
                     "HETATM    3 Cl   MOL     1       2.820   0.000   0.000  1.00  0.00",
                     "HETATM    4 Cl   MOL     1       0.000   2.820   0.000  1.00  0.00"},
                    "TER       5      MOL     1"),
      pdb.output));
}

TEST_F(PoscarReaderTest, AHexagonalCellIsKeptAsGivenAndDirectPositionsUseIt) {
  const auto read = Read(
      LfLines({"GaN", "1.0", "3.0 0.0 0.0", "-1.5 2.598076211353316 0.0", "0.0 0.0 5.0", "Ga N",
               "1 1", "direct", "0.3333333333333333 0.6666666666666666 0.5", "0 0 0"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_EQ(s.cell->vectors[1], (Vector3{-1.5, 2.598076211353316, 0.0}));
  EXPECT_DOUBLE_EQ(s.cellB, 3.0);
  ExpectAtoms(s, {{"Ga", 0, 1.7320508, 2.5}, {"N", 0, 0, 0}});
}

TEST_F(PoscarReaderTest, SelectiveDynamicsAndCartesianPositionsTimesTheScale) {
  const auto read = Read(LfLines({"CONTCAR of a relaxation", " 1.5", "2 0 0", "0 2 0", "0 0 2",
                                  "Si_pv", "2", "Selective dynamics", "Cartesian", "0 0 0 T T F",
                                  "1 1 1 F F F ! fixed", "", "  0.0 0.0 0.0", "  0.0 0.0 0.0"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  ExpectVectors(s, {Vector3{3, 0, 0}, Vector3{0, 3, 0}, Vector3{0, 0, 3}});
  ExpectAtoms(s, {{"Si", 0, 0, 0}, {"Si", 1.5, 1.5, 1.5}});
}

TEST_F(PoscarReaderTest, ANegativeScaleIsTheCellVolume) {
  const auto read = Read(
      LfLines({"volume 64", "-64", "1 0 0", "0 2 0", "0 0 4", "O", "1", "Direct", "0.5 0.5 0.5"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  ExpectVectors(s, {Vector3{2, 0, 0}, Vector3{0, 4, 0}, Vector3{0, 0, 8}});
  EXPECT_NEAR(Volume(*s.cell), 64, 1e-9);
  ExpectAtoms(s, {{"O", 1, 2, 4}});

  const auto cartesian = Read(LfLines(
      {"volume 64", "-64", "1 0 0", "0 2 0", "0 0 4", "O", "1", "Kartesian", "0.5 0.5 0.5"}));
  ExpectAtoms(cartesian.structure, {{"O", 1, 1, 1}});
}

TEST_F(PoscarReaderTest, ThreeScaleFactorsScaleXYAndZ) {
  const auto read =
      Read(LfLines({"t", "1 2 3", "1 0 0", "0 1 0", "0 0 1", "C", "1", "Cartesian", "1 1 1"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  ExpectVectors(s, {Vector3{1, 0, 0}, Vector3{0, 2, 0}, Vector3{0, 0, 3}});
  ExpectAtoms(s, {{"C", 1, 2, 3}});
}

// VASP 4 holds the counts on line 6; ASE writes the species on line 1.
TEST_F(PoscarReaderTest, Vasp4TakesItsSpeciesFromLineOneOrFromTheSettings) {
  const std::vector<std::string> vasp4 = {"Si O", "1.0",    "5 0 0", "0 5 0",   "0 0 5",
                                          "1 2",  "Direct", "0 0 0", "0.5 0 0", "0 0.5 0"};
  const auto read = Read(LfLines(vasp4));
  EXPECT_EQ(read.kind, InputKind::Poscar);
  EXPECT_EQ(read.structure.stopReason, "");
  EXPECT_EQ(read.structure.title, "Si O");
  ExpectAtoms(read.structure, {{"Si", 0, 0, 0}, {"O", 2.5, 0, 0}, {"O", 0, 2.5, 0}});

  converter.readerSettings.species = {"Ge", "S"};  // before line 1
  ExpectAtoms(Read(LfLines(vasp4)).structure,
              {{"Ge", 0, 0, 0}, {"S", 2.5, 0, 0}, {"S", 0, 2.5, 0}});

  converter.readerSettings.species = {"Ge"};
  EXPECT_EQ(Read(LfLines(vasp4)).structure.stopReason,
            "line 6 counts 2 species, but --species names 1");

  converter.readerSettings.species = {};
  std::vector<std::string> unnamed = vasp4;
  unnamed[0] = "quartz, relaxed";
  const auto run = Convert(LfLines(unnamed), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Poscar);
  EXPECT_EQ(run.stopReason,
            "line 6: the file names no species (line 6 holds the counts, as in VASP 4 files, and "
            "line 1 is not 2 element symbols); give them in the order of the counts with "
            "--species, such as --species Si,O");
  EXPECT_EQ(run.output, "");

  converter.readerSettings.species = {"Si", "O"};
  EXPECT_EQ(Convert(LfLines(unnamed), SaveType::Crystal).atomCount, 3);
}

TEST_F(PoscarReaderTest, SpeciesGivenBesideAVasp5FileAreNotUsedAndTheConversionSaysSo) {
  converter.readerSettings.species = {"K", "Br"};
  SilentProgress progress;
  const ConvertOutcome outcome =
      converter.ConvertFile(dir.Write("POSCAR", LfLines(kRockSalt)), dir.File("out.crs"),
                            SaveType::Crystal, {}, progress);
  EXPECT_EQ(outcome.atomCount, 4);
  // The note comes first; the layout's own warnings (a cell it cannot hold) follow.
  ASSERT_FALSE(outcome.warnings.empty());
  EXPECT_EQ(outcome.warnings[0], "--species is not used: line 6 of the file names the species");
  EXPECT_NE(test::ReadFile(dir.File("out.crs")).find("Cl"), std::string::npos);
}

struct FailureCase {
  const char* name;
  std::vector<std::string> lines;
  int atomLinesKept;  // crystal layout lines after the header line; -1: no header
  std::string reason;
};

TEST_F(PoscarReaderTest, BadInputStopsWithTheLineTheColumnsAndTheReason) {
  const std::vector<std::string> cell = {"t", "1.0", "2 0 0", "0 2 0", "0 0 2"};
  const auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> lines = cell;
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  };
  const FailureCase cases[] = {
      {"counts beyond the lines", with({"Si O", "1 2", "Direct", "0 0 0", "0.5 0.5 0.5"}), 2,
       "line 11: the file ends after 2 of its 3 atoms (the counts of line 7)"},
      {"coplanar vectors",
       {"t", "1.0", "1 0 0", "0 1 0", "1 1 0", "Si", "1", "Direct", "0 0 0"},
       -1,
       "lines 3-5: the cell's vectors a = (1, 0, 0), b = (0, 1, 0), c = (1, 1, 0) have no volume "
       "(they lie in one plane)"},
      {"zero vector",
       {"t", "1.0", "1 0 0", "0 0 0", "0 0 1", "Si", "1", "Direct", "0 0 0"},
       -1,
       "lines 3-5: the cell's vectors a = (1, 0, 0), b = (0, 0, 0), c = (0, 0, 1) have no volume "
       "(they lie in one plane)"},
      {"more counts than species", with({"Si O", "1 2 3", "Direct", "0 0 0"}), -1,
       "line 7: 3 counts for the 2 species of line 6; there must be one count per species"},
      {"fewer counts than species", with({"Si O Na", "1 2", "Direct", "0 0 0"}), -1,
       "line 7: 2 counts for the 3 species of line 6; there must be one count per species"},
      {"coordinate not a number", with({"Si", "2", "Direct", "0 0 0", "0.5 0.x 0.5"}), 1,
       "line 10, columns 5-7: '0.x' is not a number"},
      {"coordinate missing", with({"Si", "1", "Direct", "0.5 0.5"}), 0,
       "line 9, column 8: the line ends before the field; a number was expected (z, the third "
       "of three coordinates)"},
      {"no kind of positions", with({"Si", "1", "0 0 0"}), -1,
       "line 8, column 1: '0' names no kind of positions: Direct (D) or Cartesian (C or K) was "
       "expected"},
      {"scale zero",
       {"t", " 0.0", "1 0 0", "0 1 0", "0 0 1", "Si", "1", "Direct", "0 0 0"},
       -1,
       "line 2, columns 2-4: '0.0' is a scale factor of 0"},
      {"negative count", with({"Si O", "1 -2", "Direct", "0 0 0"}), -1,
       "line 7, columns 3-4: '-2' is a negative atom count"},
      {"position beyond the range of numbers", with({"Si", "1", "Direct", "1e308 0 0"}), 0,
       "line 9: '1e308 0 0' gives a position beyond the range of numbers (once multiplied by "
       "the cell or the scale)"},
      {"vector not a number",
       {"t", "1.0", "1 0 0", "0 1 y", "0 0 1", "Si", "1", "Direct", "0 0 0"},
       -1,
       "line 4, column 5: 'y' is not a number"},
  };
  for (const auto& c : cases) {
    converter.from = InputKind::Poscar;  // some of these lines make the probe say no
    const auto run = Convert(LfLines(c.lines), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Poscar) << c.name;
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_EQ(run.stopReason, c.reason) << c.name;
    const auto lines = test::SplitCrLf(run.output);
    EXPECT_EQ(static_cast<int>(lines.size()) - 1, c.atomLinesKept) << c.name;
  }
}

struct ProbeCase {
  const char* name;
  std::vector<std::string> lines;
  InputKind kind;
};

TEST_F(PoscarReaderTest, ProbeLooksAtTheScaleTheVectorsAndTheCounts) {
  const std::vector<std::string> vectors = {"1 0 0", "0 1 0", "0 0 1"};
  const auto file = [&](const std::string& scale, std::vector<std::string> rest) {
    std::vector<std::string> lines = {"comment", scale};
    lines.insert(lines.end(), vectors.begin(), vectors.end());
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  };
  const ProbeCase cases[] = {
      {"VASP 5", file("1.0", {"Si", "1", "Direct", "0 0 0"}), InputKind::Poscar},
      {"VASP 4", file("1.0", {"1", "Direct", "0 0 0"}), InputKind::Poscar},
      {"three scale factors", file("1 1 1", {"Si", "1", "D", "0 0 0"}), InputKind::Poscar},
      {"a comment after the scale", file("1.0 ! scale", {"Si", "1", "D", "0 0 0"}),
       InputKind::Poscar},
      {"selective dynamics", file("1.0", {"Si", "1", "Sel", "C", "0 0 0 T T T"}),
       InputKind::Poscar},
      {"two scale factors", file("1 1", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"no scale", file("one", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"a zero count", file("1.0", {"Si O", "0 1", "D", "0 0 0"}), InputKind::Unknown},
      {"counts not numbers", file("1.0", {"Si O", "one two", "D", "0 0 0"}), InputKind::Unknown},
      {"a vector of two numbers",
       {"comment", "1.0", "1 0", "0 1 0", "0 0 1", "Si", "1", "D", "0 0 0"},
       InputKind::Unknown},
  };
  for (const auto& c : cases) {
    const std::string bytes = LfLines(c.lines);
    EXPECT_EQ(KindName(converter.Identify(dir.Write("probed", bytes))), KindName(c.kind)) << c.name;
    std::string after;
    Probe(IsPoscarFile, bytes, &after);
    EXPECT_EQ(after, "comment") << c.name << ": rewound";
  }
}

}  // namespace
}  // namespace torix
