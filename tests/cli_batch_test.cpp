// torixcraft-convert -o DIR INPUT...: how outputs are named, what folders stand for,
// the report and its order, exit statuses of mixed batches, refusals that come before
// anything is written, and parallel runs that write exactly what single runs write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli_support.h"
#include "tests/fault_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;
using test::Convert;
using test::Quote;

// Two atoms, so each report of this input says "Converted 2 atoms". It has no END line; the one
// checked for in an output is added by the converter.
const std::string kPdb = test::CrLfLines({
    "COMPND    BATCH",
    "ATOM      1 C    MOL     1       1.500   2.000   3.000  1.00  0.00",
    "ATOM      2 O    MOL     1       0.000   0.000   0.000  1.00  0.00",
});
const std::string kUnknown = "hello\r\n";
const std::string kBad = kPdb + "ATOM      3 C    MOL     1       x\r\n";

// A scratch folder the commands run in, so that paths in the report are short and
// relative.
class CliBatch : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so no test sees another's files. Runs within
  // one test do share the folder, and outputs of earlier runs are still there for later ones.
  test::ScratchDir dir;

  // Takes a path relative to the scratch folder, makes the folders above it and hands the same
  // path back, so that a call can stand directly in a list of inputs.
  std::string Put(const std::string& name, const std::string& bytes) {
    fs::create_directories((dir.Path() / name).parent_path());
    dir.Write(name, bytes);
    return name;
  }
  std::string PutExample(const std::string& folder, const std::string& name) {
    return Put(folder + "/" + name, test::ReadFile(test::ExamplePath(name)));
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir.File(name)); }
  // The shell splits args, so a test can pass an empty argument by writing '' in it. The prefix
  // comes after the cd and applies to the converter alone, which is how one test runs it under
  // another user.
  test::ShellRun Run(const std::string& args, const std::string& prefix = "") {
    return test::RunShell(
        dir, "cd " + Quote(dir.Path().string()) + " && " + prefix + Convert() + " " + args);
  }
  // Every file under the scratch folder but the ones RunShell itself writes.
  std::map<std::string, std::string> Files() const {
    // A snapshot taken before the first run lacks these three files and one taken after it has
    // them. Without the erase, two snapshots around a run would differ even when the converter
    // wrote nothing. Erasing a name that is absent does nothing.
    auto files = test::Snapshot(dir.Path());
    for (const char* own : {"command.sh", "stdout.txt", "stderr.txt"}) files.erase(own);
    return files;
  }
};

// The stems all differ, so the five can go into one output folder, where each output is named by
// its stem and the extension of the target layout. The names are in byte order, the order in which
// a folder is expanded.
const char* const kExamples[] = {"model.in", "quartz.alc", "rocksalt.crs", "run.out", "silica.pdb"};

TEST_F(CliBatch, FoldersStandForTheirFilesInNameOrderAndTheReportFollowsTheInputs) {
  for (const char* name : kExamples) PutExample("in", name);
  Put("in/Zeta.pdb", kPdb);       // upper case sorts before lower case, byte by byte
  Put("in/sub/inner.pdb", kPdb);  // a folder inside a folder is not entered
  Put("first.pdb", kPdb);
  // first.pdb is reported first because it is named first; sorting happens inside a folder, not
  // across the arguments. The total of 7 is the five examples, Zeta.pdb and first.pdb, without
  // in/sub/inner.pdb.
  const test::ShellRun run = Run("-t crystal -o out first.pdb in");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "first.pdb -> out/first.crs: Converted 2 atoms to TORIX format.\n"
            "in/Zeta.pdb -> out/Zeta.crs: Converted 2 atoms to TORIX format.\n"
            "in/model.in -> out/model.crs: Converted 6 atoms to TORIX format.\n"
            "in/quartz.alc -> out/quartz.crs: Converted 7 atoms to TORIX format.\n"
            "in/rocksalt.crs -> out/rocksalt.crs: Converted 8 atoms to TORIX format.\n"
            "in/run.out -> out/run.crs: Converted 8 atoms to TORIX format.\n"
            "in/silica.pdb -> out/silica.crs: Converted 6 atoms to TORIX format.\n"
            "7 converted\n");
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir.File("out")))
    written.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before the comparison. An exact
  // list also shows that no inner.crs was written.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Zeta.crs", "first.crs", "model.crs", "quartz.crs",
                                               "rocksalt.crs", "run.crs", "silica.crs"}));
}

