/*
 * Exercises recognition and conversion of crystal input by passing lines held in memory through
 * the fixture's Probe and Convert. Most conversion tests start from SmallCrystal, change a line or
 * the length of the list, and then look at the atom count, the stop reason and the exact output
 * bytes. Together the expected outputs pin an order of work: the counts and the cell line are read
 * before anything is written, then comes the count line, then the atoms one at a time. A fault in
 * an atom therefore leaves the lines before it in the output, while a fault in the counts or the
 * cell leaves none.
 */
#include "formats/crystal/crystal_reader.h"

#include <gtest/gtest.h>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

// An atom line: column 1 free, coordinates in columns 2-25, free text up to
// column 64, the type number in columns 65-66.
std::string AtomLine(const std::string& xyz24, const std::string& type2) {
  // The widths add up to 1 + 24 + 39 = 64, so type2 starts at column 65. This holds only if xyz24
  // is exactly 24 characters, three fields of eight.
  return " " + xyz24 + std::string(39, ' ') + type2;
}

// Three atoms of two types (1 = O, 2 = Si); the cell line follows the atoms.
std::vector<std::string> SmallCrystal() {
  return {
      "  Test crystal  ",
      "free line",
      "0 0 0 0 0 0 0 0",
      "    3   2",
      "    8  O",
      "   14  Si",
      "",
      "column headings",
      AtomLine("   1.000  -2.500   0.125", " 2"),
      AtomLine("   0.000   0.000  -1.000", " 1"),
      AtomLine("  10.500   3.250   7.000", " 1"),
      "    5.000   6.000",
      "lines after the cell line are never read",
  };
}

class CrystalReaderTest : public test::ReaderTest {};

// line3 becomes the third of four lines given to the probe, and yes is the answer expected for it.
struct ProbeCase {
  const char* name;
  std::string line3;
  bool yes;
};

// After trimming, the digits are taken from positions 1, 3, 5 and so on up to 15, and a sum of 7
// passes where 8 does not. In "0 0 0  0 0 0 0 0" the doubled blank shifts the later digits, so
// position 7 holds a blank and the line is refused although it has eight zeros.
TEST_F(CrystalReaderTest, ProbeAddsTheEightDigitsOfLineThree) {
  const ProbeCase cases[] = {
      {"sum 7", "0 0 0 0 0 0 0 7", true},
      {"sum 8", "1 1 1 1 1 1 1 1", false},
      {"seven digits only", "0 0 0 0 0 0 0", false},
      {"separators not examined", "0,0,0,0,0,0,0,0", true},
      {"leading blanks and tabs trimmed", " \t 0 0 0 0 0 0 1 0  ", true},
      {"text after position 15", "0 0 0 0 0 0 0 0 and more", true},
      {"letter at an odd position", "0 0 0 x 0 0 0 0", false},
      {"sign at an odd position", "0 0 0 0 0 0 0 -", false},
      {"blank at an odd position", "0 0 0  0 0 0 0 0", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    std::string after;
    EXPECT_EQ(Probe(IsCrystalFile, CrLfLines({"title", "two", c.line3, "four"}), &after), c.yes)
        << c.name;
    EXPECT_EQ(after, "title") << c.name << ": the probe rewinds for either answer";
  }
  EXPECT_FALSE(Probe(IsCrystalFile, CrLfLines({"title", "two"}))) << "fewer than three lines";
  EXPECT_TRUE(Probe(IsCrystalFile, test::ReadFile(test::ExamplePath("rocksalt.crs"))));
}

// An atom's symbol comes from its type: the first atom has type 2, whose line gives atomic number
// 14, hence Si. The cell line closes the output.
TEST_F(CrystalReaderTest, ConvertsIntoTheCrystalLayout) {
  const auto run = Convert(CrLfLines(SmallCrystal()), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Crystal);
  EXPECT_EQ(run.atomCount, 3);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    3",
                            "   1.000    -2.500     0.125   Si",
                            "   0.000     0.000    -1.000   O ",
                            "  10.500     3.250     7.000   O ",
                            "    5.000   6.000",
                        }),
                        run.output));
  // Steps are counted apart from the recorded calls, so the list holds just the maximum and the
  // reset.
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 3", "reset"}));
  EXPECT_EQ(run.steps, 3);
  // The table is indexed by the type number itself, so the first type of the file is in slot 1.
  EXPECT_EQ(converter.TypeElements()[1], 8);
  EXPECT_EQ(converter.TypeElements()[2], 14);
}

