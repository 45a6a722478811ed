// The CIF reader: recognition, the cell, the sites, symmetry from listed operations
// and from spglib's database, special positions, notes, and every way it stops.
#include "formats/cif/cif_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/model/cell.h"
#include "engine/model/input_kind.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

// One atom of the structure with its symbol looked up in the structure's table, so that tests
// compare text and coordinates instead of table entries.
struct ReadAtom {
  std::string symbol;
  Vector3 position;    // Cartesian, as read (single precision)
  Vector3 fractional;  // in the cell read
};

// The whole outcome is kept beside the atoms, so a test can also check the kind, the stop reason,
// the title and the cell. The atoms stand in the structure's own order, which several tests rely
// on when they index them.
struct Read {
  StructureOutcome outcome;
  std::vector<ReadAtom> atoms;
};

// Two ways in share the base class's converter and directory: ReadCif stops at the structure in
// memory, ConvertCif goes on to a written file and its notes. A setting changed on the converter,
// such as `from` or the occupancy rule, therefore acts on both from then on in the same test.
class CifReaderTest : public test::ReaderTest {
 protected:
  Read ReadCif(const std::string& text, const std::string& name = "input.cif") {
    CancellableProgress progress;
    Read read;
    read.outcome = converter.ReadStructure(dir.Write(name, text), {}, progress);
    const Structure& structure = read.outcome.structure;
    for (const StructureAtom& atom : structure.atoms) {
      // The reference points into the vector that emplace_back grows. It is filled before the next
      // atom is added, since growth may move the elements and leave an older reference dangling.
      ReadAtom& out = read.atoms.emplace_back();
      out.symbol = structure.symbols.at(atom.symbol).text;
      out.position = {atom.x, atom.y, atom.z};
      // The fractional coordinates are worked back from the position, so they carry its
      // single-precision rounding. That is why the tests compare them within 1e-4 or 1e-6 and not
      // exactly. Without a cell they keep their initial value and mean nothing.
      if (structure.cell) out.fractional = Fractional(*structure.cell, out.position);
    }
    return read;
  }

  // The file's contents go through ReadCif under the file's own name, so data files and texts
  // written in a test take the same path.
  Read ReadData(const std::string& name) { return ReadCif(DataFile(name), name); }
  static std::string DataFile(const std::string& name) {
    return test::ReadFile(std::string(TORIXCRAFT_TEST_DATA) + "/" + name);
  }

  // The conversion, with its notes and stop reason. The PDB layout by default; the
  // extended XYZ layout holds the whole cell, so that only the reader's notes are told.
  ConvertOutcome ConvertCif(const std::string& text, std::string* output = nullptr,
                            SaveType layout = SaveType::Pdb) {
    test::RecordingProgress progress;
    const std::string out = dir.File("output");
    ConvertOutcome outcome =
        converter.ConvertFile(dir.Write("input.cif", text), out, layout, {}, progress);
    // Read back only after the conversion has returned, and also when it stopped: the tests of bad
    // input depend on this text being empty then.
    if (output) *output = test::ReadFile(out);
    return outcome;
  }
};

// Fractional coordinates equal up to whole cell vectors, within `tolerance`.
bool SamePlace(const Vector3& u, const Vector3& v, double tolerance = 1e-4) {
  for (int axis = 0; axis < 3; ++axis) {
    // Taking off the nearest whole number leaves the distance to the closest image along this
    // axis. For 0.99999 and 0.00001 the difference 0.99998 becomes -0.00002, which counts as the
    // same place; so do -0.4697 and 0.5303, whose difference is exactly one cell.
    const double d = u[axis] - v[axis];
    if (std::abs(d - std::round(d)) > tolerance) return false;
  }
  return true;
}

// Each expected place is held by exactly one atom of `symbol`, and there are no others.
void ExpectPlaces(const Read& read, const std::string& symbol,
                  const std::vector<Vector3>& expected) {
  // Other symbols are left out here, so a test makes one call for each element it cares about. An
  // empty `expected` then states that no atom of that symbol is present.
  std::vector<Vector3> found;
  for (const ReadAtom& atom : read.atoms) {
    if (atom.symbol == symbol) found.push_back(atom.fractional);
  }
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line. The
  // equal counts matter for the loop below: when the expected places are distinct and each matches
  // one atom, no atom is left over.
  ASSERT_EQ(found.size(), expected.size()) << symbol;
  for (const Vector3& place : expected) {
    const auto count = std::count_if(found.begin(), found.end(),
                                     [&](const Vector3& f) { return SamePlace(f, place); });
    EXPECT_EQ(count, 1) << symbol << " at " << place[0] << " " << place[1] << " " << place[2];
  }
}

// Symmetry copies stand in the cell: fractional coordinates from 0 up to 1.
void ExpectInCell(const Read& read) {
  for (const ReadAtom& atom : read.atoms) {
    for (const double f : atom.fractional) {
      // The small margin on both sides is for rounding: a coordinate of 0 that went through a
      // single-precision position may come back slightly below 0.
      EXPECT_GE(f, -1e-6) << atom.symbol;
      EXPECT_LT(f, 1 + 1e-6) << atom.symbol;
    }
  }
}

std::string Trimmed(const std::string& text) {
  // Text of spaces alone gives an empty string, because find_first_not_of then finds nothing and
  // npos must not reach substr. Otherwise the length runs from the first to the last character
  // that is no space: for " N  " both are at 1, so the length is 1.
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

void ExpectVector(const Vector3& actual, const Vector3& expected, double tolerance = 1e-4) {
  // Unlike SamePlace, this does not forgive whole cell vectors, so 0 and 1 differ. It is the check
  // to use where the choice of image matters. A tolerance of 0 asks for equal values.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
  }
}

// Alpha quartz, space group P 32 2 1 with the twofold axis along a at z = 0, its six
// operations listed.
constexpr const char* kQuartz = R"(#\#CIF_1.1
# alpha quartz
data_quartz
_chemical_formula_sum 'O2 Si'
_cell_length_a 4.9134(2)
_cell_length_b 4.9134(2)
_cell_length_c 5.4052(3)
_cell_angle_alpha 90
_cell_angle_beta 90
_cell_angle_gamma 120.0
_symmetry_space_group_name_H-M 'P 32 2 1'
loop_
_symmetry_equiv_pos_site_id
_symmetry_equiv_pos_as_xyz
1 'x, y, z'
2 '-y, x-y, z+2/3'
3 '-x+y, -x, z+1/3'
4 'x-y, -y, -z'
5 '-x, -x+y, -z+1/3'
6 'y, x, -z+2/3'
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_U_iso_or_equiv
Si1 Si4+ 0.4697(1) 0 0 0.0066
O1 O2- 0.4135(3) 0.2669(3) 0.1191(2) 0.0124
)";

