// A file that two probes would accept goes to the one the driver asks first:
// PDB (COMPND first), Alchemy, POSCAR and XYZ (only files the crystal reader cannot
// read), TORIX crystal, XYZ (only files the input-file reader cannot read), TORIX input file,
// TORIX output listing, PDB beginning with another standard record, then POSCAR, then CIF.
#include <gtest/gtest.h>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;

// Feeds short texts, and then the example files, to the converter and checks which input kind it
// settles on. The table holds texts that fit more than one format next to the kind that must win,
// so a change in the order of the probes shows up as a failed case with its name. The kind is
// checked along two paths, a conversion and a bare Identify, and both must give the same answer.
// The other tests cover text that nothing recognises and examples that must be read to their end.
class ProbeOrderTest : public test::ReaderTest {};

// One text, given as lines without their line ends, and the kind it must get. The name is printed
// with a failed check, because the loop gives no other hint of which case it was.
struct OrderCase {
  const char* name;
  std::vector<std::string> lines;
  InputKind kind;
};

TEST_F(ProbeOrderTest, TheEarlierProbeWins) {
  const OrderCase cases[] = {
      {"PDB over Alchemy", {"COMPND    3 ATOMS, 0 BONDS, 0 CHARGES"}, InputKind::PdbCompndFirst},
      {"Alchemy over crystal",
       {"    0 ATOMS BONDS CHARGES", "", "0 0 0 0 0 0 0 0"},
       InputKind::Alchemy},
      {"crystal over input file", {"7", "", "0 0 0 0 0 0 0 0"}, InputKind::Crystal},
      {"crystal over output listing",
       {"T", "Angle Element 1", "0 0 0 0 0 0 0 0"},
       InputKind::Crystal},
      {"input file over output listing", {"3", "Angle Element 1"}, InputKind::Input},
      {"output listing alone", {"run", "Angle Element 1"}, InputKind::Output},
      {"Alchemy over standard PDB", {"REMARK    3 ATOMS, 0 BONDS, 0 CHARGES"}, InputKind::Alchemy},
      {"crystal over standard PDB", {"HEADER", "", "0 0 0 0 0 0 0 0"}, InputKind::Crystal},
      {"output listing over standard PDB", {"REMARK", "Angle Element 1"}, InputKind::Output},
      {"standard PDB alone", {"HEADER    X", "ATOM"}, InputKind::Pdb},
      {"input file over XYZ where line 2 is an atom line",
       {"1", "   1.000     2.000      3.000  C", "    5.000   6.000", "C 0 0 0"},
       InputKind::Input},
      {"XYZ over input file where line 2 is an atom line but the input reader stops at line 3",
       {"1", "   1.000     2.000      3.000  C", "C 0 0 0", "    5.000   6.000"},
       InputKind::Xyz},
      {"XYZ over crystal where line 3, Z and a position, reads as digits",
       {"2", "Properties=Z:I:1:pos:R:3", "1 0.0 0.0 0.0 0.0", "1 0.74 0.0 0.0"},
       InputKind::Xyz},
      {"crystal over XYZ where line 4 holds crystal counts",
       {"2", "Properties=Z:I:1:pos:R:3", "1 0.0 0.0 0.0 0.0", "    1   1", "6 0 0 0"},
       InputKind::Crystal},
      {"XYZ over input file where line 2 is no atom line",
       {"1", "comment", "C 0 0 0"},
       InputKind::Xyz},
      {"POSCAR over crystal where line 4 holds no crystal counts",
       {"NaCl", "1.0", "0.0000000000000000 2.82 2.82", "2.82 0.0 2.82", "2.82 2.82 0.0", "Na Cl",
        "1 1", "Direct", "0 0 0", "0.5 0.5 0.5"},
       InputKind::Poscar},
      {"crystal over POSCAR where line 4 holds crystal counts",
       {"c", "1.0", "0 0 0 0 0 0 0 0", "    1   0  0", "0 0 1", "Si", "1", "Direct", "0 0 0"},
       InputKind::Crystal},
      {"standard PDB over POSCAR",
       {"TITLE", "1.0", "1 0 0", "0 1 0", "0 0 1", "Si", "1", "Direct", "0 0 0"},
       InputKind::Pdb},
      {"POSCAR alone",
       {"t", "1.0", "1 0 0", "0 1 0", "0 0 1", "Si", "1", "D", "0 0 0"},
       InputKind::Poscar},
      {"Alchemy over CIF", {"data_ATOMS_BONDS_CHARGES"}, InputKind::Alchemy},
      {"output listing over CIF", {"data_run", "Angle Element 1"}, InputKind::Output},
      {"CIF alone", {"# a comment", "data_x", "_cell_length_a 4"}, InputKind::Cif},
      {"none", {"just text", "more text"}, InputKind::Unknown},
  };
  for (const auto& c : cases) {
    const auto run = Convert(CrLfLines(c.lines));
    // The number is compared as well as the name, so two kinds that shared a display name would
    // still be told apart.
    EXPECT_EQ(static_cast<int>(run.kind), static_cast<int>(c.kind)) << c.name;
    EXPECT_EQ(KindName(run.kind), KindName(c.kind)) << c.name;
    // Identify takes a path, not text, so the same lines are written to a file first.
    EXPECT_EQ(KindName(converter.Identify(dir.Write("identified", CrLfLines(c.lines)))),
              KindName(c.kind))
        << c.name;
  }
}

TEST_F(ProbeOrderTest, UnrecognisedInputLeavesTheOutputEmpty) {
  const auto run = Convert(CrLfLines({"just text"}));
  EXPECT_EQ(run.kind, InputKind::Unknown);
  // Unrecognised text is an ordinary result here: a kind, a count of zero and no output, with no
  // exception.
  EXPECT_EQ(run.atomCount, 0);
  EXPECT_EQ(run.output, "");
}

TEST_F(ProbeOrderTest, EachExampleIsRecognisedByItsContent) {
  const std::pair<const char*, InputKind> examples[] = {
      {"silica.pdb", InputKind::PdbCompndFirst},
      {"quartz.alc", InputKind::Alchemy},
      {"rocksalt.crs", InputKind::Crystal},
      {"model.in", InputKind::Input},
      {"run.out", InputKind::Output},
  };
  for (const auto& [name, kind] : examples) {
    EXPECT_EQ(KindName(converter.Identify(test::ExamplePath(name))), KindName(kind)) << name;
    // Only the contents are handed over, so the example's file name and extension cannot help the
    // conversion recognise it.
    const auto run = Convert(test::ReadFile(test::ExamplePath(name)));
    // A right kind alone would not show that the reader copes with the file: atoms must come out,
    // and an empty stop reason means that no line ended the read early.
    EXPECT_GT(run.atomCount, 0) << name;
    EXPECT_EQ(run.stopReason, "") << name;
  }
}

}  // namespace
}  // namespace torix