// The last column carries the type number, 2.0000 for Si and 1.0000 for O, and the CHARGES field
// holds 2, matching the two types and not the three atoms.
TEST_F(CrystalReaderTest, ConvertsIntoTheAlchemyLayoutWithTypesAndTrimmedTitle) {
  const auto run = Convert(CrLfLines(SmallCrystal()), SaveType::Alchemy);
  EXPECT_EQ(run.atomCount, 3);
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    3 ATOMS,     0 BONDS,     2 CHARGES, Test crystal",
                            "    1 Si      1.0000  -2.5000   0.1250     2.0000",
                            "    2 O       0.0000   0.0000  -1.0000     1.0000",
                            "    3 O      10.5000   3.2500   7.0000     1.0000",
                            "",
                        }),
                        run.output));
}

// The crystal file gives two cell lengths, so the third is written as 1.000 and the angles as 90.
// The TER record takes the serial after the last atom, 3 + 1 = 4.
TEST_F(CrystalReaderTest, ConvertsIntoThePdbLayoutWithTheCell) {
  const auto run = Convert(CrLfLines(SmallCrystal()), SaveType::Pdb);
  EXPECT_EQ(run.atomCount, 3);
  EXPECT_TRUE(SameBytes(
      test::PdbFile("Test crystal",
                    "CRYST1    5.000    6.000    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 Si   MOL     1       1.000  -2.500   0.125  1.00  0.00",
                     "HETATM    2 O    MOL     1       0.000   0.000  -1.000  1.00  0.00",
                     "HETATM    3 O    MOL     1      10.500   3.250   7.000  1.00  0.00"},
                    "TER       4      MOL     1"),
      run.output));
}

// linesKept counts the output lines left after the stop: 0 means not even the count line, 1 the
// count line alone, 2 the count line and the first atom. reason needs to be just a part of the
// stop reason.
struct FailureCase {
  const char* name;
  int line;  // index into SmallCrystal() of the line replaced
  std::string replacement;
  int linesKept;
  std::string reason;
};

TEST_F(CrystalReaderTest, FailuresKeepWhatWasWrittenAndNameTheLine) {
  const FailureCase cases[] = {
      {"blank counts line", 3, "", 0, "line 4, columns 2-5"},
      {"more than ten types", 3, "    3  11", 0,
       "line 4, columns 6-9: '  11' declares more than 10"},
      {"left-aligned atomic number", 4, "   8 O", 0, "line 5, columns 4-5: '8 '"},
      {"bad cell", 11, "    5.000   6,000", 0, "line 12, columns 10-17"},
      {"atom line ends before its type", 9, AtomLine("   0.000   0.000  -1.000", "").substr(0, 60),
       2, "line 10, columns 65-66: the line ends before the field"},
      {"bad z", 9, AtomLine("   0.000   0.000  -1.0-0", " 1"), 2, "line 10, columns 18-25"},
      {"type above the type count", 9, AtomLine("   0.000   0.000  -1.000", " 3"), 2,
       "line 10, columns 65-66: ' 3' is not an atom type of the file (1 to 2)"},
      {"type zero", 8, AtomLine("   1.000  -2.500   0.125", " 0"), 1,
       "line 9, columns 65-66: ' 0' is not an atom type"},
      {"atomic number above 92", 5, "   93  ??", 1,
       "line 9, columns 65-66: ' 2' is an atom type whose atomic number 93 is outside 1-92"},
      {"atomic number zero", 4, "    0  ?", 2,
       "line 10, columns 65-66: ' 1' is an atom type whose atomic number 0"},
  };
  for (const auto& c : cases) {
    auto lines = SmallCrystal();
    lines[static_cast<std::size_t>(c.line)] = c.replacement;
    const auto run = Convert(CrLfLines(lines), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Crystal) << c.name;
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_NE(run.stopReason.find(c.reason), std::string::npos) << c.name << ": " << run.stopReason;
    EXPECT_EQ(static_cast<int>(test::SplitCrLf(run.output).size()), c.linesKept) << c.name;
  }
}

// One digit at column 65 is enough for the two-column type field; the line fails only when it ends
// before the field starts, as the 60-character line above does.
TEST_F(CrystalReaderTest, AtomLineEndingAtColumn65WithOneDigitIsAccepted) {
  auto lines = SmallCrystal();
  lines[8] = AtomLine("   1.000  -2.500   0.125", "2");
  EXPECT_EQ(lines[8].size(), 65u);
  EXPECT_EQ(Convert(CrLfLines(lines)).atomCount, 3);
}

