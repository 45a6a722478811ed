#include "engine/text_input.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// All lines of the file, read until AtEnd.
std::vector<std::string> Lines(const std::string& path, bool lfEndsLine = false) {
  TextInput input(path, lfEndsLine);
  input.Rewind();
  std::vector<std::string> lines;
  while (!input.AtEnd()) lines.emplace_back(input.ReadLine());
  return lines;
}

using V = std::vector<std::string>;

TEST(TextInput, SplitsLinesAtCrWithAnOptionalLf) {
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
    EXPECT_EQ(Lines(dir.Write("in", c.bytes)), c.lines) << "bytes: " << c.bytes;
  }
}

TEST(TextInput, EndsLinesAtLoneLfWhenAsked) {
  test::ScratchDir dir;
  EXPECT_EQ(Lines(dir.Write("in", "A\nB\r\nC\rD\n"), true), (V{"A", "B", "C", "D"}));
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
  const V lines = Lines(dir.Write("in", bytes));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], longLine);
  EXPECT_EQ(lines[2], "last");
}

TEST(TextInput, ManyShortLfOnlyLinesReadAsOneLine) {
  test::ScratchDir dir;
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += "HETATM\n";
  const V lines = Lines(dir.Write("in", bytes));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), bytes.size());
  EXPECT_TRUE(HasLfButNoCr(dir.File("in")));
  EXPECT_FALSE(HasLfButNoCr(dir.Write("crlf", "A\r\nB\r\n")));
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
