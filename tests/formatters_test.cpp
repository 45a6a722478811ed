/*
 * Checks character by character what FormatHeader, FormatAtom and FormatTrailer write for the
 * Alchemy, PDB and crystal layouts. Three helpers give each call a new string and new
 * FormatSettings, so the cases share no state. Exact lines come first, then the options, values
 * wider than their columns, the comma separator, unusual numbers and symbols, and last the PDB
 * serial and element columns. Serials are also turned back into numbers by a decoder written here,
 * so the check does not rest on the encoder's own arithmetic.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/model/conversion_options.h"
#include "engine/text/fields.h"
#include "formats/pdb/pdb_layout.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

std::string Header(SaveType type, std::int32_t atoms, std::int32_t types, double a, double b,
                   std::string_view title, char sep = '.') {
  std::string text;
  FormatHeader(text, FormatSettings{{}, sep}, type, atoms, types, a, b, title);
  return text;
}

// The options are given as mirror first, then transpose: {true, false} turns 1, 2, 3 into 1, 2,
// -3, and {false, true} turns it into 2, 1, 3.
std::string Atom(SaveType type, std::string_view symbol, double x, double y, double z,
                 std::int32_t serial, std::int32_t typeNumber, ConversionOptions options = {},
                 char sep = '.', bool pdbElements = false) {
  std::string text;
  FormatAtom(text, FormatSettings{options, sep, pdbElements}, type, symbol, x, y, z, serial,
             typeNumber);
  return text;
}

std::string Trailer(SaveType type, std::int32_t atoms, double a, double b, char sep = '.') {
  std::string text;
  FormatTrailer(text, FormatSettings{{}, sep}, type, atoms, a, b);
  return text;
}

TEST(AlchemyLayout, HeaderAtomAndTrailer) {
  EXPECT_EQ(Header(SaveType::Alchemy, 3, 2, 9, 9, "QUARTZ"),
            "    3 ATOMS,     0 BONDS,     2 CHARGES, QUARTZ");
  EXPECT_EQ(Header(SaveType::Alchemy, 0, 0, 0, 0, ""), "    0 ATOMS,     0 BONDS,     0 CHARGES, ");
  // The 49 characters are 5 for the serial, a blank, 5 for the symbol, three coordinates of a
  // blank plus 8, and the type number as 3 blanks plus 8.
  const std::string atom = Atom(SaveType::Alchemy, "Si", 1.2345, -0.5, 10.25, 1, 3);
  EXPECT_EQ(atom, "    1 Si      1.2345  -0.5000  10.2500     3.0000");
  EXPECT_EQ(atom.size(), 49u);
  EXPECT_EQ(Trailer(SaveType::Alchemy, 3, 5, 5), "");
}

TEST(PdbLayout, HeaderIsTwentyOneLinesWithTheCellInCryst1) {
  const std::string header = Header(SaveType::Pdb, 7, 3, 5, 12.25, "MODEL");
  const std::string expected = test::CrLfLines(test::PdbHeaderLines(
      "MODEL", "CRYST1    5.000   12.250    1.000  90.00  90.00  90.00 P 1           1"));
  // The header carries no line end of its own after its last line.
  EXPECT_TRUE(test::SameBytes(expected.substr(0, expected.size() - 2), header));
  EXPECT_TRUE(kPdbCreditRemark.starts_with("REMARK 752 "));
  EXPECT_EQ(Header(SaveType::Pdb, 0, 0, 0, 0, "").substr(0, 12), "COMPND    \r\n");
}

TEST(PdbLayout, AtomLineAndTrailer) {
  const std::string atom = Atom(SaveType::Pdb, "O ", 1.61, -0.537, 1.315, 2, 5);
  EXPECT_EQ(atom, "HETATM    2 O    MOL     1       1.610  -0.537   1.315  1.00  0.00");
  EXPECT_EQ(atom.size(), 66u);
  // A symbol is right-aligned in two columns, so H gets a blank before it, while the O above,
  // passed with its own blank after it, is kept as given.
  EXPECT_EQ(Atom(SaveType::Pdb, "H", 0, 0, 0, 1, 0),
            "HETATM    1  H   MOL     1       0.000   0.000   0.000  1.00  0.00");
  // The TER serial follows the last atom: six atoms give 7, and none give 1.
  EXPECT_EQ(Trailer(SaveType::Pdb, 6, 5, 5), "TER       7      MOL     1\r\nEND");
  EXPECT_EQ(Trailer(SaveType::Pdb, 0, 0, 0), "TER       1      MOL     1\r\nEND");
}

TEST(CrystalLayout, HeaderAtomAndTrailer) {
  EXPECT_EQ(Header(SaveType::Crystal, 6, 2, 5, 5, "ignored"), "    6");
  EXPECT_EQ(Header(SaveType::Crystal, 0, 0, 0, 0, ""), "    0");
  const std::string atom = Atom(SaveType::Crystal, "Si", -0.537, 1.518, 0, 9, 2);
  EXPECT_EQ(atom, "  -0.537     1.518     0.000   Si");
  EXPECT_EQ(atom.size(), 33u);
  EXPECT_EQ(Trailer(SaveType::Crystal, 6, 5, 12.5), "    5.000  12.500");
}

TEST(AtomOptions, MirrorNegatesZAndTransposeSwapsXY) {
  const ConversionOptions both{true, true};
  EXPECT_EQ(Atom(SaveType::Crystal, "C ", 1, 2, 3, 1, 0, both),
            "   2.000     1.000    -3.000   C ");
  EXPECT_EQ(Atom(SaveType::Crystal, "C ", 1, 2, 3, 1, 0, {true, false}),
            "   1.000     2.000    -3.000   C ");
  EXPECT_EQ(Atom(SaveType::Crystal, "C ", 1, 2, 3, 1, 0, {false, true}),
            "   2.000     1.000     3.000   C ");
  // A mirrored zero, or a z that rounds to zero, is written without a minus sign.
  EXPECT_EQ(Atom(SaveType::Pdb, "C ", 0, 0, 0, 1, 0, {true, false}).substr(46, 8), "   0.000");
  // Index 30 is column 31, where z starts in the Alchemy line. At four decimals 0.00004 rounds to
  // zero, and its mirrored value would otherwise read -0.0000.
  EXPECT_EQ(Atom(SaveType::Alchemy, "C", 0, 0, 0.00004, 1, 0, {true, false}).substr(30, 8),
            "  0.0000");
  // The cell is never transposed.
  EXPECT_EQ(Trailer(SaveType::Crystal, 1, 3, 4), "    3.000   4.000");
}

TEST(Widening, WideValuesPushTheRestOfTheLineRight) {
  // -1000.000 takes nine characters, so y, z and what follows sit one column to the right. Nothing
  // is cut: a reader going by columns misreads the line, but the full value is there.
  EXPECT_EQ(Atom(SaveType::Pdb, "Si", -1000, 2, 3, 1, 0),
            "HETATM    1 Si   MOL     1    -1000.000   2.000   3.000  1.00  0.00");
  // The PDB serial no longer widens from 10000 on: it takes columns 7-11 (PdbSerial).
  EXPECT_EQ(Atom(SaveType::Pdb, "Si", 1, 2, 3, 10000, 0),
            "HETATM10000 Si   MOL     1       1.000   2.000   3.000  1.00  0.00");
  EXPECT_EQ(Atom(SaveType::Pdb, "Mg2", 1, 2, 3, 1, 0),
            "HETATM    1 Mg2   MOL     1       1.000   2.000   3.000  1.00  0.00");
  EXPECT_EQ(Atom(SaveType::Alchemy, "Si", 1000, 0, 0, 100000, 1),
            "100000 Si    1000.0000   0.0000   0.0000     1.0000");
  EXPECT_EQ(Atom(SaveType::Alchemy, "Mg2", -100, 0, 0, 1, 1),
            "    1 Mg2   -100.0000   0.0000   0.0000     1.0000");
  EXPECT_EQ(Atom(SaveType::Crystal, "Mg2", 10000, 0, 0, 1, 0),
            "10000.000     0.000     0.000  Mg2");
}

TEST(CommaSeparator, RealFieldsUseItWhileConstantTextsKeepTheirPoints) {
  const std::string header = Header(SaveType::Pdb, 1, 0, 5, 5, "T", ',');
  EXPECT_NE(header.find("CRYST1    5,000    5,000    1.000  90.00  90.00  90.00 P 1           1"),
            std::string::npos);
  EXPECT_NE(header.find("SCALE1      1.000000  0.000000  0.000000        0.00000"),
            std::string::npos);
  EXPECT_EQ(Atom(SaveType::Pdb, "O ", 1.5, 2, 3, 1, 0, {}, ','),
            "HETATM    1 O    MOL     1       1,500   2,000   3,000  1.00  0.00");
  EXPECT_EQ(Atom(SaveType::Alchemy, "O", 1.5, 2, 3, 1, 2, {}, ','),
            "    1 O       1,5000   2,0000   3,0000     2,0000");
  EXPECT_EQ(Trailer(SaveType::Crystal, 1, 5, 5, ','), "    5,000   5,000");
}

// Regression: a non-finite coordinate (fuzzed input) was copied from past the end of
// its word, and an empty symbol was copied from a null pointer; under the sanitizers
// both stopped the run.
TEST(AtomLineRegression, NonFiniteCoordinatesAndAnEmptySymbolAreWrittenWhole) {
  const double inf = std::numeric_limits<double>::infinity();
  // NAN and INF are right-aligned in the 8 columns like numbers, so the lines keep their normal
  // lengths. The empty symbol leaves its column blank.
  EXPECT_EQ(Atom(SaveType::Pdb, std::string_view(), std::nan(""), inf, -inf, 1, 0),
            "HETATM    1      MOL     1         NAN     INF    -INF  1.00  0.00");
  EXPECT_EQ(Atom(SaveType::Crystal, std::string_view(), inf, 0, 0, 1, 0),
            "     INF     0.000     0.000     ");
  EXPECT_EQ(Atom(SaveType::Alchemy, std::string_view(), 0, -inf, 0, 1, 0),
            "    1         0.0000     -INF   0.0000     0.0000");
}

// The symbol column is written with fixed blocks of blanks and overlapping short
// copies up to 16 characters, and with memset and a plain copy beyond; every length from
// empty to past that limit must give the symbol whole, padded on its side, and nothing
// else.
TEST(SymbolColumn, EveryLengthIsPaddedOnItsSideAndCopiedWhole) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t length = 0; length <= 20; ++length) {
    SCOPED_TRACE("symbol length " + std::to_string(length));
    const std::string symbol = letters.substr(0, length);
    auto padded = [&](std::size_t width, bool left) {
      // The comparison comes first because both values are unsigned: for a symbol of 5 in a width
      // of 4 the bare difference would wrap round to a huge count.
      const std::string blanks(length < width ? width - length : 0, ' ');
      return left ? symbol + blanks : blanks + symbol;
    };
    EXPECT_EQ(Atom(SaveType::Crystal, symbol, 1, 2, 3, 1, 0),
              "   1.000     2.000     3.000 " + padded(4, false));
    EXPECT_EQ(
        Atom(SaveType::Pdb, symbol, 1, 2, 3, 1, 0),
        "HETATM    1 " + padded(2, false) + "   MOL     1       1.000   2.000   3.000  1.00  0.00");
    EXPECT_EQ(Atom(SaveType::Alchemy, symbol, 1, 2, 3, 1, 2),
              "    1 " + padded(5, true) + "   1.0000   2.0000   3.0000     2.0000");
  }
}

// The serial as a standard PDB reader decodes columns 7-11: decimal up to 99999, then
// hybrid-36 (upper-case letters from 100000, lower-case ones after them). Written
// from the published decoding rule, not from our encoder.
std::int64_t DecodeHybrid36(std::string_view field) {
  const std::string_view digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  auto base36 = [&](bool upper) {
    std::int64_t value = 0;
    for (char c : field) {
      const char folded = upper && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      const auto at = digits.find(folded);
      if (at == std::string_view::npos || (upper && c >= 'a')) return std::int64_t{-1};
      value = value * 36 + static_cast<std::int64_t>(at);
    }
    return value;
  };
  constexpr std::int64_t k36to4 = 36 * 36 * 36 * 36;
  if (field.empty()) return -1;
  // A0000 read in base 36 is 10 * 36^4, and it must mean 100000, hence the subtraction. The 26
  // leading letters cover 26 * 36^4 = 43670016 serials, so ZZZZZ is 43770015.
  if (field[0] >= 'A' && field[0] <= 'Z') return base36(true) - 10 * k36to4 + 100000;
  // The lower-case range goes on where the upper-case one ends: a0000 is 10 * 36^4, and adding 16
  // * 36^4 and 100000 gives 43770016, one past ZZZZZ.
  if (field[0] >= 'a' && field[0] <= 'z') return base36(false) + 16 * k36to4 + 100000;
  const std::string_view trimmed = Trim(field);
  std::int64_t value = 0;
  for (char c : trimmed) value = value * 10 + (c - '0');
  return value;
}

TEST(PdbSerial, ColumnsSevenToElevenHoldEverySerialAndTheRestStaysInPlace) {
  // The pairs stand on both sides of each change: 99999 and A0000, ZZZZZ and a0000, zzzzz and the
  // stars, and the carry from A000Z to A0010. Inside a range, 1000000 leaves 900000 = 19 * 36^3 +
  // 10 * 36^2 + 16 * 36, which gives J, A, G and 0 after the leading A.
  const std::pair<std::int32_t, const char*> cases[] = {
      {1, "    1"},        {9999, " 9999"},      {10000, "10000"},    {99999, "99999"},
      {100000, "A0000"},   {100001, "A0001"},    {100035, "A000Z"},   {100036, "A0010"},
      {1000000, "AJAG0"},  {43770015, "ZZZZZ"},  {43770016, "a0000"}, {87440031, "zzzzz"},
      {87440032, "*****"}, {INT32_MAX, "*****"},
  };
  for (const auto& [serial, columns] : cases) {
    SCOPED_TRACE(serial);
    const std::string line = Atom(SaveType::Pdb, "Si", 1.5, -2, 3, serial, 0);
    EXPECT_EQ(line, std::string("HETATM") + columns +
                        " Si   MOL     1       1.500  -2.000   3.000  1.00  0.00");
    if (serial <= kPdbSerialLimit) {
      EXPECT_EQ(DecodeHybrid36(Cut(line, 7, 11)), serial);
    }
  }
  // The TER line keeps its seven columns.
  EXPECT_EQ(Trailer(SaveType::Pdb, 99999, 0, 0), "TER  100000      MOL     1\r\nEND");
}

TEST(PdbSerial, DecodesBackAcrossEveryBoundaryAndKeepsItsOrder) {
  std::vector<std::int32_t> serials;
  // Besides the ends of the ranges these include serials just before a carry: 101295 is A00ZZ and
  // 1779615 is AZZZZ.
  for (const std::int32_t edge :
       {9999, 99999, 100035, 101295, 145455, 1779615, 43770015, 43770016, 87440031}) {
    for (std::int32_t d = -40; d <= 40; ++d) {
      // Drops the part of a window past the limit, where the text would be stars.
      if (edge + d >= 1 && edge + d <= kPdbSerialLimit) serials.push_back(edge + d);
    }
  }
  // A wide stride samples the whole span without formatting all 87 million serials.
  for (std::int32_t serial = 1; serial <= kPdbSerialLimit; serial += 9973)
    serials.push_back(serial);
  // The order check below needs ascending serials without repeats: the windows around 99999 and
  // 100035 overlap, and a serial met twice would fail the strict comparison of texts.
  std::sort(serials.begin(), serials.end());
  serials.erase(std::unique(serials.begin(), serials.end()), serials.end());
  std::string previous;
  for (const std::int32_t serial : serials) {
    const std::string line = Atom(SaveType::Pdb, "C", 0, 0, 0, serial, 0);
    ASSERT_EQ(line.size(), 66u) << serial;
    const std::string columns(Cut(line, 7, 11));
    ASSERT_EQ(DecodeHybrid36(columns), serial) << columns;
    // Within each encoding the texts sort like the numbers (the letter ranges after
    // the decimal one, as their first characters sort in ASCII).
    if (serial > 100000 && serial != 43770016) {
      ASSERT_LT(previous, columns) << serial;
    }
    // Set for each serial, also where the order was not checked, so that 100001 is compared with
    // A0000.
    previous = columns;
  }
}

TEST(PdbElementColumns, TheSymbolTrimmedAndCutToTwoStandsInColumns77To78) {
  const std::pair<std::string_view, const char*> cases[] = {
      {"Si", "Si"},   {"O ", " O"},     {" O", " O"}, {"H", " H"},   {"Mg2", "Mg"},
      {" Na ", "Na"}, {"\tCl\t", "Cl"}, {"", "  "},   {"   ", "  "}, {"Fe3+", "Fe"},
  };
  for (const auto& [symbol, element] : cases) {
    SCOPED_TRACE("symbol '" + std::string(symbol) + "'");
    const std::string plain = Atom(SaveType::Pdb, symbol, 1, 2, 3, 7, 0);
    const std::string with = Atom(SaveType::Pdb, symbol, 1, 2, 3, 7, 0, {}, '.', true);
    // The 66 columns of the normal line, 10 blanks and two for the element make 78. The symbol in
    // its usual place is neither trimmed nor cut.
    EXPECT_EQ(with, plain + "          " + element);
    // A longer symbol has already pushed the line right, so the fixed positions hold for up to two
    // characters only; Mg2 puts its element in columns 78-79.
    if (symbol.size() <= 2) {
      EXPECT_EQ(with.size(), 78u);
      EXPECT_EQ(Cut(with, 67, 76), "          ");
      EXPECT_EQ(Cut(with, 77, 78), element);
    }
  }
  // Only the PDB layout has element columns; the other two keep their lines.
  EXPECT_EQ(Atom(SaveType::Crystal, "Si", 1, 2, 3, 1, 0, {}, '.', true),
            Atom(SaveType::Crystal, "Si", 1, 2, 3, 1, 0));
  EXPECT_EQ(Atom(SaveType::Alchemy, "Si", 1, 2, 3, 1, 2, {}, '.', true),
            Atom(SaveType::Alchemy, "Si", 1, 2, 3, 1, 2));
  // With a hybrid-36 serial, the options and a comma.
  EXPECT_EQ(Atom(SaveType::Pdb, "Cl", 1, 2, 3, 100000, 0, {true, true}, ',', true),
            "HETATMA0000 Cl   MOL     1       2,000   1,000  -3,000  1.00  0.00          Cl");
}

}  // namespace
}  // namespace torix