TEST_F(CifReaderTest, QuartzWithListedOperationsGivesNineAtomsInItsHexagonalCell) {
  const Read read = ReadCif(kQuartz);
  ASSERT_EQ(read.outcome.kind, InputKind::Cif);
  const Structure& structure = read.outcome.structure;
  EXPECT_EQ(structure.stopReason, "");
  // The title is the name of the data block without its "data_" prefix.
  EXPECT_EQ(structure.title, "quartz");
  ASSERT_EQ(read.atoms.size(), 9u);
  // Sites in file order, each site's copies together.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(read.atoms[k].symbol, k < 3 ? "Si" : "O") << k;
  ASSERT_TRUE(structure.cell.has_value());
  ExpectVector(structure.cell->vectors[0], {4.9134, 0, 0});
  // With gamma 120, b has the components a * cos 120 = -a/2 and a * sin 120 = a * sqrt(3)/2, since
  // both lengths are 4.9134.
  ExpectVector(structure.cell->vectors[1], {-4.9134 / 2, 4.9134 * std::sqrt(3.0) / 2, 0});
  ExpectVector(structure.cell->vectors[2], {0, 0, 5.4052});
  EXPECT_EQ(structure.cell->periodic, (std::array<bool, 3>{true, true, true}));
  // The file writes 4.9134(2); the uncertainty in brackets must not enter the value.
  EXPECT_NEAR(structure.cellA, 4.9134, 1e-9);
  EXPECT_NEAR(structure.cellB, 4.9134, 1e-9);
  // Si on the twofold axes: three copies, not six.
  const double x = 0.4697;
  // On (x, 0, 0) operation 2 gives (0, x, 2/3) and operation 3 gives (-x, -x, 1/3), which is (1-x,
  // 1-x, 1/3) in the cell. Operations 4, 5 and 6 give these three places again: x-y, -y, -z
  // returns (x, 0, 0) itself. The repeats must merge into one atom each.
  ExpectPlaces(read, "Si", {{x, 0, 0}, {0, x, 2.0 / 3}, {1 - x, 1 - x, 1.0 / 3}});
  const double u = 0.4135, v = 0.2669, w = 0.1191;
  // A general position, so the six operations give six different places. They are written just as
  // the operations yield them, some below 0, because ExpectPlaces compares up to whole cell
  // vectors; ExpectInCell then checks which image was chosen.
  ExpectPlaces(read, "O",
               {{u, v, w},
                {-v, u - v, w + 2.0 / 3},
                {-u + v, -u, w + 1.0 / 3},
                {u - v, -v, -w},
                {-u, -u + v, -w + 1.0 / 3},
                {v, u, -w + 2.0 / 3}});
  ExpectInCell(read);
  // The identity's copy is the site as given: first of its site.
  ExpectVector(read.atoms[0].fractional, {x, 0, 0}, 1e-6);
  // Index 3 is the first oxygen, as the three silicon copies come before it.
  ExpectVector(read.atoms[3].fractional, {u, v, w}, 1e-6);
}

// Each text has the same cell and sites and differs only in how the space group is named. None
// lists operations, so the symmetry has to come from the database lookup.
TEST_F(CifReaderTest, RutileNamedBySymbolHallSymbolOrNumberGivesTheSameSixAtoms) {
  const std::string head = R"(data_rutile
_cell_length_a 4.5937
_cell_length_b 4.5937
_cell_length_c 2.9587
)";
  const std::string sites = R"(loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Ti1 0 0 0
O1 0.3048 0.3048 0
)";
  // The spellings differ in spaces, letter case, the underscore of the screw axis, and old, new
  // and dotted item names. A lookup that compared the text as it stands would fail on some of
  // them.
  const std::vector<std::string> namings = {
      "_symmetry_space_group_name_H-M 'P 42/m n m'\n",
      "_space_group_name_H-M_alt 'P 4_2/M N M'\n",
      "_space_group.name_H-M_alt P42/mnm\n",
      "_space_group_name_Hall '-P 4n 2n'\n",
      "_symmetry_space_group_name_Hall '-P  4n  2n'\n",
      "_space_group_IT_number 136\n",
      "_symmetry_Int_Tables_number 136\n",
      // An unknown Hall symbol leaves the choice to the symbol that follows.
      "_space_group_name_Hall 'Q 9'\n_symmetry_space_group_name_H-M 'P 42/m n m'\n",
  };
  std::vector<ReadAtom> first;
  for (const std::string& naming : namings) {
    SCOPED_TRACE(naming);
    const Read read = ReadCif(head + naming + sites);
    EXPECT_EQ(read.outcome.structure.stopReason, "");
    ASSERT_EQ(read.atoms.size(), 6u);
    const double x = 0.3048;
    ExpectPlaces(read, "Ti", {{0, 0, 0}, {0.5, 0.5, 0.5}});
    ExpectPlaces(read, "O",
                 {{x, x, 0}, {1 - x, 1 - x, 0}, {0.5 + x, 0.5 - x, 0.5}, {0.5 - x, 0.5 + x, 0.5}});
    // The first naming becomes the reference for the others. ExpectPlaces does not look at the
    // order of the atoms, so the comparison below adds that the order and the chosen images agree
    // too. The size check above guarantees that the reference is not empty after the first round.
    if (first.empty()) {
      first = read.atoms;
      continue;
    }
    for (std::size_t k = 0; k < first.size(); ++k) {
      EXPECT_EQ(read.atoms[k].symbol, first[k].symbol);
      ExpectVector(read.atoms[k].position, first[k].position, 1e-5);
    }
  }
}

TEST_F(CifReaderTest, AHexagonalCloseSiteWrittenWithFourDecimalsMergesItsCopies) {
  // Mg in P 63/m m c at (1/3, 2/3, 1/4), given as 0.3333 0.6667: the copies made by the
  // threefold axes differ by rounding only and are one atom each.
  const Read read = ReadCif(R"(data_magnesium
_cell_length_a 3.2094
_cell_length_b 3.2094
_cell_length_c 5.2108
_cell_angle_gamma 120
_space_group_name_H-M_alt 'P 63/m m c'
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
Mg 0.3333 0.6667 0.25
)");
  ASSERT_EQ(read.atoms.size(), 2u);
  // The threefold operation -y, x-y turns (0.3333, 0.6667) into (-0.6667, -0.3334), which is
  // (0.3333, 0.6666) in the cell. That is 0.0001 off in y, about 0.0003 Å here, and must count as
  // the same atom. Without merging there would be more than two atoms. The given 0.3333 is only
  // 0.00003 from 1/3, inside the tolerance of 1e-4.
  ExpectPlaces(read, "Mg", {{1.0 / 3, 2.0 / 3, 0.25}, {2.0 / 3, 1.0 / 3, 0.75}});
  const Cell& cell = *read.outcome.structure.cell;
  ExpectVector(cell.vectors[1], {-3.2094 / 2, 3.2094 * std::sqrt(3.0) / 2, 0});
}

// Two origin choices of one group need different coordinates for the same crystal. A wrong choice
// does not fail on its own; it silently builds another structure, so the test looks at the count
// and the distances.
TEST_F(CifReaderTest, SettingsOfOneSpaceGroupFollowTheSuffixAndABareNumberTakesTheFirst) {
  // Diamond: Si at 0,0,0 in origin choice 1 (the first setting, and the number's), at
  // 1/8,1/8,1/8 in origin choice 2; both give the eight atoms of the cubic cell.
  const std::string head =
      "data_si\n_cell_length_a 5.4307(2)\n_cell_length_b 5.4307(2)\n"
      "_cell_length_c 5.4307(2)\n";
  // Each site is written for the setting its naming should select. The letters Z and S after the
  // symbol are expected to act like :2 and :1, and no suffix like :1.
  const struct {
    const char* naming;
    const char* site;
  } cases[] = {
      {"_space_group_IT_number 227", "0 0 0"},
      {"_symmetry_space_group_name_H-M 'F d -3 m'", "0 0 0"},
      {"_symmetry_space_group_name_H-M 'F d -3 m:1'", "0 0 0"},
      {"_symmetry_space_group_name_H-M 'F d -3 m :2'", "0.125 0.125 0.125"},
      {"_symmetry_space_group_name_H-M 'F d -3 m Z'", "0.125 0.125 0.125"},
      {"_symmetry_space_group_name_H-M 'F d -3 m S'", "0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.naming);
    const Read read = ReadCif(head + c.naming + "\nloop_\n_atom_site_label\n_atom_site_fract_x\n" +
                              "_atom_site_fract_y\n_atom_site_fract_z\nSi1 " + c.site + "\n");
    EXPECT_EQ(read.outcome.structure.stopReason, "");
    // The count tells the settings apart. Read with the other origin, 0,0,0 or 1/8,1/8,1/8 falls
    // on a sixteenfold position of this group and would give 16 atoms instead of 8.
    EXPECT_EQ(read.atoms.size(), 8u);
    // Nearest neighbours in diamond are a*sqrt(3)/4 apart, never closer.
    for (std::size_t i = 0; i < read.atoms.size(); ++i) {
      for (std::size_t j = i + 1; j < read.atoms.size(); ++j) {
        Vector3 d{};
        for (int axis = 0; axis < 3; ++axis) {
          d[axis] = read.atoms[i].fractional[axis] - read.atoms[j].fractional[axis];
          // Brings each difference into -0.5 to 0.5, the nearest periodic image. Doing so axis by
          // axis is right only because the cell is cubic; in a slanted cell a different image may
          // be closer.
          d[axis] -= std::round(d[axis]);
        }
        // The fractional distance times the cell length is the distance in Å. The limit is 5.4307
        // * sqrt(3)/4, about 2.352, less a margin for rounding. An atom doubled by a failed merge
        // would show up here as a distance near 0.
        EXPECT_GT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 5.4307,
                  5.4307 * std::sqrt(3.0) / 4 - 1e-3);
      }
    }
  }
}

