// The layouts written from the whole structure (extended XYZ, POSCAR, CIF, and the
// TORIX crystal's rectangular supercell), driven through the same seam the readers use.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/conversion.h"
#include "engine/conversion/whole_structure_writer.h"
#include "engine/io/errors.h"
#include "engine/model/rectangular_cell.h"
#include "engine/text/shortest_number.h"
#include "tests/reader_test_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

using Lines = std::vector<std::string>;

// Splits at each LF. A final LF adds no empty line after it, but empty lines in between are kept,
// so the line counts the tests assert include them.
Lines SplitLf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Splits at runs of blanks, so column padding does not matter. For the last word end is npos:
// substr stops at the end of the line, and the next search from npos finds nothing and ends the
// loop.
Lines Words(const std::string& line) {
  Lines words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Reads the text as one number and fails the test if characters are left over, so a value with
// something stuck to it is not taken for its leading digits.
double Number(const std::string& text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

// Lengths a, a, c and angles 90, 90, 120 degrees. a lies along x and b leans back from y: for a =
// 3, b is (-1.5, 2.598, 0).
Cell Hexagonal(double a, double c) { return CellFromParameters({a, a, c, 90, 90, 120}); }

// A conversion into a file, fed by hand as a reader would feed it.
class LayoutWriters : public ::testing::Test {
 protected:
  // Must stay declared before input, whose initializer already writes a file into this directory;
  // members are initialized in the order of their declaration.
  test::ScratchDir dir;
  TextInput input{dir.Write("input", "")};
  SilentProgress progress;
  TypeElementTable types;
  // What the latest Write reported. Each call replaces it, so it has to be checked before the next
  // Write; a call that throws leaves it as it was.
  std::vector<std::string> warnings;

  // Runs one conversion with feed in the reader's place and returns the bytes of the file. Finish
  // comes before Close because a layout that needs the whole structure can write only once the
  // atoms are in, and before Warnings because some messages, such as the number of unknown
  // symbols, depend on all atoms. Every call writes to the same path, so earlier results survive
  // only in the returned string.
  std::string Write(SaveType type, const std::function<void(Conversion&)>& feed,
                    FormatSettings settings = {}) {
    TextOutput output(dir.File("output"));
    output.Create();
    Conversion conversion(input, output, type, settings, progress, types);
    feed(conversion);
    conversion.Finish();
    output.Close();
    warnings = conversion.Warnings();
    return test::ReadFile(dir.File("output"));
  }
};

// What the README shows: the count, the comment line with the cell, shortest numbers.
TEST_F(LayoutWriters, ExtendedXyzOfATorixCrystal) {
  // The header gives a and b but no c, so c is made from the atoms: z runs from -1.25 to 0, an
  // extent of 1.25, and 10 Å more gives 11.25. That is why pbc is F along c. The symbol NA comes
  // out as Na, and the quotes in the title are escaped.
  const std::string text = Write(SaveType::Xyz, [](Conversion& c) {
    c.WriteHeader(2, 0, 5.64, 5.64, "NaCl \"rock\" salt");
    c.WriteAtom("NA", 0, 0, 0, 1, 0);
    c.WriteAtom("Cl", 2.82, 0.1, -1.25, 2, 0);
    c.WriteTrailer(2, 5.64, 5.64);
  });
  EXPECT_EQ(text,
            "2\n"
            "Lattice=\"5.64 0 0 0 5.64 0 0 0 11.25\" Properties=species:S:1:pos:R:3 "
            "pbc=\"T T F\" title=\"NaCl \\\"rock\\\" salt\"\n"
            "Na 0 0 0\n"
            "Cl 2.82 0.1 -1.25\n");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LayoutWriters, ExtendedXyzKeepsEveryDigitAndHasNoLatticeWithoutACell) {
  const double x = 0.1 + 0.2;  // 0.30000000000000004: clipped, it would read back otherwise
  const std::string text = Write(SaveType::Xyz, [&](Conversion& c) {
    // An a and b of 0 mean that there is no cell, so the comment line has no Lattice and pbc is F
    // on all three axes.
    c.WriteHeader(1, 0, 0, 0, "");
    c.WriteAtom("C", x, -1e-300, 12345678.125, 1, 0);
    c.WriteTrailer(1, 0, 0);
  });
  const Lines lines = SplitLf(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Properties=species:S:1:pos:R:3 pbc=\"F F F\" title=\"\"");
  const Lines words = Words(lines[2]);
  ASSERT_EQ(words.size(), 4u);
  // Compared for equality, not nearness: the shortest text of a double must read back as the same
  // double.
  EXPECT_EQ(Number(words[1]), x);
  EXPECT_EQ(Number(words[2]), -1e-300);
  EXPECT_EQ(Number(words[3]), 12345678.125);
}

// The transforms move the cell with the atoms; a mirror alone would make the cell
// left-handed, so a and b change places (a crystal file's a along x, b along y, and the
// c made of the atoms' extent, moved alike).
TEST_F(LayoutWriters, TransformsMoveTheCellWithTheAtomsAndKeepItRightHanded) {
  struct Case {
    ConversionOptions options;
    const char* lattice;
    const char* atom;
  };
  // The untransformed cell is a = (4, 0, 0), b = (0, 6, 0), c = (0, 0, 10), with c being the
  // extent of a single atom, 0, plus 10. One reflection alone turns the determinant negative, so
  // the two vectors change places; both together keep it positive and leave a and b in order. In
  // all three rows the determinant is +240.
  const Case cases[] = {
      {{.MirrorZ = true, .TransposeXY = false}, "Lattice=\"0 6 0 4 0 0 0 0 -10\"", "O 1 2 -3"},
      {{.MirrorZ = false, .TransposeXY = true}, "Lattice=\"6 0 0 0 4 0 0 0 10\"", "O 2 1 3"},
      {{.MirrorZ = true, .TransposeXY = true}, "Lattice=\"0 4 0 6 0 0 0 0 -10\"", "O 2 1 -3"},
  };
  for (const Case& c : cases) {
    FormatSettings settings;
    settings.options = c.options;
    const std::string text = Write(
        SaveType::Xyz,
        [](Conversion& conversion) {
          conversion.WriteHeader(1, 0, 4, 6, "t");
          conversion.WriteAtom("O", 1, 2, 3, 1, 0);
          conversion.WriteTrailer(1, 4, 6);
        },
        settings);
    const Lines lines = SplitLf(text);
    ASSERT_EQ(lines.size(), 3u);
    // Only the start of the comment line is compared; the properties, pbc and title that follow
    // are not this test's concern.
    EXPECT_EQ(lines[1].substr(0, std::string_view(c.lattice).size()), c.lattice) << c.atom;
    EXPECT_EQ(lines[2], c.atom);
  }
}

// A whole cell given by the file is moved too: the hexagonal cell, transposed, is the
// same crystal (the atom at fractional (1/3, 2/3) stays at (1/3, 2/3) of the cell
// written), and its handedness is kept.
TEST_F(LayoutWriters, TransformsKeepTheAtomsFractionalPlaceInAGivenCell) {
  const Cell cell = Hexagonal(3, 5);
  // Three different fractions, so that a mix-up of the axes cannot pass unnoticed.
  const Vector3 atom = Cartesian(cell, {1.0 / 3, 0.1, 0.25});
  for (const ConversionOptions options :
       {ConversionOptions{true, false}, ConversionOptions{false, true},
        ConversionOptions{true, true}}) {
    FormatSettings settings;
    settings.options = options;
    const Cell moved = TransformCell(options, cell);
    // A positive volume means a right-handed cell, whichever of the transforms was applied.
    EXPECT_GT(Volume(moved), 0);
    double x = atom[0], y = atom[1], z = atom[2];
    ApplyOptions(options, x, y, z);
    const Vector3 f = Fractional(moved, {x, y, z});
    // The same lattice point set: the fraction along the exchanged vectors.
    const bool exchanged = options.MirrorZ != options.TransposeXY;
    // One reflection alone exchanges a and b, so the fraction 1/3 along the old a is found at
    // index 1. With both there is no exchange and it stays at index 0. c is mirrored together with
    // the atom, so its fraction remains 0.25 either way.
    EXPECT_NEAR(f[exchanged ? 1 : 0], 1.0 / 3, 1e-12);
    EXPECT_NEAR(f[exchanged ? 0 : 1], 0.1, 1e-12);
    EXPECT_NEAR(f[2], 0.25, 1e-12);
  }
}

// The line layouts keep their bytes under Transpose x and y (a and b as the file gives
// them), so where a != b the written cell no longer fits the atoms, and they say so,
// once.
TEST_F(LayoutWriters, LineLayoutsSayWhenTransposedAtomsNoLongerFitTheirCell) {
  struct Case {
    SaveType type;
    bool transpose;
    double cellA, cellB;
    bool warned;
  };
  // The warning needs three things together: the transpose, a layout that writes a cell, and an a
  // that differs from b. The other rows each take one away: a square cell looks the same
  // transposed, 0 and 0 give no cell, and the Alchemy layout holds none.
  const Case cases[] = {
      {SaveType::Crystal, true, 7.23, 5.112, true}, {SaveType::Pdb, true, 7.23, 5.112, true},
      {SaveType::Crystal, true, 5.64, 5.64, false}, {SaveType::Crystal, false, 7.23, 5.112, false},
      {SaveType::Crystal, true, 0, 0, false},       {SaveType::Alchemy, true, 7.23, 5.112, false},
  };
  for (const Case& c : cases) {
    FormatSettings settings;
    settings.options.TransposeXY = c.transpose;
    const std::string text = Write(
        c.type,
        [&](Conversion& conversion) {
          conversion.WriteHeader(1, 0, c.cellA, c.cellB, "slab");
          conversion.WriteAtom("Cu", 1, 5.423, 0, 1, 0);
          conversion.WriteTrailer(1, c.cellA, c.cellB);
        },
        settings);
    std::vector<std::string> said;
    // Other warnings may stand beside this one, so only those with its opening words are counted.
    for (const std::string& w : warnings) {
      if (w.starts_with("the cell written no longer matches the atoms")) said.push_back(w);
    }
    ASSERT_EQ(said.size(), c.warned ? 1u : 0u)
        << RowOf(c.type).name << " " << c.cellA << " " << c.cellB;
    if (c.warned) {
      // The message names a and b as they stand in the written cell, which is as the input gave
      // them, not exchanged.
      EXPECT_NE(said[0].find("(a 7.23, b 5.112 Å)"), std::string::npos) << said[0];
    }
  }
}

TEST_F(LayoutWriters, PoscarGroupsTheSpeciesInTheOrderTheyFirstCome) {
  const std::string text = Write(SaveType::Poscar, [](Conversion& c) {
    // The whole cell is given ahead of the header and the atoms. The 3 and 3 in the header are
    // only the lengths of a and b and could not tell the angle.
    c.WriteCell(Hexagonal(3, 5));
    c.WriteHeader(4, 0, 3, 3, "hex");
    c.WriteAtom("O", 0, 0, 1, 1, 0);
    c.WriteAtom("SI", 1, 0, 0, 2, 0);
    c.WriteAtom(" O", 0, 1, 2, 3, 0);
    c.WriteAtom("Si", 1, 1, 0.5, 4, 0);
    c.WriteTrailer(4, 3, 3);
  });
  const Lines lines = SplitLf(text);
  // Title, scale, three cell vectors, species, counts and the word Cartesian make eight lines, and
  // the four atoms bring them to twelve.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "hex");
  EXPECT_EQ(lines[1], "1.0");
  EXPECT_EQ(Words(lines[2]), (Lines{"3", "0", "0"}));
  const Lines b = Words(lines[3]);
  // The x of b comes from the cosine of 120 degrees, which is not exact in floating point, so it
  // is compared with a tolerance while a is compared as text.
  EXPECT_NEAR(Number(b[0]), -1.5, 1e-12);
  EXPECT_NEAR(Number(b[1]), 1.5 * std::sqrt(3.0), 1e-12);
  // O leads because the first atom is an O. " O" counts as O and "SI" as Si, so there are two
  // species and not four.
  EXPECT_EQ(lines[5], " O Si");
  EXPECT_EQ(lines[6], " 2 2");
  EXPECT_EQ(lines[7], "Cartesian");
  EXPECT_EQ(lines[8], " 0 0 1");
  EXPECT_EQ(lines[9], " 0 1 2");
  // Atoms 1 and 3 come first, then 2 and 4: the order changes between the species but not within
  // one.
  EXPECT_EQ(lines[10], " 1 0 0");
  EXPECT_EQ(lines[11], " 1 1 0.5");
}

TEST_F(LayoutWriters, CifWritesFractionalCoordinatesAndUniqueLabels) {
  const Cell cell = Hexagonal(3, 5);
  // Given to the conversion in Cartesian coordinates, so the fractions found in the file show that
  // the writer divided by the cell.
  const Vector3 si = Cartesian(cell, {1.0 / 3, 2.0 / 3, 0.25});
  const std::string text = Write(SaveType::Cif, [&](Conversion& c) {
    c.WriteCell(cell);
    c.WriteHeader(3, 0, 3, 3, "my crystal #1");
    c.WriteAtom("Si", si[0], si[1], si[2], 1, 0);
    c.WriteAtom("O", 0, 0, 0, 2, 0);
    c.WriteAtom("si", 0, 0, 2.5, 3, 0);
    c.WriteTrailer(3, 3, 3);
  });
  const Lines lines = SplitLf(text);
  // A data block name ends at the first blank, so the blanks of the title become underscores.
  EXPECT_EQ(lines[0], "data_my_crystal_#1");
  std::map<std::string, std::string> items;
  for (const std::string& line : lines) {
    const Lines words = Words(line);
    // Item lines are a name and a value. The names that head the atom loop stand alone on their
    // lines and the atom lines have five words, so neither gets into the map.
    if (words.size() == 2 && words[0][0] == '_') items[words[0]] = words[1];
  }
  EXPECT_EQ(items["_cell_length_a"], "3");
  EXPECT_NEAR(Number(items["_cell_length_b"]), 3, 1e-12);
  EXPECT_NEAR(Number(items["_cell_length_c"]), 5, 1e-12);
  EXPECT_NEAR(Number(items["_cell_angle_gamma"]), 120, 1e-9);
  ASSERT_GE(lines.size(), 3u);
  // The three atom lines end the file, so they are counted from the back and the length of the
  // header does not matter.
  const Lines first = Words(lines[lines.size() - 3]);
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "Si1");
  EXPECT_EQ(first[1], "Si");
  EXPECT_NEAR(Number(first[2]), 1.0 / 3, 1e-12);
  EXPECT_NEAR(Number(first[3]), 2.0 / 3, 1e-12);
  EXPECT_NEAR(Number(first[4]), 0.25, 1e-12);
  EXPECT_EQ(Words(lines[lines.size() - 2]), (Lines{"O1", "O", "0", "0", "0"}));
  const Lines third = Words(lines.back());
  // "si" is made Si before it is numbered and so shares the count of the first atom; z is 2.5 of a
  // c of 5, or 0.5.
  EXPECT_EQ(third[0], "Si2");
  EXPECT_NEAR(Number(third[4]), 0.5, 1e-12);
}

// The running numbers count up as text: across 9 to 10 and 99 to 100, per symbol.
TEST_F(LayoutWriters, CifLabelsCountOnPastEachPowerOfTen) {
  const std::string text = Write(SaveType::Cif, [&](Conversion& c) {
    c.WriteCell(Hexagonal(30, 5));
    c.WriteHeader(102, 0, 3, 3, "labels");
    for (int i = 0; i < 101; ++i) c.WriteAtom("C", 0.1 * i, 0, 0, i + 1, 0);
    c.WriteAtom("N", 0, 1, 0, 102, 0);
    c.WriteTrailer(102, 3, 3);
  });
  Lines labels;
  for (const std::string& line : SplitLf(text)) {
    const Lines words = Words(line);
    // Only the atom lines have five words: label, type and three fractions. The assertion on 102
    // labels would show if another line did.
    if (words.size() == 5) labels.push_back(words[0]);
  }
  ASSERT_EQ(labels.size(), 102u);
  // The label at index i is C followed by i + 1, so the pairs stand on either side of the changes
  // from one digit to two and from two to three. The nitrogen starts its own count at 1.
  for (const auto& [index, label] : std::vector<std::pair<int, std::string>>{{0, "C1"},
                                                                             {8, "C9"},
                                                                             {9, "C10"},
                                                                             {98, "C99"},
                                                                             {99, "C100"},
                                                                             {100, "C101"},
                                                                             {101, "N1"}}) {
    EXPECT_EQ(labels[static_cast<std::size_t>(index)], label);
  }
}

// Labels that with their type fill the room copied in one move, and long ones beyond
// it, keep counting as the short ones do.
TEST_F(LayoutWriters, CifLabelsOfLongSymbolsCountOnToo) {
  // 15 letters, one digit, a blank and 15 letters make 32 characters. The tenth atom needs a
  // second digit and makes 33, so twelve atoms of each symbol carry the label across that size.
  const std::string fifteen = "Abcdefghijklmno";  // "Abcdefghijklmno1 Abcdefghijklmno": 32
  const std::string forty(40, 'Q');
  const std::string text = Write(SaveType::Cif, [&](Conversion& c) {
    c.WriteCell(Hexagonal(30, 5));
    c.WriteHeader(24, 0, 3, 3, "labels");
    for (int i = 0; i < 12; ++i) {
      // The two symbols take turns, so each count has to go on by itself while the other is used
      // in between.
      c.WriteAtom(fifteen, 0.1 * i, 0, 0, 2 * i + 1, 0);
      c.WriteAtom(forty, 0, 0.1 * i, 0, 2 * i + 2, 0);
    }
    c.WriteTrailer(24, 3, 3);
  });
  Lines starts;
  for (const std::string& line : SplitLf(text)) {
    const Lines words = Words(line);
    if (words.size() == 5) starts.push_back(words[0] + " " + words[1]);
  }
  ASSERT_EQ(starts.size(), 24u);
  for (int i = 0; i < 12; ++i) {
    const std::string number = std::to_string(i + 1);
    EXPECT_EQ(starts[2 * i], fifteen + number + " " + fifteen);
    EXPECT_EQ(starts[2 * i + 1], forty + number + " " + forty);
  }
}

TEST_F(LayoutWriters, LayoutsThatNeedACellGetABoxAndSaySo) {
  // x runs from -1 to 1.5, y from 0 to 2, and z has no extent; with 10 Å added to each, the box is
  // 12.5 x 12 x 10.
  const std::string text = Write(SaveType::Cif, [](Conversion& c) {
    c.WriteHeader(2, 0, 0, 0, "molecule");
    c.WriteAtom("C", -1, 0, 0, 1, 0);
    c.WriteAtom("C", 1.5, 2, 0, 2, 0);
    c.WriteTrailer(2, 0, 0);
  });
  EXPECT_NE(text.find("_cell_length_a 12.5\n_cell_length_b 12\n_cell_length_c 10\n"),
            std::string::npos);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "the input gives no cell, and the CIF layout needs one: it holds a box "
                          "of the atoms' extent plus 10 Å on each axis (12.5 x 12 x 10 Å)"}));
}

