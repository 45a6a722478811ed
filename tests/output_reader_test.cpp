/*
 * Checks how a run listing in the TORIX output format is recognised and converted. Each conversion
 * test starts from a default Listing, changes parts of it where needed, and passes its Text() to
 * the fixture's Convert, which hands back the kind, atom count, stop reason, output bytes and
 * progress calls. The line numbers in the expected messages depend on the order in which Text()
 * joins the parts, so adding or removing a line there shifts them.
 */
#include "formats/torix_output/output_reader.h"

#include <gtest/gtest.h>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

// A listing built from its parts. With the defaults "Blocking output:" stands on
// line 3, the count line on 8, the title line on 16, the type-table heading on 18,
// the type lines on 19-20, the cell lines on 22-23, "Shadowing output:" on 25 and
// the atom lines from 31 on (with lines between them that are no atom lines).
struct Listing {
  std::vector<std::string> before = {"TORIX run listing", " Angle Element 1   bond angles"};
  std::string blocking = "   Blocking output:";
  // The atom count stands in columns 18-21 and the type count in columns 22-25, so a replacement
  // must keep the widths: "Atoms and types: 9999   2" fills the first field completely.
  std::string countLine = "Atoms and types:    3   2";
  std::string titleLine = "Title        : Test slab.";
  std::string typeHeading = "   Atom-type  atomic number  atomic mass";
  // The atomic number is read from fixed columns and must end at the same place in each line: an 8
  // moved one column to the left is read as '8 ' and refused.
  std::vector<std::string> types = {"          1        12   24.305",
                                    "          2         8   15.999"};
  std::string cellA = "   Cell length x (A):   4.2120";
  std::string cellB = "   Cell length y (A):   4.2120";
  std::string shadowing = " Shadowing output:";
  // The five lines after "Shadowing output:" are skipped unseen, even atom-like ones.
  std::vector<std::string> skipped = {"   9  garbage", "", "   atom  type  x  y  z", "   ----",
                                      "   7  not read either"};
  std::vector<std::string> atoms = {
      "   1     2  1.0000  -2.5000     0.1250",
      "   ---- passed over: no digit in column 4",
      "",
      "  12",  // a digit in column 4, but shorter than 5 characters
      "   2     1  0.0000   0.0000    -1.0000",
      "   3     2 10.5000   3.2500     7.0000",
  };

  std::string Text() const {
    std::vector<std::string> lines = before;
    lines.push_back(blocking);
    lines.insert(lines.end(), {"1", "2", "3", "4"});
    lines.push_back(countLine);
    lines.insert(lines.end(), {"1", "2", "3", "4", "5", "6", "7"});
    lines.push_back(titleLine);
    lines.push_back("");
    lines.push_back(typeHeading);
    lines.insert(lines.end(), types.begin(), types.end());
    lines.push_back("   -------");
    lines.push_back(cellA);
    lines.push_back(cellB);
    lines.push_back("");
    lines.push_back(shadowing);
    lines.insert(lines.end(), skipped.begin(), skipped.end());
    lines.insert(lines.end(), atoms.begin(), atoms.end());
    lines.push_back(" End of run.");
    return CrLfLines(lines);
  }
};

class OutputReaderTest : public test::ReaderTest {};

struct ProbeCase {
  const char* name;
  std::vector<std::string> lines;
  bool yes;
};

TEST_F(OutputReaderTest, ProbeLooksForTheKeyFromLineTwoOn) {
  const ProbeCase cases[] = {
      {"key on line 2", {"listing", "Angle Element 1"}, true},
      {"key late", {"listing", "a", "b", "c", "Angle Element 1", "d"}, true},
      {"indented by blanks and a tab", {"listing", " \t Angle Element 1"}, true},
      {"more characters after the key", {"listing", "Angle Element 12 and so on"}, true},
      {"key on line 1 only", {"Angle Element 1", "listing"}, false},
      {"other letter case", {"listing", "angle element 1"}, false},
      {"two blanks inside", {"listing", "Angle  Element 1"}, false},
      {"one line", {"listing"}, false},
  };
  for (const auto& c : cases) {
    std::string after;
    EXPECT_EQ(Probe(IsOutputFile, CrLfLines(c.lines), &after), c.yes) << c.name;
    // Rewound on yes; left at its end on no (no probe follows this one).
    EXPECT_EQ(after, c.yes ? c.lines[0] : "<end>") << c.name;
  }
  EXPECT_FALSE(Probe(IsOutputFile, "")) << "empty file";
}

