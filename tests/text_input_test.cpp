#include "engine/io/text_input.h"

#include <gtest/gtest.h>

#include "engine/io/errors.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// All lines of the file, read until AtEnd; `rule` receives the rule in force then.
std::vector<std::string> Lines(const std::string& path, LineEnds lineEnds,
                               LineEnds* rule = nullptr) {
  TextInput input(path, lineEnds);
  input.Rewind();
  std::vector<std::string> lines;
  while (!input.AtEnd()) lines.emplace_back(input.ReadLine());
  if (rule) *rule = input.Rule();
  return lines;
}

using V = std::vector<std::string>;

const char* RuleName(LineEnds rule) {
  switch (rule) {
    case LineEnds::Auto: return "undecided";
    case LineEnds::Cr: return "Cr";
    case LineEnds::Any: return "Any";
  }
  return "?";
}

TEST(TextInput, UnderTheCrRuleSplitsLinesAtCrWithAnOptionalLf) {
  test::ScratchDir dir;
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},              // no line end after the last line
      {"A\nB\nC\n", {"A\nB\nC\n"}},        // LF alone is an ordinary byte
      {"A\r\n\r\nB\r\n", {"A", "", "B"}},  // an empty line in the middle
      {"A\r\n\nB\r\n", {"A", "\nB"}},      // only the LF right after the CR is eaten
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},          // Ctrl-Z ends the file
      {"A\r\n\x1a", {"A"}},  // only a Ctrl-Z left: the end
      {"\x1a"
       "A\r\n",
       {}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(dir.Write("in", c.bytes), LineEnds::Cr), c.lines) << "bytes: " << c.bytes;
  }
}

TEST(TextInput, UnderTheAnyRuleEndsLinesAtCrCrLfAndLoneLf) {
  test::ScratchDir dir;
  EXPECT_EQ(Lines(dir.Write("in", "A\nB\r\nC\rD\n"), LineEnds::Any), (V{"A", "B", "C", "D"}));
  EXPECT_EQ(Lines(dir.Write("in", "A\r\n\nB\n\r"), LineEnds::Any), (V{"A", "", "B", ""}));
}

// Auto reads every file exactly as the rule its first line end names (Any for a lone
// LF, Cr for a CR), and a file without any line end before its end or a Ctrl-Z as one
// line, leaving the rule undecided.
TEST(TextInput, AutoTakesTheRuleOfTheFirstLineEnd) {
  test::ScratchDir dir;
  struct Case {
    std::string bytes;
    V lines;
    LineEnds rule;
  } cases[] = {
      {"A\nB\r\nC\rD\n", {"A", "B", "C", "D"}, LineEnds::Any},
      {"A\r\nB\nC\r\n", {"A", "B\nC"}, LineEnds::Cr},
      {"A\rB\nC\r", {"A", "B\nC"}, LineEnds::Cr},
      {"\nA\rB", {"", "A", "B"}, LineEnds::Any},         // an empty first line
      {"\r\nA\nB", {"", "A\nB"}, LineEnds::Cr},          // an empty first line, CR LF
      {"A\r\r\nB\nC", {"A", "", "B\nC"}, LineEnds::Cr},  // a second CR is no LF
      {"A\nB\x1a\rC", {"A", "B"}, LineEnds::Any},
      {"A\r\x1a\nB\nC", {"A"}, LineEnds::Cr},
      {"no line end", {"no line end"}, LineEnds::Auto},
      {"", {}, LineEnds::Auto},
      {"A\x1a\nB\nC", {"A"}, LineEnds::Auto},  // Ctrl-Z before any line end: one line
      {"\x1a\nA\n", {}, LineEnds::Auto},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("in", c.bytes);
    LineEnds rule{};
    EXPECT_EQ(Lines(path, LineEnds::Auto, &rule), c.lines) << "bytes: " << c.bytes;
    EXPECT_STREQ(RuleName(rule), RuleName(c.rule)) << "bytes: " << c.bytes;
    if (c.rule != LineEnds::Auto) {
      EXPECT_EQ(Lines(path, c.rule), c.lines) << "bytes: " << c.bytes;
    } else {  // no line end: the rules agree
      EXPECT_EQ(Lines(path, LineEnds::Cr), c.lines) << "bytes: " << c.bytes;
      EXPECT_EQ(Lines(path, LineEnds::Any), c.lines) << "bytes: " << c.bytes;
    }
  }
}

