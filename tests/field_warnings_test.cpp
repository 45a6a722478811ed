// The warnings of a conversion: numbers written wider than their fields, PDB serials
// past hybrid-36, and atom counts past what the layout's reader takes. Through the
// driver with small files of our own, and through a Conversion for the values no
// reader can reach in a test-sized file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/conversion.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

using Warnings = std::vector<std::string>;

// A PDB input: one ATOM line per coordinate triple, each given as the 24 characters
// of columns 31-54.
std::string PdbInput(const std::vector<std::string>& coordinates,
                     const std::string& cryst1 = "CRYST1    5.000    5.000") {
  std::string text = "COMPND    WIDE\r\n" + cryst1 + "\r\n";
  for (const std::string& xyz : coordinates) {
    // The text before the triple is exactly 30 characters, which puts x in columns 31-38, y in
    // 39-46 and z in 47-54. A triple that is not 24 characters long moves the fields after it off
    // their columns.
    text += "ATOM      1 C    MOL     1    " + xyz + "  1.00  0.00\r\n";
  }
  return text;
}

// A TORIX input file of `atoms` small atoms.
std::string InputFile(int atoms) {
  std::string text = std::to_string(atoms) + "\r\n";
  for (int i = 0; i < atoms; ++i) text += "   1.000     2.000      3.000  Si\r\n";
  return text + "    5.000   5.000\r\n";
}

class FieldWarningsTest : public test::ReaderTest {
 protected:
  Warnings WarningsOf(const std::string& bytes, SaveType type, ConversionOptions options = {}) {
    const std::string in = dir.Write("input", bytes);
    test::RecordingProgress progress;
    const ConvertOutcome outcome =
        converter.ConvertFile(in, dir.File("output"), type, options, progress);
    // An empty warning list proves something only if the conversion ran to its end and wrote
    // atoms. Without these two checks an input that fails at once could pass for one that fits.
    EXPECT_EQ(outcome.stopReason, "");
    EXPECT_GT(outcome.atomCount, 0);
    return outcome.warnings;
  }
};

TEST_F(FieldWarningsTest, NothingIsSaidWhenEveryNumberFits) {
  // The widest values each layout takes, and three-character symbols, which widen
  // their text field but no number.
  const std::string edges = PdbInput({"9999.999-999.999   0.000", "  -0.000   0.001-999.999"});
  EXPECT_EQ(WarningsOf(edges, SaveType::Pdb), Warnings{});
  EXPECT_EQ(WarningsOf(edges, SaveType::Crystal), Warnings{});
  // Alchemy coordinates have four decimals, one more than in the other two layouts, so the limits
  // are ten times lower: 999.9999 and -99.9999.
  EXPECT_EQ(WarningsOf(PdbInput({"999.9999-99.9999 0.00000"}), SaveType::Alchemy), Warnings{});
  const std::string longSymbols =
      "2\r\n   1.000     2.000      3.000  Si \r\n  -1.000    -2.000     -3.000  Mg2\r\n"
      "    5.000   5.000\r\n";
  for (const SaveType type : {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal}) {
    EXPECT_EQ(WarningsOf(longSymbols, type), Warnings{}) << DisplayName(type);
  }
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    for (const SaveType type : {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal}) {
      EXPECT_EQ(WarningsOf(test::ReadFile(test::ExamplePath(name)), type), Warnings{}) << name;
    }
  }
}

