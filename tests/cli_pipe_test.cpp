// torixcraft-convert with "-": standard input spooled to a temporary file that never
// outlives the run, standard output written in place of a file (the status line then
// on stderr), and a reader of the output that goes away.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/cli_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;
using test::Convert;
using test::Quote;

// Checks the converter when "-" stands for its input, its output or both, by running shell
// commands in a scratch folder and comparing bytes, status lines and exit statuses with
// file-to-file runs. The fixture points TMPDIR at a subfolder, so a leftover copy of standard
// input would show up there. Other tests cover appending, a reader that stops early, failures that
// must name standard input, and an output that is the input. The last one feeds a forked converter
// by hand, to look at its open files before stopping it.
const std::string kPdb = test::CrLfLines({
    "COMPND    PIPE",
    "CRYST1    2.000    3.000    1.000  90.00  90.00  90.00 P 1           1",
    "ATOM      1 C    MOL     1       1.500   2.000   3.000  1.00  0.00",
    "ATOM      2 O    MOL     1       0.000   0.000   0.000  1.00  0.00",
});

// The folder test comes first because is_empty throws for a missing path. A folder that was
// removed thus gives false and a readable test failure.
bool IsEmptyFolder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

class CliPipe : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  std::string tmp;  // TMPDIR of the runs: the spooled copy must leave nothing here

  void SetUp() override {
    tmp = dir.File("tmp");
    fs::create_directories(tmp);
  }
  // The export runs before the command, so a command may set TMPDIR again and its own value wins.
  test::ShellRun Run(const std::string& command) {
    return test::RunShell(
        dir, "export TMPDIR=" + Quote(tmp) + "\ncd " + Quote(dir.Path().string()) + "\n" + command);
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir.File(name)); }
};

// Every way in and out gives the bytes of the file-to-file run.
TEST_F(CliPipe, StandardInputAndOutputInEveryDirectionGiveTheFileToFileBytes) {
  dir.Write("in.pdb", kPdb);
  for (const char* format : {"alchemy", "pdb", "crystal"}) {
    SCOPED_TRACE(format);
    const std::string t = std::string("-t ") + format + " -z ";
    const test::ShellRun files = Run(Convert() + " " + t + "in.pdb files.out");
    ASSERT_EQ(files.status, 0) << files.err;
    const std::string expected = Read("files.out");
    // The line gives the atom count and the format but no file name, so the same text can be
    // expected from runs with other inputs and outputs.
    const std::string status = files.out;  // "Converted 2 atoms to ... format.\n"

    const test::ShellRun fromStdin = Run("cat in.pdb | " + Convert() + " " + t + "- stdin.out");
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, status);
    EXPECT_EQ(fromStdin.err, "");
    EXPECT_TRUE(test::SameBytes(expected, Read("stdin.out")));

    const test::ShellRun toStdout = Run(Convert() + " " + t + "in.pdb -");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_TRUE(test::SameBytes(expected, toStdout.out));
    EXPECT_EQ(toStdout.err, status);  // the stream stays clean

    // With both ends on streams the status line still has to go to stderr, or it would end up
    // among the converted bytes.
    const test::ShellRun both = Run("cat in.pdb | " + Convert() + " " + t + "- -");
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(test::SameBytes(expected, both.out));
    EXPECT_EQ(both.err, status);

    // The input is a named file here, so the empty standard input must have no effect.
    const test::ShellRun quiet = Run(Convert() + " -q " + t + "in.pdb - < /dev/null");
    EXPECT_TRUE(test::SameBytes(expected, quiet.out));
    EXPECT_EQ(quiet.err, "");
  }
  EXPECT_TRUE(IsEmptyFolder(tmp));
}

TEST_F(CliPipe, StandardOutputAppendedToAFileKeepsWhatWasThere) {
  dir.Write("in.pdb", kPdb);
  Run(Convert() + " in.pdb alone.pdb");
  dir.Write("log", "earlier lines\n");
  // The shell opens log for appending. A converter that truncated its output, as it may do with a
  // file of its own, would lose the earlier line.
  const test::ShellRun run = Run(Convert() + " in.pdb - >> log");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(test::SameBytes("earlier lines\n" + Read("alone.pdb"), Read("log")));
}

