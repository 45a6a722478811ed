// File-system faults through torixcraft-convert: the exit status, the message on
// stderr, and what is left on disk. Every case also proves that no file other than
// the output was created or changed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/fault_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;

// Runs the converter through the shell against scratch folders in which a file-system fault has
// been arranged, and checks its exit status, its streams and the folder afterwards. In the first
// test a table drives everything: setUp builds the folder and returns the arguments, a snapshot is
// taken, the converter runs, and the snapshot with the listed changes applied must equal the
// folder. The second test names the input file by other paths as the output, and compares one
// snapshot from before its runs with one from after them.
const std::string kPdb = test::CrLfLines({
    "COMPND    FAULTS",
    "ATOM      1 C    MOL     1       1.000   2.000   3.000",
});

// Single quotes keep the shell from splitting or expanding the text. A single quote inside it
// would end the quoting early, so the paths must not contain one.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs `prefix` + the converter + `args`; its stdout and stderr go to files outside
// the folder under test.
CliRun RunConvert(const std::string& prefix, const std::string& args) {
  // One folder serves all calls. The shell truncates both files at each run, so they are read back
  // before returning and the next run cannot mix with this one.
  static const test::ScratchDir streams;
  const std::string out = streams.File("stdout"), err = streams.File("stderr");
  const std::string command =
      prefix + Quote(TORIXCRAFT_CONVERT) + " -q " + args + " >" + Quote(out) + " 2>" + Quote(err);
  const int raw = std::system(command.c_str());
  // system() gives a wait status, not an exit code: on Linux exit code 2 arrives as 512, so it has
  // to be unpacked. -1 means no normal exit and matches no expected status.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::ReadFile(out), test::ReadFile(err)};
}

struct FaultCase {
  std::string name;
  // Permission bits do not stop root, so a case that relies on denied access has to run without
  // root's rights.
  bool asOrdinaryUser;
  // Prepares the folder and returns the arguments (input and output).
  std::function<std::string(const test::ScratchDir&)> setUp;
  int status;
  std::string message;  // part of stderr
  // The expected change on disk: file name and its bytes ("" empty, "-" removed).
  std::map<std::string, std::string> changes;
};

// 40000 atom lines of 56 bytes make about 2.2 MB, so that writing fails while atoms are still
// being read. With the two short lines of kPdb the failure shows only at the final write-out.
const std::string kLarge = [] {
  std::string text = "COMPND    LARGE\r\n";
  for (int i = 0; i < 40000; ++i)
    text += "ATOM      1 C    MOL     1       1.000   2.000   3.000\r\n";
  return text;
}();