TEST_F(FieldWarningsTest, WideCoordinatesAreCountedByLineAndTheFirstIsNamed) {
  // Each wide value still fits 8 input columns because it has two decimals there. The third
  // decimal on output makes the ninth character, as when -1234.56 becomes -1234.560.
  const std::string wide = PdbInput({
      "   1.500   2.000   3.000",
      "   0.000   0.000   0.000",
      "-1234.56   2.000   3.000",  // line 24 of the PDB layout
      "   1.00010000.00   3.000",
      "   1.000   2.000-1000.00",
  });
  EXPECT_EQ(WarningsOf(wide, SaveType::Pdb),
            Warnings{"3 atom lines have a coordinate wider than its 8 columns (first: line 24, x "
                     "= -1234.560); PDB readers will misread those lines"});
  EXPECT_EQ(WarningsOf(wide, SaveType::Crystal),
            Warnings{"3 atom lines have a coordinate wider than its 8 columns (first: line 4, x = "
                     "-1234.560); TORIX will misread those lines"});
  EXPECT_EQ(WarningsOf(wide, SaveType::Alchemy),
            Warnings{"3 atom lines have a coordinate wider than its 8 columns (first: line 4, x = "
                     "-1234.5600); Alchemy readers will misread those lines"});
  // Two wide values in one line: the line counts once, named by its first.
  EXPECT_EQ(WarningsOf(PdbInput({"   1.000-1000.00-1000.00"}), SaveType::Pdb),
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 22, y = "
                     "-1000.000); PDB readers will misread that line"});
  // A three-character symbol shifts the line too, but the count takes it into account.
  EXPECT_EQ(
      WarningsOf("1\r\n-1000.00     2.000      3.000  Mg2\r\n    5.000   5.000\r\n", SaveType::Pdb),
      Warnings{"1 atom line has a coordinate wider than its 8 columns (line 22, x = "
               "-1000.000); PDB readers will misread that line"});
}

TEST_F(FieldWarningsTest, TheNamedValueIsTheOneWrittenAfterTheOptionsAndWithTheSeparator) {
  // 1000.000 fills all 8 columns and fits; negated by the mirror option it becomes -1000.000 with
  // nine characters. A check of the value as read instead of as written would miss this.
  const std::string fitsUntilMirrored = PdbInput({"   1.000   2.0001000.000"});
  EXPECT_EQ(WarningsOf(fitsUntilMirrored, SaveType::Pdb), Warnings{});
  EXPECT_EQ(WarningsOf(fitsUntilMirrored, SaveType::Pdb, {true, false}),
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 22, z = "
                     "-1000.000); PDB readers will misread that line"});
  // Transposing swaps x and y before the line is written, so the -1000.00 read as y is reported as
  // x.
  EXPECT_EQ(WarningsOf(PdbInput({"   1.000-1000.00   3.000"}), SaveType::Crystal, {false, true}),
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 2, x = "
                     "-1000.000); TORIX will misread that line"});
  // The separator governs reading as well as writing, which is why the input below, its cell
  // included, uses commas. The value in the warning follows it too: -1234,56 comes back as
  // -1234,560.
  converter.decimalSeparator = ',';
  EXPECT_EQ(WarningsOf(PdbInput({"   1,000   2,000-1234,56"}, "CRYST1    5,000    5,000"),
                       SaveType::Crystal),
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 2, z = "
                     "-1234,560); TORIX will misread that line"});
}

TEST_F(FieldWarningsTest, CellLengthsAreWarnedInTheLineThatHoldsThem) {
  const std::string wideCell = PdbInput({"   1.000   2.000   3.000", "   1.000-1000.00   3.000"},
                                        "CRYST1    5.000 12345.67");
  // One warning per condition, in the order of the lines.
  EXPECT_EQ(WarningsOf(wideCell, SaveType::Pdb),
            (Warnings{"line 2 has a cell length wider than its 8 columns (b = 12345.670); PDB "
                      "readers will misread that line",
                      "1 atom line has a coordinate wider than its 8 columns (line 23, y = "
                      "-1000.000); PDB readers will misread that line"}));
  EXPECT_EQ(WarningsOf(wideCell, SaveType::Crystal),
            (Warnings{"1 atom line has a coordinate wider than its 8 columns (line 3, y = "
                      "-1000.000); TORIX will misread that line",
                      "line 4 has a cell length wider than its 8 columns (b = 12345.670); TORIX "
                      "will misread that line"}));
  EXPECT_EQ(WarningsOf(wideCell, SaveType::Alchemy),  // no cell in the Alchemy layout
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 3, y = "
                     "-1000.0000); Alchemy readers will misread that line"});
}