TEST_F(CliPipe, HeadReadsTheBeginningAndABrokenPipeIsReportedNotASignal) {
  dir.Write("large.pdb", test::LargePdb(60000));  // several MB: more than a pipe holds
  // The pipeline's own status is that of head, so bash's PIPESTATUS[0] is used to get the
  // converter's. It is echoed to stderr because stdout is compared with the two lines head lets
  // through.
  const test::ShellRun run =
      Run(Convert() + " -t pdb large.pdb - | head -n 2\n" + "echo \"status ${PIPESTATUS[0]}\" >&2");
  EXPECT_EQ(run.out,
            "COMPND     LARGE\r\nCRYST1    0.000    0.000    1.000  90.00  90.00  90.00 P "
            "1           1\r\n");
  EXPECT_NE(run.err.find("torixcraft-convert: Broken pipe (the output's reader stopped reading): "
                         "standard output\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.ends_with("status 1\n")) << run.err;  // 141 would be death by SIGPIPE
}

TEST_F(CliPipe, FailuresFromStandardInputNameItAndLeaveNoTemporaryFile) {
  // bad.pdb has two good atoms and then one whose coordinate is "x", so conversion starts and
  // stops part-way with status 4. lf.pdb contains no CR, so with --line-ends cr the whole file is
  // one line.
  dir.Write("bad.pdb", kPdb + "ATOM      3 C    MOL     1       x\r\n");
  dir.Write("lf.pdb", "HEADER x\nCOMPND    LF\n");
  const struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {"printf 'hello\\r\\n' | " + Convert() + " - out.pdb", 3,
       "torixcraft-convert: standard input is not a PDB, Alchemy, TORIX crystal, TORIX input, "
       "TORIX output, XYZ, POSCAR or CIF file; 'out.pdb' was left empty\n"},
      {Convert() + " --line-ends cr - out.pdb < lf.pdb", 0,  // a PDB file of one line
       "torixcraft-convert: note: standard input has LF line ends but no CR, so --line-ends cr "
       "reads it as one single line; leave --line-ends out to end its lines at LF\n"},
      {Convert() + " - - < bad.pdb", 4, "; standard output keeps the lines written before it\n"},
      {Convert() + " -q - out.pdb < /dev/null", 3, "standard input is empty"},
      {Convert() + " --identify - < bad.pdb", 0, ""},
      {"printf 'hello' | " + Convert() + " --identify -", 3, ""},
      {Convert() + " - '' < bad.pdb", 2, "torixcraft-convert: the output path is empty\n"},
  };
  for (const auto& c : cases) {
    const test::ShellRun run = Run(c.command);
    EXPECT_EQ(run.status, c.status) << c.command << "\n" << run.err;
    // The expected text is only searched for. An empty one is found in any string, so rows with ""
    // check the status alone.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.command << "\n" << run.err;
    EXPECT_TRUE(IsEmptyFolder(tmp)) << c.command;
  }
  // Identifying does not convert the atoms, so the unreadable coordinate at the end does not
  // matter.
  EXPECT_EQ(Run(Convert() + " --identify - < bad.pdb").out, "PDB\n");
}

TEST_F(CliPipe, StandardOutputThatIsTheInputIsRefused) {
  const std::string in = dir.Write("in.pdb", kPdb);
  // Appending is essential: with a single > the shell would empty in.pdb before the converter
  // started. The arguments do not name the output's path, so the match has to be found through the
  // open file.
  const test::ShellRun run = Run(Convert() + " in.pdb - >> in.pdb");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "torixcraft-convert: The output file is the input file: standard output\n");
  EXPECT_EQ(test::ReadFile(in), kPdb);
}

TEST_F(CliPipe, AMissingTemporaryFolderIsAClearIoError) {
  // The second export overrides the one made by Run, so TMPDIR names a folder that was never
  // created.
  const test::ShellRun run =
      Run("export TMPDIR=" + Quote(dir.File("gone")) + "\n" + Convert() + " - out.pdb < /dev/null");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "torixcraft-convert: File not found: " + dir.File("gone") +
                         " (the folder for the copy of standard input; TMPDIR sets it)\n");
  // The copy of standard input fails first, so the output must not even have been created.
  EXPECT_FALSE(fs::exists(dir.File("out.pdb")));
}

// The spooled copy lives only as an open file: while the converter waits for more of
// standard input it holds a file in TMPDIR that no name leads to, and when it is
// stopped nothing is left.
TEST_F(CliPipe, TheSpooledCopyHasNoNameEvenWhenTheRunIsKilled) {
  // A pipe held by the test, not a shell pipeline, lets it decide when data arrives and when the
  // input ends.
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must close its own copy of the writing end; as long as any process holds that end,
  // reading standard input never reaches an end of file.
  if (child == 0) {
    ::dup2(feed[0], STDIN_FILENO);
    ::close(feed[0]);
    ::close(feed[1]);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string out = dir.File("out.pdb");
    ::execl(TORIXCRAFT_CONVERT, TORIXCRAFT_CONVERT, "-", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(feed[0]);
  // Part of the text is sent and feed[1] stays open, so the converter keeps waiting for more
  // instead of finishing.
  const std::string half = kPdb.substr(0, 40);
  ASSERT_EQ(::write(feed[1], half.data(), half.size()), static_cast<ssize_t>(half.size()));

  // Wait until the child holds its copy open: a descriptor into TMPDIR, marked deleted.
  std::string held;
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  for (int attempt = 0; attempt < 500 && held.empty(); ++attempt) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fds, ignored)) {
      const std::string target = fs::read_symlink(entry.path(), ignored).string();
      // The trailing slash limits the match to files inside tmp, so other open descriptors, such
      // as the pipe, are passed over.
      if (target.starts_with(tmp + "/")) held = target;
    }
    if (held.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // This also fails when nothing was found within the roughly 5 seconds of polling, as held is
  // then still empty.
  EXPECT_TRUE(held.ends_with(" (deleted)")) << held;
  // The copy is open at this moment and yet the folder lists nothing, so there is no name left to
  // clean up.
  EXPECT_TRUE(IsEmptyFolder(tmp));

  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(feed[1]);
  // The writing end is closed only after waitpid, so an end of input cannot have ended the run; it
  // must have been the signal.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(IsEmptyFolder(tmp));
}

}  // namespace
}  // namespace torix