TEST_F(LayoutWriters, SymbolsThatNameNoElementAreWrittenAsTheyAreWithOneWarning) {
  const std::string text = Write(SaveType::Xyz, [](Conversion& c) {
    c.WriteHeader(3, 0, 0, 0, "water");
    // OW and HW are the two atoms counted in the warning, which quotes the first of them. CL is an
    // element once its case is put right, so it is neither counted nor left as it is.
    c.WriteAtom("OW", 0, 0, 0, 1, 0);
    c.WriteAtom("HW", 1, 0, 0, 2, 0);
    c.WriteAtom("CL", 2, 0, 0, 3, 0);
    c.WriteTrailer(3, 0, 0);
  });
  const Lines lines = SplitLf(text);
  EXPECT_EQ(Words(lines[2])[0], "OW");
  EXPECT_EQ(Words(lines[4])[0], "Cl");
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"2 atoms have a symbol that names no element, written as it "
                                      "is (first: 'OW'); XYZ readers will not know its element"}));
}

// A PDB atom whose symbol columns are blank, or a symbol with a blank inside, would
// leave an atom line of three words or five.
TEST_F(LayoutWriters, ABlankSymbolStaysOneWord) {
  const std::string text = Write(SaveType::Xyz, [](Conversion& c) {
    c.WriteHeader(2, 0, 0, 0, "");
    // An atom line must have exactly four words: a blank symbol is replaced by X, and a blank
    // inside a symbol by an underscore.
    c.WriteAtom("  ", 1, 2, 3, 1, 0);
    c.WriteAtom("C A", 4, 5, 6, 2, 0);
    c.WriteTrailer(2, 0, 0);
  });
  const Lines lines = SplitLf(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "X 1 2 3");
  EXPECT_EQ(lines[3], "C_A 4 5 6");
}

