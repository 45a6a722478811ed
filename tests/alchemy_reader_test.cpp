#include "formats/alchemy/alchemy_reader.h"

#include <gtest/gtest.h>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

// Adds nothing of its own: it gives these tests their suite name, while Probe, Convert and
// converter come from the base.
class AlchemyReaderTest : public test::ReaderTest {};

// Atom numbers 7 and 9 in the file: the written Serial counts 1, 2 regardless.
const std::string kWater = CrLfLines({
    "    2 ATOMS,     1 BONDS,     0 CHARGES, HALF WATER ",
    "    7 O       0.1234  -1.5000   2.0000     0.0000",
    "    9 H       1.0000   0.0000  -0.2500     0.0000",
    "    1     7     9  SINGLE",
});

struct ProbeCase {
  const char* name;
  std::string line1;
  bool yes;
};

TEST_F(AlchemyReaderTest, ProbeLooksForTheThreeWordsOnLineOne) {
  const ProbeCase cases[] = {
      {"layout order", "    2 ATOMS,     1 BONDS,     0 CHARGES, T", true},
      {"any order", "CHARGES BONDS ATOMS", true},
      {"inside other words", "xATOMSxBONDSxCHARGESx", true},
      {"no CHARGES", "    2 ATOMS,     1 BONDS,", false},
      {"no ATOMS", "BONDS CHARGES", false},
      {"lower case", "    2 atoms,     1 bonds,     0 charges,", false},
      {"empty line 1", "", false},
  };
  for (const auto& c : cases) {
    std::string after;
    EXPECT_EQ(Probe(IsAlchemyFile, CrLfLines({c.line1, "second"}), &after), c.yes) << c.name;
    EXPECT_EQ(after, c.line1) << c.name << ": the probe rewinds for either answer";
  }
  EXPECT_FALSE(Probe(IsAlchemyFile, CrLfLines({"first", "ATOMS BONDS CHARGES"})))
      << "only line 1 counts";
  EXPECT_FALSE(Probe(IsAlchemyFile, "")) << "empty file";
}

TEST_F(AlchemyReaderTest, ConvertsIntoTheAlchemyLayoutWithCoordinatesReadFromShiftedColumns) {
  // The input announces 1 bond but the output says 0 BONDS, since bonds are not carried over. The
  // title keeps its trailing blank, and the empty last line is this layout's trailer.
  const auto run = Convert(kWater, SaveType::Alchemy);
  EXPECT_EQ(run.kind, InputKind::Alchemy);
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_EQ(run.stopReason, "");
  // Columns 12-19 of "  0.1234" in 13-20 hold "   0.123": the last digit is cut.
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2 ATOMS,     0 BONDS,     0 CHARGES, HALF WATER ",
                            "    1 O       0.1230  -1.5000   2.0000     0.0000",
                            "    2 H       1.0000   0.0000  -0.2500     0.0000",
                            "",
                        }),
                        run.output));
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 2", "reset"}));
  EXPECT_EQ(run.steps, 2);
}

TEST_F(AlchemyReaderTest, ConvertsIntoThePdbLayoutWithoutCell) {
  // The input has no cell, so a and b come out as 0.000. The TER record takes the serial after the
  // last atom: 2 atoms give 3.
  const auto run = Convert(kWater, SaveType::Pdb);
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_TRUE(SameBytes(
      test::PdbFile("HALF WATER ",
                    "CRYST1    0.000    0.000    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 O    MOL     1       0.123  -1.500   2.000  1.00  0.00",
                     "HETATM    2 H    MOL     1       1.000   0.000  -0.250  1.00  0.00"},
                    "TER       3      MOL     1"),
      run.output));
}

TEST_F(AlchemyReaderTest, ConvertsIntoTheCrystalLayoutWithOptions) {
  // TransposeXY swaps X and Y, and MirrorZ negates Z: atom 1, read as (0.123, -1.500, 2.000), is
  // written as (-1.500, 0.123, -2.000). This layout holds no title, only the count, the atoms and
  // the cell line.
  const auto run = Convert(kWater, SaveType::Crystal, {.MirrorZ = true, .TransposeXY = true});
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2",
                            "  -1.500     0.123    -2.000   O ",
                            "   0.000     1.000     0.250   H ",
                            "    0.000   0.000",
                        }),
                        run.output));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> lines;
  int linesKept;  // output lines written before the stop
  // Only a part of the stop reason, looked for anywhere in it, so a case can name just the columns
  // or a single word.
  std::string reason;
};