TEST_F(CrystalReaderTest, FileEndingBeforeItsCellLineWritesNothing) {
  auto lines = SmallCrystal();
  lines.resize(10);  // two of three atom lines, no cell line
  const auto run = Convert(CrLfLines(lines));
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(run.progressCalls.empty()) << "the progress is not touched";
  EXPECT_NE(run.stopReason.find("line 12, columns 2-9: the line ends before"), std::string::npos)
      << run.stopReason;
}

TEST_F(CrystalReaderTest, CountFarLargerThanTheFileFailsBeforeWriting) {
  auto lines = SmallCrystal();
  lines[3] = " 9999   2";
  const auto run = Convert(CrLfLines(lines));
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.stopReason.find("line 10008, columns 2-9"), std::string::npos) << run.stopReason;
}

TEST_F(CrystalReaderTest, NegativeAtomCountTakesTheCellFromTheFirstAtomLineThenIsRefused) {
  auto lines = SmallCrystal();
  lines[3] = "   -2   2";
  const auto run = Convert(CrLfLines(lines));
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, CrLfLines({"   -2"}));
  EXPECT_NE(run.stopReason.find("negative"), std::string::npos) << run.stopReason;
}

// The lines between the counts and the atoms number the type count plus two, here -1 + 2 = 1. Both
// the cell and the atom are thus found, and the count line is out before type 1 is refused.
TEST_F(CrystalReaderTest, NegativeTypeCountSkipsNothingAndLeavesAtomsWithoutTypes) {
  // Counts 1 atom, -1 types: the cell line is line 7 and the atom line 6.
  const auto run =
      Convert(CrLfLines({"T", "", "0 0 0 0 0 0 0 0", "    1  -1", "",
                         AtomLine("   1.000   2.000   3.000", " 1"), "    4.000   4.000"}),
              SaveType::Crystal);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, CrLfLines({"    1"}));
  EXPECT_NE(run.stopReason.find("line 6, columns 65-66: ' 1' is an atom type, but the file "
                                "declares no atom types"),
            std::string::npos)
      << run.stopReason;
}

TEST_F(CrystalReaderTest, NoTypesAndNoAtomsReadsTheCellFromLineSeven) {
  const auto run =
      Convert(CrLfLines({"", "", "0 0 0 0 0 0 0 0", "    0   0", "", "", "    7.500   8.000"}),
              SaveType::Alchemy);
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_EQ(run.output, CrLfLines({"    0 ATOMS,     0 BONDS,     0 CHARGES, ", ""}));
}

// The same converter runs both files, so its type table still holds Si in slot 2. The second file
// declares one type, and its first atom asks for type 2: the limit must come from the file's own
// count, not from what the table contains.
TEST_F(CrystalReaderTest, TypesLeftByAnEarlierFileAreNotUsed) {
  ASSERT_EQ(Convert(CrLfLines(SmallCrystal())).atomCount, 3);
  ASSERT_EQ(converter.TypeElements()[2], 14);
  auto lines = SmallCrystal();
  lines[3] = "    3   1";  // one type now: the former type-2 line is not read
  lines.erase(lines.begin() + 5);
  const auto run = Convert(CrLfLines(lines));
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, CrLfLines({"    3"}));
  EXPECT_NE(run.stopReason.find("(1 to 1)"), std::string::npos) << run.stopReason;
  EXPECT_EQ(converter.TypeElements()[2], 14) << "entries above the type count are kept";
}

TEST_F(CrystalReaderTest, CommaSeparatorReadsCommasAndRefusesPoints) {
  converter.decimalSeparator = ',';
  auto lines = SmallCrystal();
  for (auto& line : lines) {
    // This picks out the atom lines and the cell line: their first number has its point at index
    // 5, and the cell line is exactly 17 characters long.
    if (line.size() >= 17 && line[5] == '.') {
      for (auto& ch : line) ch = ch == '.' ? ',' : ch;
    }
  }
  const auto run = Convert(CrLfLines(lines));
  EXPECT_EQ(run.atomCount, 3);
  EXPECT_EQ(test::SplitCrLf(run.output).back(), "    5,000   6,000");

  // With the points left in, the cell line is the first to fail, so nothing is written.
  const auto refused = Convert(CrLfLines(SmallCrystal()));
  EXPECT_EQ(refused.atomCount, 0);
  EXPECT_EQ(refused.output, "");
  EXPECT_NE(refused.stopReason.find("decimal separator is ','"), std::string::npos);
}

}  // namespace
}  // namespace torix