// Past the first block of kept atoms, the atoms come back from the temporary file in
// their order.
TEST_F(LayoutWriters, ManyAtomsComeBackInTheirOrder) {
  constexpr int kAtoms = 100000;
  const std::string text = Write(SaveType::Xyz, [](Conversion& c) {
    c.WriteHeader(kAtoms, 0, 0, 0, "");
    // x is the index of the atom, so each line is unique and an atom lost, doubled or out of place
    // shows at once.
    for (int i = 0; i < kAtoms; ++i) c.WriteAtom(i % 3 == 0 ? "O" : "H", i, 0, 0, i + 1, 0);
    c.WriteTrailer(kAtoms, 0, 0);
  });
  const Lines lines = SplitLf(text);
  ASSERT_EQ(lines.size(), kAtoms + 2u);
  // Every line: the atoms span many blocks of the spool, whatever their size.
  for (int i = 0; i < kAtoms; ++i) {
    // The first two lines are the count and the comment, so atom i is on line i + 2. The assertion
    // ends the test at the first mismatch instead of reporting thousands.
    ASSERT_EQ(lines[i + 2], std::string(i % 3 == 0 ? "O " : "H ") + std::to_string(i) + " 0 0");
  }
}

TEST_F(LayoutWriters, AReaderThatStopsLeavesWhatItRead) {
  const std::string text = Write(SaveType::Xyz, [](Conversion& c) {
    // The header announces five atoms, but one comes and no trailer follows. The count written is
    // 1, that of the atoms received, so the file can still be read.
    c.WriteHeader(5, 0, 0, 0, "cut");
    c.WriteAtom("C", 1, 2, 3, 1, 0);
  });
  EXPECT_EQ(text, "1\nProperties=species:S:1:pos:R:3 pbc=\"F F F\" title=\"cut\"\nC 1 2 3\n");
}

