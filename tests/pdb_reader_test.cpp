/*
 * Checks the conversion of PDB files whose first line begins with COMPND, from recognition through
 * to the written layout. Most tests build records with Atom(), join them with CRLF through
 * Convert, and compare either the returned outcome or the bytes that Output() reads back. The
 * results show two stages: the atom records are counted and the cell is read before the header is
 * written, and the coordinates are converted afterwards. A bad cell thus leaves nothing, while a
 * bad atom leaves what came before it.
 */
#include <gtest/gtest.h>

#include "converter/converter.h"
#include "engine/conversion/save_type_row.h"
#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "formats/pdb/pdb_compnd_first_reader.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// The numbers come in as text so that a test can place malformed or short values in a column. The
// %8s widths are minimums: a coordinate longer than 8 characters would push the later columns out
// of place.
std::string Atom(int serial, std::string_view name, std::string_view x, std::string_view y,
                 std::string_view z, std::string_view record = "HETATM") {
  // Columns: 1-6 record, 7-11 serial, 13-16 name, 31-38 x, 39-46 y, 47-54 z.
  char line[128];
  // %s needs a terminated string and a string_view need not have one, so each view is copied into
  // a std::string; these temporaries live until the snprintf call is over.
  std::snprintf(line, sizeof line, "%-6s%5d %-4s MOL     1    %8s%8s%8s  1.00  0.00",
                std::string(record).c_str(), serial, std::string(name).c_str(),
                std::string(x).c_str(), std::string(y).c_str(), std::string(z).c_str());
  return line;
}

const std::string kCryst1 =
    "CRYST1    5.000    6.000    1.000  90.00  90.00  90.00 P 1           1";

// Each conversion through Convert or ConvertBytes writes to the same in.pdb and out inside the
// scratch directory, so Output() gives the result of the latest one only and must be read before
// the next. Changes to converter, such as its separator, last until the end of the test, since
// googletest builds a new fixture for each.
class PdbReaderTest : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  Converter converter;
  test::RecordingProgress progress;

  ConvertOutcome Convert(const std::vector<std::string>& lines, SaveType type,
                         ConversionOptions options = {}) {
    return ConvertBytes(test::CrLfLines(lines), type, options);
  }
  ConvertOutcome ConvertBytes(const std::string& bytes, SaveType type,
                              ConversionOptions options = {}) {
    return converter.ConvertFile(dir.Write("in.pdb", bytes), dir.File("out"), type, options,
                                 progress);
  }
  std::string Output() const { return test::ReadFile(dir.File("out")); }
};

TEST(IsPdbCompndFirstFile, AnswersByLineOneAlone) {
  test::ScratchDir dir;
  struct Case {
    std::string bytes;
    bool yes;
  } cases[] = {
      {"COMPND    X\r\n", true},
      {"COMPND", true},
      {"COMPNDX ATOMS BONDS CHARGES\r\n", true},
      {"HEADER    X\r\nCOMPND    X\r\n", false},
      {" COMPND    X\r\n", false},
      {"compnd    X\r\n", false},
      {"COMPN\r\n", false},
      {"", false},
      {"\x1a"
       "COMPND\r\n",
       false},
  };
  for (const auto& c : cases) {
    TextInput input(dir.Write("in", c.bytes));
    EXPECT_EQ(IsPdbCompndFirstFile(input), c.yes) << c.bytes;
    EXPECT_EQ(input.LineNumber(), 0) << "rewound after answering";
  }
}

TEST_F(PdbReaderTest, ConvertsIntoEachLayout) {
  const std::vector<std::string> in = {
      "COMPND   SALT",
      "REMARK   1 ignored",
      kCryst1,
      Atom(5, "NA", "0.000", "0.000", "0.000", "ATOM  "),
      "",
      Atom(9, "CL", "2.500", "-2.500", "1.250"),
      "TER      10      MOL     1",
      "END",
  };
  EXPECT_EQ(Convert(in, SaveType::Crystal).atomCount, 2);
  EXPECT_TRUE(
      test::SameBytes(test::CrLfLines({"    2", "   0.000     0.000     0.000   NA",
                                       "   2.500    -2.500     1.250   CL", "    5.000   6.000"}),
                      Output()));

  EXPECT_EQ(Convert(in, SaveType::Alchemy).atomCount, 2);
  EXPECT_TRUE(
      test::SameBytes(test::CrLfLines({"    2 ATOMS,     0 BONDS,     0 CHARGES, SALT",
                                       "    1 NA      0.0000   0.0000   0.0000     0.0000",
                                       "    2 CL      2.5000  -2.5000   1.2500     0.0000", ""}),
                      Output()));

  // With both options set, the coordinates change sign: 2.500, -2.500, 1.250 comes out as -2.500,
  // 2.500, -1.250, and the zeros of the first atom get no minus.
  EXPECT_EQ(Convert(in, SaveType::Pdb, {true, true}).atomCount, 2);
  const std::string pdb = Output();
  EXPECT_TRUE(pdb.starts_with("COMPND    SALT\r\nCRYST1    5.000    6.000 "));
  EXPECT_TRUE(pdb.ends_with(test::CrLfLines({
      "HETATM    1 NA   MOL     1       0.000   0.000   0.000  1.00  0.00",
      "HETATM    2 CL   MOL     1      -2.500   2.500  -1.250  1.00  0.00",
      "TER       3      MOL     1",
      "END",
  })));
  EXPECT_EQ(std::count(pdb.begin(), pdb.end(), '\n'), 2 + 23);
}