// The output drops the input's folder and its last extension, then takes the extension of the
// target layout: data/run1.out becomes out/run1.alc for alchemy. The folder is given as "out/"
// here, so a trailing slash must work too.
TEST_F(CliBatch, OneInputAndEveryLayoutNameTheOutputAfterTheInput) {
  Put("data/run1.out", test::ReadFile(test::ExamplePath("run.out")));
  Put("data/noext", kPdb);
  const struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"alchemy", "run1.out -> out/run1.alc"},
      {"pdb", "run1.out -> out/run1.pdb"},
      {"crystal", "run1.out -> out/run1.crs"},
  };
  for (const auto& c : cases) {
    const test::ShellRun run = Run(std::string("-q -t ") + c.format + " -o out/ data/run1.out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 converted\n");  // -q: the summary only
    // Searching for "out/" with the slash passes over the "out" of "run1.out", which is followed
    // by a space. From "run1.out -> out/run1.alc" it leaves "out/run1.alc".
    const std::string output = std::string(c.expected).substr(std::string(c.expected).find("out/"));
    EXPECT_TRUE(fs::is_regular_file(dir.File(output))) << output;
  }
  // Without -t the output is a PDB file, and a name that has no extension simply gets ".pdb"
  // added.
  const test::ShellRun noExtension = Run("-o out data/noext");
  EXPECT_EQ(noExtension.out,
            "data/noext -> out/noext.pdb: Converted 2 atoms to PDB format.\n1 converted\n");
}

TEST_F(CliBatch, AFailureDoesNotStopTheOthersAndEachGoesToStderrInInputOrder) {
  Put("bad.pdb", kBad);
  Put("unknown.txt", kUnknown);
  Put("blocked.pdb", kPdb);
  fs::create_directories(dir.File("out/blocked.pdb"));  // a folder where the output goes
  Put("good.pdb", kPdb);
  // missing.pdb is never created. Each of the first four inputs fails in its own way, and the good
  // one comes last, so it is converted only if none of those failures ends the batch.
  const std::string args = "-o out bad.pdb unknown.txt missing.pdb blocked.pdb good.pdb";
  const std::string summary =
      "1 converted, 1 not recognised, 1 stopped at a bad line, 1 I/O error, 1 not an existing "
      "file\n";
  // The second pass runs over the outputs of the first and must give the same results. With -q the
  // line of the good file goes away, while the summary and everything on stderr stay.
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    const test::ShellRun run = Run((quiet ? "-q " : "") + args);
    EXPECT_EQ(run.status, 4);  // the highest: stopped at a bad line
    EXPECT_EQ(
        run.out,
        (quiet ? "" : "good.pdb -> out/good.pdb: Converted 2 atoms to PDB format.\n") + summary);
    // Only the start of this line is compared here, up to the columns. The reason that follows is
    // left open, and the end of the line is looked for separately below.
    const std::string stopped =
        "bad.pdb -> out/bad.pdb: conversion stopped: line 4, columns 31-38: ";
    ASSERT_EQ(run.err.substr(0, stopped.size()), stopped) << run.err;
    // Everything after the first line, which belongs to bad.pdb. If there were no newline, npos +
    // 1 would wrap to 0 and the whole text would be compared, so the mismatch would show it all.
    const std::string rest = run.err.substr(run.err.find('\n') + 1);
    EXPECT_EQ(rest,
              "unknown.txt -> out/unknown.pdb: not a PDB, Alchemy, TORIX crystal, TORIX input, "
              "TORIX output, XYZ, POSCAR or CIF file; the output was left empty\n"
              "missing.pdb: not an existing file\n"
              "blocked.pdb -> out/blocked.pdb: 'out/blocked.pdb' is a folder, not a file\n");
    EXPECT_NE(run.err.find("; the output keeps the lines written before it\n"), std::string::npos);
    EXPECT_EQ(Read("out/unknown.pdb"), "");
    EXPECT_TRUE(Read("out/good.pdb").ends_with("END\r\n"));
    EXPECT_TRUE(Read("out/bad.pdb").starts_with("COMPND"));  // keeps what came before
  }
}

