// The in-memory structure: options applied as the atom-line formatter applies them,
// symbols gathered with their elements, the header's count bounded by the input's
// size, coordinates beyond the float range; and the element a symbol names.
#include "engine/model/structure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/model/conversion_options.h"
#include "engine/model/elements.h"
#include "engine/model/large_block_allocator.h"
#include "engine/text/fields.h"

namespace torix {
namespace {

// Element 0 stands for text that names no element, so a row can expect a refusal as well as a
// match.
struct SymbolCase {
  const char* text;
  std::int32_t element;
};

TEST(ElementNumber, ReadsSymbolsInEveryCaseAndSpacingTheReadersPassOn) {
  // Two letters that form a symbol win over the first letter alone: "CA" is 20, not carbon's 6.
  // The fall-back to the first letter has limits: "C1" gives 6 and "OW" gives 8, but "Cx" gives 0.
  const SymbolCase cases[] = {
      {"H", 1},
      {"He", 2},
      {"HE", 2},
      {"he", 2},
      {" O", 8},
      {"O ", 8},
      {"Na", 11},
      {"NA", 11},
      {"CA", 20},
      {"Ca", 20},
      {"Cl", 17},
      {"CL", 17},
      {"Si ", 14},
      {" Si", 14},
      {"\tK\t", 19},
      {"U ", 92},
      {"Fe", 26},
      {"FE", 26},
      // A second character that cannot continue a symbol: the first letter's element.
      {"C1", 6},
      {"OW", 8},
      {"N*", 7},
      // Nothing to read, or letters that name no element.
      {"", 0},
      {"   ", 0},
      {"1H", 0},
      {"X", 0},
      {"Xx", 0},
      {"XX", 0},
      {"Cx", 0},
      {"Zz", 0},
      {"-", 0},
  };
  for (const SymbolCase& c : cases) {
    EXPECT_EQ(ElementNumber(c.text), c.element) << '"' << c.text << '"';
  }
}

TEST(ElementNumber, KnowsEveryEntryOfTheElementTableInBothCases) {
  for (std::int32_t z = 1; z <= kElementCount; ++z) {
    const std::string symbol(ElementSymbol(z));
    std::string upper = symbol;
    // Upper-casing by ASCII arithmetic keeps the test independent of the locale. "Co" becomes
    // "CO", which must still be cobalt and not carbon followed by a stray letter.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_EQ(ElementNumber(symbol), z) << symbol;
    EXPECT_EQ(ElementNumber(upper), z) << upper;
  }
}

// The coordinates a conversion writes for (x, y, z) in the crystal layout, read back.
std::array<double, 3> AsWritten(double x, double y, double z, ConversionOptions options) {
  std::string line;
  FormatAtom(line, FormatSettings{options, '.'}, SaveType::Crystal, "Si", x, y, z, 1, 0);
  // Columns count from 1 and include both ends: x in 1-8, y in 11-18, z in 21-28. The results are
  // dereferenced unchecked, so callers must pass values that fit their eight columns.
  return {*ParseReal(Cut(line, 1, 8), '.'), *ParseReal(Cut(line, 11, 18), '.'),
          *ParseReal(Cut(line, 21, 28), '.')};
}

TEST(StructureBuilder, AppliesTheOptionsExactlyAsTheWrittenAtomLines) {
  // At most three decimals each, as many as the crystal layout writes, so the trip through text
  // loses nothing and any difference comes from the options.
  const double atoms[][3] = {{1, 2, 3}, {-4.5, 0.25, 0}, {0, 0, -7.125}, {12.5, -3, 2}};
  for (const bool mirror : {false, true}) {
    for (const bool transpose : {false, true}) {
      const ConversionOptions options{mirror, transpose};
      StructureBuilder builder(options, 0);
      builder.Header(4, 0, 5, 6, "T");
      for (const auto& a : atoms) builder.Atom("Si", a[0], a[1], a[2]);
      const Structure s = builder.Take();
      EXPECT_EQ(s.options.MirrorZ, mirror);
      EXPECT_EQ(s.options.TransposeXY, transpose);
      ASSERT_EQ(s.atoms.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i) {
        // The expected values come from the formatter itself rather than from signs and swaps
        // worked out here, so the two paths cannot drift apart unnoticed.
        const auto written = AsWritten(atoms[i][0], atoms[i][1], atoms[i][2], options);
        EXPECT_FLOAT_EQ(s.atoms[i].x, float(written[0]))
            << i << " mirror " << mirror << " transpose " << transpose;
        EXPECT_FLOAT_EQ(s.atoms[i].y, float(written[1])) << i;
        EXPECT_FLOAT_EQ(s.atoms[i].z, float(written[2])) << i;
      }
      EXPECT_EQ(s.cellA, 5) << "the cell is not exchanged, as in the written layouts";
      EXPECT_EQ(s.cellB, 6);
    }
  }
}

TEST(StructureBuilder, KeepsTheHeaderAndTakesTheCellAndCompletionFromTheTrailer) {
  StructureBuilder builder({}, 0);
  builder.Header(2, 3, 0, 0, " NaCl ");
  builder.Atom("Na", 0, 0, 0);
  {
    const Structure& partial = builder.Peek();
    EXPECT_FALSE(partial.complete) << "no trailer yet: a reader that stopped";
    EXPECT_EQ(partial.title, " NaCl ") << "the title as passed on, blanks included";
    // The count is the header's claim, not the number of atoms so far: it reads 2 while only one
    // atom has been added.
    EXPECT_EQ(partial.declaredAtomCount, 2);
  }
  builder.Atom("Cl", 2.82, 0, 0);
  // The header gave a cell of 0 by 0; the trailer's 5.64 by 4.5 must replace it and mark the
  // structure complete.
  builder.Trailer(2, 5.64, 4.5);
  const Structure s = builder.Take();
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.cellA, 5.64);
  EXPECT_EQ(s.cellB, 4.5);
  EXPECT_TRUE(builder.Peek().atoms.empty()) << "taking leaves the builder empty";
  EXPECT_TRUE(builder.Peek().symbols.empty());
  builder.Atom("O ", 1, 1, 1);
  // Index 0 shows that the symbol table starts afresh; had the old one survived, "Na" would still
  // be there.
  EXPECT_EQ(builder.Peek().symbols.at(0).text, "O ") << "and ready for the next structure";
}

TEST(StructureBuilder, GathersSymbolsWithTheirElementsAndCounts) {
  StructureBuilder builder({}, 0);
  // More distinct texts than are searched one by one, repeated out of order.
  const char* const texts[] = {"Na", "Cl", " O", "O ", "NA", "Si", "Al", "Ca", "H ",
                               "Xx", "Fe", "Mg", "Cl", "Na", "Xx", "Mg", "Mg"};
  for (const char* text : texts) builder.Atom(text, 0, 0, 0);
  const Structure s = builder.Take();
  ASSERT_EQ(s.atoms.size(), std::size(texts));
  for (std::size_t i = 0; i < s.atoms.size(); ++i) {
    // Atoms hold an index into the symbol table, so the bound is asserted before the next line
    // uses it.
    ASSERT_LT(s.atoms[i].symbol, s.symbols.size());
    EXPECT_EQ(s.symbols[s.atoms[i].symbol].text, texts[i]) << i;
  }
  // 17 texts less 5 repeats (Cl, Na, Xx and Mg twice) leave 12. Texts are compared as they stand:
  // "Na" and "NA" are two entries, and so are " O" and "O ", though each pair names one element.
  EXPECT_EQ(s.symbols.size(), 12u) << "every distinct text once";
  std::int64_t counted = 0;
  for (const StructureSymbol& symbol : s.symbols) {
    counted += symbol.atomCount;
    EXPECT_EQ(symbol.element, ElementNumber(symbol.text)) << symbol.text;
  }
  EXPECT_EQ(counted, std::int64_t(std::size(texts)));
  EXPECT_EQ(s.symbols[s.atoms.back().symbol].atomCount, 3) << "Mg";
  EXPECT_EQ(s.symbols[s.atoms[0].symbol].atomCount, 2) << "Na";
}

TEST(StructureBuilder, ReservesNoMoreThanTheInputCanHold) {
  // A header that claims two thousand million atoms must not reserve 32 GB.
  StructureBuilder bounded({}, 1600);
  bounded.Header(INT32_MAX, 0, 0, 0, "");
  // 1600 bytes of input at 16 bytes an atom make 100, and the limit leaves room for one more.
  EXPECT_LE(bounded.Peek().atoms.capacity(), 101u);
  StructureBuilder unknownSize({}, 0);
  unknownSize.Header(INT32_MAX, 0, 0, 0, "");
  // With the input size given as 0 there is nothing to bound the claim by, so a fixed ceiling
  // holds: 65536 atoms of 16 bytes are 1 MiB.
  EXPECT_LE(unknownSize.Peek().atoms.capacity(), 65536u);
  StructureBuilder negative({}, 1000);
  // Turned into an unsigned size, -5 would be an enormous request; it must reserve nothing.
  negative.Header(-5, 0, 0, 0, "");
  EXPECT_EQ(negative.Peek().atoms.capacity(), 0u);
}

TEST(StructureBuilder, HoldsAnAtomInSixteenBytesWhenTheHeaderCountIsRight) {
  constexpr std::int32_t kAtoms = 100000;
  // 80 bytes of input for each atom keep the size bound well above the true count, so the header
  // alone decides the reservation.
  StructureBuilder builder({}, std::uint64_t{80} * kAtoms);
  builder.Header(kAtoms, 0, 0, 0, "");
  for (std::int32_t i = 0; i < kAtoms; ++i) builder.Atom(i % 2 ? "Na" : "Cl", i, -i, 0.5);
  const Structure s = builder.Take();
  EXPECT_EQ(s.atoms.capacity(), std::size_t(kAtoms)) << "reserved once, never grown";
  // The margin of 0.01 byte over 100000 atoms leaves under 1000 bytes for everything besides the
  // atom array.
  EXPECT_LT(s.BytesPerAtom(), 16.01);
}

TEST(StructureBuilder, KeepsCoordinatesBeyondTheFloatRangeAsInfinities) {
  EXPECT_EQ(StructureBuilder::ToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(StructureBuilder::ToFloat(-1e300), -std::numeric_limits<float>::infinity());
  // 3.4e38 lies just inside the float maximum of about 3.4028e38, so a large but representable
  // value must not become infinite.
  EXPECT_EQ(StructureBuilder::ToFloat(3.4e38), 3.4e38f);
  EXPECT_EQ(StructureBuilder::ToFloat(1e-300), 0.0f);
  EXPECT_EQ(StructureBuilder::ToFloat(-2.5), -2.5f);
  EXPECT_TRUE(std::isnan(StructureBuilder::ToFloat(std::nan(""))));

  StructureBuilder builder({true, false}, 0);
  builder.Atom("Na", 1, 2, 3);
  builder.Atom("Cl", 1e300, 0, 0);
  builder.Atom("Cl", 0, 0, -1e300);  // mirrored to +infinity
  builder.Atom("Na", -4, 5, -6);
  const Structure s = builder.Take();
  EXPECT_TRUE(std::isinf(s.atoms[2].z) && s.atoms[2].z > 0);
  const StructureBounds bounds = BoundsOf(s);
  // The two "Na" atoms remain, stored as (1, 2, -3) and (-4, 5, 6) after mirroring; the bounds
  // below are their extremes on each axis.
  EXPECT_EQ(bounds.drawable, 2) << "atoms beyond the range are not framed";
  EXPECT_EQ(bounds.low[0], -4);
  EXPECT_EQ(bounds.high[0], 1);
  EXPECT_EQ(bounds.low[1], 2);
  EXPECT_EQ(bounds.high[1], 5);
  EXPECT_EQ(bounds.low[2], -3) << "z mirrored";
  EXPECT_EQ(bounds.high[2], 6);
}

TEST(LargeBlockAllocator, BlocksOfEverySizeHoldWhatIsWrittenLargeOnesOnLargePageBounds) {
  // The sizes straddle the 1 MiB threshold: one byte below it, exactly on it, and one above that
  // is no round number.
  for (const std::size_t bytes : {std::size_t{1}, std::size_t{4096}, (std::size_t{1} << 20) - 1,
                                  std::size_t{1} << 20, (std::size_t{5} << 20) + 12345}) {
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    if (bytes >= (std::size_t{1} << 20)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t{2} << 20), 0u) << bytes;
    }
    for (std::size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>(i * 7);
    // One flag for the whole block gives a single failure message instead of one for each of up to
    // five million bytes.
    bool same = true;
    for (std::size_t i = 0; i < bytes; ++i)
      same = same && block[i] == static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(same) << bytes;
    FreeLargeBlock(block, bytes);
  }
  FreeLargeBlock(nullptr, std::size_t{1} << 24);  // nothing to free
}

TEST(LargeBlockAllocator, AStructureGrowingPastTheLargeBlocksKeepsItsAtoms) {
  // No header count: the atoms' array grows from heap blocks into mapped ones.
  StructureBuilder builder({}, 0);
  // At 16 bytes an atom the array reaches 1 MiB at 65536 atoms, so growth has to carry earlier
  // atoms across the threshold.
  constexpr int kAtoms = 200000;  // 3.2 MB
  for (int i = 0; i < kAtoms; ++i) builder.Atom("C", i, 2.0 * i, -i);
  const Structure s = builder.Take();
  ASSERT_EQ(s.atoms.size(), std::size_t(kAtoms));
  // Sampling every 997th atom keeps the check quick. The values stay below 2^24, where floats hold
  // whole numbers exactly, so plain equality is right.
  for (int i = 0; i < kAtoms; i += 997) {
    EXPECT_EQ(s.atoms[std::size_t(i)].x, float(i));
    EXPECT_EQ(s.atoms[std::size_t(i)].y, float(2.0 * i));
    EXPECT_EQ(s.atoms[std::size_t(i)].z, float(-i));
  }
  Structure copy = s;
  EXPECT_EQ(copy.atoms.back().x, float(kAtoms - 1));
}

TEST(StructureBounds, AreZeroWithoutDrawableAtoms) {
  StructureBuilder builder({}, 0);
  // One infinite coordinate is enough to leave the atom out, though its y and z are finite.
  builder.Atom("Na", std::numeric_limits<double>::infinity(), 0, 0);
  const StructureBounds bounds = BoundsOf(builder.Take());
  EXPECT_EQ(bounds.drawable, 0);
  for (int axis = 0; axis < 3; ++axis) {
    // With nothing framed the bounds must be plain zeros, not the starting values of a minimum and
    // maximum search.
    EXPECT_EQ(bounds.low[axis], 0);
    EXPECT_EQ(bounds.high[axis], 0);
  }
}

}  // namespace
}  // namespace torix