// The input coordinates lie outside the cell on purpose, one above 1 and one below 0, so that
// moving the given atom would be noticed.
TEST_F(CifReaderTest, GivenCoordinatesAreKeptAndOnlySymmetryCopiesAreMovedIntoTheCell) {
  const Read read = ReadCif(R"(data_p-1
_cell_length_a 10
_cell_length_b 10
_cell_length_c 10
_space_group_name_H-M_alt 'P -1'
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
C1 1.25 -0.1 0.1
)");
  ASSERT_EQ(read.atoms.size(), 2u);
  // The given atom stays outside the cell: 1.25 * 10 = 12.5 and -0.1 * 10 = -1. The file states no
  // angles, and these numbers hold only if they are taken as 90 degrees.
  ExpectVector(read.atoms[0].position, {12.5, -1, 1}, 1e-5);
  // Inversion gives (-1.25, 0.1, -0.1). Moved into the cell this is (0.75, 0.1, 0.9), so the copy
  // is at (7.5, 1, 9).
  ExpectVector(read.atoms[1].position, {7.5, 1, 9}, 1e-5);
}

TEST_F(CifReaderTest, CartesianSitesAreTakenWhereNoFractionalOnesAreGiven) {
  // Beta is 100, so the Cartesian axes and the cell axes differ. In a right-angled cell, a mix-up
  // of Cartesian and fractional coordinates could be harder to see.
  const std::string head = R"(data_cartesian
_cell_length_a 10
_cell_length_b 12
_cell_length_c 14
_cell_angle_beta 100
)";
  const std::string sites = R"(loop_
_atom_site_label
_atom_site_Cartn_x
_atom_site_Cartn_y
_atom_site_Cartn_z
N1 -1.5 2.25 3.125
)";
  // The file names no space group and lists no operations, which must count as the identity alone:
  // one site gives one atom.
  const Read p1 = ReadCif(head + sites);
  ASSERT_EQ(p1.atoms.size(), 1u);
  EXPECT_EQ(p1.atoms[0].symbol, "N");
  ExpectVector(p1.atoms[0].position, {-1.5, 2.25, 3.125}, 1e-6);

  // Inversion through the origin, then into the cell.
  const Read inverted = ReadCif(head + "_space_group_name_H-M_alt 'P -1'\n" + sites);
  ASSERT_EQ(inverted.atoms.size(), 2u);
  ExpectVector(inverted.atoms[0].position, {-1.5, 2.25, 3.125}, 1e-6);
  const Cell& cell = *inverted.outcome.structure.cell;
  // The expected places are worked out with the cell that was read, so the check tests how
  // symmetry was applied and not the cell itself.
  const Vector3 given = Fractional(cell, {-1.5, 2.25, 3.125});
  ExpectPlaces(inverted, "N", {given, {-given[0], -given[1], -given[2]}});
  // Only the copy is put to this check. The given atom has x = -1.5 and is rightly left outside
  // the cell.
  ExpectInCell(Read{{}, {inverted.atoms[1]}});

  // Without a cell the atoms are still read, and there is no cell.
  const Read noCell = ReadCif("data_molecule\n" + sites);
  ASSERT_EQ(noCell.atoms.size(), 1u);
  EXPECT_FALSE(noCell.outcome.structure.cell.has_value());
  // A cell length of 0 goes with the absent cell; code that shows the lengths cannot take them for
  // real ones without a cell.
  EXPECT_EQ(noCell.outcome.structure.cellA, 0);
}

TEST_F(CifReaderTest, SymbolsComeFromTheTypeSymbolElseTheLabel) {
  // The sites differ in where the element is found. A type symbol is used first, even when its
  // label is X1; '?' and '.' mean that no value is given and send the reader to the label. The
  // first two occupancies are '?' and '.' and must not stop the reading either.
  const Read read = ReadCif(R"(data_symbols
_cell_length_a 20
_cell_length_b 20
_cell_length_c 20
loop_
_atom_site_label
_atom_site_type_symbol
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
X1 O2- 0.1 0 0 ?
X2 Fe3+ 0.2 0 0 .
X3 SI 0.3 0 0 1
Si1 ? 0.4 0 0 1.0
O12a . 0.5 0 0 1
CA1 ? 0.6 0 0 1
OW1 ? 0.7 0 0 1
cl2 ? 0.8 0 0 1
)");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  std::vector<std::string> symbols;
  for (const ReadAtom& atom : read.atoms) symbols.push_back(atom.symbol);
  // Charges are dropped (O2-, Fe3+) and letter case is ignored (SI, cl2). Two letters are tried
  // before one, so CA1 is calcium and not carbon, while OW1 falls back to O because no element is
  // called Ow.
  EXPECT_EQ(symbols, (std::vector<std::string>{"O", "Fe", "Si", "Si", "O", "Ca", "O", "Cl"}));
}

TEST_F(CifReaderTest, TheFirstBlockWithSitesIsReadAndWhatFollowsItIsNotParsed) {
  // The first block has a cell length but no sites, so it is passed over together with its 99. The
  // third block has a syntax error that would stop the reading if the parser ever got there.
  const Read read = ReadCif(R"(data_global
_journal_name_full 'Some Journal'
_cell_length_a 99
data_second
_cell_length_a 3
_cell_length_b 4
_cell_length_c 5
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
He1 0.5 0.5 0.5
data_third
loop_ 'a value where names belong'
)");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  EXPECT_EQ(read.outcome.structure.title, "second");
  ASSERT_EQ(read.atoms.size(), 1u);
  // Half of each length of the second block, 3, 4 and 5. Nothing of the first block's cell is
  // carried over.
  ExpectVector(read.atoms[0].position, {1.5, 2, 2.5}, 1e-6);
}

TEST_F(CifReaderTest, SiteItemsGivenOnceOutsideALoopAreOneSite) {
  // CIF lets an item with a single value stand without a loop. The symmetry operation and the site
  // are both given that way, so each has to count as a list of one.
  const Read read = ReadCif(R"(data_single
_cell_length_a 4
_cell_length_b 4
_cell_length_c 4
_symmetry_equiv_pos_as_xyz 'x,y,z'
_atom_site_label Ar1
_atom_site_fract_x 0.25
_atom_site_fract_y 0.5
_atom_site_fract_z 0.75
)");
  ASSERT_EQ(read.atoms.size(), 1u);
  EXPECT_EQ(read.atoms[0].symbol, "Ar");
  ExpectVector(read.atoms[0].position, {1, 2, 3}, 1e-6);
}

