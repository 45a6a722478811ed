// PDB files that begin with a standard record rather than COMPND: the probe's record
// names, the title from TITLE records, element columns, the first model and the
// first alternate location.
#include <gtest/gtest.h>

#include <cstdio>

#include "formats/pdb/pdb_reader.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;

// An atom record in the standard's columns: 7-11 serial, 13-16 name, 17 alternate
// location, 31-54 x, y, z, 55-66 occupancy and B, then 77-78 element unless
// `element` is null (the line then ends at column 66).
std::string Atom(const char* record, int serial, const char* name, char location, double x,
                 double y, double z, const char* element = nullptr) {
  char line[128];
  std::snprintf(line, sizeof line, "%-6s%5d %-4s%cMOL A   1    %8.3f%8.3f%8.3f  1.00  0.00", record,
                serial, name, location, x, y, z);
  std::string text = line;
  if (element) text += std::string("          ") + element;
  return text;
}

const std::string kCryst1 =
    "CRYST1   12.500   14.250   20.000  90.00  90.00  90.00 P 1           1";

class StandardPdbTest : public test::ReaderTest {
 protected:
  test::ReaderRun ConvertLines(const std::vector<std::string>& lines,
                               SaveType type = SaveType::Crystal) {
    return Convert(CrLfLines(lines), type);
  }
  // The title as the Alchemy header shows it.
  std::string TitleOf(const std::vector<std::string>& lines) {
    const auto run = ConvertLines(lines, SaveType::Alchemy);
    EXPECT_EQ(run.kind, InputKind::Pdb);
    const std::string prefix = "    0 ATOMS,     0 BONDS,     0 CHARGES, ";
    const auto first = test::SplitCrLf(run.output).at(0);
    EXPECT_TRUE(first.starts_with(prefix)) << first;
    return first.substr(prefix.size());
  }
};

TEST(IsPdbFile, TakesTheStandardRecordNamesOnLineOne) {
  test::ScratchDir dir;
  const char* const names[] = {"HEADER", "OBSLTE", "TITLE",  "SPLIT",  "CAVEAT", "SOURCE", "KEYWDS",
                               "EXPDTA", "NUMMDL", "MDLTYP", "AUTHOR", "REVDAT", "SPRSDE", "JRNL",
                               "REMARK", "DBREF",  "SEQRES", "HET",    "HETNAM", "FORMUL", "CRYST1",
                               "ORIGX1", "SCALE1", "MODEL",  "ATOM",   "HETATM"};
  for (const std::string name : names) {
    const std::string padded = name + std::string(6 - name.size(), ' ');
    for (const std::string& line1 :
         {padded + " X\r\n", name + "\r\n", name, name + "\nX\n", padded + "\r\nCOMPND\r\n"}) {
      TextInput input(dir.Write("in", line1));
      EXPECT_TRUE(IsPdbFile(input)) << line1;
      EXPECT_EQ(input.LineNumber(), 0) << "rewound after answering";
    }
  }
}

TEST(IsPdbFile, WantsTheNameAloneInColumnsOneToSix) {
  test::ScratchDir dir;
  struct Case {
    std::string line1;
    bool yes;
  } cases[] = {
      {"ATOM      1  N   GLY A   1      11.104   6.134  -6.504  1.00  0.00           N", true},
      {"ATOM  10000  N   GLY A   1", true},   // a short name: blanks up to column 6
      {"ATOM  \r\n", true},                   // the line ends in the blanks
      {"ATOM1234567  N   GLY A   1", false},  // a digit in column 5
      {"ATOM 1", false},                      // ... or 6
      {"ATOMS, BONDS", false},                // Alchemy-like words
      {"HET   ZN  A 101       1", true},
      {"HET  X", false},
      {"HETATM10000 ZN    ZN A 101", true},  // HETATM: its serial begins in column 7
      {"HETATMX", true},
      {"HEADERS", false},  // a six-character name needs a blank after
      {"REMARK1", false},
      {"CRYST1\t5.000", false},  // a tab is no blank
      {"MODEL        1", true},
      {"MODELS", false},
      {"TITLE     X", true},
      {"TITLE1", false},
      {" HEADER    X", false},  // not at column 1
      {"header    X", false},   // case-sensitive
      {"COMPND    X", false},   // the COMPND reader's, asked first
      {"END", false},           // records that open no file
      {"TER", false},
      {"CONECT    1    2", false},
      {"SCALE2      0.000000", false},
      {"ANISOU    1  N", false},
      {"", false},
      {"\x1a"
       "HEADER\r\n",
       false},
      {"\r\nHEADER\r\n", false},  // line 1 is empty
  };
  for (const auto& c : cases) {
    TextInput input(dir.Write("in", c.line1));
    EXPECT_EQ(IsPdbFile(input), c.yes) << c.line1;
    EXPECT_EQ(input.LineNumber(), 0) << "rewound after answering";
  }
}