TEST_F(AlchemyReaderTest, FailuresKeepWhatWasWrittenAndNameTheLine) {
  const std::string header = "    2 ATOMS,     0 BONDS,     0 CHARGES, T";
  const std::string atom = "    1 C       1.0000   2.0000   3.0000     0.0000";
  const FailureCase cases[] = {
      {"count left-aligned",
       {"2     ATOMS, BONDS, CHARGES", atom},
       0,
       "line 1, columns 1-5: '2    '"},
      {"count not a number", {"  two ATOMS, BONDS, CHARGES", atom}, 0, "line 1, columns 1-5"},
      {"negative count", {"   -3 ATOMS, BONDS, CHARGES", atom}, 1, "negative"},
      {"bad y in atom 2",
       {header, atom, "    2 C       1.0000   2.0x00   3.0000"},
       2,
       "line 3, columns 21-28: '   2.0x0' is not a number"},
      {"missing atom line", {header, atom}, 2, "line 3, columns 12-19: the line ends before"},
      {"blank line among atoms", {header, "", atom}, 1, "line 2, columns 12-19"},
      {"atom line too short for z",
       {header, atom, "    2 C       1.0000   2.0000"},
       2,
       "line 3, columns 30-37"},
  };
  for (const auto& c : cases) {
    // The crystal header is the count line alone, so linesKept is 1 for the header plus 1 for each
    // atom finished before the stop. A count that cannot be parsed stops ahead of the header and
    // gives 0; no case gets a cell line.
    const auto run = Convert(CrLfLines(c.lines), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Alchemy) << c.name;
    // A stopped run reports 0 atoms even where atom 1 is already in the output.
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_NE(run.stopReason.find(c.reason), std::string::npos) << c.name << ": " << run.stopReason;
    EXPECT_EQ(static_cast<int>(test::SplitCrLf(run.output).size()), c.linesKept) << c.name;
  }
}

TEST_F(AlchemyReaderTest, NegativeCountWritesTheHeaderThenTheProgressRefuses) {
  // The count -3 parses as a number, so the header goes out with it. The stop comes before the
  // progress maximum is set, which is why neither "max" nor "reset" is recorded.
  const auto run =
      Convert(CrLfLines({"   -3 ATOMS,     0 BONDS,     0 CHARGES, NEG"}), SaveType::Alchemy);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, CrLfLines({"   -3 ATOMS,     0 BONDS,     0 CHARGES, NEG"}));
  EXPECT_TRUE(run.progressCalls.empty());
}

TEST_F(AlchemyReaderTest, CountZeroWritesHeaderAndTrailer) {
  // With no atoms the trailer still follows the header directly, and the run ends without a stop
  // reason.
  const auto run =
      Convert(CrLfLines({"    0 ATOMS,     0 BONDS,     0 CHARGES, EMPTY"}), SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_EQ(run.output, CrLfLines({"    0", "    0.000   0.000"}));
}

TEST_F(AlchemyReaderTest, SixDigitCountIsReadFromItsFirstFiveColumns) {
  // Columns 1-5 of "000012" hold "00001", so the count is 1 and the digit 2 in column 6 is
  // ignored.
  const auto run =
      Convert(CrLfLines({"000012 ATOMS BONDS CHARGES", "    1 C       1.0000   2.0000   3.0000"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1.000     2.000     3.000   C ", "    0.000   0.000"}));
}

TEST_F(AlchemyReaderTest, BondLinesAreNeverRead) {
  // Reading ends with the last counted atom, so text after it cannot stop the run.
  const auto run =
      Convert(CrLfLines({"    1 ATOMS BONDS CHARGES", "    1 N       1.0000   2.0000   3.0000",
                         "this is no bond line at all"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.stopReason, "");
}

TEST_F(AlchemyReaderTest, ShortLineOneGivesAnEmptyTitle) {
  const auto run = Convert(CrLfLines({"    0 ATOMS BONDS CHARGES"}), SaveType::Alchemy);
  EXPECT_EQ(run.output, CrLfLines({"    0 ATOMS,     0 BONDS,     0 CHARGES, ", ""}));
}

TEST_F(AlchemyReaderTest, CountFarLargerThanTheFileStopsAtTheFirstMissingLine) {
  const auto run =
      Convert(CrLfLines({"99999 ATOMS BONDS CHARGES", "    1 C       1.0000   2.0000   3.0000"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.steps, 2);
  EXPECT_NE(run.stopReason.find("line 3, columns 12-19"), std::string::npos) << run.stopReason;
}

TEST_F(AlchemyReaderTest, CommaSeparatorReadsCommasAndRefusesPoints) {
  // The separator rules both directions: coordinates are read with commas and written with commas,
  // the zero cell included.
  converter.decimalSeparator = ',';
  const auto run =
      Convert(CrLfLines({"    1 ATOMS BONDS CHARGES", "    1 C       1,5000  -2,0000   3,0000"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1,500    -2,000     3,000   C ", "    0,000   0,000"}));

  // The comma is still set on the same converter, so the points in this input are refused at the
  // first X. The count has no decimals, which is why the header line is already written.
  const auto refused = Convert(kWater, SaveType::Crystal);
  EXPECT_EQ(refused.atomCount, 0);
  EXPECT_EQ(refused.output, CrLfLines({"    2"}));
  EXPECT_NE(refused.stopReason.find("line 2, columns 12-19"), std::string::npos)
      << refused.stopReason;
  EXPECT_NE(refused.stopReason.find("decimal separator is ','"), std::string::npos);
}

}  // namespace
}  // namespace torix
