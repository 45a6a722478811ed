// SkipLines counts whole blocks at once where it can. Skipping n lines must leave the
// input exactly where reading n lines one by one leaves it: the same next line and the
// same line number, however the lines fall across blocks (a CR LF split between two
// blocks, a line longer than a block, no line end at the end, a Ctrl-Z), under each
// line-end rule, Auto included (which must first decide on line 1).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/io/text_input.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// Lines of random lengths (a few longer than a 64 KiB block), ending in CR LF, a lone
// CR, or (as an ordinary byte) a lone LF inside them.
std::string RandomText(std::mt19937_64& rng, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int length =
        rng() % 50 == 0 ? 70000 + static_cast<int>(rng() % 70000) : static_cast<int>(rng() % 90);
    for (int k = 0; k < length; ++k) text += static_cast<char>('a' + rng() % 26);
    if (rng() % 7 == 0) text += '\n';
    text += rng() % 5 == 0 ? "\r" : "\r\n";
  }
  return text;
}

// Lines of random lengths ending mostly in a lone LF, sometimes in CR LF or a lone CR;
// the first in a lone LF, so that Auto takes the Any rule.
std::string RandomLfText(std::mt19937_64& rng, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int length =
        rng() % 50 == 0 ? 70000 + static_cast<int>(rng() % 70000) : static_cast<int>(rng() % 90);
    for (int k = 0; k < length; ++k) text += static_cast<char>('a' + rng() % 26);
    const auto end = rng() % 8;
    text += i == 0 || end > 1 ? "\n" : end == 1 ? "\r\n" : "\r";
  }
  return text;
}

void ExpectSkipMatchesReading(const std::string& path, LineEnds lineEnds, std::int64_t n,
                              const std::string& what) {
  TextInput skipped(path, lineEnds), read(path, lineEnds);
  skipped.Rewind();
  read.Rewind();
  skipped.SkipLines(n);
  for (std::int64_t i = 0; i < n; ++i) read.ReadLine();
  ASSERT_EQ(skipped.LineNumber(), read.LineNumber()) << what << ", n " << n;
  ASSERT_EQ(skipped.AtEnd(), read.AtEnd()) << what << ", n " << n;
  const std::string next(read.ReadLine());
  ASSERT_EQ(std::string(skipped.ReadLine()), next) << what << ", n " << n;
  ASSERT_EQ(skipped.LineNumber(), read.LineNumber()) << what << ", n " << n;
}

TEST(TextInputSkip, SkippingMatchesReadingLineByLine) {
  test::ScratchDir dir;
  std::mt19937_64 rng(64);
  struct File {
    std::string name;
    std::string bytes;
  };
  std::vector<File> files = {
      {"random", RandomText(rng, 6000)},
      {"no line end at the end", RandomText(rng, 3000) + "last line without its end"},
      {"Ctrl-Z in the middle", RandomText(rng, 3000) + '\x1a' + RandomText(rng, 100)},
  };
  // A CR as the last byte of the first 64 KiB block, its LF the first of the next.
  std::string split(65535, 'x');
  split += "\r\nnext\r\n";
  files.push_back({"CR LF split across blocks", split + RandomText(rng, 2000)});
  files.push_back({"LF first", RandomLfText(rng, 6000)});
  files.push_back({"LF first, Ctrl-Z in the middle",
                   RandomLfText(rng, 3000) + '\x1a' + RandomLfText(rng, 100)});

  for (const File& file : files) {
    const std::string path = dir.Write("in", file.bytes);
    std::int64_t lines = 0;
    {
      TextInput input(path);
      input.Rewind();
      while (!input.AtEnd()) {
        input.ReadLine();
        ++lines;
      }
    }
    std::vector<std::int64_t> counts = {0, 1, 2, lines - 1, lines, lines + 1, lines + 1000};
    for (int i = 0; i < 40; ++i) counts.push_back(static_cast<std::int64_t>(rng() % (lines + 1)));
    for (const std::int64_t n : counts) {
      ExpectSkipMatchesReading(path, LineEnds::Cr, n, file.name + ", rule Cr");
      ExpectSkipMatchesReading(path, LineEnds::Any, n, file.name + ", rule Any");
      ExpectSkipMatchesReading(path, LineEnds::Auto, n, file.name + ", rule Auto");
    }
  }
}

// Two skips in a row, and a skip after lines already read, end where reading ends.
TEST(TextInputSkip, SkipsContinueFromWhereTheInputStands) {
  test::ScratchDir dir;
  std::mt19937_64 rng(7);
  for (const std::string& text : {RandomText(rng, 5000), RandomLfText(rng, 5000)}) {
    const std::string path = dir.Write("in", text);
    TextInput skipped(path), read(path);
    skipped.Rewind();
    read.Rewind();
    for (const std::int64_t n : {3, 1700, 1, 2500, 10}) {
      skipped.ReadLine();
      read.ReadLine();
      skipped.SkipLines(n);
      for (std::int64_t i = 0; i < n; ++i) read.ReadLine();
      ASSERT_EQ(skipped.LineNumber(), read.LineNumber());
      const std::string next(read.ReadLine());
      ASSERT_EQ(std::string(skipped.ReadLine()), next) << "after skipping " << n;
    }
  }
}

// Auto must read a file exactly as the rule of its first line end does, line by line.
TEST(TextInputSkip, AutoReadsAsTheRuleOfTheFirstLineEnd) {
  test::ScratchDir dir;
  std::mt19937_64 rng(9);
  std::string crFirst = "A\r\n" + RandomText(rng, 3000);
  std::string lfFirst = RandomLfText(rng, 3000);
  const std::pair<std::string, LineEnds> files[] = {
      {crFirst, LineEnds::Cr},
      {lfFirst, LineEnds::Any},
      {crFirst.substr(0, 200000) + '\x1a' + lfFirst, LineEnds::Cr},
  };
  for (const auto& [bytes, rule] : files) {
    const std::string path = dir.Write("in", bytes);
    TextInput automatic(path), byRule(path, rule);
    automatic.Rewind();
    byRule.Rewind();
    while (!byRule.AtEnd()) {
      ASSERT_FALSE(automatic.AtEnd());
      const std::string expected(byRule.ReadLine());
      ASSERT_EQ(std::string(automatic.ReadLine()), expected) << "line " << byRule.LineNumber();
    }
    EXPECT_TRUE(automatic.AtEnd());
    EXPECT_EQ(automatic.Rule(), rule);
  }
}

}  // namespace
}  // namespace torix