// The first line end may fall anywhere in the 64 KiB blocks the file is read in.
TEST(TextInput, AutoDecidesOnLineEndsAtBlockBoundaries) {
  test::ScratchDir dir;
  const std::size_t block = 64 << 10;
  const std::string full(block - 1, 'a');  // with one more byte, fills the first block
  const std::string longLine(3 * block + 5, 'b');
  struct Case {
    const char* name;
    std::string bytes;
    V lines;
    LineEnds rule;
  } cases[] = {
      {"a CR last in the block, its LF first in the next",
       full + "\r\nB\nC\r\n",
       {full, "B\nC"},
       LineEnds::Cr},
      {"a CR last in the block, no LF after it", full + "\rB\nC\r", {full, "B\nC"}, LineEnds::Cr},
      {"a lone LF last in the block", full + "\nB\rC\r\nD", {full, "B", "C", "D"}, LineEnds::Any},
      {"a lone LF first in the next block",
       full + "a\nB\r\nC",
       {full + "a", "B", "C"},
       LineEnds::Any},
      {"a first line over several blocks, LF",
       longLine + "\nB\r\nC",
       {longLine, "B", "C"},
       LineEnds::Any},
      {"a first line over several blocks, CR",
       longLine + "\rB\nC",
       {longLine, "B\nC"},
       LineEnds::Cr},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("in", c.bytes);
    LineEnds rule{};
    EXPECT_EQ(Lines(path, LineEnds::Auto, &rule), c.lines) << c.name;
    EXPECT_STREQ(RuleName(rule), RuleName(c.rule)) << c.name;
  }
}

// A rewind opens the file anew, and Auto decides anew from its first line end: the
// same rule for the same file, and the right one when the file was rewritten.
TEST(TextInput, AutoDecidesAnewAfterEachRewind) {
  test::ScratchDir dir;
  const std::string path = dir.Write("in", "A\nB\nC\n");
  TextInput input(path);
  input.Rewind();
  EXPECT_EQ(input.Rule(), LineEnds::Auto);
  EXPECT_EQ(input.ReadLine(), "A");
  EXPECT_EQ(input.Rule(), LineEnds::Any);
  input.Rewind();
  EXPECT_EQ(input.Rule(), LineEnds::Auto);
  input.SkipLines(2);  // a skip right after the rewind decides as well
  EXPECT_EQ(input.Rule(), LineEnds::Any);
  EXPECT_EQ(input.ReadLine(), "C");

  dir.Write("in", "A\r\nB\nC\r\n");
  input.Rewind();
  input.SkipLines(1);
  EXPECT_EQ(input.Rule(), LineEnds::Cr);
  EXPECT_EQ(input.ReadLine(), "B\nC");
  EXPECT_EQ(input.LineNumber(), 2);
  EXPECT_TRUE(input.AtEnd());
}

TEST(TextInput, ReadsEmptyLinesPastTheEnd) {
  test::ScratchDir dir;
  TextInput input(dir.Write("in", "only\r\n"));
  input.Rewind();
  EXPECT_EQ(input.ReadLine(), "only");
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(input.ReadLine(), "");
  EXPECT_EQ(input.ReadLine(), "");
  EXPECT_EQ(input.LineNumber(), 3);
}

TEST(TextInput, RewindStartsAgainAtLineOne) {
  test::ScratchDir dir;
  TextInput input(dir.Write("in", "1\r\n2\r\n3\r\n"));
  input.Rewind();
  input.ReadLine();
  input.ReadLine();
  input.Rewind();
  EXPECT_EQ(input.LineNumber(), 0);
  EXPECT_EQ(input.ReadLine(), "1");
  EXPECT_EQ(input.LineNumber(), 1);
}

TEST(TextInput, SkipStopsReadingAtTheEndButCountsTheLines) {
  test::ScratchDir dir;
  TextInput input(dir.Write("in", "1\r\n2\r\n3\r\n"));
  input.Rewind();
  input.SkipLines(2147483647);  // returns at once
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(input.LineNumber(), 2147483647);
  input.Rewind();
  input.SkipLines(-5);
  EXPECT_EQ(input.ReadLine(), "1");
  input.SkipLines(1);
  EXPECT_EQ(input.ReadLine(), "3");
}

