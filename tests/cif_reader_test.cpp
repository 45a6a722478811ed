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

struct ReadAtom {
  std::string symbol;
  Vector3 position;    // Cartesian, as read (single precision)
  Vector3 fractional;  // in the cell read
};

struct Read {
  StructureOutcome outcome;
  std::vector<ReadAtom> atoms;
};

class CifReaderTest : public test::ReaderTest {
 protected:
  Read ReadCif(const std::string& text, const std::string& name = "input.cif") {
    CancellableProgress progress;
    Read read;
    read.outcome = converter.ReadStructure(dir.Write(name, text), {}, progress);
    const Structure& structure = read.outcome.structure;
    for (const StructureAtom& atom : structure.atoms) {
      ReadAtom& out = read.atoms.emplace_back();
      out.symbol = structure.symbols.at(atom.symbol).text;
      out.position = {atom.x, atom.y, atom.z};
      if (structure.cell) out.fractional = Fractional(*structure.cell, out.position);
    }
    return read;
  }

  // The conversion, with its notes and stop reason. The PDB layout by default; the
  // extended XYZ layout holds the whole cell, so that only the reader's notes are told.
  ConvertOutcome ConvertCif(const std::string& text, std::string* output = nullptr,
                            SaveType layout = SaveType::Pdb) {
    test::RecordingProgress progress;
    const std::string out = dir.File("output");
    ConvertOutcome outcome =
        converter.ConvertFile(dir.Write("input.cif", text), out, layout, {}, progress);
    if (output) *output = test::ReadFile(out);
    return outcome;
  }
};

// Fractional coordinates equal up to whole cell vectors, within `tolerance`.
bool SamePlace(const Vector3& u, const Vector3& v, double tolerance = 1e-4) {
  for (int axis = 0; axis < 3; ++axis) {
    const double d = u[axis] - v[axis];
    if (std::abs(d - std::round(d)) > tolerance) return false;
  }
  return true;
}

// Each expected place is held by exactly one atom of `symbol`, and there are no others.
void ExpectPlaces(const Read& read, const std::string& symbol,
                  const std::vector<Vector3>& expected) {
  std::vector<Vector3> found;
  for (const ReadAtom& atom : read.atoms) {
    if (atom.symbol == symbol) found.push_back(atom.fractional);
  }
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
      EXPECT_GE(f, -1e-6) << atom.symbol;
      EXPECT_LT(f, 1 + 1e-6) << atom.symbol;
    }
  }
}

void ExpectVector(const Vector3& actual, const Vector3& expected, double tolerance = 1e-4) {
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
  EXPECT_EQ(structure.title, "quartz");
  ASSERT_EQ(read.atoms.size(), 9u);
  // Sites in file order, each site's copies together.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(read.atoms[k].symbol, k < 3 ? "Si" : "O") << k;
  ASSERT_TRUE(structure.cell.has_value());
  ExpectVector(structure.cell->vectors[0], {4.9134, 0, 0});
  ExpectVector(structure.cell->vectors[1], {-4.9134 / 2, 4.9134 * std::sqrt(3.0) / 2, 0});
  ExpectVector(structure.cell->vectors[2], {0, 0, 5.4052});
  EXPECT_EQ(structure.cell->periodic, (std::array<bool, 3>{true, true, true}));
  EXPECT_NEAR(structure.cellA, 4.9134, 1e-9);
  EXPECT_NEAR(structure.cellB, 4.9134, 1e-9);
  // Si on the twofold axes: three copies, not six.
  const double x = 0.4697;
  ExpectPlaces(read, "Si", {{x, 0, 0}, {0, x, 2.0 / 3}, {1 - x, 1 - x, 1.0 / 3}});
  const double u = 0.4135, v = 0.2669, w = 0.1191;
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
  ExpectVector(read.atoms[3].fractional, {u, v, w}, 1e-6);
}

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
  ExpectPlaces(read, "Mg", {{1.0 / 3, 2.0 / 3, 0.25}, {2.0 / 3, 1.0 / 3, 0.75}});
  const Cell& cell = *read.outcome.structure.cell;
  ExpectVector(cell.vectors[1], {-3.2094 / 2, 3.2094 * std::sqrt(3.0) / 2, 0});
}