TEST_F(FieldWarningsTest, AtomCountsPastWhatTheReadingProgramTakes) {
  EXPECT_EQ(WarningsOf(InputFile(9999), SaveType::Crystal), Warnings{});
  // 10000 still fits the five columns of the count, so only the limit of the reading program is
  // reported.
  EXPECT_EQ(WarningsOf(InputFile(10000), SaveType::Crystal),
            Warnings{"the crystal file holds 10000 atoms, more than the 9999 that TORIX reads"});
  EXPECT_EQ(WarningsOf(InputFile(10000), SaveType::Pdb), Warnings{});  // serial 10000 fits
  EXPECT_EQ(WarningsOf(InputFile(99999), SaveType::Alchemy), Warnings{});

  const std::string many = InputFile(100001);
  EXPECT_EQ(WarningsOf(many, SaveType::Alchemy),
            (Warnings{"the Alchemy file holds 100001 atoms, more than the 99999 that Alchemy "
                      "readers take; its atom count (line 1) is wider than its 5 columns",
                      "2 atom lines have a serial wider than its 5 columns (first: line 100001, "
                      "serial = 100000); Alchemy readers will misread those lines"}));
  EXPECT_EQ(WarningsOf(many, SaveType::Crystal),
            Warnings{"the crystal file holds 100001 atoms, more than the 9999 that TORIX reads; "
                     "its atom count (line 1) is wider than its 5 columns"});
  EXPECT_EQ(WarningsOf(many, SaveType::Pdb), Warnings{});  // hybrid-36 from 100000 on
}

TEST_F(FieldWarningsTest, AStoppedConversionWarnsOfTheLinesItWrote) {
  // The first atom is wide but readable, while the second has text for z and stops the run.
  // WarningsOf cannot be used, since it demands an empty stopReason and a positive atomCount.
  const std::string in =
      dir.Write("input", PdbInput({"-1000.00   2.000   3.000", "   1.000   2.000     bad"}));
  test::RecordingProgress progress;
  const ConvertOutcome outcome =
      converter.ConvertFile(in, dir.File("output"), SaveType::Pdb, {}, progress);
  EXPECT_EQ(outcome.atomCount, 0);
  EXPECT_NE(outcome.stopReason, "");
  EXPECT_EQ(outcome.warnings,
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 22, x = "
                     "-1000.000); PDB readers will misread that line"});
}

// A Conversion writing straight to a file, for values no small input reaches.
class ConversionWarnings : public ::testing::Test {
 protected:
  // Declared first because input and output build their paths from dir, and members are
  // initialised in declaration order.
  test::ScratchDir dir;
  TextInput input{dir.Write("input", "")};
  TextOutput output{dir.File("output")};
  SilentProgress progress;
  TypeElementTable types;

  // Makes the output anew, lets the caller write lines through a fresh Conversion, and closes the
  // file before returning, so that OutputLines can read it. Line numbers start again with each
  // call.
  Warnings Write(SaveType type, const std::function<void(Conversion&)>& lines) {
    output.Create();
    Conversion conversion(input, output, type, FormatSettings{}, progress, types);
    lines(conversion);
    output.Close();
    return conversion.warnings.Texts();
  }
  std::vector<std::string> OutputLines() {
    return test::SplitCrLf(test::ReadFile(dir.File("output")));
  }
};