TEST_F(LayoutWriters, TheTorixLayoutsSayWhatTheyLoseOfAWholeCell) {
  Write(SaveType::Pdb, [](Conversion& c) {
    c.WriteCell(Hexagonal(3, 5));
    c.WriteHeader(0, 0, 3, 3, "");
    c.WriteTrailer(0, 3, 3);
  });
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "the cell's gamma of 120 degrees is lost: the PDB layout written here "
                          "holds a and b at right angles",
                          "the cell's c of 5 Å is lost: the PDB layout written here holds a and "
                          "b only"}));
  Write(SaveType::Alchemy, [](Conversion& c) {
    // Even a right-angled cell is reported here, since the layout has no place for any cell; one
    // message covers it, with none for c or an angle.
    c.WriteCell(CellFromParameters({3, 4, 5, 90, 90, 90}));
    c.WriteHeader(0, 0, 3, 4, "");
    c.WriteTrailer(0, 3, 4);
  });
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "the cell is lost: the Alchemy layout written here holds no cell"}));
  // A cell given whole but held as it always was says nothing.
  Write(SaveType::Pdb, [](Conversion& c) {
    c.WriteCell(Hexagonal(3, 5), false);
    c.WriteHeader(0, 0, 3, 3, "");
    c.WriteTrailer(0, 3, 3);
  });
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LayoutWriters, ACrystalOfAHexagonalCellStopsWithTheWayOut) {
  try {
    // The cell alone is enough for the stop; no header or atom has to be given.
    Write(SaveType::Crystal, [](Conversion& c) { c.WriteCell(Hexagonal(3, 5)); });
    FAIL() << "a hexagonal cell was written as a TORIX crystal";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the cell's gamma of 120 degrees cannot be written: a TORIX crystal holds a "
              "rectangular a x b cell with a along x and b along y; --rectangular converts "
              "its smallest rectangular supercell instead");
  }
}