// The fixture is an entry as the Protein Data Bank lays it out (HEADER, TITLE over two
// records, COMPND, REMARK, CRYST1, two models, alternate locations, element columns,
// 80 columns), with LF line ends. Model 1 holds 10 atom records; 2 are second
// locations, so 8 atoms are read; model 2, with its own CRYST1 and TITLE, is not.
TEST_F(StandardPdbTest, ReadsTheFirstModelOfAnEntryWithLfLineEnds) {
  const std::string bytes = test::ReadFile(test::DataPath("standard_entry.pdb"));
  ASSERT_TRUE(bytes.starts_with("HEADER    METAL BINDING PROTEIN"));
  ASSERT_EQ(bytes.find('\r'), std::string::npos);
  const std::vector<std::string> atoms = {
      "  -1.234     2.345     0.123    N", "  -0.512     1.100     0.456    C",
      "   0.987     1.432     1.500    S", "   2.111    -0.250     3.333    H",
      "   2.500    -1.000     2.750    C", "   3.000     3.000     3.000   ZN",
      "  -4.125     0.500    -2.000   CL", "   5.500    -6.250     7.125    O",
  };
  std::vector<std::string> crystal = {"    8"};
  crystal.insert(crystal.end(), atoms.begin(), atoms.end());
  crystal.push_back("   12.500  14.250");

  auto run = Convert(bytes, SaveType::Crystal);
  EXPECT_EQ(run.kind, InputKind::Pdb);
  EXPECT_EQ(KindName(run.kind), "PDB");
  EXPECT_EQ(run.atomCount, 8);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_TRUE(test::SameBytes(CrLfLines(crystal), run.output));
  EXPECT_EQ(run.progressCalls, (std::vector<std::string>{"max 8", "reset"}));
  EXPECT_EQ(run.steps, 8);

  run = Convert(bytes, SaveType::Alchemy);
  EXPECT_EQ(test::SplitCrLf(run.output).at(0),
            "    8 ATOMS,     0 BONDS,     0 CHARGES, "
            "A MADE-UP ZINC SITE WITH ALTERNATE CONFORMATIONS, IN TWO MODELS");
  EXPECT_EQ(test::SplitCrLf(run.output).at(6), "    6 ZN      3.0000   3.0000   3.0000     0.0000");

  // The same entry with CR LF line ends converts to the same bytes.
  std::string crLf;
  for (const char c : bytes) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(test::SameBytes(CrLfLines(crystal), Convert(crLf, SaveType::Crystal).output));
  EXPECT_EQ(KindName(converter.Identify(test::DataPath("standard_entry.pdb"))), "PDB");
}

TEST_F(StandardPdbTest, TitleComesFromTheTitleRecordsElseFromLineOne) {
  const std::string longText(70, 'T');
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string title;
  } cases[] = {
      {"records joined by one blank, each trimmed",
       {"HEADER    PROTEIN", "TITLE     FIRST  PART  ", "REMARK   1", "TITLE    2 SECOND PART"},
       "FIRST  PART SECOND PART"},
      {"line 1 is the TITLE record", {"TITLE     ONLY"}, "ONLY"},
      {"an empty TITLE record adds nothing", {"HEADER    H", "TITLE", "TITLE    2 REAL"}, "REAL"},
      {"columns 11-80 only", {"HEADER    H", "TITLE     " + longText + "CUT"}, longText},
      {"no TITLE: line 1 from column 10, untrimmed", {"HEADER    HYDROLASE  "}, " HYDROLASE  "},
      {"no TITLE, short line 1", {"MODEL"}, ""},
      {"TITLE records without text: line 1", {"HEADER    H", "TITLE     "}, " H"},
      {"TITLES is no TITLE record", {"HEADER    H", "TITLES    X"}, " H"},
      {"a TITLE after ENDMDL is not read", {"HEADER    H", "ENDMDL", "TITLE     LATE"}, " H"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleOf(c.lines), c.title) << c.name;
}