TEST_F(PdbReaderTest, DrivesTheProgressOncePerAtom) {
  Convert({"COMPND", Atom(1, "C", "1", "1", "1"), Atom(2, "C", "1", "1", "1")}, SaveType::Pdb);
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"max 2", "reset", "finished 2"}));
  EXPECT_EQ(progress.steps, 2);
}

// Columns 7-9 are ignored, so "COMPND123X" has the title X, and a line that ends at or before
// column 9 has an empty one. Blanks on both sides are kept.
TEST_F(PdbReaderTest, TitleIsColumnTenOnUntrimmed) {
  struct Case {
    std::string line1;
    std::string title;
  } cases[] = {
      {"COMPND   NAME  ", "NAME  "}, {"COMPND    NAME", " NAME"}, {"COMPND", ""}, {"COMPND123", ""},
      {"COMPND123X", "X"},
  };
  for (const auto& c : cases) {
    Convert({c.line1}, SaveType::Alchemy);
    EXPECT_EQ(Output(), "    0 ATOMS,     0 BONDS,     0 CHARGES, " + c.title + "\r\n\r\n")
        << c.line1;
  }
}

TEST_F(PdbReaderTest, CellComesFromTheLastCryst1WhereverItStands) {
  Convert({"COMPND", Atom(1, "C", "1", "1", "1"), kCryst1,
           "CRYST1    7.000    8.000    1.000  90.00  90.00  90.00 P 1           1"},
          SaveType::Crystal);
  EXPECT_TRUE(Output().ends_with("    7.000   8.000\r\n"));
  Convert({"COMPND", Atom(1, "C", "1", "1", "1")}, SaveType::Crystal);
  EXPECT_TRUE(Output().ends_with("    0.000   0.000\r\n"));
}

TEST_F(PdbReaderTest, ABadCellFieldLeavesTheOutputEmpty) {
  for (const std::string cryst1 :
       {"CRYST1             6.000", "CRYST1    5.000    x.000", "CRYST1    5.000 6.000.00"}) {
    const auto outcome = Convert({"COMPND", Atom(1, "C", "1", "1", "1"), cryst1}, SaveType::Pdb);
    EXPECT_EQ(outcome.atomCount, 0) << cryst1;
    EXPECT_NE(outcome.stopReason.find("line 3, columns"), std::string::npos) << outcome.stopReason;
    EXPECT_EQ(Output(), "") << cryst1;
  }
}

TEST_F(PdbReaderTest, ABadAtomKeepsTheHeaderAndTheAtomsBeforeIt) {
  const auto outcome = Convert({"COMPND", Atom(1, "C", "1", "1", "1"), Atom(2, "O", "1", "1", "1"),
                                Atom(3, "H", "1", "x", "1"), Atom(4, "H", "1", "1", "1")},
                               SaveType::Crystal);
  EXPECT_EQ(outcome.atomCount, 0);
  EXPECT_EQ(outcome.stopReason, "line 4, columns 39-46: '       x' is not a number");
  EXPECT_EQ(Output(), test::CrLfLines({"    4", "   1.000     1.000     1.000   C ",
                                       "   1.000     1.000     1.000   O "}));
  EXPECT_EQ(progress.finishedText, "Converted 0 atoms to TORIX format.");
}

TEST_F(PdbReaderTest, ShortAtomRecords) {
  // z fills columns 47-54, so a cut after 50 characters leaves "-123" and the value becomes
  // -123.000.
  const std::string full = Atom(1, "SI", "1.000", "2.000", "-123.456");
  // Ending inside the z field: z is what is there.
  Convert({"COMPND", full.substr(0, 50)}, SaveType::Crystal);
  EXPECT_EQ(Output(),
            test::CrLfLines({"    1", "   1.000     2.000  -123.000   SI", "    0.000   0.000"}));
  // 46 characters or fewer: z is empty.
  EXPECT_EQ(Convert({"COMPND", full.substr(0, 46)}, SaveType::Crystal).stopReason,
            "line 2, columns 47-54: the line ends before the field; a number was expected");
  // Shorter than 31 characters: x is empty.
  EXPECT_EQ(Convert({"COMPND", "ATOM"}, SaveType::Crystal).stopReason,
            "line 2, columns 31-38: the line ends before the field; a number was expected");
  // Eight-character values fill their columns and are read whole.
  Convert({"COMPND", full}, SaveType::Crystal);
  EXPECT_NE(Output().find("-123.456"), std::string::npos);
}