TEST_F(OutputReaderTest, ConvertsIntoTheCrystalLayout) {
  const auto run = Convert(Listing().Text(), SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Output);
  EXPECT_EQ(run.atomCount, 3);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    3",
                            "   1.000    -2.500     0.125   O ",
                            "   0.000     0.000    -1.000   Mg",
                            "  10.500     3.250     7.000   O ",
                            "    4.212   4.212",
                        }),
                        run.output));
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 3", "reset"}));
  EXPECT_EQ(run.steps, 3);
  // TypeElements is indexed by the type number of the file, which starts at 1: type 1 is atomic
  // number 12 and type 2 is 8, hence Mg and O in the output above.
  EXPECT_EQ(converter.TypeElements()[1], 12);
  EXPECT_EQ(converter.TypeElements()[2], 8);
}

// The last column repeats each atom's type number as a real, 2.0000 for type 2, and the CHARGES
// figure of the header is the type count. The title loses its final point because the last
// character of the title line is dropped.
TEST_F(OutputReaderTest, ConvertsIntoTheAlchemyLayoutWithTitleAndTypes) {
  const auto run = Convert(Listing().Text(), SaveType::Alchemy);
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    3 ATOMS,     0 BONDS,     2 CHARGES, Test slab",
                            "    1 O       1.0000  -2.5000   0.1250     2.0000",
                            "    2 Mg      0.0000   0.0000  -1.0000     1.0000",
                            "    3 O      10.5000   3.2500   7.0000     2.0000",
                            "",
                        }),
                        run.output));
}

// The listing gives cell lengths for x and y only, and the third length of CRYST1 comes out as
// 1.000. TER takes the serial after the last atom, 3 + 1 = 4.
TEST_F(OutputReaderTest, ConvertsIntoThePdbLayout) {
  const auto run = Convert(Listing().Text(), SaveType::Pdb);
  EXPECT_TRUE(SameBytes(
      test::PdbFile("Test slab",
                    "CRYST1    4.212    4.212    1.000  90.00  90.00  90.00 P 1           1",
                    {"HETATM    1 O    MOL     1       1.000  -2.500   0.125  1.00  0.00",
                     "HETATM    2 Mg   MOL     1       0.000   0.000  -1.000  1.00  0.00",
                     "HETATM    3 O    MOL     1      10.500   3.250   7.000  1.00  0.00"},
                    "TER       4      MOL     1"),
      run.output));
}

// change edits a fresh default Listing, linesKept counts the output lines in the crystal layout,
// and reason is only a part of the expected message. linesKept shows how far the run got: 0 means
// it stopped before the count line was written, 1 that only the count line was, and 3 that two
// atoms followed it.
struct FailureCase {
  const char* name;
  void (*change)(Listing&);
  int linesKept;
  std::string reason;
};

TEST_F(OutputReaderTest, FailuresKeepWhatWasWrittenAndNameTheLines) {
  const FailureCase cases[] = {
      {"heading with a trailing blank", [](Listing& l) { l.blocking += " "; }, 0,
       "lines 1-37: the input ends before the heading \"Blocking output:\""},
      {"heading with text after it", [](Listing& l) { l.blocking += " (2 blocks)"; }, 0,
       "the heading \"Blocking output:\""},
      {"blank count line", [](Listing& l) { l.countLine = ""; }, 0, "line 8, columns 18-21"},
      {"more than ten types", [](Listing& l) { l.countLine = "Atoms and types:    3  11"; }, 0,
       "line 8, columns 22-25: '  11' declares more than 10 atom types"},
      {"type-table heading on the title line is not seen",
       [](Listing& l) {
         l.titleLine = l.typeHeading;
         l.typeHeading = "";
       },
       0,
       "lines 17-37: the input ends before the heading \"Atom-type  atomic number  atomic mass\""},
      {"left-aligned atomic number", [](Listing& l) { l.types[1] = "                   8 "; }, 0,
       "line 20, columns 20-21: '8 '"},
      {"bad cell", [](Listing& l) { l.cellB = "   Cell length y (A):   4.21x0"; }, 0,
       "line 23, columns 22-30"},
      {"no shadowing heading", [](Listing& l) { l.shadowing = "Shadowing output"; }, 1,
       "lines 24-37: the input ends before the heading \"Shadowing output:\""},
      {"negative atom count", [](Listing& l) { l.countLine = "Atoms and types:   -3   2"; }, 1,
       "negative"},
      {"fewer atom lines than the count", [](Listing& l) { l.atoms.pop_back(); }, 3,
       "line 36: the input ends before atom line 3"},
      {"type number not an integer",
       [](Listing& l) { l.atoms[4] = "   2     x  0.0000   0.0000    -1.0000"; }, 2,
       "line 35, columns 7-10: '   x' is not an integer"},
      {"type number above the type count",
       [](Listing& l) { l.atoms[4] = "   2     3  0.0000   0.0000    -1.0000"; }, 2,
       "line 35, columns 7-10: '   3' is not an atom type of the file (1 to 2)"},
      {"atomic number above 92", [](Listing& l) { l.types[0] = "          1        99"; }, 2,
       "line 35, columns 7-10: '   1' is an atom type whose atomic number 99 is outside 1-92"},
      {"bad y", [](Listing& l) { l.atoms[0] = "   1     2  1.0000  -2.5x00     0.1250"; }, 1,
       "line 31, columns 20-27"},
  };
  for (const auto& c : cases) {
    Listing listing;
    c.change(listing);
    const auto run = Convert(listing.Text(), SaveType::Crystal);
    EXPECT_EQ(run.kind, InputKind::Output) << c.name;
    // A stopped run reports 0 atoms even when atom lines were already written, as in the cases
    // that keep 2 or 3 lines.
    EXPECT_EQ(run.atomCount, 0) << c.name;
    EXPECT_NE(run.stopReason.find(c.reason), std::string::npos) << c.name << ": " << run.stopReason;
    EXPECT_EQ(static_cast<int>(test::SplitCrLf(run.output).size()), c.linesKept) << c.name;
  }
}

