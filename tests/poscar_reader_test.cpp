#include "formats/poscar/poscar_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/words.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::SameBytes;

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Positions are Cartesian, after the scale and the cell have been applied, even when the file
// gives Direct ones.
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
  // Passes default options and a silent progress: the tests that use this look at the structure
  // alone, before a layout rounds its numbers or leaves out what it cannot hold.
  StructureOutcome Read(const std::string& bytes) {
    SilentProgress progress;
    return converter.ReadStructure(dir.Write("POSCAR", bytes), {}, progress);
  }

  static void ExpectAtoms(const Structure& s, const std::vector<ExpectedAtom>& atoms) {
    // This check must be fatal, because the loop below indexes s.atoms up to the expected count.
    // ASSERT_EQ only returns from this helper, so the calling test goes on.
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
  // The counts "2 2" give the first two positions to Na and the next two to Cl. Direct 0.5 times
  // the 5.64 edge gives 2.82.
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

// The second vector leans back by half the first. Its length, the square root of 2.25 + 6.75, is
// 3, which is what cellB must hold. The first atom is 1/3 of the first vector, 2/3 of the second
// and 1/2 of the third: x is 1 - 1 = 0, y is 2/3 of 2.598 = 1.732 and z is 2.5.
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

// The given vectors span 1 x 2 x 4 = 8, so a volume of 64 needs a factor of 8 in volume and its
// cube root, 2, in length. Direct 0.5 then gives half of each edge, 1, 2 and 4, while Cartesian
// 0.5 is multiplied by 2 along each axis.
TEST_F(PoscarReaderTest, ANegativeScaleIsTheCellVolume) {
  const auto read = Read(
      LfLines({"volume 64", "-64", "1 0 0", "0 2 0", "0 0 4", "O", "1", "Direct", "0.5 0.5 0.5"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  ExpectVectors(s, {Vector3{2, 0, 0}, Vector3{0, 4, 0}, Vector3{0, 0, 8}});
  EXPECT_NEAR(Volume(*s.cell), 64, 1e-9);
  ExpectAtoms(s, {{"O", 1, 2, 4}});

  // "Kartesian" is accepted for Cartesian, since K stands beside C as a first letter.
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

  // The setting has to be cleared, or the run below would stop on its length instead of on the
  // missing species.
  converter.readerSettings.species = {};
  std::vector<std::string> unnamed = vasp4;
  // This title is neither a list of 2 symbols nor a formula, so no source of species is left. The
  // run stops before the layout's header, which is why the output is empty.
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
  // With an edge of 2, the Direct value 1e308 becomes 2e308, above the largest double of about
  // 1.8e308, so the position is refused although its text is a number. "0.5 0.5" has 7 characters,
  // so its missing third coordinate is reported at column 8.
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
      {"a negative scale, the volume", file("-125.0", {"Si", "1", "D", "0 0 0"}),
       InputKind::Poscar},
      {"a scale of 0", file("0.0", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"four numbers", file("1 1 1 1", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"three numbers, the first negative", file("-1 1 1", {"Si", "1", "D", "0 0 0"}),
       InputKind::Unknown},
      {"three numbers, the last 0", file("1 1 0", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"three numbers and a word", file("1 2 3 Fe", {"Si", "1", "D", "0 0 0"}), InputKind::Unknown},
      {"three numbers and a comment", file("1 2 3 ! x, y, z", {"Si", "1", "D", "0 0 0"}),
       InputKind::Poscar},
      {"one number and words", file("-125.0 the volume", {"Si", "1", "D", "0 0 0"}),
       InputKind::Poscar},
  };
  for (const auto& c : cases) {
    const std::string bytes = LfLines(c.lines);
    EXPECT_EQ(KindName(converter.Identify(dir.Write("probed", bytes))), KindName(c.kind)) << c.name;
    std::string after;
    Probe(IsPoscarFile, bytes, &after);
    EXPECT_EQ(after, "comment") << c.name << ": rewound";
  }
}

// A TORIX input file whose count line is lost: line 2 is its first atom line, and the
// atom lines after it have three numbers each, as a POSCAR file's vectors do; its cell
// line reads as counts.
TEST_F(PoscarReaderTest, AnInputFileWithoutItsCountLineIsNotRecognised) {
  for (const std::string first :
       {"  -6.4615   -5.9130   -999.999  Fe", "   6.4615    5.9130    999.999  Fe"}) {
    const std::vector<std::string> lines = {first,
                                            first,
                                            "  -4.1000    2.5000      1.000  O",
                                            "   1.2000    3.0000      2.000  O",
                                            "   0.5000    0.5000      0.500  O",
                                            "   5         6"};
    for (const std::string& bytes : {LfLines(lines), test::CrLfLines(lines)}) {
      EXPECT_EQ(converter.Identify(dir.Write("lost", bytes)), InputKind::Unknown) << first;
      const auto run = Convert(bytes, SaveType::Crystal);
      EXPECT_EQ(run.kind, InputKind::Unknown) << first;
      EXPECT_EQ(run.output, "") << first;
    }
  }
}

// VASP 4 files whose line 1 is a chemical formula: its elements, in order, are the
// species when they are one per count and its numbers the counts or in one ratio to
// them; any other title leaves the file without species, as before.
TEST_F(PoscarReaderTest, Vasp4TakesItsSpeciesFromAFormulaThatFitsTheCounts) {
  const std::string noSpecies = "the file names no species";
  // The ratio must be the same for each element. Fe4P4O16 with counts 1 1 4 gives 4/1, 4/1 and
  // 16/4, all 4, and fits; Fe2O3 with counts 4 5 gives 2/4 and 3/5, which differ.
  const struct {
    const char* title;
    const char* counts;
    std::vector<std::string> species;  // empty: no species
  } cases[] = {
      {"Fe4P4O16", "4 4 16", {"Fe", "P", "O"}},
      {"Li4Mn2O6 (C2/m)", "4 2 6", {"Li", "Mn", "O"}},
      {"Fe2O3 hematite, relaxed", "4 6", {"Fe", "O"}},  // in one ratio, 2
      {"Fe4P4O16", "1 1 4", {"Fe", "P", "O"}},          // in one ratio, 1/4
      {"NaCl", "1 1", {"Na", "Cl"}},                    // no numbers: 1 each
      {"Co", "2", {"Co"}},                              // cobalt, not C and o
      {"CO", "1 1", {"C", "O"}},
      {"SiO2Si", "1 2 1", {"Si", "O", "Si"}},  // the order of the blocks
      {"Fe2O3", "4 5", {}},                    // not in one ratio
      {"Fe2O3", "2 3 1", {}},                  // a count too many
      {"Fe2O3Al", "2 3", {}},                  // an element too many
      {"fe2o3", "2 3", {}},                    // symbols in their case only
      {"Xx2O3", "2 3", {}},                    // no element Xx
      {"Fe0O3", "2 3", {}},                    // no element 0 times
      {"Li0.5CoO2", "1 2 4", {}},              // not whole numbers
      {"POSCAR", "1 1 1 1", {}},
      {"(Fe2O3)", "2 3", {}},  // the formula is the first word
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {c.title, "1.0",    "4 0 0", "0 4 0",
                                      "0 0 4", c.counts, "Direct"};
    // Adds up the counts so that the file gets as many position lines as it declares and cannot
    // stop for lack of atoms. The counts in the table must be integers, since the result of
    // ParseInteger is dereferenced directly.
    Words counts(c.counts);
    std::int32_t atoms = 0;
    for (std::string_view w = counts.Next(); !w.empty(); w = counts.Next())
      atoms += *ParseInteger(w);
    // Positions may repeat, as i = 10 gives 0.10, the same as i = 1. This does not matter here,
    // because only the symbols and the number of atoms are compared.
    for (std::int32_t i = 0; i < atoms; ++i) lines.push_back("0 0 0." + std::to_string(i));
    const auto read = Read(LfLines(lines));
    // A file is still recognised as POSCAR when its species cannot be found; that is reported
    // later, as the reason for stopping.
    EXPECT_EQ(read.kind, InputKind::Poscar) << c.title;
    const Structure& s = read.structure;
    if (c.species.empty()) {
      EXPECT_NE(s.stopReason.find(noSpecies), std::string::npos) << c.title << ": " << s.stopReason;
      continue;
    }
    EXPECT_EQ(s.stopReason, "") << c.title;
    EXPECT_EQ(s.title, c.title);
    // Consecutive atoms with the same symbol form one block, so a species that comes back later is
    // listed again: SiO2Si with counts 1 2 1 gives Si, O, Si.
    std::vector<std::string> blocks;
    for (const auto& atom : s.atoms) {
      const std::string& symbol = s.symbols[atom.symbol].text;
      if (blocks.empty() || blocks.back() != symbol) blocks.push_back(symbol);
    }
    EXPECT_EQ(blocks, c.species) << c.title;
    EXPECT_EQ(static_cast<std::int32_t>(s.atoms.size()), atoms) << c.title;
  }

  // --species wins over the formula.
  converter.readerSettings.species = {"Ge", "S"};
  const auto given = Read(LfLines(
      {"Fe2O3", "1.0", "4 0 0", "0 4 0", "0 0 4", "1 1", "Direct", "0 0 0", "0.5 0.5 0.5"}));
  ExpectAtoms(given.structure, {{"Ge", 0, 0, 0}, {"S", 2, 2, 2}});
}

// A UTF-8 byte-order mark before line 1 belongs to no title and to no species name.
TEST_F(PoscarReaderTest, AByteOrderMarkBeforeLineOneIsLeftOut) {
  const std::string mark = "\xef\xbb\xbf";
  const auto vasp4 = Read(mark + LfLines({"Si O", "1.0", "5 0 0", "0 5 0", "0 0 5", "1 1", "Direct",
                                          "0 0 0", "0.5 0 0"}));
  EXPECT_EQ(vasp4.kind, InputKind::Poscar);
  EXPECT_EQ(vasp4.structure.stopReason, "");
  EXPECT_EQ(vasp4.structure.title, "Si O");
  ExpectAtoms(vasp4.structure, {{"Si", 0, 0, 0}, {"O", 2.5, 0, 0}});

  const auto formula =
      Read(mark + LfLines({"Fe2O3", "1.0", "5 0 0", "0 5 0", "0 0 5", "2 3", "Direct", "0 0 0",
                           "0 0 0", "0 0 0", "0 0 0", "0 0 0"}));
  EXPECT_EQ(formula.structure.stopReason, "");
  EXPECT_EQ(formula.structure.title, "Fe2O3");

  const auto vasp5 = Read(mark + LfLines(kRockSalt));
  EXPECT_EQ(vasp5.kind, InputKind::Poscar);
  EXPECT_EQ(vasp5.structure.title, "NaCl rock salt");
  EXPECT_EQ(vasp5.structure.atoms.size(), 4u);

  // In the layouts too: the PDB layout's COMPND line holds the title.
  const auto pdb = Convert(mark + LfLines(kRockSalt), SaveType::Pdb);
  EXPECT_EQ(test::SplitCrLf(pdb.output)[0], "COMPND    NaCl rock salt");

  // A mark elsewhere in line 1 is part of the title.
  const auto inside =
      Read(LfLines({"Si " + mark, "1.0", "5 0 0", "0 5 0", "0 0 5", "Si", "1", "Direct", "0 0 0"}));
  EXPECT_EQ(inside.structure.title, "Si " + mark);
}

}  // namespace
}  // namespace torix