TEST_F(CifReaderTest, Cif2SyntaxAndDottedNamesAreRead) {
  // The list and the table are values that only CIF 2.0 has. They are of no use to the reader but
  // must be read past so that the items after them are found. The triple-quoted symbol has to be
  // taken as P -1, or the second atom would be missing.
  const Read read = ReadCif(
      "#\\#CIF_2.0\n"
      "data_cif2\n"
      "_cell.length_a 5.0\n_cell.length_b 5.0\n_cell.length_c 5.0\n"
      "_audit.keywords [ 'a list' \"of values\" ]\n"
      "_audit.table { 'key':'value' }\n"
      "_space_group.name_H-M_alt '''P -1'''\n"
      "loop_\n_atom_site.label\n_atom_site.fract_x\n_atom_site.fract_y\n_atom_site.fract_z\n"
      "K1 0.1 0.2 0.3\n");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  ASSERT_EQ(read.atoms.size(), 2u);
  ExpectPlaces(read, "K", {{0.1, 0.2, 0.3}, {0.9, 0.8, 0.7}});
}

TEST_F(CifReaderTest, LineEndsOfEveryKindReadAlike) {
  const std::string lf = kQuartz;
  std::string crlf, cr;
  // Each newline becomes a pair in one text and a lone carriage return in the other. The lone
  // carriage return is the harder case: a reader that splits at newlines only would see the whole
  // file as one line, here a comment.
  for (const char ch : lf) {
    crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    cr += ch == '\n' ? '\r' : ch;
  }
  const Read reference = ReadCif(lf);
  for (const std::string* text : {&crlf, &cr}) {
    const Read read = ReadCif(*text);
    EXPECT_EQ(read.outcome.structure.stopReason, "");
    ASSERT_EQ(read.atoms.size(), reference.atoms.size());
    for (std::size_t k = 0; k < read.atoms.size(); ++k) {
      // Tolerance 0, as the line ends may not change even the last digit of a position.
      ExpectVector(read.atoms[k].position, reference.atoms[k].position, 0);
    }
  }
}

TEST_F(CifReaderTest, PartialOccupanciesAreCountedInOneNote) {
  const ConvertOutcome outcome = ConvertCif(R"(data_disorder
_cell_length_a 6
_cell_length_b 6
_cell_length_c 6
loop_
_atom_site_label
_atom_site_fract_x
_atom_site_fract_y
_atom_site_fract_z
_atom_site_occupancy
Ni1 0 0 0 1
Fe1 0.5 0 0 0.5
Fe2 0 0.5 0 0.25(2)
O1 0 0 0.5 1.000
Fe3 0.5 0.5 0 0.5
)",
                                            nullptr, SaveType::Xyz);
  EXPECT_EQ(outcome.stopReason, "");
  EXPECT_EQ(outcome.atomCount, 5);
  // Fe1, Fe2 and Fe3 are counted; Ni1 with 1 and O1 with 1.000 are whole. The uncertainty in
  // 0.25(2) does not keep it from being read as a number. The sites are 3 Å or more apart, so none
  // shares a place with another and the note can say that all were kept.
  EXPECT_EQ(outcome.warnings,
            (std::vector<std::string>{"3 sites have partial occupancies (first: Fe1, 0.5); every "
                                      "site was kept whole"}));
}

TEST_F(CifReaderTest, CharactersThatDoNotDecodeAreReadPastWithANote) {
  // The byte FC is a letter in Latin-1 but no valid UTF-8. It stands in a comment, where nothing
  // is lost by reading on, so the conversion must succeed and only tell of it.
  const ConvertOutcome outcome = ConvertCif(
      "data_latin\n# M\xFCller, 1999\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Cu1 0 0 0\n",
      nullptr, SaveType::Xyz);
  EXPECT_EQ(outcome.stopReason, "");
  EXPECT_EQ(outcome.atomCount, 1);
  ASSERT_EQ(outcome.warnings.size(), 1u);
  EXPECT_NE(outcome.warnings[0].find("read past 1 problem"), std::string::npos)
      << outcome.warnings[0];
  EXPECT_NE(outcome.warnings[0].find("invalid encoded character"), std::string::npos)
      << outcome.warnings[0];
}