TEST_F(PdbReaderTest, RecordNamesMatchAtColumnOneCaseSensitively) {
  const auto outcome = Convert({"COMPND", " " + Atom(1, "C", "1", "1", "1"),
                                "hetatm    1 C    MOL     1       1.000   1.000   1.000",
                                "ATOMIC    1 C    MOL     1       1.000   1.000   1.000",
                                "HETAT     1 C    MOL     1       1.000   1.000   1.000"},
                               SaveType::Crystal);
  EXPECT_EQ(outcome.atomCount, 1);  // "ATOMIC" begins with "ATOM"
}

// A name of three characters gives its first two, "Fe1" becoming Fe, and an empty name gives a
// blank symbol without stopping the run.
TEST_F(PdbReaderTest, SymbolIsColumns13To14AndSerialCountsRecords) {
  Convert({"COMPND", Atom(5, "", "1", "1", "1"), Atom(9, "Fe1", "1", "1", "1"),
           Atom(12, "O", "1", "1", "1")},
          SaveType::Alchemy);
  EXPECT_EQ(Output(), test::CrLfLines({"    3 ATOMS,     0 BONDS,     0 CHARGES, ",
                                       "    1         1.0000   1.0000   1.0000     0.0000",
                                       "    2 Fe      1.0000   1.0000   1.0000     0.0000",
                                       "    3 O       1.0000   1.0000   1.0000     0.0000", ""}));
}

TEST_F(PdbReaderTest, ANoAtomFileWritesHeaderAndTrailer) {
  const auto outcome = Convert({"COMPND    EMPTY"}, SaveType::Pdb);
  EXPECT_EQ(outcome.atomCount, 0);
  // An empty reason tells a file without atoms from a failed run, which also reports 0.
  EXPECT_TRUE(outcome.stopReason.empty());
  EXPECT_TRUE(
      Output().ends_with("REMARK 752 N.B. X AND Y UNIT CELL MAY BE VALID DEPENDING ON MODEL.\r\n"
                         "TER       1      MOL     1\r\nEND\r\n"));
}

TEST_F(PdbReaderTest, UnderACommaSeparatorPointNumbersDoNotConvert) {
  converter.decimalSeparator = ',';
  EXPECT_EQ(Convert({"COMPND", Atom(1, "C", "1.000", "1.000", "1.000")}, SaveType::Pdb).atomCount,
            0);
  EXPECT_EQ(Convert({"COMPND", kCryst1}, SaveType::Pdb).atomCount, 0);
  EXPECT_EQ(Output(), "");
  const auto outcome =
      Convert({"COMPND", Atom(1, "C", "1,5", "-2,25", "0,125")}, SaveType::Crystal);
  EXPECT_EQ(outcome.atomCount, 1);
  EXPECT_EQ(Output(),
            test::CrLfLines({"    1", "   1,500    -2,250     0,125   C ", "    0,000   0,000"}));
}

// Under the CR rule an LF-only file is one line; by default its first line end, an LF,
// makes every LF end a line, as --lf does.
TEST_F(PdbReaderTest, AnLfOnlyFileIsOneLineOnlyUnderTheCrRule) {
  const std::string bytes = "COMPND    X\n" + Atom(1, "C", "1", "1", "1") + "\n";
  converter.lineEnds = LineEnds::Cr;
  auto outcome = ConvertBytes(bytes, SaveType::Alchemy);
  EXPECT_EQ(outcome.kind, InputKind::PdbCompndFirst);
  EXPECT_EQ(outcome.atomCount, 0);
  EXPECT_EQ(Output(), "    0 ATOMS,     0 BONDS,     0 CHARGES, " + bytes.substr(9) + "\r\n\r\n");
  for (const LineEnds rule : {LineEnds::Auto, LineEnds::Any}) {
    converter.lineEnds = rule;
    outcome = ConvertBytes(bytes, SaveType::Alchemy);
    EXPECT_EQ(outcome.atomCount, 1);
    EXPECT_EQ(Output(), test::CrLfLines({"    1 ATOMS,     0 BONDS,     0 CHARGES,  X",
                                         "    1 C       1.0000   1.0000   1.0000     0.0000", ""}));
  }
}

TEST_F(PdbReaderTest, OwnPdbOutputReadsBackWithTheSameAtoms) {
  Convert({"COMPND    ROUND TRIP", kCryst1, Atom(1, "Si", "-12.345", "0.001", "999.999"),
           Atom(2, "O", "1.5", "2.5", "-0.5")},
          SaveType::Pdb);
  const std::string written = Output();
  converter.ConvertFile(dir.Write("again.pdb", written), dir.File("out2"), SaveType::Pdb, {},
                        progress);
  const std::string again = test::ReadFile(dir.File("out2"));
  // Only the title differs: it gains one leading blank.
  EXPECT_EQ(again.substr(0, 22), "COMPND      ROUND TRIP");
  // The writer puts the title at column 11 and the reader takes it from column 10, so each pass
  // adds a blank. Comparing from the first line end on leaves out the COMPND line.
  EXPECT_EQ(again.substr(again.find("\r\n")), written.substr(written.find("\r\n")));
}

}  // namespace
}  // namespace torix
