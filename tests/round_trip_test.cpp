// Files written in our PDB and Alchemy layouts read back by our own readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/reader_test_support.h"

namespace torix {
namespace {

using test::CrLfLines;
using test::SameBytes;

class RoundTripTest : public test::ReaderTest {
 protected:
  // Converts `bytes` to `type`, then converts that output to `type` again.
  std::pair<std::string, std::string> TwoWays(const std::string& bytes, SaveType type) {
    const auto first = Convert(bytes, type);
    EXPECT_EQ(first.stopReason, "");
    const auto second = Convert(first.output, type);
    EXPECT_EQ(second.stopReason, "");
    EXPECT_EQ(second.atomCount, first.atomCount);
    return {first.output, second.output};
  }
};

TEST_F(RoundTripTest, PdbLayoutReadsBackWithOneMoreBlankBeforeTheTitle) {
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    const auto [written, readBack] =
        TwoWays(test::ReadFile(test::ExamplePath(name)), SaveType::Pdb);
    ASSERT_TRUE(written.starts_with("COMPND    ")) << name;
    std::string expected = written;
    expected.insert(10, " ");  // the title starts in column 11 but is read from column 10
    EXPECT_TRUE(SameBytes(expected, readBack)) << name;
  }
}

TEST_F(RoundTripTest, AlchemyLayoutReadsBackWithCoordinatesCutToThreeDecimals) {
  const std::string model = CrLfLines({
      "2",
      "  1.2345   -1.5678     0.0625  Si",
      " -0.0009   99.9999   -12.3456  O",
      "    1.000   1.000",
  });
  const auto [written, readBack] = TwoWays(model, SaveType::Alchemy);
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2 ATOMS,     0 BONDS,     0 CHARGES, TORIX model",
                            "    1 Si      1.2345  -1.5678   0.0625     0.0000",
                            "    2 O      -0.0009  99.9999 -12.3456     0.0000",
                            "",
                        }),
                        written));
  // Cut, not rounded; a negative value keeps its sign until it is written as zero.
  EXPECT_TRUE(SameBytes(CrLfLines({
                            "    2 ATOMS,     0 BONDS,     0 CHARGES, TORIX model",
                            "    1 Si      1.2340  -1.5670   0.0620     0.0000",
                            "    2 O       0.0000  99.9990 -12.3450     0.0000",
                            "",
                        }),
                        readBack));
}

// A PDB file of `atoms` atoms whose coordinates differ from atom to atom.
std::string ManyAtomPdb(int atoms) {
  static constexpr const char* kSymbols[] = {"Si", " O", "Na", "Cl", " H"};
  std::string text = "COMPND    MANY\r\nCRYST1   12.500   25.000\r\n";
  char line[96];
  for (int i = 0; i < atoms; ++i) {
    const double x = (i % 2000 - 1000) * 0.999, y = (i / 2000 % 2000 - 1000) * 0.5;
    const double z = (i % 7 - 3) * 123.457;
    std::snprintf(line, sizeof line, "ATOM  %5d %2s   MOL     1    %8.3f%8.3f%8.3f  1.00  0.00\r\n",
                  i % 100000, kSymbols[i % 5], x, y, z);
    text += line;
  }
  return text;
}

// Before serials took columns 7-11 from 10000 on, the PDB layout's own reader stopped
// at atom 10000 of such a file: the serial had pushed the coordinates right.
TEST_F(RoundTripTest, PdbLayoutPastSerial99999ReadsBackToTheSameCoordinates) {
  const std::string original = ManyAtomPdb(100050);
  const auto direct = Convert(original, SaveType::Crystal);
  ASSERT_EQ(direct.stopReason, "");
  for (const bool elements : {false, true}) {
    SCOPED_TRACE(elements ? "with element columns" : "without element columns");
    converter.pdbElementColumns = elements;
    const auto pdb = Convert(original, SaveType::Pdb);
    ASSERT_EQ(pdb.atomCount, 100050);
    const std::vector<std::string> lines = test::SplitCrLf(pdb.output);
    const std::pair<std::size_t, std::string> serials[] = {
        {9999, "HETATM 9999 "},   {10000, "HETATM10000 "},  {99999, "HETATM99999 "},
        {100000, "HETATMA0000 "}, {100001, "HETATMA0001 "}, {100050, "HETATMA001E "}};
    for (const auto& [atom, start] : serials) {
      const std::string& line = lines[20 + atom];
      EXPECT_TRUE(line.starts_with(start)) << line;
      EXPECT_EQ(line.size(), elements ? 78u : 66u) << line;
    }
    const auto back = Convert(pdb.output, SaveType::Crystal);
    EXPECT_EQ(back.stopReason, "");
    EXPECT_TRUE(SameBytes(direct.output, back.output));
  }
}

}  // namespace
}  // namespace torix