TEST_F(CifReaderTest, BadInputStopsWithTheLineTheColumnAndTheReason) {
  const std::string cell = "_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n";
  const std::string loop =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  // Columns count from 1 and point at the start of the value, with its quote if it has one: after
  // an item name of 30 characters and a space, a quoted symbol is at column 32. The unterminated
  // quote is the exception, told where the open text ends, at column 12 of a line of 12
  // characters.
  const struct {
    const char* name;
    std::string text;
    // Some reasons also pin finer rules. Item and block names are compared without regard to case,
    // so Fract_X repeats fract_x. The quoted part of a long bare value is cut after 40 characters,
    // the bracket and 39 letters. A repeated name tells both places, the second one first.
    std::string reason;
  } cases[] = {
      {"unterminated quote", "data_x\n" + cell + loop + "C1 0 0 'open\n",
       "line 10, column 12: the CIF does not parse: encountered an un-terminated inline quoted "
       "string"},
      {"value where none belongs", "data_x\n" + cell + "stray\n" + loop + "C1 0 0 0\n",
       "line 5, column 1: the CIF does not parse: unexpected data value"},
      {"text before any block", "_cell_length_a 4\ndata_x\n",
       "line 1: the CIF does not parse: non-whitespace was encountered outside any data block "
       "at '_cell_length_a'"},
      {"unknown symbol",
       "data_x\n" + cell + "_symmetry_space_group_name_H-M 'P 42/q n m'\n" + loop + "C1 0 0 0\n",
       "line 5, column 32: the space group 'P 42/q n m' is unknown: no space group of spglib's "
       "database has that Hermann-Mauguin symbol, and the file lists no symmetry operations"},
      {"unknown number", "data_x\n" + cell + "_space_group_IT_number 231\n" + loop + "C1 0 0 0\n",
       "line 5, column 24: the space group '231' is unknown: no space group of spglib's database "
       "has that number, and the file lists no symmetry operations"},
      {"operation with a stray letter",
       "data_x\n" + cell + "loop_\n_space_group_symop_operation_xyz\n'x,y,z'\n  '-x,y+q,z'\n" +
           loop + "C1 0 0 0\n",
       "line 8, column 3: the symmetry operation '-x,y+q,z' does not parse: 'q' is no x, y, z or "
       "number"},
      {"operation with two coordinates",
       "data_x\n" + cell + "_symmetry_equiv_pos_as_xyz 'x, y'\n" + loop + "C1 0 0 0\n",
       "line 5, column 28: the symmetry operation 'x, y' does not parse: it needs three "
       "coordinates separated by commas"},
      {"length of zero",
       "data_x\n_cell_length_a 4\n_cell_length_b 0\n_cell_length_c 4\n" + loop + "C1 0 0 0\n",
       "line 3, column 16: the cell's lengths 4, 0 and 4 are not all positive"},
      {"flat cell",
       "data_x\n" + cell + "_cell_angle_alpha 60\n_cell_angle_beta 60\n_cell_angle_gamma 120\n" +
           loop + "C1 0 0 0\n",
       "line 5, column 19: the cell's angles alpha 60, beta 60 and gamma 120 degrees make no "
       "cell"},
      {"length missing", "data_x\n_cell_length_a 4\n_cell_length_b 4\n" + loop + "C1 0 0 0\n",
       "the cell is incomplete: _cell_length_c is not given"},
      {"length unknown",
       "data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c ?\n" + loop + "C1 0 0 0\n",
       "line 4, column 16: the cell is incomplete: _cell_length_c is '?'"},
      {"coordinate unknown", "data_x\n" + cell + loop + "C1 0 0 0\nC2 0.5 ? 0\n",
       "line 11, column 8: the site 'C2' has no usable _atom_site_fract_y: it is '?'"},
      {"coordinate not a number", "data_x\n" + cell + loop + "C1 0 0 0.5.5\n",
       "line 10, column 8: the site 'C1' has no usable _atom_site_fract_z: it is '0.5.5'"},
      {"no z",
       "data_x\n" + cell + "loop_\n_atom_site_label\n_atom_site_fract_x\n" +
           "_atom_site_fract_y\nC1 0 0\n",
       "line 6, column 1: the atom sites give no _atom_site_fract_z"},
      {"no element", "data_x\n" + cell + loop + "12 0 0 0\n",
       "line 10, column 1: the label '12' names no element"},
      {"occupancy not a number",
       "data_x\n" + cell + loop.substr(0, loop.size()) + "_atom_site_occupancy\nC1 0 0 0 half\n",
       "line 11, column 10: the occupancy is 'half', not a number"},
      {"bare value opening with a bracket",
       "data_x\n" + cell + "_audit_block_id [bad]\n" + loop + "C1 0 0 0\n",
       "line 5, column 17: the CIF does not parse: a data value that must be quoted was "
       "encountered bare at '[bad]'"},
      {"bare value opening with a closing bracket",
       "data_x\n" + cell + loop + "C1 0 0 0\nloop_\n_publ_author_name\n  ]Doe[\n",
       "line 13, column 3: the CIF does not parse: a data value that must be quoted was "
       "encountered bare at ']Doe['"},
      {"bare value opening with a dollar",
       "data_x\n" + cell + "_audit_block_id $frame\n" + loop + "C1 0 0 0\n",
       "line 5, column 17: the CIF does not parse: a data value that must be quoted was "
       "encountered bare at '$frame'"},
      {"a long one quoted in part",
       "data_x\n" + cell + "_x [" + std::string(60, 'a') + "]\n" + loop + "C1 0 0 0\n",
       "line 5, column 4: the CIF does not parse: a data value that must be quoted was "
       "encountered bare at '[" +
           std::string(39, 'a') + "...'"},
      {"CIF 2.0 holds its bare values to its own rule",
       "#\\#CIF_2.0\ndata_x\n" + cell + "_x Fc[1+2]\n" + loop + "C1 0 0 0\n",
       "line 6, column 6: the CIF does not parse: required whitespace separation was missing"},
      {"a loop that names an item twice",
       "data_x\n" + cell + loop + "_atom_site_Fract_X\nC1 0 0 0 0\n",
       "line 10, column 1: the loop names _atom_site_Fract_X twice (first at line 7, column 1)"},
      {"a second loop of the sites", "data_x\n" + cell + loop + "C1 0 0 0\n" + loop + "C2 0 0 0\n",
       "line 12, column 1: the data block gives _atom_site_label twice (first at line 6, "
       "column 1)"},
      {"a site item given again outside the loop",
       "data_x\n" + cell + loop + "C1 0 0 0\n_atom_site_fract_x 0.5\n",
       "line 11, column 1: the data block gives _atom_site_fract_x twice (first at line 7, "
       "column 1)"},
      {"two blocks of one name", "data_x\n_a 1\ndata_X\n" + cell + loop + "C1 0 0 0\n",
       "line 3, column 1: the data block name 'X' is given twice (first at line 1)"},
      {"operation dividing by zero",
       "data_x\n" + cell + "_symmetry_equiv_pos_as_xyz 'x,y,z+1/0'\n" + loop + "C1 0 0 0\n",
       "line 5, column 28: the symmetry operation 'x,y,z+1/0' does not parse: '1/0' is no "
       "number: it divides by zero"},
      {"operation with nothing after a times sign",
       "data_x\n" + cell + "_symmetry_equiv_pos_as_xyz 'x,y,2*'\n" + loop + "C1 0 0 0\n",
       "line 5, column 28: the symmetry operation 'x,y,2*' does not parse: '*' is not followed "
       "by x, y or z"},
      {"no sites", "data_x\n" + cell,
       "no data block has atom sites (an _atom_site_ loop with _atom_site_fract_x, _y and _z "
       "or _atom_site_Cartn_x, _y and _z)"},
      {"nothing but a block name", "data_x\n", "no data block has atom sites"},
  };
  converter.from = InputKind::Cif;  // text before the first block is no CIF to the probe
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output;
    const ConvertOutcome outcome = ConvertCif(c.text, &output);
    EXPECT_EQ(outcome.kind, InputKind::Cif);
    EXPECT_EQ(outcome.atomCount, 0);
    // Only the beginning is compared, up to the length of the expected reason, so a case may give
    // just the part it is about. The last case does this: it leaves out the explanation that the
    // case before it spells out.
    EXPECT_EQ(outcome.stopReason.substr(0, c.reason.size()), c.reason) << outcome.stopReason;
    EXPECT_EQ(output, "") << "every failure comes before the header";
  }
}

TEST_F(CifReaderTest, TheProbeTakesABlockHeaderOrAVersionLineFirst) {
  // Blank lines and comments may come before the block header, but no other text may, and the
  // header needs a name straight after its underscore. The byte order mark is a string literal of
  // its own because the d of "data" is a hexadecimal digit and would be drawn into the escape
  // before it.
  const struct {
    const char* text;
    bool yes;
  } cases[] = {
      {"data_x\n", true},
      {"DATA_Quartz\r\n", true},
      {"\n   \n# comment\n  \t# another\n   data_after_comments\n", true},
      {"\xEF\xBB\xBF"
       "data_bom\n",
       true},
      {"#\\#CIF_2.0\n", true},
      {"#\\#CIF_1.1\n_cell_length_a 4\n", true},
      {"", false},
      {"data_\n", false},
      {"data_ x\n", false},
      {"# data_x\n", false},
      {"_cell_length_a 4\ndata_x\n", false},
      {"loop_\ndata_x\n", false},
      {"database\n", false},
      {"HEADER    data_x\n", false},
  };
  for (const auto& c : cases) {
    std::string lineAfter;
    EXPECT_EQ(Probe(IsCifFile, c.text, &lineAfter), c.yes) << c.text;
    const std::string text = c.text;
    // The line read after the probe must be the whole first line, a byte order mark included,
    // whatever the answer was. A text that starts with a line break has an empty first line, and
    // an empty text has none, shown as "<end>".
    EXPECT_EQ(lineAfter, text.empty() ? "<end>" : text.substr(0, text.find_first_of("\r\n")))
        << "the probe leaves the input at line 1: " << c.text;
  }
}

TEST_F(CifReaderTest, FromCifReadsAFileAnotherReaderWouldTake) {
  // Line 1 holds ATOMS, BONDS and CHARGES: an Alchemy file to the probes.
  const std::string text =
      "data_ATOMS_BONDS_CHARGES\n_cell_length_a 2\n_cell_length_b 2\n_cell_length_c 2\n"
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Li1 0.5 0.5 0.5\n";
  // Shows first that the text is not taken for CIF when the converter is left to identify it. The
  // kind found below can then come only from the setting of `from`.
  EXPECT_EQ(converter.Identify(dir.Write("alchemy-like", text)), InputKind::Alchemy);
  converter.from = InputKind::Cif;
  const Read read = ReadCif(text);
  EXPECT_EQ(read.outcome.kind, InputKind::Cif);
  ASSERT_EQ(read.atoms.size(), 1u);
  ExpectVector(read.atoms[0].position, {1, 1, 1}, 1e-6);
}

