/*
 * Writes short XYZ texts to files, runs them through the shared converter, and checks what is
 * read, written and reported. Tests that care about the model stop at the Structure, with its
 * atoms, title and cell; the others convert on to an output layout and compare its bytes, progress
 * calls or stop reason. A second concern is recognition: XYZ files and TORIX input files both open
 * with a count, so several tests pin which reader gets a file. Where a test is about a reader's
 * message and not about recognition, it sets converter.from before converting, which takes the
 * probes out of the result.
 */
#include "formats/xyz/xyz_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

std::string LfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One atom as a test states it, with the species as text; ExpectAtoms resolves the structure's
// symbol index before comparing.
struct ExpectedAtom {
  std::string symbol;
  double x, y, z;
};

class XyzReaderTest : public test::ReaderTest {
 protected:
  // Stops at the structure, so titles, exact vectors and periodic flags can be checked without the
  // rounding of an output layout. The file name is the same for each call; a test may still hold
  // several results, since each outcome is returned by value. The empty braces pass default
  // options.
  StructureOutcome Read(const std::string& bytes) {
    SilentProgress progress;
    return converter.ReadStructure(dir.Write("read.xyz", bytes), {}, progress);
  }

  // The size check must come first, because the loop indexes both lists by the expected count.
  // ASSERT_EQ leaves only this helper, not the calling test, so the caller's later checks still
  // run after a mismatch.
  static void ExpectAtoms(const Structure& s, const std::vector<ExpectedAtom>& atoms) {
    ASSERT_EQ(s.atoms.size(), atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      // An atom holds an index into the structure's symbol table, not its own text, hence the
      // double lookup. Messages count atoms from 1, as the reader's own messages do.
      EXPECT_EQ(s.symbols[s.atoms[i].symbol].text, atoms[i].symbol) << "atom " << i + 1;
      // The tolerance absorbs the rounding of decimals such as 0.1173, yet still catches a
      // difference in the fourth decimal.
      EXPECT_NEAR(s.atoms[i].x, atoms[i].x, 1e-5) << "atom " << i + 1;
      EXPECT_NEAR(s.atoms[i].y, atoms[i].y, 1e-5) << "atom " << i + 1;
      EXPECT_NEAR(s.atoms[i].z, atoms[i].z, 1e-5) << "atom " << i + 1;
    }
  }
};

TEST_F(XyzReaderTest, PlainXyzGivesItsAtomsAndTheTrimmedCommentAsTitleWithoutACell) {
  // The lines are untidy on purpose: blanks around the count, blanks around the title, a tab after
  // the first H, words after z, and a blank before the second H. None of this may change the atoms
  // or cause a stop.
  const auto read = Read(LfLines({" 3 ", "  water, from a plain file  ", "O 0.0 0.0 0.1173",
                                  "H\t0.0 0.7572 -0.4692 extra words", "  H 0.0 -0.7572 -0.4692"}));
  EXPECT_EQ(read.kind, InputKind::Xyz);
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.title, "water, from a plain file");
  EXPECT_FALSE(s.cell.has_value());
  // With no cell, both lengths must be zero; the crystal layout then writes them as its closing
  // "0.000   0.000" line.
  EXPECT_EQ(s.cellA, 0);
  EXPECT_EQ(s.cellB, 0);
  ExpectAtoms(s, {{"O", 0, 0, 0.1173}, {"H", 0, 0.7572, -0.4692}, {"H", 0, -0.7572, -0.4692}});
}

TEST_F(XyzReaderTest, PlainXyzIntoTheCrystalLayout) {
  // Covers number spellings as well as layout: 1 and -2.5 are padded to three decimals, and the
  // exponent form 1e1 must come out as 10.000. The expected lines are the count, one line per
  // atom, and the cell line.
  const auto run =
      Convert(LfLines({"2", "two atoms", "Si 1 -2.5 0.125", "O -0.5 0 1e1"}), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Xyz);
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_TRUE(SameBytes(CrLfLines({"    2", "   1.000    -2.500     0.125   Si",
                                   "  -0.500     0.000    10.000    O", "    0.000   0.000"}),
                        run.output));
  // Progress is announced once with the atom count as its maximum, advanced once per atom, and
  // reset at the end: two atoms give "max 2", two steps and "reset".
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 2", "reset"}));
  EXPECT_EQ(run.steps, 2);
}