TEST(CliFault, ExitStatusMessageAndWhatIsLeftOnDisk) {
  const FaultCase cases[] = {
      {"full disk, only the final write-out fails",
       false,
       [](const auto& d) { return Quote(d.Write("in.pdb", kPdb)) + " /dev/full"; },
       1,
       "Disk full: /dev/full",
       {}},
      {"full disk, the reader stops mid-way",
       false,
       [](const auto& d) { return Quote(d.Write("in.pdb", kLarge)) + " /dev/full"; },
       1,
       "Disk full: /dev/full",
       {}},
      {"read-only output file",
       true,
       [](const auto& d) {
         const auto out = d.Write("out.pdb", "earlier result");
         // The mode is replaced, not added to: the file ends as 0404, which nobody but root may
         // write.
         fs::permissions(out, fs::perms::owner_read | fs::perms::others_read);
         return Quote(d.Write("in.pdb", kPdb)) + " " + Quote(out);
       },
       1,
       "File access denied: ",
       {}},
      {"read-only output folder",
       true,
       [](const auto& d) {
         fs::create_directory(d.File("locked"));
         // Mode 0505 keeps the search bit, so the path can still be followed and it is the
         // creation of out.pdb that is denied.
         fs::permissions(d.File("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
         return Quote(d.Write("in.pdb", kPdb)) + " " + Quote(d.File("locked/out.pdb"));
       },
       1,
       "File access denied: ",
       {}},
      {"unreadable input",
       true,
       [](const auto& d) {
         const auto in = d.Write("in.pdb", kPdb);
         // The output is expected to exist and be empty in this case, because it is opened
         // although the input cannot be read.
         fs::permissions(in, fs::perms::none);
         return Quote(in) + " " + Quote(d.File("out.pdb"));
       },
       1,
       "File access denied: ",
       {{"out.pdb", ""}}},
      {"input that fails on the first read",
       false,
       [](const auto& d) { return "/proc/self/mem " + Quote(d.File("out.pdb")); },
       1,
       "I/O error 5: /proc/self/mem",
       {{"out.pdb", ""}}},
      {"input that is a folder",
       false,
       [](const auto& d) {
         fs::create_directory(d.File("folder"));
         return Quote(d.File("folder")) + " " + Quote(d.File("out.pdb"));
       },
       2,
       "is a folder, not a file",
       {}},
      {"output in a missing folder",
       false,
       [](const auto& d) {
         return Quote(d.Write("in.pdb", kPdb)) + " " + Quote(d.File("gone/out.pdb"));
       },
       1,
       "the folder '",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    // The converter may run as another user than the one who made the folder, and that user must
    // be able to create out.pdb in it.
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string args = c.setUp(dir);
    std::string prefix;
    if (c.asOrdinaryUser) {
      const auto ordinary = test::OrdinaryUserPrefix();
      // As root the fault would not occur and the case would fail for the wrong reason, so it is
      // skipped with a note.
      if (!ordinary) {
        std::cout << "[ SKIPPED  ] " << c.name << ": root cannot give up its rights here\n";
        continue;
      }
      prefix = *ordinary;
    }
    // Taken after setUp, so the prepared files count as already there and only the converter's own
    // effects show up.
    auto expected = test::Snapshot(dir.Path());
    const CliRun run = RunConvert(prefix, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // -q suppresses the status line, so nothing may appear on stdout.
    EXPECT_EQ(run.out, "");
    // An entry such as {"out.pdb", ""} demands an empty new file. Whole snapshots are compared, so
    // an unlisted extra file or a changed input fails as well.
    for (const auto& [name, bytes] : c.changes) {
      if (bytes == "-")
        expected.erase(name);
      else
        expected[name] = bytes;
    }
    EXPECT_EQ(test::Snapshot(dir.Path()), expected);
  }
}

TEST(CliFault, SameFileGuardRefusesLinksAndOtherSpellingsAndTouchesNothing) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  fs::create_directory(dir.File("sub"));
  fs::create_hard_link(in, dir.File("hard.pdb"));
  fs::create_symlink(in, dir.File("soft.pdb"));
  // The link points back at its own folder, so linked/in.pdb reaches the input through a directory
  // link, with no link on the file itself.
  fs::create_directory_symlink(dir.Path(), dir.File("linked"));
  const auto before = test::Snapshot(dir.Path());
  for (const std::string& out :
       {dir.File("hard.pdb"), dir.File("soft.pdb"), dir.File("./in.pdb"), dir.File("sub/../in.pdb"),
        dir.File("linked/in.pdb"), dir.Path().string() + "//in.pdb"}) {
    const CliRun run = RunConvert("", Quote(in) + " " + Quote(out));
    EXPECT_EQ(run.status, 1) << out;
    EXPECT_NE(run.err.find("The output file is the input file"), std::string::npos) << run.err;
  }
  // A relative "./" spelling, from inside the folder.
  const CliRun relative =
      RunConvert("cd " + Quote(dir.Path().string()) + " && ", "in.pdb ./in.pdb");
  EXPECT_EQ(relative.status, 1) << relative.err;
  // One comparison covers all seven runs: had any of them truncated the input, its bytes would
  // differ here.
  EXPECT_EQ(test::Snapshot(dir.Path()), before);
}

}  // namespace
}  // namespace torix