TEST_F(LayoutWriters, RectangularWritesTheSupercellOfAHexagonalCell) {
  FormatSettings settings;
  settings.rectangular = true;
  const Cell cell = Hexagonal(3, 5);
  // The second atom is off the origin in all three directions, so the copies made for the
  // supercell have to be wrapped to lie inside it.
  const Vector3 atom = Cartesian(cell, {1.0 / 3, 2.0 / 3, 0.5});
  const std::string text = Write(
      SaveType::Crystal,
      [&](Conversion& c) {
        c.WriteCell(cell);
        c.WriteHeader(2, 0, 3, 3, "graphene-like");
        c.WriteAtom("C", 0, 0, 0, 1, 0);
        c.WriteAtom("C", atom[0], atom[1], atom[2], 2, 0);
        c.WriteTrailer(2, 3, 3);
      },
      settings);
  const Lines lines = test::SplitCrLf(text);
  // The count line, four atoms and the cell line. With a = (3, 0) and b = (-1.5, 2.598), a + 2b is
  // (0, 5.196), at right angles to a. It covers twice the area of the cell, so the two atoms
  // become four.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "    4");
  EXPECT_EQ(lines[5], "    3.000   5.196");  // a x a√3
  for (int i = 1; i <= 4; ++i) {
    const double x = Number(Words(lines[i])[0]), y = Number(Words(lines[i])[1]);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 3);
    EXPECT_GE(y, 0);
    // The limit is a little above 5.196 because the coordinates are read back from text with three
    // decimals.
    EXPECT_LT(y, 5.197);
  }
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "the cell's c of 5 Å is lost: the TORIX crystal layout written here holds a "
                "and b only",
                "the cell is not rectangular (gamma of 120 degrees): the crystal file holds its "
                "rectangular supercell a x a+2b (2 cells, 4 atoms), with the atoms wrapped into "
                "it"}));
}