TEST_F(StandardPdbTest, SymbolIsTheElementColumnsElseColumns13To14) {
  const auto run = ConvertLines({
      "HEADER    SYMBOLS", Atom("ATOM", 1, "HG21", ' ', 1, 0, 0, " H"),  // a hydrogen, not mercury
      Atom("ATOM", 2, "HG21", ' ', 2, 0, 0, "  "),                       // blank element columns
      Atom("ATOM", 3, "HG21", ' ', 3, 0, 0),                             // no element columns
      Atom("HETATM", 4, "FE1", ' ', 4, 0, 0, "FE"),
      Atom("HETATM", 5, "FE1", ' ', 5, 0, 0, "Fe  2+"),  // a charge after the element
      Atom("HETATM", 6, "O1", ' ', 6, 0, 0, "O"),        // the line ends at column 77
  });
  EXPECT_EQ(run.atomCount, 6);
  EXPECT_EQ(run.output,
            CrLfLines({"    6", "   1.000     0.000     0.000    H",
                       "   2.000     0.000     0.000   HG", "   3.000     0.000     0.000   HG",
                       "   4.000     0.000     0.000   FE", "   5.000     0.000     0.000   Fe",
                       "   6.000     0.000     0.000    O", "    0.000   0.000"}));
}

TEST_F(StandardPdbTest, TheFirstAlternateLocationOfEachAtomIsKeptAndTheOthersCounted) {
  // An atom is told by its chain, residue number, insertion code and name; its first
  // location is kept whatever it is named ("B" where "A" was left out of the file).
  const struct {
    const char* name;
    char location;
    const char* residue;  // chain, residue number, insertion code: columns 22-27
    bool kept;
  } atoms[] = {
      {" N", ' ', "A   1 ", true},   {" CA", 'A', "A   1 ", true},  {" CA", 'B', "A   1 ", false},
      {" CA", 'a', "A   1 ", false}, {" CB", 'B', "A   1 ", true},  {" CB", 'C', "A   1 ", false},
      {" CA", 'B', "A   2 ", true},  {" CA", 'B', "A   1A", true},  {" CA", 'B', "B   1 ", true},
      {" OG", '2', "A   1 ", true},  {" OG", '1', "A   1 ", false}, {" CA", 'A', "A   1 ", true},
  };
  std::vector<std::string> lines = {"HEADER    LOCATIONS"};
  std::vector<std::string> expected = {"    8"};
  int serial = 0;
  for (const auto& atom : atoms) {
    ++serial;
    std::string line = Atom("ATOM", serial, atom.name, atom.location, serial, 0, 0);
    line.replace(21, 6, atom.residue);
    lines.push_back(line);
    if (!atom.kept) continue;
    char written[64];
    std::snprintf(written, sizeof written, "%8.3f     0.000     0.000    %c", 1.0 * serial,
                  atom.name[1]);
    expected.push_back(written);
  }
  expected.push_back("    0.000   0.000");
  const std::string in = dir.Write("input", CrLfLines(lines));
  test::RecordingProgress progress;
  const ConvertOutcome outcome =
      converter.ConvertFile(in, dir.File("output"), SaveType::Crystal, {}, progress);
  EXPECT_EQ(outcome.stopReason, "");
  EXPECT_EQ(outcome.atomCount, 8);
  EXPECT_EQ(test::ReadFile(dir.File("output")), CrLfLines(expected));
  EXPECT_EQ(outcome.warnings, (std::vector<std::string>{"4 alternate-location atoms dropped (kept "
                                                        "the first altloc of each)"}));

  lines.push_back("ATOM     13  C");  // ends before column 17: kept, so its x fails
  const auto run = ConvertLines(lines);
  EXPECT_EQ(run.stopReason,
            "line 14, columns 31-38: the line ends before the field; a number was expected");
}