// Lattice vectors kept as written (a hexagonal cell here), pbc as given, species and
// pos found among other properties, the title from its quoted value with escapes.
TEST_F(XyzReaderTest, ExtendedXyzKeepsTheLatticePbcPropertiesAndTitle) {
  // The adjacent raw strings join into one comment line, so the list has four lines in all.
  // Properties sets the word positions: id takes word 1, pos words 2 to 4, species word 5 and
  // forces words 6 to 8. In the first atom line that makes Ga the species and 0.0 0.0 0.0 the
  // position; reading words 1 to 4 as in plain XYZ would fail.
  const auto read = Read(LfLines({
      "2",
      R"(Lattice="3.0 0.0 0.0 -1.5 2.598076211353316 0.0 0.0 0.0 5.2" )"
      R"(Properties=id:I:1:pos:R:3:species:S:1:forces:R:3 pbc="T T F" energy=-1.5 )"
      R"(title="a \"quoted\" title" flag)",
      "1 0.0 0.0 0.0 Ga 0.1 0.2 0.3",
      "2 1.5 0.8660254 2.6 N 0 0 0",
  }));
  EXPECT_EQ(read.kind, InputKind::Xyz);
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_EQ(s.title, "a \"quoted\" title");
  ASSERT_TRUE(s.cell.has_value());
  const std::array<Vector3, 3> vectors = {
      Vector3{3.0, 0.0, 0.0}, Vector3{-1.5, 2.598076211353316, 0.0}, Vector3{0.0, 0.0, 5.2}};
  EXPECT_EQ(s.cell->vectors, vectors);  // exactly as written
  EXPECT_EQ(s.cell->periodic, (std::array<bool, 3>{true, true, false}));
  EXPECT_DOUBLE_EQ(s.cellA, 3.0);
  // The length of b, not its x component: the square root of 1.5² + 2.598076211353316² is that of
  // 2.25 + 6.75, which is 3.
  EXPECT_DOUBLE_EQ(s.cellB, 3.0);
  ExpectAtoms(s, {{"Ga", 0, 0, 0}, {"N", 1.5, 0.8660254, 2.6}});
}

TEST_F(XyzReaderTest, KeysAreReadWhateverTheirCaseAndALatticeAloneRepeatsEveryWay) {
  // Upper-case keys must work like the usual spelling. No pbc is given here, and the cell is then
  // expected to repeat along all three vectors.
  const auto read = Read(
      LfLines({"1", R"(LATTICE="4 0 0 0 5 0 0 0 6" PROPERTIES=species:S:1:pos:R:3)", "Na 1 2 3"}));
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_EQ(s.title, "");  // extended XYZ without a title value
  ASSERT_TRUE(s.cell.has_value());
  EXPECT_EQ(s.cell->periodic, (std::array<bool, 3>{true, true, true}));
  EXPECT_EQ(s.cell->vectors[2], (Vector3{0, 0, 6}));

  // This comment line has no Properties, so the atom line falls back to species, x, y, z. The
  // expected CRYST1 record takes 4.000 and 5.000 from the Lattice, while its third length is 1.000
  // and not the 6 of the vector c.
  const auto pdb = Convert(LfLines({"1", R"(Lattice="4 0 0 0 5 0 0 0 6" pbc="T T T")", "Na 1 2 3"}),
                           SaveType::Pdb);
  EXPECT_EQ(pdb.stopReason, "");
  EXPECT_TRUE(SameBytes(
      test::PdbFile("", "CRYST1    4.000    5.000    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 Na   MOL     1       1.000   2.000   3.000  1.00  0.00"},
                    "TER       2      MOL     1"),
      pdb.output));
}