TEST_F(LayoutWriters, RectangularLeavesARectangularCellAsItWas) {
  auto feed = [](Conversion& c) {
    c.WriteHeader(1, 0, 4, 5, "box");
    // The atom lies outside the 4 x 5 cell on purpose. If the option wrapped atoms here, x would
    // become 3 and y 2, and the two outputs would differ.
    c.WriteAtom("Si", -1, 7, 2, 1, 0);
    c.WriteTrailer(1, 4, 5);
  };
  const std::string plain = Write(SaveType::Crystal, feed);
  FormatSettings settings;
  settings.rectangular = true;
  EXPECT_EQ(Write(SaveType::Crystal, feed, settings), plain);
  EXPECT_TRUE(warnings.empty());
}

// The short way for values read from text with few decimals must give exactly what
// std::to_chars gives, at the edges of its range too.
TEST(ShortestNumbers, TheFastPathWritesWhatToCharsWrites) {
  std::vector<double> values = {0.001,  0.0015,  0.00099,  99999.5,    100000,  99999.999999,
                                12.345, -12.345, 0.5,      -0.005,     1e-7,    3,
                                -0.0,   0.0,     10000,    0.1 + 0.2,  1.0 / 3, 5.64,
                                2.82,   -1000.5, 123456.5, 0.000999999};
  // A fixed start value gives the same sequence on every run, so a failure can be repeated.
  std::uint64_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The low bits of such a generator repeat with short periods, so the number is taken from the
    // upper 44 bits; they also fit a signed 64-bit value without turning negative.
    const auto bits = static_cast<std::int64_t>(state >> 20);
    const int decimals = static_cast<int>(state % 8);
    // A whole number from -100000000 to 99999999 moved right by 0 to 7 decimals: 12345678 with
    // three decimals is 12345.678.
    const double decimal =
        static_cast<double>(bits % 200000000 - 100000000) / std::pow(10.0, decimals);
    // And its neighbours one unit in the last place away, which only to_chars writes.
    values.insert(values.end(),
                  {decimal, std::nextafter(decimal, 1e300), std::nextafter(decimal, -1e300)});
  }
  for (const double value : values) {
    char ours[kMaxShortest], theirs[kMaxShortest];
    // PutShortest returns the position after its last character and the text is not used as a
    // terminated string, so the length comes from the difference of the pointers.
    const std::string_view fast(ours, static_cast<std::size_t>(PutShortest(ours, value) - ours));
    const std::string_view slow(
        theirs,
        static_cast<std::size_t>(std::to_chars(theirs, theirs + kMaxShortest, value).ptr - theirs));
    ASSERT_EQ(fast, slow) << value;
  }
}