// With no atoms the count line is still written, but the cell line only after the atom-table
// heading is found. Blanking that heading therefore leaves the count line alone in the output.
TEST_F(OutputReaderTest, NoAtomsStillSearchesForTheAtomTable) {
  Listing listing;
  listing.countLine = "Atoms and types:    0   2";
  EXPECT_EQ(Convert(listing.Text()).output, CrLfLines({"    0", "    4.212   4.212"}));
  listing.shadowing = "";
  const auto run = Convert(listing.Text());
  EXPECT_EQ(run.output, CrLfLines({"    0"}));
  EXPECT_NE(run.stopReason.find("Shadowing output:"), std::string::npos);
}

// One line is skipped between the type lines and the cell lines whatever the type count. With the
// type lines cleared it is the "-------" line directly below the heading, so the cells are still
// found.
TEST_F(OutputReaderTest, NoTypesSkipsOneLineBeforeTheCells) {
  Listing listing;
  listing.countLine = "Atoms and types:    0   0";
  listing.types.clear();
  const auto run = Convert(listing.Text());
  EXPECT_EQ(run.stopReason, "");
  EXPECT_EQ(run.output, CrLfLines({"    0", "    4.212   4.212"}));
}

// The title begins at column 16 and the line's last character is left off, so "abcde" gives "abcd"
// and a lone "a" gives nothing. Blanks within that range stay.
TEST_F(OutputReaderTest, TitleEndsAtTheNextToLastCharacter) {
  struct Case {
    std::string line;
    std::string title;
  };
  const Case cases[] = {
      {"Title        : abcde", "abcd"},
      {"Title        : a", ""},
      {"Title", ""},
      {"", ""},
      {"Title        :    padded   *", "   padded   "},
  };
  for (const auto& c : cases) {
    Listing listing;
    listing.titleLine = c.line;
    const auto run = Convert(listing.Text(), SaveType::Alchemy);
    EXPECT_EQ(test::SplitCrLf(run.output)[0], "    3 ATOMS,     0 BONDS,     2 CHARGES, " + c.title)
        << "title line '" << c.line << "'";
  }
}

TEST_F(OutputReaderTest, IndentedHeadingsMatch) {
  Listing listing;
  listing.blocking = "\t Blocking output:";
  listing.typeHeading = "\tAtom-type  atomic number  atomic mass";
  listing.shadowing = "Shadowing output:";
  EXPECT_EQ(Convert(listing.Text()).atomCount, 3);
}

TEST_F(OutputReaderTest, CountFarLargerThanTheListingStopsAtItsEnd) {
  Listing listing;
  listing.countLine = "Atoms and types: 9999   2";
  const auto run = Convert(listing.Text());
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(test::SplitCrLf(run.output).size(), 4u);  // header and the three atoms
  // The step for atom 4 is counted before the search for its line fails, so there is one step more
  // than atoms written.
  EXPECT_EQ(run.steps, 4);
  EXPECT_NE(run.stopReason.find("the input ends before atom line 4"), std::string::npos)
      << run.stopReason;
}

TEST_F(OutputReaderTest, CommaSeparatorReadsCommasAndRefusesPoints) {
  converter.decimalSeparator = ',';
  Listing listing;
  listing.cellA = "   Cell length x (A):   4,2120";
  listing.cellB = "   Cell length y (A):   4,2120";
  listing.atoms = {"   1     2  1,0000  -2,5000     0,1250"};
  listing.countLine = "Atoms and types:    1   2";
  const auto run = Convert(listing.Text());
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1,000    -2,500     0,125   O ", "    4,212   4,212"}));

  const auto refused = Convert(Listing().Text());
  EXPECT_EQ(refused.atomCount, 0);
  EXPECT_EQ(refused.output, "");
  EXPECT_NE(refused.stopReason.find("line 22, columns 22-30"), std::string::npos)
      << refused.stopReason;
}

}  // namespace
}  // namespace torix