TEST_F(CliBatch, WarningsAndTheLineEndNoteFollowTheirInputEvenWhenQuiet) {
  Put("wide.pdb", test::CrLfLines({"COMPND    WIDE",
                                   "ATOM      1 C    MOL     1    12345.67   2.000   3.000"}));
  Put("lf.pdb", "HEADER    LF\nCOMPND    LF\n");
  Put("good.pdb", kPdb);
  const std::string warning =
      "wide.pdb -> out/wide.pdb: warning: 1 atom line has a coordinate wider than its 8 columns "
      "(line 22, x = 12345.670); PDB readers will misread that line\n";
  // The note is about how the input was read, so it names the input alone, without an output. It
  // does not count as a warning: the summary says "1 with warnings" although two messages were
  // printed.
  const std::string note =
      "lf.pdb: note: it has LF line ends but no CR, so --line-ends cr reads it as one single "
      "line; leave --line-ends out to end its lines at LF\n";
  const test::ShellRun loud = Run("--line-ends cr -o out wide.pdb lf.pdb good.pdb");
  EXPECT_EQ(loud.status, 0);  // warnings and notes leave the status as it is
  EXPECT_EQ(loud.err, warning + note);
  EXPECT_TRUE(loud.out.starts_with("wide.pdb -> out/wide.pdb: Converted 1 atoms to PDB format.\n"))
      << loud.out;
  EXPECT_TRUE(loud.out.ends_with("3 converted, 1 with warnings\n")) << loud.out;
  const test::ShellRun quiet = Run("-q --line-ends cr -o out wide.pdb lf.pdb good.pdb");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, warning + note);
  EXPECT_EQ(quiet.out, "3 converted, 1 with warnings\n");
  // Without --line-ends cr the LF file's lines end at LF, and nothing is noted.
  const test::ShellRun automatic = Run("-q -o out lf.pdb");
  EXPECT_EQ(automatic.err, "");
}

TEST_F(CliBatch, ExitStatusIsTheHighestAnyInputWouldGiveAlone) {
  Put("good.pdb", kPdb);
  Put("bad.pdb", kBad);
  Put("unknown.txt", kUnknown);
  Put("blocked.pdb", kPdb);
  fs::create_directories(dir.File("out/blocked.pdb"));
  const struct {
    const char* inputs;
    int status;
  } cases[] = {
      {"good.pdb", 0},
      {"missing.pdb good.pdb", 2},
      {"blocked.pdb good.pdb", 1},
      {"blocked.pdb missing.pdb", 2},
      {"good.pdb unknown.txt missing.pdb", 3},
      {"unknown.txt bad.pdb blocked.pdb", 4},
      {"bad.pdb good.pdb", 4},
  };
  for (const auto& c : cases) {
    const test::ShellRun run = Run(std::string("-q -o out ") + c.inputs);
    EXPECT_EQ(run.status, c.status) << c.inputs << "\n" << run.err;
  }
}

TEST_F(CliBatch, ParallelRunsWriteTheBytesAndStatusTextsOfSingleRuns) {
  std::vector<std::string> inputs;
  for (const char* name : kExamples) inputs.push_back(PutExample("in", name));
  inputs.push_back(Put("in/bad.pdb", kBad));
  inputs.push_back(Put("in/unknown.txt", kUnknown));
  std::string large = "COMPND    LARGE\r\n";
  // Pads the serial number to five characters so that the later columns stay in place: 7 becomes
  // four blanks and "7". The remainder keeps the number at five digits at most; with six, the
  // unsigned 5 - size would wrap to a huge length.
  for (int i = 1; i <= 20000; ++i)
    large += "ATOM  " + std::string(5 - std::to_string(i % 100000).size(), ' ') +
             std::to_string(i % 100000) + " C    MOL     1       1.250  -2.500   3.750\r\n";
  // Being put at the front, it makes this list differ from the byte order in which the batch
  // expands the folder. That does no harm, because each input's lines are searched for in the
  // batch's text and not compared by position.
  inputs.insert(inputs.begin(), Put("in/large.pdb", large));  // finishes after the small ones
  for (const std::string options : {"-t alchemy", "-t pdb -z", "-t crystal -x"}) {
    SCOPED_TRACE(options);
    // Both folders are removed so that every file compared below comes from this pass. The batch
    // makes its folder itself through -o; the one for the single runs has to be made here.
    fs::remove_all(dir.File("batch"));
    fs::remove_all(dir.File("single"));
    const test::ShellRun batch = Run(options + " -j 2 -o batch in");
    fs::create_directories(dir.File("single"));
    for (const std::string& input : inputs) {
      const std::string name = fs::path(input).filename().string();
      const std::string stem = name.substr(0, name.rfind('.'));
      const std::string ext = options.find("alchemy") != std::string::npos ? ".alc"
                              : options.find("pdb") != std::string::npos   ? ".pdb"
                                                                           : ".crs";
      const test::ShellRun single = Run(options + " " + input + " single/" + stem + ext);
      // Compared whatever the status was, so the partial output of bad.pdb and the empty one of
      // unknown.txt must match as well.
      EXPECT_TRUE(test::SameBytes(Read("single/" + stem + ext), Read("batch/" + stem + ext)))
          << name;
      const std::string label = input + " -> batch/" + stem + ext + ": ";
      // On success the single run's stdout is its status text with the newline. Behind the label
      // it forms the whole line of the batch, such as "in/run.out -> batch/run.crs: Converted 8
      // atoms to TORIX format."
      if (single.status == 0) {
        EXPECT_NE(batch.out.find(label + single.out), std::string::npos) << batch.out;
      }
      // Each warning of the single run follows the input's line in the batch.
      const std::string prefix = "torixcraft-convert: warning: ";
      for (std::size_t at = single.err.find(prefix); at != std::string::npos;
           at = single.err.find(prefix, at + 1)) {
        // The message from behind the program's prefix up to the end of its line. The batch prints
        // the same message with the input's label in place of the program name.
        const std::string text =
            single.err.substr(at + prefix.size(), single.err.find('\n', at) - at - prefix.size());
        EXPECT_NE(batch.err.find(label + "warning: " + text + "\n"), std::string::npos)
            << batch.err;
      }
    }
    EXPECT_EQ(batch.status, 4);
    // The crystal layout takes at most 9,999 atoms: large.pdb gives a warning there.
    const bool crystal = options.find("crystal") != std::string::npos;
    // Eight inputs: the five examples and large.pdb convert, unknown.txt is not recognised and
    // bad.pdb stops, which also gives the status 4.
    EXPECT_TRUE(batch.out.ends_with("6 converted, 1 not recognised, 1 stopped at a bad line" +
                                    std::string(crystal ? ", 1 with warnings" : "") + "\n"))
        << batch.out;
    // Checks both directions: the crystal layout must give a warning, and the other two layouts
    // must give none.
    EXPECT_EQ(batch.err.find("warning") != std::string::npos, crystal) << batch.err;
  }
}