TEST_F(CifReaderTest, TheExamplesOfEveryOtherKindAreNotClaimed) {
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    // The example goes to the CIF probe alone, so the result does not depend on which probe would
    // otherwise be asked first.
    EXPECT_FALSE(Probe(IsCifFile, test::ReadFile(test::ExamplePath(name)))) << name;
  }
}

TEST_F(CifReaderTest, TheConversionWritesTheAtomsTheStructureHolds) {
  std::string output;
  const ConvertOutcome outcome = ConvertCif(kQuartz, &output);
  EXPECT_EQ(outcome.atomCount, 9);
  EXPECT_EQ(outcome.statusText, "Converted 9 atoms to PDB format.");
  const auto lines = test::SplitCrLf(output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "COMPND    quartz");
  // In the PDB layout CRYST1 takes 6 columns and each length 9, so 24 columns cover a and b. The
  // length 4.9134 is rounded to three decimals.
  EXPECT_EQ(lines[1].substr(0, 24), "CRYST1    4.913    4.913");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("HETATM"); }),
            9);
  // The x coordinate is 0.4697 * 4.9134 = 2.3078, written as 2.308. In the PDB layout the z
  // coordinate ends at column 54, so the comparison covers the atom's whole place and stops there.
  EXPECT_EQ(lines[21].substr(0, 54), "HETATM    1 Si   MOL     1       2.308   0.000   0.000");
}

// ---------------------------------------------------------------------------------
// CIF files as other programs write them