TEST_F(XyzReaderTest, PbcWithoutALatticeGivesNoCellAndSaysSo) {
  // As ASE writes a molecule: pbc="F F F" and no Lattice; nothing to say.
  const auto molecule =
      Read(LfLines({"1", R"(Properties=species:S:1:pos:R:3 pbc="F F F")", "C 0 0 0"}));
  EXPECT_EQ(molecule.structure.stopReason, "");
  EXPECT_FALSE(molecule.structure.cell.has_value());

  // Goes through ConvertFile directly because the warnings are what is tested. A missing cell is
  // no failure: the stop reason stays empty and the atom is still converted.
  const std::string in = dir.Write("pbc.xyz", LfLines({"1", R"(pbc="T T T" title=x)", "C 0 0 0"}));
  SilentProgress progress;
  const ConvertOutcome outcome =
      converter.ConvertFile(in, dir.File("pbc.crs"), SaveType::Crystal, {}, progress);
  EXPECT_EQ(outcome.stopReason, "");
  EXPECT_EQ(outcome.atomCount, 1);
  ASSERT_EQ(outcome.warnings.size(), 2u);
  EXPECT_EQ(outcome.warnings[0],
            "line 2: pbc names periodic directions but no Lattice gives the cell; the atoms are "
            "read without a cell");
  // The crystal written then holds a = b = 0, which is said too.
  EXPECT_TRUE(outcome.warnings[1].starts_with("the input gives no cell: the TORIX crystal layout"))
      << outcome.warnings[1];
}