TEST(TextInput, LinesSpanningBlocksAndCrLfSplitAcrossBlocks) {
  test::ScratchDir dir;
  const std::size_t block = 1 << 20;
  // Line 1 ends with a CR as the block's last byte; its LF starts the next block.
  std::string first(block - 1, 'a');
  std::string longLine(3 * block + 17, 'b');
  std::string bytes = first + "\r\n" + longLine + "\r\nlast";
  const V lines = Lines(dir.Write("in", bytes), LineEnds::Auto);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], "last");
}

TEST(TextInput, ManyShortLfOnlyLinesReadAsOneLineUnderTheCrRuleOnly) {
  test::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += "HETATM\n";
  const V lines = Lines(dir.Write("in", bytes), LineEnds::Cr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), bytes.size());
  EXPECT_EQ(Lines(dir.File("in"), LineEnds::Auto), V(300000, "HETATM"));
  EXPECT_TRUE(HasLfButNoCr(dir.File("in")));
  EXPECT_FALSE(HasLfButNoCr(dir.Write("crlf", "A\r\nB\r\n")));
}

// A read nobody wants any more ends at the next block it would read, in a skip as
// well as line by line; without the flag set, the same file reads to its end.
TEST(TextInput, StopsAtTheNextBlockOnceItsStopFlagIsSet) {
  test::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "a line of twenty b\r\n";  // 400 KB, 7 blocks
  const std::string path = dir.Write("big", bytes);
  for (const bool skipping : {false, true}) {
    SCOPED_TRACE(skipping ? "skipping" : "reading");
    std::atomic<bool> stop{false};
    TextInput input(path, LineEnds::Auto);
    input.StopWhen(&stop);
    input.Rewind();
    EXPECT_EQ(input.ReadLine(), "a line of twenty b");
    stop = true;
    std::int64_t linesRead = 1;
    auto readOn = [&] {
      if (skipping) {
        input.SkipLines(20000);
        return;
      }
      while (!input.AtEnd()) {
        input.ReadLine();
        ++linesRead;
      }
    };
    EXPECT_THROW(readOn(), ReadCancelled);
    EXPECT_LT(linesRead, 20000 / 4);  // within the first block or so, not the whole file
  }
  std::atomic<bool> keepGoing{false};
  TextInput input(path, LineEnds::Auto);
  input.StopWhen(&keepGoing);
  input.Rewind();
  input.SkipLines(20000);
  EXPECT_EQ(input.LineNumber(), 20000);
  EXPECT_TRUE(input.AtEnd());
}

TEST(TextInput, OpeningAMissingFileRaisesFileNotFound) {
  test::ScratchDir dir;
  TextInput input(dir.File("missing"));
  try {
    input.Rewind();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "File not found");
    EXPECT_EQ(e.Code(), 2);
  }
  TextInput inMissingFolder(dir.File("nofolder/missing"));
  try {
    inMissingFolder.Rewind();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
}

TEST(IoErrorTexts, MapThePlatformNumbers) {
  EXPECT_STREQ(MakeIoError(ENOTDIR, "/x").what(), "Invalid filename");
  EXPECT_STREQ(MakeIoError(ENAMETOOLONG, "/x").what(), "Invalid filename");
  EXPECT_STREQ(MakeIoError(EMFILE, "/x").what(), "Too many open files");
  EXPECT_STREQ(MakeIoError(EACCES, "/x").what(), "File access denied");
  EXPECT_STREQ(MakeIoError(EROFS, "/x").what(), "File access denied");
  EXPECT_STREQ(MakeIoError(EPERM, "/x").what(), "File access denied");
  EXPECT_STREQ(MakeIoError(ENOSPC, "/x").what(), "Disk full");
  EXPECT_STREQ(MakeIoError(kShortWriteCode, "/x").what(), "Disk full");
  EXPECT_STREQ(MakeIoError(EBUSY, "/x").what(), ("I/O error " + std::to_string(EBUSY)).c_str());
  EXPECT_EQ(MakeIoError(EIO, "/x").Code(), EIO);
}

}  // namespace
}  // namespace torix
