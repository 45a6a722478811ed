#include "formats/torix_input/input_reader.h"

#include <gtest/gtest.h>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

// Two atoms: X in 1-8, Y in 11-18, Z in 22-29, Symbol in 32-34; the cell line after.
const std::vector<std::string> kTwoAtoms = {
    "     2",
    "   1.000    -2.500      0.125  Si ",
    "  -0.500     0.000     10.000  O",
    "    5.000   6.000",
    "lines after the cell line are never read",
};

class InputReaderTest : public test::ReaderTest {};

struct ProbeCase {
  const char* name;
  std::string line1;
  bool yes;
};

TEST_F(InputReaderTest, ProbeAcceptsATrimmedInteger) {
  // The last case is one above the largest signed 32-bit value, 2147483647, so it must be refused
  // rather than wrapped to a negative count.
  const ProbeCase cases[] = {
      {"right-aligned", "     3", true},
      {"blanks after", "3   ", true},
      {"tabs around", "\t3\t", true},
      {"signs", "-2", true},
      {"plus", "+12", true},
      {"empty", "", false},
      {"word", "three", false},
      {"decimal", "3.0", false},
      {"two numbers", "3 4", false},
      {"beyond 32 bits", "2147483648", false},
  };
  for (const auto& c : cases) {
    std::string after;
    EXPECT_EQ(Probe(IsInputFile, CrLfLines({c.line1, "second"}), &after), c.yes) << c.name;
    EXPECT_EQ(after, c.line1) << c.name << ": the probe rewinds for either answer";
  }
}

TEST_F(InputReaderTest, ConvertsIntoTheCrystalLayout) {
  const auto run = Convert(CrLfLines(kTwoAtoms), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Input);
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_EQ(run.stopReason, "");
  // The symbol is right-aligned in five columns with its own blanks kept: "Si " from columns 32-34
  // is three characters and becomes "  Si ", while "O", where the line ends early, becomes "
  // O".
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2",
                            "   1.000    -2.500     0.125  Si ",
                            "  -0.500     0.000    10.000    O",
                            "    5.000   6.000",
                        }),
                        run.output));
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 2", "reset"}));
  EXPECT_EQ(run.steps, 2);
}

TEST_F(InputReaderTest, ConvertsIntoTheAlchemyLayoutTitledTorixModel) {
  const auto run = Convert(CrLfLines(kTwoAtoms), SaveType::Alchemy);
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2 ATOMS,     0 BONDS,     0 CHARGES, TORIX model",
                            "    1 Si      1.0000  -2.5000   0.1250     0.0000",
                            "    2 O      -0.5000   0.0000  10.0000     0.0000",
                            "",
                        }),
                        run.output));
}

TEST_F(InputReaderTest, ConvertsIntoThePdbLayoutWhereAThreeCharacterSymbolShiftsTheLine) {
  const auto run = Convert(CrLfLines(kTwoAtoms), SaveType::Pdb);
  // The blank kept in "Si " makes that symbol one character wider than " O", so everything from
  // MOL on stands one column further right in the first atom line. The input has no c, and the
  // CRYST1 line holds 1.000 in its place.
  EXPECT_TRUE(SameBytes(
      test::PdbFile("TORIX model",
                    "CRYST1    5.000    6.000    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 Si    MOL     1       1.000  -2.500   0.125  1.00  0.00",
                     "HETATM    2  O   MOL     1      -0.500   0.000  10.000  1.00  0.00"},
                    "TER       3      MOL     1"),
      run.output));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> lines;
  // Lines found in the output after the stop: 0 if it came before the header, 1 for the count line
  // alone, 2 for the count line and the first atom.
  int linesKept;
  std::string reason;
};