TEST_F(CliBatch, ClashesAreRefusedBeforeAnythingIsWritten) {
  Put("a/run.out", kPdb);
  Put("a/run.in", kPdb);
  Put("b/run.out", kPdb);
  Put("a/x.pdb", kPdb);
  Put("a/other.crs", kPdb);
  Put("a/y.in", kPdb);
  Put("a/s.out", kPdb);
  // This also creates the folder "out", which has to exist before the two links below can be made
  // in it.
  Put("out/keep.txt", "earlier");
  // The links make an output the same file as an input under a path that looks unrelated, so
  // comparing path texts would miss the clash. The symlink's target is relative to the folder the
  // link is in, so "../a/s.out" leads from "out" to a/s.out.
  fs::create_hard_link(dir.File("a/other.crs"), dir.File("out/y.pdb"));
  fs::create_symlink("../a/s.out", dir.File("out/s.pdb"));
  // Two inputs that share one output give status 2; an output that is itself an input gives 1. For
  // the folders a and b, three inputs lead to fresh/run.pdb: a/run.in, a/run.out and b/run.out.
  // The message expected is one of those pairs, and as it is searched for, others may stand beside
  // it.
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"-o fresh a/run.out b/run.out", 2,
       "'a/run.out' and 'b/run.out' would both be written to 'fresh/run.pdb'"},
      {"-o fresh a/run.in a/run.out", 2,
       "'a/run.in' and 'a/run.out' would both be written to 'fresh/run.pdb'"},
      {"-o fresh a/run.out ./a/run.out", 2,
       "'a/run.out' and './a/run.out' would both be written to 'fresh/run.pdb'"},
      {"-o fresh a b", 2, "'a/run.in' and 'b/run.out' would both be written to 'fresh/run.pdb'"},
      {"-o a a/x.pdb", 1, "'a/x.pdb' would be overwritten by its own output 'a/x.pdb'"},
      {"-o ./a/ a/x.pdb", 1, "'a/x.pdb' would be overwritten by its own output './a/x.pdb'"},
      {"-o out a/y.in a/other.crs", 1,
       "'a/y.in' would be written to 'out/y.pdb', which is the input 'a/other.crs'"},
      {"-o out a/s.out", 1, "'a/s.out' would be overwritten by its own output 'out/s.pdb'"},
  };
  // Taken once, before the first case. As no case may change anything, the same snapshot serves
  // them all, and it covers contents as well as names.
  const auto before = Files();
  for (const auto& c : cases) {
    const test::ShellRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find("torixcraft-convert: " + c.message + "\n"), std::string::npos)
        << c.args << "\n"
        << run.err;
    EXPECT_TRUE(run.err.ends_with("torixcraft-convert: nothing was converted\n")) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before) << c.args;  // the folder "fresh" was not even made
  }
}