// Every double, in both of PutShortestByDragonbox's ways (its own for fractions, to_chars
// for the rest), gives the bytes std::to_chars gives, and no byte is written past
// kMaxShortest.
TEST(ShortestNumbers, EveryKindOfDoubleWritesWhatToCharsWrites) {
  // Hand-picked values: both zeros, the smallest and largest finite doubles, the smallest normal
  // one, powers of ten near changes of notation, numbers of 16 and 17 digits, the infinities and
  // NaN.
  std::vector<double> values = {0.1,
                                0.0001,
                                0.00012345,
                                0.000012345,
                                1e-5,
                                1.5e-4,
                                0.001,
                                1e21,
                                1e22,
                                1e23,
                                123456789012345680.0,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                -0.0,
                                0.0,
                                1.0 / 3,
                                -2.0 / 3,
                                0.30000000000000004,
                                9.999999999999999e-5,
                                12345678901234567.0,
                                1234567.8901234567,
                                -1e-300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::uint64_t state = 987654321;
  auto next = [&] { return state = state * 6364136223846793005u + 1442695040888963407u; };
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = next();
    double any;
    // Copying 64 random bits into a double can give every kind of value, including subnormals,
    // infinities and NaN, which arithmetic on ordinary numbers would hardly reach.
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
    // Fractions as the CIF layout writes them, and numbers of every size.
    values.push_back(static_cast<double>(next() >> 40) / 1000 / 5.43);
    // The shift by 11 leaves 53 bits, which a double holds exactly; they are then scaled by a
    // power of two from -130 to 29.
    values.push_back(
        std::ldexp(static_cast<double>(next() >> 11), static_cast<int>(next() % 160) - 130));
  }
  for (const double value : values) {
    // The eight extra bytes are a guard behind the room the function may use. They are filled with
    // '#', which no number contains, so a write past the limit is seen below.
    char ours[kMaxShortest + 8], theirs[kMaxShortest];
    std::memset(ours, '#', sizeof ours);
    const std::string_view fast(
        ours, static_cast<std::size_t>(PutShortestByDragonbox(ours, value) - ours));
    const std::string_view slow(
        theirs,
        static_cast<std::size_t>(std::to_chars(theirs, theirs + kMaxShortest, value).ptr - theirs));
    // The bits are printed because they identify the value exactly, even where two doubles look
    // alike in a shorter decimal form.
    ASSERT_EQ(fast, slow) << "bits " << std::bit_cast<std::uint64_t>(value);
    ASSERT_EQ(std::string_view(ours + kMaxShortest, 8), "########") << slow;
  }
}