TEST_F(CifReaderTest, SettingsOfOneSpaceGroupFollowTheSuffixAndABareNumberTakesTheFirst) {
  // Diamond: Si at 0,0,0 in origin choice 1 (the first setting, and the number's), at
  // 1/8,1/8,1/8 in origin choice 2; both give the eight atoms of the cubic cell.
  const std::string head =
      "data_si\n_cell_length_a 5.4307(2)\n_cell_length_b 5.4307(2)\n"
      "_cell_length_c 5.4307(2)\n";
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
    EXPECT_EQ(read.atoms.size(), 8u);
    // Nearest neighbours in diamond are a*sqrt(3)/4 apart, never closer.
    for (std::size_t i = 0; i < read.atoms.size(); ++i) {
      for (std::size_t j = i + 1; j < read.atoms.size(); ++j) {
        Vector3 d{};
        for (int axis = 0; axis < 3; ++axis) {
          d[axis] = read.atoms[i].fractional[axis] - read.atoms[j].fractional[axis];
          d[axis] -= std::round(d[axis]);
        }
        EXPECT_GT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 5.4307,
                  5.4307 * std::sqrt(3.0) / 4 - 1e-3);
      }
    }
  }
}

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
  ExpectVector(read.atoms[0].position, {12.5, -1, 1}, 1e-5);
  ExpectVector(read.atoms[1].position, {7.5, 1, 9}, 1e-5);
}

TEST_F(CifReaderTest, CartesianSitesAreTakenWhereNoFractionalOnesAreGiven) {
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
  const Read p1 = ReadCif(head + sites);
  ASSERT_EQ(p1.atoms.size(), 1u);
  EXPECT_EQ(p1.atoms[0].symbol, "N");
  ExpectVector(p1.atoms[0].position, {-1.5, 2.25, 3.125}, 1e-6);

  // Inversion through the origin, then into the cell.
  const Read inverted = ReadCif(head + "_space_group_name_H-M_alt 'P -1'\n" + sites);
  ASSERT_EQ(inverted.atoms.size(), 2u);
  ExpectVector(inverted.atoms[0].position, {-1.5, 2.25, 3.125}, 1e-6);
  const Cell& cell = *inverted.outcome.structure.cell;
  const Vector3 given = Fractional(cell, {-1.5, 2.25, 3.125});
  ExpectPlaces(inverted, "N", {given, {-given[0], -given[1], -given[2]}});
  ExpectInCell(Read{{}, {inverted.atoms[1]}});

  // Without a cell the atoms are still read, and there is no cell.
  const Read noCell = ReadCif("data_molecule\n" + sites);
  ASSERT_EQ(noCell.atoms.size(), 1u);
  EXPECT_FALSE(noCell.outcome.structure.cell.has_value());
  EXPECT_EQ(noCell.outcome.structure.cellA, 0);
}

TEST_F(CifReaderTest, SymbolsComeFromTheTypeSymbolElseTheLabel) {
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
  EXPECT_EQ(symbols, (std::vector<std::string>{"O", "Fe", "Si", "Si", "O", "Ca", "O", "Cl"}));
}

TEST_F(CifReaderTest, TheFirstBlockWithSitesIsReadAndWhatFollowsItIsNotParsed) {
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
  ExpectVector(read.atoms[0].position, {1.5, 2, 2.5}, 1e-6);
}

TEST_F(CifReaderTest, SiteItemsGivenOnceOutsideALoopAreOneSite) {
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
  EXPECT_EQ(outcome.warnings,
            (std::vector<std::string>{"3 sites have partial occupancies (first: Fe1, 0.5); every "
                                      "site was kept whole"}));
}

TEST_F(CifReaderTest, CharactersThatDoNotDecodeAreReadPastWithANote) {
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
  const struct {
    const char* name;
    std::string text;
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
    EXPECT_EQ(outcome.stopReason.substr(0, c.reason.size()), c.reason) << outcome.stopReason;
    EXPECT_EQ(output, "") << "every failure comes before the header";
  }
}

TEST_F(CifReaderTest, TheProbeTakesABlockHeaderOrAVersionLineFirst) {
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
  EXPECT_EQ(converter.Identify(dir.Write("alchemy-like", text)), InputKind::Alchemy);
  converter.from = InputKind::Cif;
  const Read read = ReadCif(text);
  EXPECT_EQ(read.outcome.kind, InputKind::Cif);
  ASSERT_EQ(read.atoms.size(), 1u);
  ExpectVector(read.atoms[0].position, {1, 1, 1}, 1e-6);
}

TEST_F(CifReaderTest, TheExamplesOfEveryOtherKindAreNotClaimed) {
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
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
  EXPECT_EQ(lines[1].substr(0, 24), "CRYST1    4.913    4.913");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("HETATM"); }),
            9);
  EXPECT_EQ(lines[21].substr(0, 54), "HETATM    1 Si   MOL     1       2.308   0.000   0.000");
}

}  // namespace
}  // namespace torix
