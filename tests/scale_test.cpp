// Inputs at the edges of scale that must still end at once: counts far larger than
// the file (each reader must stop at the end of the input instead of counting on),
// and very many blank lines before the lines a reader searches for. A hang here is
// caught by the test timeout; time and memory are measured by fuzz/scale.sh.
#include <gtest/gtest.h>

#include <string>

#include "converter/converter.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// The output listing of examples/run.out cut down to what the reader reads, with
// `counts` as its count line and `blanks` blank lines before its first heading.
std::string OutputListing(const std::string& counts, int blanks) {
  std::string text = "TORIX run listing\r\n Angle Element 1\r\n";
  for (int i = 0; i < blanks; ++i) text += "\r\n";
  text += "   Blocking output:\r\n\r\n\r\n\r\n\r\n";
  text += "Atoms and types: " + counts + "\r\n";
  text += "\r\n\r\n\r\n\r\n\r\n\r\n\r\nTitle        : MgO slab.\r\n";
  text += "   Atom-type  atomic number  atomic mass\r\n";
  text += "          1        12          24.305\r\n";
  text += "          2         8          15.999\r\n";
  text += "   ---\r\n   Cell length x (A):   4.2120\r\n   Cell length y (A):   4.2120\r\n";
  for (int i = 0; i < blanks; ++i) text += "\r\n";
  text += " Shadowing output:\r\n\r\n\r\n\r\n\r\n\r\n";
  text += "   1     1  0.0000   0.0000     0.0000\r\n";
  for (int i = 0; i < blanks; ++i) text += "\r\n";
  text += "   2     2  2.1060   2.1060     0.0000\r\n";
  return text;
}

struct Result {
  InputKind kind;
  std::int32_t atomCount;
  bool stopped;
  std::string output;
};

Result Convert(const std::string& bytes) {
  test::ScratchDir dir;
  const auto in = dir.Write("in", bytes);
  const auto out = dir.File("out");
  Converter converter;
  test::RecordingProgress progress;
  const auto outcome = converter.ConvertFile(in, out, SaveType::Crystal, {}, progress);
  EXPECT_EQ(progress.finishedCount, 1);
  return {outcome.kind, outcome.atomCount, !outcome.stopReason.empty(), test::ReadFile(out)};
}

TEST(Scale, CountsFarBeyondAShortFileStopAtItsEnd) {
  struct Case {
    std::string name;
    std::string bytes;
    InputKind kind;
    std::size_t outputLines;  // written before the stop
  } cases[] = {
      {"input file, 2^31-1 atoms", "2147483647\r\n    5.000   5.000\r\n", InputKind::Input, 0},
      {"input file, -2^31 atoms", "-2147483648\r\n    5.000   5.000\r\n", InputKind::Input, 1},
      {"Alchemy, 99999 atoms", "99999 ATOMS,     0 BONDS,     0 CHARGES, BIG\r\n",
       InputKind::Alchemy, 1},
      {"crystal, 9999 atoms and 9999 types", "t\r\n\r\n0 0 0 0 0 0 0 0\r\n 9999 9999\r\n   11\r\n",
       InputKind::Crystal, 0},
      {"crystal, 9999 atoms", "t\r\n\r\n0 0 0 0 0 0 0 0\r\n 9999   0\r\n", InputKind::Crystal, 0},
      {"output listing, 9999 atoms", OutputListing("9999   2", 0), InputKind::Output, 3},
      {"output listing, 9999 types", OutputListing("   29999", 0), InputKind::Output, 0},
  };
  for (const auto& c : cases) {
    const Result result = Convert(c.bytes);
    EXPECT_EQ(result.kind, c.kind) << c.name;
    EXPECT_EQ(result.atomCount, 0) << c.name;
    EXPECT_TRUE(result.stopped) << c.name;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = result.output.find("\r\n", at)) != std::string::npos; at += 2)
      ++lines;
    EXPECT_EQ(lines, c.outputLines) << c.name << "\n" << result.output;
  }
}

TEST(Scale, AMillionBlankLinesBeforeAndBetweenTheSearchedLines) {
  const Result listing = Convert(OutputListing("   2   2", 1000000));
  EXPECT_EQ(listing.kind, InputKind::Output);
  EXPECT_FALSE(listing.stopped);
  EXPECT_EQ(listing.atomCount, 2);

  std::string pdb = "COMPND    BLANKS\r\n";
  for (int i = 0; i < 1000000; ++i) pdb += "\r\n";
  pdb += "ATOM      1 C    MOL     1       1.000   2.000   3.000\r\n";
  const Result blanks = Convert(pdb);
  EXPECT_EQ(blanks.kind, InputKind::PdbCompndFirst);
  EXPECT_EQ(blanks.atomCount, 1);
}

}  // namespace
}  // namespace torix
