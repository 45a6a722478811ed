// The symbol interner's lookup of fields read from text: whatever the blanks around a
// symbol, however many distinct symbols share its table, each field gets the index
// and count that trimming it first gives.
#include "engine/model/symbol_interner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/fields.h"

namespace torix {
namespace {

TEST(SymbolInterner, TrimmedFieldsGetTheIndexOfTheirTrimmedText) {
  // Fields as the readers pass them: fixed columns of every width from 1 to 9 with
  // blanks on either side, tabs, eight bytes that trim to seven or stay eight, long ones,
  // and fields of blanks only.
  const std::vector<std::string> fields = {
      " O",    "O ",       "O",       "Si",       " Si ",      "\tNa",           "Na\t",
      "S i",   " S i",     "ABCDEFG", " ABCDEFG", "ABCDEFG ",  "ABCDEFGH",       " ABCDEFGH",
      "  ",    "",         "\x01",    "\xC3\x85", " \xC3\x85", "LongSymbolName", " O",
      "Si",    "ABCDEFGH", "\t",      "O\x7F",    "\x7F",      " Si  ",          "  Cl  ",
      "Fe   ", "  Fe ",    "   Fe  "};
  SymbolInterner fast;
  SymbolInterner plain;
  std::vector<StructureSymbol> fastSymbols;
  std::vector<StructureSymbol> plainSymbols;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& field : fields) {
      EXPECT_EQ(fast.IndexTrimmed(field, fastSymbols), plain.Index(Trim(field), plainSymbols))
          << "'" << field << "'";
    }
  }
  ASSERT_EQ(fastSymbols.size(), plainSymbols.size());
  for (std::size_t i = 0; i < fastSymbols.size(); ++i) {
    EXPECT_EQ(fastSymbols[i].text, plainSymbols[i].text);
    EXPECT_EQ(fastSymbols[i].atomCount, plainSymbols[i].atomCount) << fastSymbols[i].text;
    EXPECT_EQ(fastSymbols[i].element, plainSymbols[i].element) << fastSymbols[i].text;
  }
}

TEST(SymbolInterner, ManyDistinctSymbolsSharingTheTableKeepTheirOwnIndices) {
  // More symbols than the table has places, each met several times in turn, so that
  // places are taken over again and again.
  std::vector<std::string> fields;
  for (int i = 0; i < 500; ++i) fields.push_back(" X" + std::to_string(i));
  SymbolInterner interner;
  std::vector<StructureSymbol> symbols;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      ASSERT_EQ(interner.IndexTrimmed(fields[i], symbols), i) << fields[i];
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(symbols[i].text, Trim(fields[i]));
    EXPECT_EQ(symbols[i].atomCount, 4);
  }

  interner.Clear();
  symbols.clear();
  EXPECT_EQ(interner.IndexTrimmed(" X7", symbols), 0u);
  EXPECT_EQ(interner.IndexTrimmed("X3 ", symbols), 1u);
  EXPECT_EQ(interner.IndexTrimmed("X7", symbols), 0u);
  EXPECT_EQ(symbols[0].atomCount, 2);
}

}  // namespace
}  // namespace torix
