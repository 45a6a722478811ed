// Inputs that can be read only once (pipes, FIFOs, /dev/fd/N) through the engine:
// copied once into an unnamed temporary file and converted as the file itself would
// be; and the byte-order mark that Windows editors put before UTF-8 text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "converter/converter.h"
#include "engine/io/errors.h"
#include "tests/compression_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;

class ReadOnceInput : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  Converter converter;
  test::RecordingProgress progress;
  std::string tmp;

  void SetUp() override {
    tmp = dir.File("tmp");
    fs::create_directory(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }

  ConvertOutcome Convert(const std::string& in, const std::string& out,
                         SaveType type = SaveType::Pdb) {
    return converter.ConvertFile(in, out, type, {}, progress);
  }
};

// Writes `bytes` into the FIFO `path` from another thread (which waits for a reader).
std::thread Feed(const std::string& path, std::string bytes) {
  return std::thread([path, bytes = std::move(bytes)] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
}

TEST_F(ReadOnceInput, AFifoConvertsToTheBytesOfTheFileOnceAndLeavesNoTemporaryFile) {
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const char* example : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    SCOPED_TRACE(example);
    const std::string plain = test::ExamplePath(example);
    const ConvertOutcome expected = Convert(plain, dir.File("expected"));
    std::thread writer = Feed(fifo, test::ReadFile(plain));
    const ConvertOutcome outcome = Convert(fifo, dir.File("actual"));
    writer.join();
    EXPECT_EQ(outcome.statusText, expected.statusText);
    EXPECT_EQ(outcome.kind, expected.kind);
    EXPECT_TRUE(outcome.input.spooled);
    EXPECT_EQ(test::ReadFile(dir.File("actual")), test::ReadFile(dir.File("expected")));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
  // Identify and the structure read take a FIFO the same way.
  std::thread writer = Feed(fifo, test::ReadFile(test::ExamplePath("run.out")));
  EXPECT_EQ(converter.Identify(fifo), InputKind::Output);
  writer.join();
  writer = Feed(fifo, test::ReadFile(test::ExamplePath("silica.pdb")));
  EXPECT_EQ(converter.ReadStructure(fifo, {}, progress).structure.atoms.size(), 6u);
  writer.join();
}

// A pipe reached by its /dev/fd name, as the shell's <(...) gives it, holding a
// compressed stream: read once, decompressed on the way.
TEST_F(ReadOnceInput, ACompressedStreamInAPipeIsDecompressedOnTheWay) {
  for (const test::Tool& tool : test::kTools) {
    SCOPED_TRACE(tool.name);
    const std::string packed = test::ReadFile(
        test::WriteCompressed(dir, tool, "p", test::ReadFile(test::ExamplePath("quartz.alc"))));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
      for (std::size_t at = 0; at < packed.size();) {
        const ssize_t n = ::write(ends[1], packed.data() + at, packed.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(ends[1]);
    });
    const ConvertOutcome outcome =
        Convert("/dev/fd/" + std::to_string(ends[0]), dir.File("out.alc"), SaveType::Alchemy);
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(CompressionName(outcome.input.compression), tool.name);
    Convert(test::ExamplePath("quartz.alc"), dir.File("expected.alc"), SaveType::Alchemy);
    EXPECT_EQ(test::ReadFile(dir.File("out.alc")), test::ReadFile(dir.File("expected.alc")));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

TEST_F(ReadOnceInput, AnEmptyPipeIsAnEmptyInput) {
  const ConvertOutcome outcome = Convert("/dev/null", dir.File("out.pdb"));
  EXPECT_TRUE(outcome.input.spooled);
  EXPECT_TRUE(outcome.input.empty);
  EXPECT_EQ(outcome.kind, InputKind::Unknown);
}

TEST_F(ReadOnceInput, WithoutAFolderForTheCopyTheErrorNamesTheFolderAndTheInput) {
  ::setenv("TMPDIR", dir.File("gone").c_str(), 1);
  try {
    Convert("/dev/null", dir.File("out.pdb"));
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "File not found");
    EXPECT_EQ(e.Path(),
              dir.File("gone") + " (the folder for the copy of '/dev/null'; TMPDIR sets it)");
  }
}

// The mark counts only when no reader recognises the file as it stands.
TEST_F(ReadOnceInput, AByteOrderMarkIsSkippedOnlyWhenNoProbeRecognisesTheFileWithIt) {
  const std::string bom = "\xef\xbb\xbf";
  for (const char* example : {"silica.pdb", "model.in", "run.out"}) {
    SCOPED_TRACE(example);
    const std::string plain = test::ExamplePath(example);
    const ConvertOutcome expected = Convert(plain, dir.File("expected"));
    const std::string marked = dir.Write("marked", bom + test::ReadFile(plain));
    const ConvertOutcome outcome = Convert(marked, dir.File("actual"));
    EXPECT_TRUE(outcome.input.byteOrderMark);
    EXPECT_EQ(outcome.kind, expected.kind);
    EXPECT_EQ(outcome.statusText, expected.statusText);
    EXPECT_EQ(test::ReadFile(dir.File("actual")), test::ReadFile(dir.File("expected")));
    // Compressed as well: the mark is looked for in what the stream holds.
    const std::string packed =
        test::WriteCompressed(dir, test::kTools[0], "marked.gz", test::ReadFile(marked));
    Convert(packed, dir.File("packed"));
    EXPECT_EQ(test::ReadFile(dir.File("packed")), test::ReadFile(dir.File("expected")));
  }
  // A crystal file's first line is its title, which may begin with anything: it is
  // recognised with the mark, and the mark stays in the title as it always has.
  const std::string crystal = test::ReadFile(test::ExamplePath("rocksalt.crs"));
  const std::string markedCrystal = dir.Write("marked.crs", bom + crystal);
  const ConvertOutcome outcome = Convert(markedCrystal, dir.File("crystal.pdb"));
  EXPECT_EQ(outcome.kind, InputKind::Crystal);
  EXPECT_TRUE(test::ReadFile(dir.File("crystal.pdb")).starts_with("COMPND    " + bom));
  // The Alchemy probe takes the marked file as it stands (its reader then stops at the
  // count in line 1), so the mark is not skipped there either: as before.
  const std::string alchemy =
      dir.Write("marked.alc", bom + test::ReadFile(test::ExamplePath("quartz.alc")));
  const ConvertOutcome stopped = Convert(alchemy, dir.File("alchemy.pdb"));
  EXPECT_EQ(stopped.kind, InputKind::Alchemy);
  EXPECT_TRUE(stopped.stopReason.starts_with("line 1, columns 1-5: ")) << stopped.stopReason;
  // A mark before something no reader takes leaves it not recognised.
  EXPECT_EQ(Convert(dir.Write("junk", bom + "hello\r\n"), dir.File("out")).kind,
            InputKind::Unknown);
  EXPECT_EQ(Convert(dir.Write("only", bom), dir.File("out")).kind, InputKind::Unknown);
}

}  // namespace
}  // namespace torix