TEST_F(XyzReaderTest, OnlyTheFirstFrameIsRead) {
  // The second frame holds more atoms than the first, so reading on would change the count. Lines
  // left over after the counted atoms are no reason to stop.
  const auto run =
      Convert(LfLines({"1", "frame 1", "C 1 2 3", "2", "frame 2", "C 0 0 0", "O 0 0 1"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.stopReason, "");
}

TEST_F(XyzReaderTest, AMoleculeOfTheTestDataIsXyz) {
  const auto run =
      Convert(test::ReadFile(test::DataPath("bromoethyl_trichlorosilane.xyz")), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Xyz);
  EXPECT_EQ(run.atomCount, 12);
  EXPECT_EQ(run.stopReason, "");
  const auto lines = test::SplitCrLf(run.output);
  // Twelve atoms give 14 lines: the count, the atoms at indexes 1 to 12, and the cell line at
  // index 13. The check also guards the indexing below.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "   0.000     0.000     0.000   Si");
  EXPECT_EQ(lines[12], "   3.500     2.500    -1.250   Na");
}

// One broken file, the output it still leaves, and the exact message. The message is compared
// whole, so rewording one in the reader means changing it here too.
struct FailureCase {
  const char* name;
  std::vector<std::string> lines;
  int atomLinesKept;  // crystal layout lines after the header line; -1: no header
  std::string reason;
};

TEST_F(XyzReaderTest, BadInputStopsWithTheLineTheColumnsAndTheReason) {
  const FailureCase cases[] = {
      {"count beyond the lines",
       {"5", "c", "C 0 0 0", "C 1 0 0", "C 2 0 0"},
       3,
       "line 6: the file ends after 3 of its 5 atoms (the count of line 1)"},
      {"x not a number",
       {"2", "c", "C 0 0 0", "O 1.x 0 0"},
       1,
       "line 4, columns 3-5: '1.x' is not a number"},
      {"comma decimals",
       {"1", "c", "C 1,5 0 0"},
       0,
       "line 3, columns 3-5: '1,5' is not a number (these files write numbers with a decimal "
       "point)"},
      {"z missing",
       {"1", "c", "C 1.0 2.0"},
       0,
       "line 3, column 10: the line ends before the field; the atom line has 3 words; it needs 4 "
       "(the species, then x, y and z)"},
      {"empty atom line",
       {"2", "c", "C 0 0 0", "", "C 1 1 1"},
       1,
       "line 4: the line is empty; atom 2 was expected (the species, then x, y and z)"},
      {"Lattice of eight numbers",
       {"1", R"(Lattice="1 0 0 0 1 0 0 0" pbc="T T T")", "C 0 0 0"},
       -1,
       "line 2, columns 9-25: '\"1 0 0 0 1 0 0 0\"' holds 8 numbers; a Lattice is nine numbers, "
       "the vectors a, b and c"},
      {"Lattice word not a number",
       {"1", R"(Lattice="1 0 0 0 1 0 0 0 x")", "C 0 0 0"},
       -1,
       "line 2, column 26: 'x' is not a number (in Lattice)"},
      {"Lattice without volume",
       {"1", R"(Lattice="1 0 0 0 1 0 1 1 0")", "C 0 0 0"},
       -1,
       "line 2, columns 9-27: '\"1 0 0 0 1 0 1 1 0\"' gives the cell's vectors a, b and c no "
       "volume (they lie in one plane)"},
      {"Lattice quote not closed",
       {"1", R"(Lattice="1 0 0 0 1 0 0 0 1)", "C 0 0 0"},
       -1,
       "line 2, columns 9-26: '\"1 0 0 0 1 0 0 0 1' has no closing quote or brace (the value of "
       "Lattice)"},
      {"pbc of two",
       {"1", R"(Lattice="1 0 0 0 1 0 0 0 1" pbc="T T")", "C 0 0 0"},
       -1,
       "line 2, columns 33-37: '\"T T\"' holds 2 values; pbc is three of T and F, one each for "
       "a, b and c"},
      {"pbc not T or F",
       {"1", R"(pbc="T Y F")", "C 0 0 0"},
       -1,
       "line 2, column 8: 'Y' is neither T nor F (pbc says for a, b and c whether the cell "
       "repeats)"},
      {"Properties without species",
       {"1", "Properties=pos:R:3:name:S:1", "0 0 0 C"},
       -1,
       "line 2, columns 12-27: 'pos:R:3:name:S:1' names no species column (nor a Z column)"},
      {"Properties of a bad type",
       {"1", "Properties=species:S:1:pos:X:3", "C 0 0 0"},
       -1,
       "line 2, columns 12-30: 'species:S:1:pos:X:3' gives the property 'pos' the type 'X'; the "
       "types are S, R, I and L"},
      {"Properties cut short",
       {"1", "Properties=species:S:1:pos:R", "C 0 0 0"},
       -1,
       "line 2, columns 12-28: 'species:S:1:pos:R' is not a list of name:type:count entries (5 "
       "parts separated by ':')"},
  };
  for (const auto& c : cases) {
    converter.from = InputKind::Xyz;  // some of these lines make the probe say no
    const auto run = Convert(LfLines(c.lines), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Xyz) << c.name;
    // A stopped conversion reports zero atoms even where atom lines were already written; how many
    // remain in the output is checked separately below.
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_EQ(run.stopReason, c.reason) << c.name;
    const auto lines = test::SplitCrLf(run.output);
    // The cast comes before the subtraction because size() is unsigned: an empty output must give
    // -1, where 0 - 1 unsigned would wrap to a huge value. A header and three atoms give 4 - 1 =
    // 3, as no cell line follows a stop.
    EXPECT_EQ(static_cast<int>(lines.size()) - 1, c.atomLinesKept) << c.name;
  }
}

TEST_F(XyzReaderTest, ACountFarBeyondTheFileStopsAtTheFileEnd) {
  // The count fits a signed 32-bit integer, so it is a valid number and only the file's end can
  // stop the reading. Room reserved for the stated count would take many gigabytes for one atom.
  // The kind is not forced here, so the probe must accept the file as well.
  const auto run = Convert(LfLines({"2000000000", "c", "C 1 2 3"}), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Xyz);
  EXPECT_EQ(run.stopReason,
            "line 4: the file ends after 1 of its 2000000000 atoms (the count of line 1)");
  EXPECT_EQ(test::SplitCrLf(run.output).size(), 2u);
}

// Holds raw bytes rather than lines, since the cases mix LF, CR LF and whole files from disk.
struct ProbeCase {
  const char* name;
  std::string bytes;
  InputKind kind;
};

// xtb and CREST write the energy on line 2, which the TORIX input-file reader would take
// for its first atom line (x "  -13.66" in columns 1-8, y 11-18, z 22-29 all numbers).
const std::string kEnergyComment = "  -13.6657973764000       6.578450121436101E-002 !mtd6";
// Atom lines in wide columns, matching the two hydrogens of the plain water file above, so that
// the same atoms can be expected when they follow a numeric comment.
const std::string kH = "H         -0.0000000000        0.7572000000       -0.4692000000";
const std::string kH2 = "H          0.0000000000       -0.7572000000       -0.4692000000";

// The XYZ probe stands before the TORIX input-file probe; it takes a file only when the
// input-file reader could not read its line 2.
TEST_F(XyzReaderTest, TorixInputFilesStayInputFilesAndXyzFilesAreXyz) {
  const ProbeCase cases[] = {
      {"example model.in", test::ReadFile(test::ExamplePath("model.in")), InputKind::Input},
      {"input file, LF ends",
       LfLines({"1", "   1.000     2.000      3.000  C", "    5.000   6.000"}), InputKind::Input},
      {"input file whose line 3 reads as XYZ",
       CrLfLines({"2", "   1.000     2.000      3.000  C", "C 0 0 0", "    5.000   6.000"}),
       InputKind::Input},
      {"input file with comma decimals",
       CrLfLines({"1", "   1,000     2,000      3,000  C", "    5,000   6,000"}), InputKind::Input},
      {"count 0 with its cell line", CrLfLines({"0", "    1.500   2.500", "C 0 0 0"}),
       InputKind::Input},
      {"negative count", LfLines({"-1", "comment", "C 0 0 0"}), InputKind::Input},
      {"line 3 no atom", LfLines({"1", "comment", "not an atom"}), InputKind::Input},
      {"line 3 species a number", LfLines({"1", "comment", "6 0 0 0"}), InputKind::Input},
      {"plain XYZ", LfLines({"1", "comment", "C 0 0 0"}), InputKind::Xyz},
      {"plain XYZ, CR LF", CrLfLines({"1", "comment", "C 0 0 0"}), InputKind::Xyz},
      {"blank after the count", LfLines({"2 ", "", "C 0 0 0", "O 1 1 1"}), InputKind::Xyz},
      {"count 0 and an atom line", LfLines({"0", "nothing here", "C 0 0 0"}), InputKind::Xyz},
      {"extended, species after pos", LfLines({"1", "Properties=pos:R:3:species:S:1", "0 0 0 C"}),
       InputKind::Xyz},
      {"numbers in the comment, not at the input columns", LfLines({"1", "1.0 2.0 3.0", "C 0 0 0"}),
       InputKind::Xyz},
      {"test data molecule", test::ReadFile(test::DataPath("bromoethyl_trichlorosilane.xyz")),
       InputKind::Xyz},
      // Line 2 reads as an input-file atom line; then the body decides.
      {"numeric comment (an energy and a tag)", LfLines({"2", kEnergyComment, kH, kH2}),
       InputKind::Xyz},
      {"numeric comment, one atom (line 3 the input file's cell line)",
       LfLines({"1", kEnergyComment, kH}), InputKind::Xyz},
      {"numeric comment, counted line after the body missing", LfLines({"2", kEnergyComment, kH}),
       InputKind::Input},
      {"numeric comment, a body line no atom", LfLines({"2", kEnergyComment, kH, "H 0 0"}),
       InputKind::Input},
      {"numeric comment, count with a blank after it", LfLines({"1 ", kEnergyComment, kH}),
       InputKind::Xyz},
      {"numeric comment, count 0", LfLines({"0", kEnergyComment, kH}), InputKind::Input},
      // Under the separator H, columns 2-9 "1234567H" and 10-17 "1234567 " are the cell
      // line's numbers: the input reader reads this file (with -d H), so it stays its.
      {"input file whose cell line is an XYZ atom line under a letter separator",
       LfLines({"1", "   1.000     2.000      3.000  C", "H1234567H1234567 0 0 0"}),
       InputKind::Input},
      {"atomic numbers instead of species",
       LfLines({"2", "Properties=Z:I:1:pos:R:3", "14 0 0 0", "8 1.6 0 0"}), InputKind::Xyz},
      {"atomic number beyond the table", LfLines({"1", "Properties=Z:I:1:pos:R:3", "119 0 0 0"}),
       InputKind::Input},
  };
  for (const auto& c : cases) {
    // The file name has no extension, so the content alone decides. Comparing names instead of
    // enum values makes a failure readable.
    EXPECT_EQ(KindName(converter.Identify(dir.Write("probed", c.bytes))), KindName(c.kind))
        << c.name;
    std::string after;
    // A probe must leave the stream at its start, or the next probe or the reader would miss the
    // count line. What is read afterwards has to be the file's first line, cut at CR or LF,
    // whichever comes first.
    Probe(IsXyzFile, c.bytes, &after);
    EXPECT_EQ(after, c.bytes.substr(0, c.bytes.find_first_of("\r\n"))) << c.name << ": rewound";
  }
}

// For files the TORIX input-file reader takes, recognition gives exactly what the input
// reader gives when it is asked alone: the bytes, the count, the stop and its reason.
TEST_F(XyzReaderTest, InputFileShapesConvertAsTheInputReaderAloneConvertsThem) {
  // Both lines are well formed; the shapes below combine or damage them. Cutting the atom line to
  // 20 characters, for example, keeps x and y and loses z.
  const std::string atom = "   1.000     2.000      3.000  C";
  const std::string cell = "    5.000   6.000";
  const std::vector<std::vector<std::string>> shapes = {
      {"1", atom, cell},
      {"  2", atom, "  -1.500     0.250     -9.000  Si", cell, "C 0 0 0"},
      {"2", atom, "C 0 0 0", cell},
      {"0", cell},
      {"0", cell, "C 0 0 0"},
      {"3", atom, atom},
      {"1", "   1,000     2,000      3,000  C", "    5,000   6,000"},
      {"1", "   1.0x0     2.000      3.000  C", cell},
      {"-1", cell},
      {"1", atom.substr(0, 20), cell},
      {"1", kEnergyComment, cell},
      {"2", kEnergyComment, "  -1.500     0.250     -9.000  Si", cell},
  };
  // Three layouts, twelve shapes and two separators make 72 combinations, each converted twice.
  // Broken shapes belong here too: both ways must then stop with the same reason and leave the
  // same bytes.
  for (const SaveType type : {SaveType::Crystal, SaveType::Pdb, SaveType::Alchemy}) {
    for (const auto& shape : shapes) {
      for (const char separator : {'.', ','}) {
        converter.decimalSeparator = separator;
        // Has to be set back on each pass. The second conversion leaves Input behind, and without
        // this line the next pass would skip recognition and compare the input reader with itself.
        converter.from = InputKind::Unknown;
        const auto recognised = Convert(CrLfLines(shape), type);
        converter.from = InputKind::Input;
        const auto alone = Convert(CrLfLines(shape), type);
        // Relies on each shape having at least two lines.
        const std::string name = shape[0] + " / " + shape[1] + " / " + separator;
        EXPECT_EQ(recognised.kind, InputKind::Input) << name;
        EXPECT_EQ(recognised.atomCount, alone.atomCount) << name;
        EXPECT_EQ(recognised.stopReason, alone.stopReason) << name;
        EXPECT_TRUE(SameBytes(alone.output, recognised.output)) << name;
      }
    }
  }
}

TEST_F(XyzReaderTest, ANumericCommentLineIsTheTitleAndTheAtomsFollow) {
  const auto read = Read(LfLines({"    3", kEnergyComment, "O 0.0 0.0 0.1173", kH, kH2}));
  EXPECT_EQ(read.kind, InputKind::Xyz);
  const Structure& s = read.structure;
  EXPECT_EQ(s.stopReason, "");
  EXPECT_EQ(s.title, "-13.6657973764000       6.578450121436101E-002 !mtd6");
  EXPECT_FALSE(s.cell.has_value());
  ExpectAtoms(s, {{"O", 0, 0, 0.1173}, {"H", 0, 0.7572, -0.4692}, {"H", 0, -0.7572, -0.4692}});
}

// QUIP writes atomic numbers where other files name the species.
TEST_F(XyzReaderTest, AZColumnWithoutSpeciesGivesTheElementOfEachAtomicNumber) {
  // Here id is word 1, Z word 2 and pos words 3 to 5, so "1 14 0.5 0.5 0.5" is Si. The numbers 1
  // and 118 are the two ends of the accepted range.
  const auto read = Read(LfLines({
      "4",
      R"(Lattice="5.0 0.0 0.0 0.0 5.0 0.0 0.0 0.0 6.0" Properties=id:I:1:Z:I:1:pos:R:3 e=1)",
      "1 14 0.5 0.5 0.5",
      "2 8 1.7 0.5 0.5",
      "3 1 0 0 0",
      "4 118 1 1 1",
  }));
  EXPECT_EQ(read.kind, InputKind::Xyz);
  EXPECT_EQ(read.structure.stopReason, "");
  ASSERT_TRUE(read.structure.cell.has_value());
  ExpectAtoms(read.structure,
              {{"Si", 0.5, 0.5, 0.5}, {"O", 1.7, 0.5, 0.5}, {"H", 0, 0, 0}, {"Og", 1, 1, 1}});

  // Where both are given, the species named is read.
  const auto both = Read(LfLines({"1", "Properties=species:S:1:Z:I:1:pos:R:3", "Fe 26 1 2 3"}));
  ExpectAtoms(both.structure, {{"Fe", 1, 2, 3}});
  // The same two columns in the other order: the species is now word 2, and the position still
  // starts at word 3.
  const auto bothSwapped =
      Read(LfLines({"1", "Properties=Z:I:1:species:S:1:pos:R:3", "6 C 1 2 3"}));
  ExpectAtoms(bothSwapped.structure, {{"C", 1, 2, 3}});
}

TEST_F(XyzReaderTest, AZWordThatIsNoAtomicNumberStopsWithItsColumns) {
  // Covers the values just outside 1 to 118, a symbol, and 8.0, which is refused although its
  // value is whole: the word must be written as an integer.
  const struct {
    const char* z;
    std::string reason;
  } cases[] = {
      {"0", "line 4, column 1: '0' is not an atomic number (1 to 118; the Z column of Properties)"},
      {"119",
       "line 4, columns 1-3: '119' is not an atomic number (1 to 118; the Z column of "
       "Properties)"},
      {"Si",
       "line 4, columns 1-2: 'Si' is not an atomic number (1 to 118; the Z column of "
       "Properties)"},
      {"8.0",
       "line 4, columns 1-3: '8.0' is not an atomic number (1 to 118; the Z column of "
       "Properties)"},
  };
  for (const auto& c : cases) {
    converter.from = InputKind::Xyz;
    const auto run =
        Convert(LfLines({"2", "Properties=Z:I:1:pos:R:3", "8 0 0 0", std::string(c.z) + " 1 1 1"}),
                SaveType::Crystal);
    EXPECT_EQ(run.stopReason, c.reason) << c.z;
    EXPECT_EQ(test::SplitCrLf(run.output).size(), 2u) << c.z << ": the first atom is kept";
  }
  converter.from = InputKind::Xyz;
  EXPECT_EQ(Convert(LfLines({"1", "Properties=Z:R:1:pos:R:3", "8 0 0 0"})).stopReason,
            "line 2, columns 12-24: 'Z:R:1:pos:R:3' gives Z another type than I:1");
  // With a Z column the message describes the word layout taken from Properties instead of the
  // plain species, x, y, z order.
  EXPECT_EQ(Convert(LfLines({"1", "Properties=Z:I:1:pos:R:3", "8 0 0"})).stopReason,
            "line 3, column 6: the line ends before the field; the atom line has 3 words; it "
            "needs 4 (the atomic number in word 1 and x, y, z in words 2-4 (Properties of "
            "line 2))");
}

// ASE reads Lattice and pbc written with commas, in brackets or in single quotes.
TEST_F(XyzReaderTest, LatticeAndPbcAsAseSpellsThem) {
  // The one cell that each spelling below must give. Only the case without pbc relies on the
  // default of repeating along all three vectors.
  const Vector3 a{3.0, 0.0, 0.0}, b{-1.5, 2.5, 0.0}, c{0.0, 0.0, 12.0};
  const struct {
    const char* name;
    std::string comment;
    std::array<bool, 3> pbc;
  } cases[] = {
      {"commas",
       R"(Lattice="3.0,0.0,0.0,-1.5,2.5,0.0,0.0,0.0,12.0" pbc="T,T,F")",
       {true, true, false}},
      {"commas and blanks",
       R"(Lattice="3.0, 0.0, 0.0, -1.5, 2.5, 0.0, 0.0, 0.0, 12.0")",
       {true, true, true}},
      {"nested brackets",
       "Lattice=[[3.0,0.0,0.0],[-1.5,2.5,0.0],[0.0,0.0,12.0]] pbc=[T, T, F]",
       {true, true, false}},
      {"one bracket",
       "Lattice=[3.0, 0.0, 0.0, -1.5, 2.5, 0.0, 0.0, 0.0, 12.0] pbc=[F,T,F]",
       {false, true, false}},
      {"single quotes",
       "Lattice='3.0 0.0 0.0 -1.5 2.5 0.0 0.0 0.0 12.0' pbc='T F T'",
       {true, false, true}},
      {"single-quoted Properties",
       R"(Properties='species:S:1:pos:R:3' Lattice={3 0 0 -1.5 2.5 0 0 0 12} pbc="T T T")",
       {true, true, true}},
  };
  for (const auto& k : cases) {
    // The kind is not forced, so each spelling has to pass the probe as well as the reader.
    const auto read = Read(LfLines({"1", k.comment, "B 0.0 0.0 6.0"}));
    EXPECT_EQ(read.kind, InputKind::Xyz) << k.name;
    const Structure& s = read.structure;
    EXPECT_EQ(s.stopReason, "") << k.name;
    ASSERT_TRUE(s.cell.has_value()) << k.name;
    // Exact comparison works because these components have exact binary values, so "3", "3.0" and
    // the bracketed forms give equal numbers.
    EXPECT_EQ(s.cell->vectors, (std::array<Vector3, 3>{a, b, c})) << k.name;
    EXPECT_EQ(s.cell->periodic, k.pbc) << k.name;
    ExpectAtoms(s, {{"B", 0, 0, 6}});
  }
  // A quoted title keeps its brackets and commas; a bracketed one loses the brackets.
  EXPECT_EQ(Read(LfLines({"1", "title='a [b], c'", "B 0 0 0"})).structure.title, "a [b], c");
  EXPECT_EQ(Read(LfLines({"1", "title=[draft]", "B 0 0 0"})).structure.title, "draft");
}

TEST_F(XyzReaderTest, BracketsThatDoNotCloseStopWithTheValue) {
  converter.from = InputKind::Xyz;
  // The inner brackets all close and only the outer one is open, so the depth has to be tracked;
  // finding some closing bracket is not enough. The value then runs to the line's end: 24
  // characters from column 9 give 9 to 32.
  EXPECT_EQ(Convert(LfLines({"1", "Lattice=[[1,0,0],[0,1,0],[0,0,1]", "C 0 0 0"})).stopReason,
            "line 2, columns 9-32: '[[1,0,0],[0,1,0],[0,0,1]' has no closing quote or brace (the "
            "value of Lattice)");
  EXPECT_EQ(Convert(LfLines({"1", "pbc='T T T", "C 0 0 0"})).stopReason,
            "line 2, columns 5-10: ''T T T' has no closing quote or brace (the value of pbc)");
}

}  // namespace
}  // namespace torix