TEST_F(InputReaderTest, FailuresKeepWhatWasWrittenAndNameTheLine) {
  const std::string atom = "   1.000     2.000      3.000  C";
  const std::string cell = "    5.000   6.000";
  const FailureCase cases[] = {
      {"blank after the count", {"1 ", atom, cell}, 0, "line 1: '1 ' is not an integer"},
      {"tab before the count", {"\t1", atom, cell}, 0, "line 1: '\\x091'"},
      {"no cell line", {"2", atom, atom}, 0, "line 4, columns 2-9: the line ends before"},
      {"blank cell line", {"1", atom, "", cell}, 0, "line 3, columns 2-9"},
      {"negative count, line 2 no cell", {"-1", "x"}, 0, "line 2, columns 2-9"},
      {"negative count, line 2 a cell", {"-1", cell}, 1, "negative"},
      {"bad x in atom 2",
       {"2", atom, "   1.0x0     2.000      3.000  C", cell},
       2,
       "line 3, columns 1-8: '   1.0x0'"},
      {"atom line too short for z",
       {"2", atom, "   1.000     2.000   ", cell},
       2,
       "line 3, columns 22-29: the line ends before"},
  };
  for (const auto& c : cases) {
    const auto run = Convert(CrLfLines(c.lines), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Input) << c.name;
    // The count reported after a failure is 0 even where an atom line was already written.
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_NE(run.stopReason.find(c.reason), std::string::npos) << c.name << ": " << run.stopReason;
    EXPECT_EQ(static_cast<int>(test::SplitCrLf(run.output).size()), c.linesKept) << c.name;
  }
}

TEST_F(InputReaderTest, BlankLineAmongAtomsMakesTheLastAtomTheCellLine) {
  const auto run = Convert(CrLfLines({"2", "  12.000    13.000     14.000  C", "",
                                      "   1.000     2.000      3.000  N", "    5.000   6.000"}),
                           SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 0);
  // Columns 2-9 and 10-17 of the last atom line: "  1.000 " and "    2.00".
  EXPECT_EQ(run.output, CrLfLines({"    2", "  12.000    13.000    14.000    C"}));
  EXPECT_NE(run.stopReason.find("line 3, columns 1-8"), std::string::npos) << run.stopReason;

  // The PDB layout puts the cell ahead of the atoms, so the misread values can be seen: a is 1.000
  // and b is 2.000, not 5 and 6.
  const auto pdb = Convert(CrLfLines({"2", "  12.000    13.000     14.000  C", "",
                                      "   1.000     2.000      3.000  N", "    5.000   6.000"}),
                           SaveType::Pdb);
  EXPECT_EQ(test::SplitCrLf(pdb.output)[1],
            "CRYST1    1.000    2.000    1.000  90.00  90.00  90.00 P 1           1");
}

TEST_F(InputReaderTest, CountZeroTakesLineTwoAsTheCell) {
  const auto run = Convert(CrLfLines({"0", "    1.500   2.500"}), SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_EQ(run.output, CrLfLines({"    0", "    1.500   2.500"}));
}

TEST_F(InputReaderTest, ShortAtomLinesGiveShortSymbols) {
  // The second atom line ends at column 29, just after z. That is enough: a missing symbol is
  // written as blanks, whereas a missing coordinate stops the conversion.
  const auto run = Convert(CrLfLines({"2", "   1.000     2.000      3.000  N",
                                      "   1.000     2.000      3.000", "    5.000   6.000"}),
                           SaveType::Alchemy);
  EXPECT_EQ(run.atomCount, 2);
  const auto lines = test::SplitCrLf(run.output);
  EXPECT_EQ(lines[1], "    1 N       1.0000   2.0000   3.0000     0.0000");
  EXPECT_EQ(lines[2], "    2         1.0000   2.0000   3.0000     0.0000");
}

TEST_F(InputReaderTest, CountFarLargerThanTheFileFailsQuicklyBeforeWriting) {
  const auto run = Convert(CrLfLines({"2000000000", "   1.000     2.000      3.000  C"}));
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, "");
  // The cell line is looked for at 2000000000 + 2, and the file ends long before it, so nothing
  // has been written yet.
  EXPECT_NE(run.stopReason.find("line 2000000002, columns 2-9"), std::string::npos)
      << run.stopReason;
}

TEST_F(InputReaderTest, CommaSeparatorReadsCommasAndRefusesPoints) {
  converter.decimalSeparator = ',';
  const auto run = Convert(
      CrLfLines({"1", "   1,250     2,000      3,000  C", "    5,000   6,000"}), SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1,250     2,000     3,000    C", "    5,000   6,000"}));

  const auto refused = Convert(CrLfLines(kTwoAtoms));
  EXPECT_EQ(refused.atomCount, 0);
  EXPECT_EQ(refused.output, "");
  EXPECT_NE(refused.stopReason.find("line 4, columns 2-9"), std::string::npos)
      << refused.stopReason;
}

}  // namespace
}  // namespace torix