TEST(RectangularSupercell, SmallestCombinationsForCommonCells) {
  struct Case {
    CellParameters parameters;
    std::string supercell;
    // How many of the given cells the supercell covers, which is the ratio of their areas in the
    // a, b plane.
    int copies;
  };
  // At 60 degrees b leans forward, so -a + 2b is the vector at right angles to a, where 120
  // degrees needs a + 2b. In the last row a and b are equally long and the cosine of gamma is
  // 0.28: a = (4, 0) and b = (1.12, 3.84). The diagonals of such a rhombus, (5.12, 3.84) and
  // (-2.88, 3.84), are perpendicular, and their rectangle of 6.4 x 4.8 has twice the area of the
  // cell.
  const Case cases[] = {
      {{3, 3, 5, 90, 90, 120}, "a x a+2b", 2},
      {{3, 3, 5, 90, 90, 60}, "a x -a+2b", 2},
      {{4, 5, 6, 90, 90, 90}, "a x b", 1},
      {{4, 4, 6, 90, 90, 2 * std::atan(0.75) * 180 / 3.14159265358979323846}, "a+b x -a+b", 2},
  };
  for (const Case& c : cases) {
    const auto supercell = SmallestRectangularSupercell(CellFromParameters(c.parameters));
    // Asserted, not just expected, because the result is dereferenced on the next lines.
    ASSERT_TRUE(supercell) << c.supercell;
    EXPECT_EQ(SupercellText(*supercell), c.supercell);
    EXPECT_EQ(supercell->copies, c.copies) << c.supercell;
  }
  // An oblique cell with no right angle among small combinations has none.
  EXPECT_FALSE(
      SmallestRectangularSupercell(CellFromParameters({1, std::sqrt(2.0), 5, 90, 90, 71.3})));
}

}  // namespace
}  // namespace torix