TEST_F(CifReaderTest, ValuesOutsideLoopsAreReadInEveryFormTheParserTakes) {
  // _cell_length_a as each form writes 4.5; b and c follow on lines of their own.
  const std::string sites =
      "_cell_length_b 5\n_cell_length_c 6\nloop_\n_atom_site_label\n_atom_site_fract_x\n"
      "_atom_site_fract_y\n_atom_site_fract_z\nC1 1 0 0\n";
  // What comes before the value is as important as its form. Two-byte and four-byte characters on
  // the same line make counts of bytes, characters and 16-bit units disagree: the two musical
  // signs are 8 bytes, 4 units and 2 characters. A quote followed by a letter does not close a
  // value in CIF 1.1, so 'it's' is one value.
  const struct {
    const char* name;
    std::string head;  // up to and with the cell length a
  } cases[] = {
      {"bare", "data_x\n_cell_length_a 4.5\n"},
      {"with an uncertainty", "data_x\n_cell_length_a 4.5(3)\n"},
      {"in single quotes", "data_x\n_cell_length_a '4.5'\n"},
      {"in double quotes", "data_x\n_cell_length_a \"4.5\"\n"},
      {"on the next line, a comment after", "data_x\n_cell_length_a\n\t 4.5 # a\n"},
      {"in a text field", "data_x\n_cell_length_a\n;4.5\n;\n"},
      {"after a quote that a letter follows", "data_x\n_x 'it's' _cell_length_a 4.5\n"},
      {"after letters of two bytes", "data_x\n_x 'M\xC3\xBCller' _cell_length_a 4.5\n"},
      {"after letters outside the 16-bit plane",
       "data_x\n_x '\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E' _cell_length_a 4.5\n"},
      {"after a byte order mark",
       "\xEF\xBB\xBF"
       "data_x\n_cell_length_a 4.5\n"},
      {"in CIF 2.0 triple quotes", "#\\#CIF_2.0\ndata_x\n_cell.length_a '''4.5'''\n"},
      {"after a CIF 2.0 list", "#\\#CIF_2.0\ndata_x\n_x [1 [2 3]] _cell_length_a 4.5\n"},
      {"after a text field of 100 kB",
       "data_x\n_x\n;" + std::string(100000, 'x') + "\n;\n_cell_length_a 4.5\n"},
      {"after 5000 lines of a loop",
       [] {
         // This function is called where it is written, so that the case's long text can be built
         // inside the table.
         std::string text = "data_x\nloop_\n_a\n_b\n";
         for (int k = 0; k < 5000; ++k) text += std::to_string(k) + " 'a value'\n";
         return text + "_cell_length_a 4.5\n";
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadCif(c.head + sites);
    EXPECT_EQ(read.outcome.structure.stopReason, "");
    // Compared exactly, which is sound because 4.5 has an exact binary form.
    EXPECT_EQ(read.outcome.structure.cellA, 4.5);
    ASSERT_EQ(read.atoms.size(), 1u);
    ExpectVector(read.atoms[0].position, {4.5, 0, 0}, 1e-6);
  }
}

TEST_F(CifReaderTest, ValuesOutsideLoopsAfterALongLoopOfSitesAreRead) {
  // The cell and the symmetry come after 20000 sites, far past what the parser was
  // given when the loop began.
  std::string text =
      "data_late\nloop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n";
  // The sites all have the same coordinates but no occupancy, so they count as whole and are not
  // merged with one another. Merging copies within one site must not reach across sites, or far
  // fewer than 40000 atoms would remain.
  for (int k = 0; k < 20000; ++k) text += "C" + std::to_string(k) + " 0.1 0.2 0.3\n";
  text += "_cell_length_a 2\n_cell_length_b 3\n_cell_length_c 4\n_space_group_IT_number 2\n";
  const Read read = ReadCif(text);
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  ASSERT_EQ(read.atoms.size(), 40000u);
  ExpectVector(read.atoms[0].position, {0.2, 0.6, 1.2}, 1e-6);
  // Group number 2 adds an inversion: (0.1, 0.2, 0.3) gives (0.9, 0.8, 0.7), and times 2, 3 and 4
  // that is (1.8, 2.4, 2.8). It directly follows its own site's atom, before the second site.
  ExpectVector(read.atoms[1].position, {1.8, 2.4, 2.8}, 1e-6);
}

TEST_F(CifReaderTest, BareValuesWithBracketsAndBracesAreCif11AsShelxlWritesThem) {
  // Brackets inside bare values (an extinction expression, a chemical name, authors)
  // and braces first (a pubCIF block id) bar only CIF 2.0, which the file does not
  // declare.
  const Read read = ReadData("shelxl_bare_values.cif");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  EXPECT_EQ(read.outcome.structure.title, "shelxl_like");
  ASSERT_EQ(read.atoms.size(), 16u);
  const double x = 0.12345, y = 0.23456, z = 0.34567;
  // The four places are the site, its copy by a twofold screw axis along b, its inversion, and the
  // product of the two. Finding them shows that the values around the brackets were read properly
  // too, not just that nothing stopped.
  ExpectPlaces(read, "S",
               {{x, y, z}, {-x, y + 0.5, -z + 0.5}, {-x, -y, -z}, {x, -y - 0.5, z - 0.5}});
  // The same text converted must also give no notes: such bare values are accepted without a
  // warning.
  EXPECT_EQ(ConvertCif(DataFile("shelxl_bare_values.cif"), nullptr, SaveType::Xyz).warnings,
            std::vector<std::string>{});
}

TEST_F(CifReaderTest, MixedSitesAreWrittenAsTheElementOfTheirLargestPart) {
  const Read read = ReadData("pauling_mixed_sites.cif");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  std::vector<std::string> symbols;
  // Sites are compared in file order, one symbol each, so a mixed site that was split into several
  // atoms would fail here.
  for (const ReadAtom& atom : read.atoms) symbols.push_back(atom.symbol);
  // 0.75Si + 0.25Al; 0.24Mn + 0.5Ga + 0.26Zn; 0.5Fe2+ + 0.5Mg2+ (a tie: the first).
  EXPECT_EQ(symbols, (std::vector<std::string>{"Si", "Ga", "Fe", "O"}));
  EXPECT_EQ(ConvertCif(DataFile("pauling_mixed_sites.cif"), nullptr, SaveType::Xyz).warnings,
            (std::vector<std::string>{
                "3 sites have a mixed occupation (first: T1(o) '0.75Si + 0.25Al' as Si); each "
                "was written as the element of its largest part"}));

  // What is no list of fractions and elements still names no element.
  for (const char* type : {"'0.5Q + 0.5Si'", "'0.5Si 0.5Al'", "'0.5Si +'", "'0.5'", "'+0.5Si'"}) {
    // Q is no element; two parts have no plus between them; a plus has nothing after it; a
    // fraction has no element; a plus comes first. Each must be refused as a whole, not read as
    // far as it makes sense. The quotes belong to the loop's strings, so they serve both the CIF
    // text and the expected message.
    const ConvertOutcome outcome = ConvertCif(
        std::string("data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\nloop_\n"
                    "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n") +
        type + " 0 0 0\n");
    EXPECT_EQ(outcome.stopReason,
              std::string("line 10, column 1: the type symbol ") + type + " names no element");
  }
}

TEST_F(CifReaderTest, LabelsAreReadAsTheElementTheyStartWithAndTheCutOnesAreTold) {
  const Read read = ReadData("label_only_sites.cif");
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  std::vector<std::string> symbols;
  for (const ReadAtom& atom : read.atoms) symbols.push_back(atom.symbol);
  // 'Wat' becomes W, tungsten, because only the letters are looked at. A reading like this may not
  // be what the file meant, which is why the note below names each label that was cut.
  EXPECT_EQ(symbols, (std::vector<std::string>{"Si", "O", "O", "O", "W", "O", "Cl", "Ca", "H"}));
  EXPECT_EQ(ConvertCif(DataFile("label_only_sites.cif"), nullptr, SaveType::Xyz).warnings,
            (std::vector<std::string>{"label 'Ob1' read as O", "label 'Ob2' read as O",
                                      "label 'Wat' read as W", "label 'OW1' read as O"}));

  // Ten labels are told; the others are counted.
  std::string text =
      "data_many\n_cell_length_a 40\n_cell_length_b 4\n_cell_length_c 4\nloop_\n"
      "_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  // Thirteen labels exceed the limit of ten by three. Ob1 and Ob10 even get the same place, as 0.1
  // and 0.10 are equal, but without occupancies both count as whole and cause no note of their
  // own.
  for (int k = 1; k <= 13; ++k) {
    text += "Ob" + std::to_string(k) + " 0." + std::to_string(k) + " 0 0\n";
  }
  const ConvertOutcome outcome = ConvertCif(text, nullptr, SaveType::Xyz);
  // Ten notes for single labels and one that counts the remaining three.
  ASSERT_EQ(outcome.warnings.size(), 11u);
  EXPECT_EQ(outcome.warnings[9], "label 'Ob10' read as O");
  EXPECT_EQ(outcome.warnings[10], "3 more labels read as the element they start with");
}

// A CIF of sites in a cubic cell of 10 Å, P 1, with occupancies and disorder groups.
std::string PartialSites(const std::vector<std::string>& sites) {
  // With a cell of 10 Å, a step of 0.1 in a coordinate is 1 Å, so distances can be read straight
  // off the sites. No symmetry is given, which keeps copies out of the picture.
  std::string text =
      "data_partial\n_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\nloop_\n"
      "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_occupancy\n_atom_site_disorder_group\n";
  for (const std::string& site : sites) text += site + "\n";
  return text;
}

TEST_F(CifReaderTest, PartlyOccupiedSitesThatShareAPlaceBecomeOneAtomOfTheLargestOccupancy) {
  // The distance cases put the limit between 0.69 and 0.71 Å: 0.569 - 0.5 is 0.069, times 10. The
  // two chlorine sites at 0.99 and 0.02 look far apart but are 0.3 Å from each other through the
  // cell face, so the distance has to be taken to the nearest image.
  const struct {
    const char* name;
    std::vector<std::string> sites;  // label type x y z occupancy group
    std::vector<std::string> kept;   // the symbols written, in order
  } cases[] = {
      {"one place, the larger second",
       {"K1 K 0.5 0.5 0.5 0.25 .", "Na1 Na 0.5 0.5 0.5 0.75 ."},
       {"Na"}},
      {"a tie keeps the first", {"Fe1 Fe .5 .5 .5 0.5 .", "Mg1 Mg .5 .5 .5 0.5 ."}, {"Fe"}},
      {"three parts of one place",
       {"Ca1 Ca .5 .5 .5 0.2 .", "Na1 Na .5 .5 .5 0.5 .", "K1 K .5 .5 .5 0.3 ."},
       {"Na"}},
      {"two thirds and a third, rounded",
       {"Fe1 Fe .5 .5 .5 0.667 .", "Mg1 Mg .5 .5 .5 0.334 ."},
       {"Fe"}},
      {"0.69 A apart", {"C1A C 0.5 0.5 0.5 0.6 1", "C1B C 0.569 0.5 0.5 0.4 2"}, {"C"}},
      {"0.71 A apart", {"C1A C 0.5 0.5 0.5 0.6 1", "C1B C 0.571 0.5 0.5 0.4 2"}, {"C", "C"}},
      {"through the periodic images",
       {"Cl1 Cl 0.99 0.5 0.5 0.5 .", "Cl2 Cl 0.02 0.5 0.5 0.5 ."},
       {"Cl"}},
      {"occupancies above 1 together",
       {"C1 C 0.5 0.5 0.5 0.6 .", "H1 H 0.5 0.5 0.55 0.6 ."},
       {"C", "H"}},
      {"full occupancy is never left out",
       {"O1 O 0.5 0.5 0.5 1 .", "O2 O 0.5 0.5 0.5 0.5 .", "N1 N 0.2 0.2 0.2 1.0 .",
        "N2 N 0.2 0.2 0.2 1 ."},
       {"O", "O", "N", "N"}},
      {"one disorder group is one component",
       {"C1 C 0.5 0.5 0.5 0.5 2", "C2 C 0.5 0.5 0.55 0.5 2"},
       {"C", "C"}},
      {"a negative group tells nothing",
       {"S1 S 0.5 0.5 0.5 0.5 -1", "S2 S 0.5 0.5 0.55 0.5 -1"},
       {"S"}},
      {"two places, two alternatives each",
       {"C1A C 0.1 0.1 0.1 0.7 1", "C2A N 0.3 0.1 0.1 0.7 1", "C1B C 0.12 0.1 0.1 0.3 2",
        "C2B N 0.32 0.1 0.1 0.3 2"},
       {"C", "N"}},
  };
  // Occupancies of 0.6 and 0.6 add up to 1.2, so the sites cannot be alternatives and both stay;
  // 0.667 and 0.334 add up to 1.001, which passes as rounding. Sites of the same positive disorder
  // group are present together and stay however close they are, while a group of -1 gives no such
  // protection.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadCif(PartialSites(c.sites));
    EXPECT_EQ(read.outcome.structure.stopReason, "");
    std::vector<std::string> symbols;
    for (const ReadAtom& atom : read.atoms) symbols.push_back(atom.symbol);
    // The order is checked along with the symbols. When the larger occupancy comes second in the
    // file, the first site is the one that goes, so keeping the earlier atom is right only for a
    // tie.
    EXPECT_EQ(symbols, c.kept);
  }

  // Without a cell (Cartesian sites in P 1) too.
  const Read molecule = ReadCif(
      "data_m\nloop_\n_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n"
      "_atom_site_Cartn_z\n_atom_site_occupancy\nO1A 0 0 0 0.55\nO1B 0.3 0 0 0.45\n"
      "O2A 5 0 0 0.55\nO2B 5.8 0 0 0.45\n");
  // O1A and O1B are 0.3 Å apart and become one atom. O2A and O2B are 0.8 Å apart and both stay, so
  // the third atom is O2B at 5.8.
  ASSERT_EQ(molecule.atoms.size(), 3u);
  ExpectVector(molecule.atoms[0].position, {0, 0, 0});
  ExpectVector(molecule.atoms[2].position, {5.8, 0, 0});
}

TEST_F(CifReaderTest, SharedPlacesAreToldAndOccupancyAllKeepsEverySite) {
  const std::string text = DataFile("shared_partial_sites.cif");
  const Read read = ReadCif(text);
  EXPECT_EQ(read.outcome.structure.stopReason, "");
  // Na for Na/K, C1A for C1B, Cl1 for Cl2 across the cell's face, one S where the
  // inversion puts its copy 0.36 Å away; O1 and O2, fully occupied, stay 0.54 Å apart.
  ExpectPlaces(read, "Na", {{0.1, 0.1, 0.1}, {0.9, 0.9, 0.9}});
  // The empty list states that no potassium is left, not even a symmetry copy.
  ExpectPlaces(read, "K", {});
  ExpectPlaces(read, "C", {{0.3, 0.2, 0.25}, {0.7, 0.8, 0.75}});
  ExpectPlaces(read, "H", {{0.3, 0.2, 0.355}, {0.7, 0.8, 0.645}});
  ExpectPlaces(read, "Cl", {{0.98, 0.7, 0.7}, {0.02, 0.3, 0.3}});
  ExpectPlaces(read, "O", {{0.6, 0.6, 0.1}, {0.4, 0.4, 0.9}, {0.6, 0.6, 0.16}, {0.4, 0.4, 0.84}});
  ExpectPlaces(read, "S", {{0.5, 0.02, 0.5}});
  // Seven atoms are left out: two each of K1, C1B and Cl2, as the inversion doubles them, and one
  // copy of S. The notes count differently: the first counts sites, the second atoms after
  // symmetry. The first also changes its ending, since not every site was kept.
  EXPECT_EQ(ConvertCif(text, nullptr, SaveType::Xyz).warnings,
            (std::vector<std::string>{
                "8 sites have partial occupancies (first: Na1, 0.75); every atom written is whole",
                "7 partly occupied atoms were left out where a site of larger occupancy shares the "
                "place (first: K1 (0.25) beside Na1 (0.75)); --occupancy all keeps every site"}));

  // ReadCif and ConvertCif use the same converter, so this rule holds for both from here on. The
  // checks of the usual rule have to come before it.
  converter.readerSettings.occupancy = OccupancyRule::All;
  const Read all = ReadCif(text);
  // The 13 atoms found above and the 7 that were left out.
  EXPECT_EQ(all.atoms.size(), 20u);
  ExpectPlaces(all, "K", {{0.1, 0.1, 0.1}, {0.9, 0.9, 0.9}});
  EXPECT_EQ(ConvertCif(text, nullptr, SaveType::Xyz).warnings,
            (std::vector<std::string>{
                "8 sites have partial occupancies (first: Na1, 0.75); every site was kept whole"}));
}

TEST_F(CifReaderTest, AnMmcifEntryKeepsTheAtomsOfItsPdbForm) {
  // The first altloc of each atom (told by chain, residue, insertion code and name), the
  // first model; the PDB form of the same entry gives the same atoms.
  const Read mmcif = ReadData("altloc_entry.cif");
  EXPECT_EQ(mmcif.outcome.structure.stopReason, "");
  CancellableProgress progress;
  // `from` is not set, so the converter has to recognise the PDB file on its own; the kind is
  // checked next. ReadCif is not used because its helpers are meant for CIF text.
  const StructureOutcome pdb = converter.ReadStructure(
      std::string(TORIXCRAFT_TEST_DATA) + "/altloc_entry.pdb", {}, progress);
  EXPECT_EQ(pdb.kind, InputKind::Pdb);
  // One list serves both formats, and the loop below compares order as well as content. Of two
  // alternate places of an atom only the first given may appear, and nothing of a later model.
  const std::vector<std::pair<std::string, Vector3>> expected = {
      {"N", {1, 1, 1}}, {"C", {2, 1, 1}}, {"O", {3, 1, 1}},
      {"C", {4, 1, 1}}, {"C", {6, 1, 1}}, {"O", {9, 9, 9}}};
  // Both sizes are asserted before the loop, which uses the same index for the three lists.
  ASSERT_EQ(mmcif.atoms.size(), expected.size());
  ASSERT_EQ(pdb.structure.atoms.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(mmcif.atoms[k].symbol, expected[k].first) << k;
    ExpectVector(mmcif.atoms[k].position, expected[k].second);
    const StructureAtom& atom = pdb.structure.atoms[k];
    // The symbol's text may carry padding when it comes from the PDB reader, so spaces are cut
    // before it is compared.
    EXPECT_EQ(Trimmed(pdb.structure.symbols.at(atom.symbol).text), expected[k].first) << k;
    ExpectVector({atom.x, atom.y, atom.z}, expected[k].second);
  }
  // In this entry alternate places are settled by altloc, so the occupancy note says that sites
  // were kept whole and no atom is reported as sharing a place. The drops by altloc and by model
  // each have a note of their own.
  EXPECT_EQ(ConvertCif(DataFile("altloc_entry.cif"), nullptr, SaveType::Xyz).warnings,
            (std::vector<std::string>{
                "3 sites have partial occupancies (first: C, 0.6); every site was kept whole",
                "3 alternate-location atoms dropped (kept the first altloc of each)",
                "1 atom of models after model 1 left out"}));
}

TEST_F(CifReaderTest, TextReadFromItsPlaceIsHandedOnAsTheParserHandsOnItsValues) {
  // A Latin-1 block name and space group: each byte of no UTF-8 character is a '*'; a
  // NUL ends the value.
  const std::string sites =
      "_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\nloop_\n_atom_site_label\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0 0 0\n";
  const Read read = ReadCif("data_M\xFCller\xE9\n" + sites);
  // FC and E9 are Latin-1 letters that form no UTF-8 character here, so each turns into one '*'
  // and the rest of the name stays.
  EXPECT_EQ(read.outcome.structure.title, "M*ller*");
  // C3 A9 is a valid two-byte character and passes unchanged, while the lone FF becomes '*'. The
  // unknown group serves only to bring the text into the stop reason, where it can be compared.
  const ConvertOutcome outcome =
      ConvertCif("data_x\n_symmetry_space_group_name_H-M 'P\xC3\xA9 \xFF m'\n" + sites);
  EXPECT_TRUE(outcome.stopReason.starts_with(
      "line 2, column 32: the space group 'P\xC3\xA9 * m' is unknown"))
      << outcome.stopReason;
  // The NUL is added as a std::string of length 1 because one inside a plain literal would end the
  // text when it is turned into a string. The value then reads '-P ' with nothing after it, and as
  // no other naming follows, the reading stops there.
  const ConvertOutcome cut =
      ConvertCif("data_x\n_space_group_name_Hall '-P " + std::string(1, '\0') + "2n'\n" + sites);
  EXPECT_TRUE(cut.stopReason.starts_with("line 2, column 24: the space group '-P ' is unknown"))
      << cut.stopReason;
}

}  // namespace
}  // namespace torix