TEST_F(StandardPdbTest, ReadingStopsAtTheFirstEndmdl) {
  const std::vector<std::string> lines = {
      "MODEL        1",
      Atom("ATOM", 1, " N", ' ', 1, 2, 3),
      kCryst1,
      "ENDMDL",
      "MODEL        2",
      Atom("ATOM", 1, " N", ' ', 9, 9, 9),
      "ATOM      2  C   MOL A   1       x.000   0.000   0.000",  // never read
      "CRYST1   bad",
      "ENDMDL",
  };
  const auto run = ConvertLines(lines);
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.stopReason, "");
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1.000     2.000     3.000    N", "   12.500  14.250"}));
  // Without MODEL records the file is one model; an ENDMDL alone still ends it.
  const std::string atom = Atom("HETATM", 1, "C", ' ', 0, 0, 0);
  EXPECT_EQ(ConvertLines({"HEADER", atom, "MODEL        2", atom, "END", atom}).atomCount, 3);
  EXPECT_EQ(ConvertLines({"HEADER", Atom("HETATM", 1, "C", ' ', 0, 0, 0), "ENDMDL",
                          Atom("HETATM", 2, "C", ' ', 0, 0, 0)})
                .atomCount,
            1);
}

TEST_F(StandardPdbTest, LineOneMayBeAnAtomRecordAndSerialsAreRenumbered) {
  const auto run = ConvertLines({"HETATM12345 ZN    ZN A 101       1.000   2.000   3.000",
                                 Atom("ATOM", 7, " O", ' ', 4, 5, 6)},
                                SaveType::Pdb);
  EXPECT_EQ(run.kind, InputKind::Pdb);
  EXPECT_EQ(run.atomCount, 2);
  EXPECT_TRUE(run.output.ends_with(
      CrLfLines({"HETATM    1 ZN   MOL     1       1.000   2.000   3.000  1.00  0.00",
                 "HETATM    2  O   MOL     1       4.000   5.000   6.000  1.00  0.00",
                 "TER       3      MOL     1", "END"})));
}

// In the body the COMPND reader's rule holds: a line that begins with "ATOM" or
// "HETATM" at column 1, case-sensitively, is an atom record.
TEST_F(StandardPdbTest, AtomRecordsMatchAsInTheCompndReader) {
  const auto run = ConvertLines({
      "REMARK   1",
      " " + Atom("ATOM", 1, " C", ' ', 1, 1, 1),
      "hetatm    2  C   MOL A   1       1.000   1.000   1.000",
      "ATOMIC    3  C   MOL A   1       1.000   1.000   1.000",
      "ANISOU    3  C   MOL A   1     100    100    100      0      0      0",
  });
  EXPECT_EQ(run.atomCount, 1);  // "ATOMIC" begins with "ATOM"
}

TEST_F(StandardPdbTest, FailuresNameTheLineAndColumns) {
  auto run = ConvertLines(
      {"HEADER", Atom("ATOM", 1, " C", ' ', 1, 1, 1), kCryst1, "CRYST1    5.000    x.000"});
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.stopReason, "line 4, columns 17-24: '   x.000' is not a number");
  EXPECT_EQ(run.output, "");  // the cell fails before the header

  run = ConvertLines({"HEADER", Atom("ATOM", 1, " C", ' ', 1, 1, 1),
                      "ATOM      2  C   MOL A   1       1.000   1.0x0   1.000",
                      Atom("ATOM", 3, " C", ' ', 1, 1, 1)});
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.stopReason, "line 3, columns 39-46: '   1.0x0' is not a number");
  EXPECT_EQ(run.output, CrLfLines({"    3", "   1.000     1.000     1.000    C"}));
}

TEST_F(StandardPdbTest, UnderACommaSeparatorPointNumbersDoNotConvert) {
  converter.decimalSeparator = ',';
  EXPECT_EQ(ConvertLines({"HEADER", Atom("ATOM", 1, " C", ' ', 1, 1, 1)}).atomCount, 0);
  const auto run =
      ConvertLines({"HEADER", "ATOM      1  C   MOL A   1       1,500  -2,250   0,125"});
  EXPECT_EQ(run.atomCount, 1);
  EXPECT_EQ(run.output,
            CrLfLines({"    1", "   1,500    -2,250     0,125    C", "    0,000   0,000"}));
}

}  // namespace
}  // namespace torix