TEST_F(ConversionWarnings, PdbSerialsPastHybrid36AreStarredAndWarned) {
  const Warnings warnings = Write(SaveType::Pdb, [](Conversion& c) {
    c.WriteHeader(3, 0, 5, 5, "T");
    c.WriteAtom("C", 1, 2, 3, 87440031, 0);
    c.WriteAtom("C", 1, 2, 3, 87440032, 0);
    c.WriteAtom("C", 1, 2, 3, INT32_MAX, 0);
  });
  EXPECT_EQ(warnings, Warnings{"2 atom lines have a serial past 87440031, more than 5 columns "
                               "hold even in hybrid-36, written as ***** (first: line 23, serial = "
                               "87440032); PDB readers will not know those atoms' serials"});
  const auto lines = OutputLines();
  // The count is 21 header lines and three atoms, with no trailer. ASSERT rather than EXPECT,
  // because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[21], "HETATMzzzzz  C   MOL     1       1.000   2.000   3.000  1.00  0.00");
  EXPECT_EQ(lines[22], "HETATM*****  C   MOL     1       1.000   2.000   3.000  1.00  0.00");
}

TEST_F(ConversionWarnings, TheTerSerialAndANegativeSerialWidenInThePdbLayout) {
  // The TER serial is the atom count plus one: 9999998 gives 9999999, which just fits seven
  // columns, and 9999999 gives 10000000, which does not.
  EXPECT_EQ(Write(SaveType::Pdb, [](Conversion& c) { c.WriteTrailer(9999998, 0, 0); }), Warnings{});
  EXPECT_EQ(Write(SaveType::Pdb,
                  [](Conversion& c) {
                    c.WriteHeader(9999999, 0, 0, 0, "");
                    c.WriteAtom("C", 0, 0, 0, -1000, 0);
                    c.WriteAtom("C", 0, 0, 0, -999, 0);
                    c.WriteTrailer(9999999, 0, 0);
                  }),
            (Warnings{"1 atom line has a serial wider than its 4 columns (line 22, serial = "
                      "-1000); PDB readers will misread that line",
                      "line 24 has a TER serial wider than its 7 columns (serial = 10000000); "
                      "PDB readers will misread that line"}));
}

TEST_F(ConversionWarnings, AlchemyTypeCountsTypeNumbersAndSerialsInOneLine) {
  const Warnings warnings = Write(SaveType::Alchemy, [](Conversion& c) {
    c.WriteHeader(3, 100000, 0, 0, "T");
    // Type numbers are written with four decimals, so 999.0000 and -99.0000 are the widest that
    // fit 8 columns; 1000 and -100 below each need nine characters.
    c.WriteAtom("Si", 1, 2, 3, 1, 999);
    c.WriteAtom("Si", 1, 2, 3, 2, -99);
    // One line with three wide values counts once for each kind: coordinate, serial and type
    // number. The last atom adds a second wide serial, -10000 with six characters, and a second
    // wide type number.
    c.WriteAtom("Si", -100, 2, 3, 100000, 1000);
    c.WriteAtom("Si", 1, 2, 3, -10000, -100);
    c.WriteTrailer(3, 0, 0);
  });
  EXPECT_EQ(warnings,
            (Warnings{"line 1 has a type count wider than its 5 columns (types = 100000); Alchemy "
                      "readers will misread that line",
                      "1 atom line has a coordinate wider than its 8 columns (line 4, x = "
                      "-100.0000); Alchemy readers will misread that line",
                      "2 atom lines have a serial wider than its 5 columns (first: line 4, serial "
                      "= 100000); Alchemy readers will misread those lines",
                      "2 atom lines have a type number wider than its 8 columns (first: line 4, "
                      "type = 1000.0000); Alchemy readers will misread those lines"}));
}

TEST_F(ConversionWarnings, ElementColumnsAreNoWidening) {
  output.Create();
  FormatSettings settings;
  settings.pdbElementColumns = true;
  Conversion conversion(input, output, SaveType::Pdb, settings, progress, types);
  conversion.WriteAtom("Si", 1, 2, 3, 1, 0);
  conversion.WriteAtom("Mg2", 1, 2, 3, 2, 0);
  conversion.WriteAtom("Mg2", -1000, 2, 3, 3, 0);
  output.Close();
  EXPECT_EQ(conversion.warnings.Texts(),
            Warnings{"1 atom line has a coordinate wider than its 8 columns (line 3, x = "
                     "-1000.000); PDB readers will misread that line"});
}

}  // namespace
}  // namespace torix
