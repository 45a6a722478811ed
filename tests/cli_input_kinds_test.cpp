// torixcraft-convert with inputs that are not plain regular files: /dev/stdin, the
// shell's <(...), FIFOs (also in a batch), compressed files and streams, files with
// a byte-order mark; and compressed outputs, an output path that is a folder, an
// empty input. Each run must leave the folder for temporary files empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "tests/compression_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;
using test::Convert;
using test::Quote;

// Drives the converter through shell commands inside a scratch folder, using inputs and outputs
// that are not plain files, and compares the results with plain file-to-file runs. SetUp creates
// the tmp subfolder and copies the examples in; Run then points TMPDIR at tmp and changes into the
// folder, so commands can use short relative names. Most tests end by checking that tmp is empty,
// which shows that no temporary copy was left. The last test starts the converter with fork and
// exec instead, because it needs the process id.
class CliInputKinds : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  std::string tmp;

  void SetUp() override {
    tmp = dir.File("tmp");
    fs::create_directories(tmp);
    for (const char* example : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"})
      fs::copy_file(test::ExamplePath(example), dir.File(example));
  }
  // The export and the cd stand on lines of their own before the command, so they hold for all of
  // it, including pipelines and background jobs.
  test::ShellRun Run(const std::string& command) {
    return test::RunShell(
        dir, "export TMPDIR=" + Quote(tmp) + "\ncd " + Quote(dir.Path().string()) + "\n" + command);
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir.File(name)); }
};