TEST_F(CliBatch, TheOutputFolderIsMadeWithItsParentsButMustBeAFolder) {
  Put("in.pdb", kPdb);
  Put("plain", "a file");
  const test::ShellRun made = Run("-q -o new/deeper/out in.pdb");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(dir.File("new/deeper/out/in.pdb")));
  const test::ShellRun file = Run("-o plain in.pdb");
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err,
            "torixcraft-convert: 'plain' is not a folder\n"
            "torixcraft-convert: nothing was converted\n");
  // Here a parent of the folder is a plain file, so the folder cannot be made. That is an I/O
  // error with status 1, whereas naming the file itself as the folder gives 2.
  const test::ShellRun under = Run("-o plain/out in.pdb");
  EXPECT_EQ(under.status, 1);
  EXPECT_EQ(under.err, "torixcraft-convert: Invalid filename: plain/out\n");
  EXPECT_EQ(Read("plain"), "a file");
}

TEST_F(CliBatch, AnEmptyFolderConvertsNothingAndSaysSo) {
  fs::create_directories(dir.File("empty"));
  // A folder without files is a valid input and gives status 0, unlike giving no INPUT at all,
  // which is a usage error.
  const test::ShellRun run = Run("-o out empty");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "0 converted\n");
}

TEST_F(CliBatch, AFolderThatCannotBeListedIsAnIoErrorBeforeAnythingIsWritten) {
  const auto ordinary = test::OrdinaryUserPrefix();
  // Permissions do not stop root from listing a folder, so the test needs a way to run the
  // converter as an ordinary user and is skipped when there is none.
  if (!ordinary) GTEST_SKIP() << "root cannot give up its rights here";
  // Opens the scratch folder to that user, so that "out" could be made there. Otherwise its
  // absence at the end would prove nothing.
  fs::permissions(dir.Path(), fs::perms::all);
  Put("locked/in.pdb", kPdb);
  Put("open.pdb", kPdb);
  // Listing a folder needs the read permission, which is left out here. This comes after Put,
  // which still has to write the file inside.
  fs::permissions(dir.File("locked"), fs::perms::owner_write | fs::perms::owner_exec);
  const test::ShellRun run = Run("-o out open.pdb locked", *ordinary);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "torixcraft-convert: File access denied: locked\n");
  // open.pdb is named before the locked folder and could be converted, yet nothing is written: all
  // folders are listed before the output folder is made.
  EXPECT_FALSE(fs::exists(dir.File("out")));
}

TEST_F(CliBatch, UsageErrors) {
  Put("in.pdb", kPdb);
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"-o out", "expected at least one INPUT after -o DIR"},
      {"-o out - in.pdb", "'-' (standard input) cannot be one of many inputs"},
      {"-o out --identify in.pdb", "--identify takes one INPUT and no -o"},
      {"-o '' in.pdb", "option -o needs a folder, not ''"},
      {"--output-dir - in.pdb", "option --output-dir needs a folder, not '-'"},
      {"-o", "option -o needs a value"},
      {"-j 0 -o out in.pdb", "the number of jobs must be a whole number from 1 to 1024, not '0'"},
      {"-j 1025 -o out in.pdb", "not '1025'"},
      {"--jobs 2x -o out in.pdb", "not '2x'"},
      {"-j -1 -o out in.pdb", "not '-1'"},
      {"-j '' -o out in.pdb", "not ''"},
      {"in.pdb a.pdb b.pdb",
       "expected INPUT and OUTPUT (to convert several files, name a "
       "folder for them with -o DIR)"},
  };
  // in.pdb exists, so the status 2 comes from the arguments and not from a missing file. The
  // messages are searched for as parts, which lets the later job counts name just the rejected
  // value. The values 0 and 1025 lie just outside the allowed range.
  for (const auto& c : cases) {
    const test::ShellRun run = Run(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
    EXPECT_FALSE(fs::exists(dir.File("out"))) << c.args;
  }
}

TEST_F(CliBatch, ProgressIsNotDrawnWhenStderrIsNoTerminal) {
  for (int i = 0; i < 50; ++i) Put("in/" + std::to_string(i) + ".pdb", kPdb);
  // RunShell sends stderr to a file, so it is no terminal. Fifty inputs on two jobs give progress
  // plenty of occasions to appear, and stderr must still be empty.
  const test::ShellRun run = Run("-q -j 2 -o out in");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "50 converted\n");
}

}  // namespace
}  // namespace torix
