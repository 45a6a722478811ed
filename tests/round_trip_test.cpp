// Files written in our PDB and Alchemy layouts read back by our own readers.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace torix