// The commands of the report that asked for this, each with the atoms (or the clear
// message) now, against the plain file-to-file run.
TEST_F(CliInputKinds, StreamsCompressedFilesAndMarkedFilesGiveTheAtomsOfTheFile) {
  // Three reference results from plain files. They are asserted, because each later comparison
  // would mean nothing without them.
  ASSERT_EQ(Run(Convert() + " -t crystal silica.pdb expected.crs").status, 0);
  ASSERT_EQ(Run(Convert() + " -t pdb run.out expected.pdb").status, 0);
  ASSERT_EQ(Run(Convert() + " -t pdb silica.pdb silica-expected.pdb").status, 0);
  // The three bytes of the UTF-8 mark go in front of an otherwise unchanged file. The output must
  // equal that of the unmarked file, so the mark may not leak into the first record.
  dir.Write("bom.pdb", "\xef\xbb\xbf" + Read("silica.pdb"));
  const struct {
    std::string command, output, expected;
  } cases[] = {
      {"cat silica.pdb | " + Convert() + " -t crystal /dev/stdin out.crs", "out.crs",
       "expected.crs"},
      {Convert() + " -t crystal <(cat silica.pdb) out.crs", "out.crs", "expected.crs"},
      {"mkfifo f; cat run.out > f & " + Convert() + " -t pdb f out.pdb; wait; rm f", "out.pdb",
       "expected.pdb"},
      {"gzip -c silica.pdb > silica.pdb.gz; " + Convert() + " -t pdb silica.pdb.gz out.pdb",
       "out.pdb", "silica-expected.pdb"},
      {"xz -c silica.pdb | " + Convert() + " -t pdb - out.pdb", "out.pdb", "silica-expected.pdb"},
      {Convert() + " bom.pdb out.pdb", "out.pdb", "silica-expected.pdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Several cases write the same output name. Without the removal, a run that wrote nothing
    // could pass on the file left by the case before.
    fs::remove(dir.File(c.output));
    // <(...) needs bash, not a plain sh. The timeout turns a run that hangs on a FIFO into a
    // failing status after 20 seconds.
    const test::ShellRun run = Run("timeout 20 bash -c " + Quote(c.command));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The cases read two different examples, so either count is accepted here; the byte comparison
    // below ties each case to its own reference.
    EXPECT_TRUE(run.out.starts_with("Converted 6 atoms") ||
                run.out.starts_with("Converted 8 atoms"))
        << run.out;
    EXPECT_TRUE(test::SameBytes(Read(c.expected), Read(c.output)));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

TEST_F(CliInputKinds, ClearWordsForAFolderAsOutputAnEmptyInputAndADamagedStream) {
  dir.Write("empty", "");
  const std::string packed =
      test::ReadFile(test::WriteCompressed(dir, test::kTools[0], "run.out.gz", Read("run.out")));
  // Six bytes are less than the ten-byte gzip header, so the stream breaks off before it yields
  // any data, hence "after 0 bytes" in the messages.
  dir.Write("cut.gz", packed.substr(0, 6));
  // The rows separate the exit statuses: 1 for an output that cannot be written, 2 for wrong
  // options, 3 for empty input, 4 for a damaged stream.
  const struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {Convert() + " -t pdb silica.pdb " + Quote(tmp), 1,
       "torixcraft-convert: '" + tmp + "' is a folder, not a file\n"},
      {Convert() + " empty out.pdb", 3,
       "torixcraft-convert: 'empty' is empty; 'out.pdb' was left empty\n"},
      {Convert() + " - out.pdb < /dev/null", 3,
       "torixcraft-convert: standard input is empty; 'out.pdb' was left empty\n"},
      {Convert() + " --identify empty", 3, "torixcraft-convert: 'empty' is empty\n"},
      {Convert() + " cut.gz out.pdb", 4,
       "torixcraft-convert: conversion stopped: the gzip stream ends early after 0 bytes; "
       "'out.pdb' keeps the lines written before it\n"},
      {Convert() + " --identify cut.gz", 4,
       "torixcraft-convert: 'cut.gz': the gzip stream ends early after 0 bytes\n"},
      {Convert() + " --compress gz silica.pdb out.pdb", 2,
       "torixcraft-convert: --compress goes with -o DIR; without it, end OUTPUT in .gz, .xz or "
       ".zst\nTry 'torixcraft-convert --help'.\n"},
      {Convert() + " -o out --compress bz2 silica.pdb", 2,
       "torixcraft-convert: unknown compression 'bz2' (use gz, xz or zst)\nTry "
       "'torixcraft-convert --help'.\n"},
  };
  for (const auto& c : cases) {
    const test::ShellRun run = Run(c.command);
    EXPECT_EQ(run.status, c.status) << c.command;
    // The whole of stderr is compared, so an additional or repeated message fails too.
    EXPECT_EQ(run.err, c.err) << c.command;
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(CliInputKinds, IdentifyNamesTheCompression) {
  for (const test::Tool& tool : test::kTools) {
    test::WriteCompressed(dir, tool, std::string("in") + tool.suffix, Read("run.out"));
    const test::ShellRun run = Run(Convert() + " --identify in" + tool.suffix);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "TORIX output (" + std::string(tool.name) + ")\n");
    // Through a pipe the converter sees no file name, so the compression has to be recognised from
    // the bytes.
    const test::ShellRun piped =
        Run("cat in" + std::string(tool.suffix) + " | " + Convert() + " --identify -");
    EXPECT_EQ(piped.out, "TORIX output (" + std::string(tool.name) + ")\n");
  }
  EXPECT_EQ(Run(Convert() + " --identify run.out").out, "TORIX output\n");
}

// A batch takes a FIFO among its inputs and compressed inputs, names the outputs of
// compressed inputs without the compression's suffix, and --compress writes every
// output compressed.
TEST_F(CliInputKinds, ABatchTakesFifosAndCompressedInputsAndCompressesOnRequest) {
  // The FIFO must exist before the background cat starts, or the shell would create a regular file
  // of that name. The cat then blocks until the converter opens the FIFO for reading.
  ASSERT_EQ(::mkfifo(dir.File("piped.pdb").c_str(), 0600), 0);
  test::WriteCompressed(dir, test::kTools[1], "model.in.xz", Read("model.in"));
  dir.Write("plain.gz", Read("quartz.alc"));  // not compressed: keeps its whole name
  // For model.in.xz first .xz is dropped, then .in gives way to .crs, and --compress adds .zst:
  // out/model.crs.zst.
  const test::ShellRun run =
      Run("cat silica.pdb > piped.pdb &\n" + Convert() +
          " -t crystal --compress zst -o out piped.pdb model.in.xz plain.gz run.out\nwait");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("model.in.xz -> out/model.crs.zst: Converted"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("plain.gz -> out/plain.crs.zst: Converted"), std::string::npos) << run.out;
  const struct {
    const char* output;
    const char* input;
  } expected[] = {{"out/piped.crs.zst", "silica.pdb"},
                  {"out/model.crs.zst", "model.in"},
                  {"out/plain.crs.zst", "quartz.alc"},
                  {"out/run.crs.zst", "run.out"}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.output);
    // Each reference is a separate conversion of the uncompressed example and overwrites
    // plain.crs, so it must be compared before the next round.
    ASSERT_EQ(Run(Convert() + " -t crystal " + e.input + " plain.crs").status, 0);
    EXPECT_TRUE(
        test::SameBytes(Read("plain.crs"), test::Filter(dir, "zstd -q -dc", dir.File(e.output))));
  }
  EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(CliInputKinds, ACompressedOutputPathIsWrittenCompressedButStandardOutputNever) {
  ASSERT_EQ(Run(Convert() + " run.out plain.pdb").status, 0);
  ASSERT_EQ(Run(Convert() + " run.out out.pdb.xz").status, 0);
  // The output is unpacked with the xz tool itself before comparing, which also shows that another
  // program can read it.
  EXPECT_TRUE(
      test::SameBytes(Read("plain.pdb"), test::Filter(dir, "xz -dc", dir.File("out.pdb.xz"))));
  // "-" has no suffix that could ask for compression, so the stream must carry the plain bytes.
  const test::ShellRun toStdout = Run(Convert() + " run.out - ");
  EXPECT_EQ(toStdout.out, Read("plain.pdb"));
}

// A decompression bomb: a small file that inflates past what the temporary folder
// may hold (here a file-size limit stands for a full disk). It ends with a clear
// message and nothing of the copy is left.
TEST_F(CliInputKinds, ADecompressionBombEndsWithAClearMessageAndLeavesNothing) {
  // The order matters: bomb.gz is made before the limit applies. Ignoring XFSZ is inherited by the
  // converter, so a write past the limit returns an error instead of killing it. The limit is
  // about 10 or 20 MB, depending on the shell's block size, far below the 200 MB of zeros.
  const test::ShellRun run =
      Run("head -c 200000000 /dev/zero | gzip -1 > bomb.gz\n"
          "trap '' XFSZ\nulimit -f 20000\n" +
          Convert() + " bomb.gz out.pdb");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "torixcraft-convert: Disk full: " + tmp + " (the decompressed copy of 'bomb.gz')\n");
  // Under 1 MB for 200 MB of content: the failure comes from the inflated size, not from the size
  // of the input.
  EXPECT_LT(fs::file_size(dir.File("bomb.gz")), 1000000u);
  EXPECT_TRUE(fs::is_empty(tmp));
}

// While a FIFO is being copied the copy has no name; SIGTERM and kill leave nothing.
TEST_F(CliInputKinds, TheCopyOfAFifoHasNoNameAndNothingIsLeftWhenTheRunIsStopped) {
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // SIGKILL cannot be caught, so no clean-up code can run; only a file that has already lost its
  // name disappears by itself.
  for (const int signal : {SIGTERM, SIGKILL}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If exec fails, _exit ends the child at once, so it does not go on running the tests as a
    // second copy of the parent.
    if (child == 0) {
      ::setenv("TMPDIR", tmp.c_str(), 1);
      const std::string out = dir.File("out.pdb");
      ::execl(TORIXCRAFT_CONVERT, TORIXCRAFT_CONVERT, fifo.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // This open blocks until the child has opened the FIFO for reading, so the two processes need
    // no other signal to meet.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // Only a fragment is sent and the writing end stays open, so the converter gets neither more
    // data nor an end of file and must wait with its copy open.
    const std::string half = Read("silica.pdb").substr(0, 40);
    ASSERT_EQ(::write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    std::string held;
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    // Polls for up to about 5 seconds (500 times 10 ms), since the moment at which the child opens
    // its copy is not known.
    for (int attempt = 0; attempt < 500 && held.empty(); ++attempt) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(fds, ignored)) {
        // Linux shows an open file without a name as its old path followed by " (deleted)". Errors
        // are ignored because descriptors can close while the listing runs.
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        if (target.starts_with(tmp + "/")) held = target;
      }
      if (held.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(held.ends_with(" (deleted)")) << held;
    EXPECT_TRUE(fs::is_empty(tmp));
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(writer);
    // Death by the signal shows that the run was still waiting; a converter that had finished, or
    // an exec that failed, would have exited normally.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

}  // namespace
}  // namespace torix
