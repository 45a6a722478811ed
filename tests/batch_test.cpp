// The pieces of a batch on their own: the naming rule, the option parser's batch
// form, the worker pool's ordering, and the report's lines and summary.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "cli/batch_plan.h"
#include "cli/batch_report.h"
#include "cli/batch_run.h"
#include "cli/options.h"
#include "cli/output_name.h"
#include "cli/terminal_progress.h"
#include "tests/test_support.h"

namespace torix::cli {
namespace {

namespace fs = std::filesystem;

// The naming rule, for every save type. The window proposes the same names for every
// case where its own rule leaves a name before the extension (see the window's tests).
TEST(OutputName, ReplacesTheExtensionOrAddsOne) {
  // One input name and the name expected for each save type. The last dot starts the extension,
  // unless it is the first character: ".hidden" keeps its whole name, while "..double" is cut at
  // its second dot and leaves ".". A name that already has the target extension, such as
  // "silica.pdb" saved as PDB, comes back unchanged.
  const struct {
    const char* input;
    const char* alchemy;
    const char* pdb;
    const char* crystal;
  } cases[] = {
      {"run1.out", "run1.alc", "run1.pdb", "run1.crs"},
      {"model.in", "model.alc", "model.pdb", "model.crs"},
      {"silica.pdb", "silica.alc", "silica.pdb", "silica.crs"},
      {"RUN.OUT", "RUN.alc", "RUN.pdb", "RUN.crs"},
      {"archive.tar.gz", "archive.tar.alc", "archive.tar.pdb", "archive.tar.crs"},
      {"trailing.", "trailing.alc", "trailing.pdb", "trailing.crs"},
      {"noext", "noext.alc", "noext.pdb", "noext.crs"},
      {".hidden", ".hidden.alc", ".hidden.pdb", ".hidden.crs"},
      {"..double", "..alc", "..pdb", "..crs"},
      {"a b.c d", "a b.alc", "a b.pdb", "a b.crs"},
      {"caf\xc3\xa9.xyz", "caf\xc3\xa9.alc", "caf\xc3\xa9.pdb", "caf\xc3\xa9.crs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputFileName(c.input, SaveType::Alchemy), c.alchemy) << c.input;
    EXPECT_EQ(OutputFileName(c.input, SaveType::Pdb), c.pdb) << c.input;
    EXPECT_EQ(OutputFileName(c.input, SaveType::Crystal), c.crystal) << c.input;
  }
}

TEST(OutputName, BaseNameAndJoinPath) {
  EXPECT_EQ(BaseName("data/runs/run1.out"), "run1.out");
  EXPECT_EQ(BaseName("run1.out"), "run1.out");
  EXPECT_EQ(BaseName("/run1.out"), "run1.out");
  EXPECT_EQ(BaseName("a.d/run"), "run");  // a dot in a folder's name opens no extension
  // The folder is taken off before the extension is replaced, so the dot in "a.d" plays no part
  // and "run" simply gains ".pdb".
  EXPECT_EQ(OutputFileName(BaseName("a.d/run"), SaveType::Pdb), "run.pdb");
  EXPECT_EQ(JoinPath("out", "a.pdb"), "out/a.pdb");
  // A slash is added only where the folder does not already end in one, which also keeps the root
  // from becoming "//a.pdb".
  EXPECT_EQ(JoinPath("out/", "a.pdb"), "out/a.pdb");
  EXPECT_EQ(JoinPath("/", "a.pdb"), "/a.pdb");
}

TEST(BatchOptions, ParsesTheBatchForm) {
  std::string error;
  // Inputs may stand between options, and "--" ends the options, so "-b.in" after it is an input
  // in spite of its dash. Inputs keep their command-line order.
  const auto options = ParseOptions(
      {"-t", "crystal", "-j", "3", "a.out", "--output-dir", "out", "--", "-b.in"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->outputDir, "out");
  EXPECT_EQ(options->jobs, 3);
  EXPECT_EQ(options->inputs, (std::vector<std::string>{"a.out", "-b.in"}));
  EXPECT_EQ(options->saveType, SaveType::Crystal);

  const auto one = ParseOptions({"-o", "out", "a.out"}, error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->jobs, 0);  // one per processor
  EXPECT_EQ(one->inputs, (std::vector<std::string>{"a.out"}));

  // -j means something only with -o: refused without it, as --compress is.
  EXPECT_FALSE(ParseOptions({"-j", "4", "-", "-"}, error));
  EXPECT_EQ(error, "-j goes with -o DIR: it sets how many of its inputs convert at once");
  // Without -o the two names are one input and one output, and outputDir stays unset; that is how
  // the two forms are told apart.
  const auto single = ParseOptions({"-", "-"}, error);
  ASSERT_TRUE(single) << error;
  EXPECT_FALSE(single->outputDir);
  EXPECT_EQ(single->input, "-");
  EXPECT_EQ(single->output, "-");

  EXPECT_EQ(ParseOptions({"--jobs", "1024", "-o", "o", "a"}, error)->jobs, 1024);
  // Refused in turn: "-" among a batch's inputs, a batch with no input, a job count with a sign,
  // and a job count of twenty digits, which is too large even for 64 bits.
  EXPECT_FALSE(ParseOptions({"-o", "o", "a", "-"}, error));
  EXPECT_FALSE(ParseOptions({"-o", "o"}, error));
  EXPECT_FALSE(ParseOptions({"-j", "+2", "-o", "o", "a"}, error));
  EXPECT_FALSE(ParseOptions({"-j", "99999999999999999999", "-o", "o", "a"}, error));
}

TEST(BatchOptions, HelpFitsEightyColumns) {
  const std::string help = Usage();
  // Each pass measures one line without its newline, so 80 bytes pass and 81 fail. The walk relies
  // on the text ending in a newline, which brings at to help.size() and ends the loop.
  for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
    end = help.find('\n', at);
    EXPECT_LE(end - at, 80u) << help.substr(at, end - at);
  }
}

// --help is composed from the option rows and the save-type table; it must read as
// it always did, byte for byte.
TEST(BatchOptions, HelpReadsAsBefore) {
  // A wanted change to the help text needs help.txt changed with it, since a single differing
  // blank fails the comparison.
  EXPECT_EQ(Usage(), test::ReadFile(std::string(TORIXCRAFT_TEST_DATA) + "/help.txt"));
}

TEST(BatchReport, LinesForEveryResult) {
  const BatchItem item{"data/run1.out", "out/run1.pdb"};
  // The result is left at its default here, and the line shows that this default counts as
  // converted.
  FileReport converted;
  converted.statusText = "Converted 812 atoms to PDB format.";
  EXPECT_EQ(BatchLine(item, converted),
            "data/run1.out -> out/run1.pdb: Converted 812 atoms to PDB format.");
  // For a stopped file the line is built from stopReason, and the status text with its 0 atoms is
  // left out. It also tells the user that a partial output remains.
  FileReport stopped;
  stopped.result = FileResult::Stopped;
  stopped.statusText = "Converted 0 atoms to PDB format.";
  stopped.stopReason = "line 4, columns 31-38: 'x' is not a number";
  EXPECT_EQ(BatchLine(item, stopped),
            "data/run1.out -> out/run1.pdb: conversion stopped: line 4, columns 31-38: 'x' is "
            "not a number; the output keeps the lines written before it");
  FileReport unknown;
  unknown.result = FileResult::NotRecognised;
  EXPECT_EQ(BatchLine(item, unknown),
            "data/run1.out -> out/run1.pdb: not a PDB, Alchemy, TORIX crystal, TORIX input, "
            "TORIX output, XYZ, POSCAR or CIF file; the output was left empty");
  // It shares the "conversion stopped" wording with a bad line but ends differently, because
  // nothing was written. The two also share an exit status, so a script cannot tell them apart by
  // it.
  FileReport refused;
  refused.result = FileResult::CellRefused;
  refused.stopReason = "the cell's gamma of 120 degrees cannot be written";
  EXPECT_EQ(BatchLine(item, refused),
            "data/run1.out -> out/run1.pdb: conversion stopped: the cell's gamma of 120 degrees "
            "cannot be written; the output was left empty");
  EXPECT_EQ(ExitStatusOf(FileResult::CellRefused), ExitStatusOf(FileResult::Stopped));
  // An I/O error takes the place of the status text: the 812 converted atoms are not mentioned,
  // since the output cannot be relied on.
  FileReport failed;
  failed.result = FileResult::IoFailed;
  failed.statusText = "Converted 812 atoms to PDB format.";
  failed.ioError = "Disk full: out/run1.pdb";
  EXPECT_EQ(BatchLine(item, failed), "data/run1.out -> out/run1.pdb: Disk full: out/run1.pdb");
  // Only the input is named, as there is no conversion whose output could be of interest.
  FileReport missing;
  missing.result = FileResult::NotAFile;
  EXPECT_EQ(BatchLine(item, missing), "data/run1.out: not an existing file");
}

TEST(BatchReport, WarningsAndTheLineEndNoteFollowTheirInput) {
  const BatchItem item{"data/run1.out", "out/run1.pdb"};
  FileReport report;
  EXPECT_TRUE(BatchNotes(item, report).empty());
  // Each warning becomes a line of its own, in the order given and ahead of the line-end note. The
  // note names only the input, because it concerns how that file is read and not what was written.
  report.warnings = {"3 atom lines have a coordinate wider than its 8 columns", "second"};
  report.crRuleOnLfOnlyFile = true;
  EXPECT_EQ(BatchNotes(item, report),
            (std::vector<std::string>{
                "data/run1.out -> out/run1.pdb: warning: 3 atom lines have a coordinate wider "
                "than its 8 columns",
                "data/run1.out -> out/run1.pdb: warning: second",
                "data/run1.out: note: it has LF line ends but no CR, so --line-ends cr reads it "
                "as one single line; leave --line-ends out to end its lines at LF"}));
}

TEST(BatchReport, SummaryNamesConvertedAlwaysAndTheRestWhenTheyHappened) {
  BatchTally tally;
  EXPECT_EQ(tally.Summary(), "0 converted");
  // Builds a new report for each call and adds it the given number of times. A warned report
  // carries two warnings, so counting warnings instead of inputs would show in the total.
  auto add = [&](FileResult result, int times = 1, bool warned = false) {
    FileReport report;
    report.result = result;
    if (warned) report.warnings = {"a warning", "another"};
    for (int i = 0; i < times; ++i) tally.Add(report);
  };
  add(FileResult::Converted, 12);
  add(FileResult::NotRecognised);
  add(FileResult::Stopped);
  EXPECT_EQ(tally.Summary(), "12 converted, 1 not recognised, 1 stopped at a bad line");
  add(FileResult::IoFailed, 2);
  add(FileResult::NotAFile, 2);
  add(FileResult::NotRecognised);
  add(FileResult::Converted, 1, true);
  add(FileResult::Stopped, 1, true);  // inputs with warnings are counted, not warnings
  // The tally adds up over the whole test: 12 + 1 converted, 1 + 1 not recognised, 1 + 1 stopped.
  // The two warned inputs are counted under their result and once more under warnings, giving 2
  // and not 4.
  EXPECT_EQ(tally.Summary(),
            "13 converted, 2 not recognised, 2 stopped at a bad line, 2 I/O errors, 2 not "
            "existing files, 2 with warnings");
  // Cell refusals stand between the stopped files and the I/O errors, and their wording changes
  // from "its cell" for one to "their cells" for two.
  add(FileResult::CellRefused);
  EXPECT_NE(tally.Summary().find("2 stopped at a bad line, 1 refused for its cell, 2 I/O"),
            std::string::npos)
      << tally.Summary();
  add(FileResult::CellRefused);
  EXPECT_NE(tally.Summary().find(", 2 refused for their cells,"), std::string::npos)
      << tally.Summary();
}

const std::string kPdb = test::CrLfLines({
    "COMPND    POOL",
    "ATOM      1 C    MOL     1       1.500   2.000   3.000  1.00  0.00",
});

class BatchPool : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  // BatchWork keeps a pointer to this vector, so it must be filled before RunBatch and left alone
  // until that returns.
  std::vector<BatchItem> items;

  // Writes each input to the scratch folder but only names its output, so an output found later
  // was made by the run.
  void AddItems(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = "in" + std::to_string(i) + ".pdb";
      items.push_back({dir.Write(name, kPdb), dir.File("out" + std::to_string(i) + ".pdb")});
    }
  }
};

// The first input is held back until a later one has finished; its report still comes
// first, and the later ones wait for it.
TEST_F(BatchPool, ReportsComeInInputOrderWhateverTheFinishingOrder) {
  AddItems(6);
  std::mutex mutex;
  std::condition_variable released;
  bool laterOneFinished = false;
  std::set<std::thread::id> threads;
  std::vector<std::size_t> order;
  std::vector<std::size_t> progress;

  BatchWork work;
  work.items = &items;
  work.jobs = 2;
  // This is called on the worker threads, so the set of thread ids is guarded. The inner block
  // gives the lock up before the hook is installed.
  work.configure = [&](Converter& converter, const BatchItem& item) {
    {
      const std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    // The first input is recognised by its address, which works only while the pool passes on the
    // vector's own elements and not copies.
    if (&item != &items[0]) return;
    converter.afterOutputCreated = [&] {
      std::unique_lock lock(mutex);
      // Waiting gives up the mutex, so the other worker and the progress callback can go on. The
      // predicate covers a wake-up that came before the wait began, and the 20 seconds keep a
      // broken pool from hanging the test for good.
      released.wait_for(lock, std::chrono::seconds(20), [&] { return laterOneFinished; });
    };
  };
  BatchListener listener;
  // The vectors order and progress are filled without a lock, so the test depends on the listener
  // being called by one thread at a time.
  listener.report = [&](std::size_t index, const FileReport& report) {
    order.push_back(index);
    EXPECT_EQ(report.result, FileResult::Converted);
  };
  // A progress call is what frees the held input. If progress waited for reports in input order,
  // nothing would free it before the 20 seconds ran out.
  listener.progress = [&](std::size_t finished) {
    progress.push_back(finished);
    const std::lock_guard lock(mutex);
    laterOneFinished = true;
    released.notify_all();
  };
  // The callbacks hold references to locals of this test, and the checks below read them without a
  // lock, so RunBatch has to return only when its workers are done.
  RunBatch(work, listener);

  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_FALSE(progress.empty());
  EXPECT_GE(progress.size(), 2u);  // progress was shown while the first was held back
  // Counts may repeat or skip, but they must not go back, and the last one must be all 6.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 6u);
  // Exactly two: one worker sits in the hook of input 0, so the others can only have been
  // configured on the second.
  EXPECT_EQ(threads.size(), 2u);
  for (const BatchItem& item : items) EXPECT_TRUE(fs::is_regular_file(item.output));
}

TEST_F(BatchPool, EachInputGetsAFreshConverterAndNoMoreThreadsThanInputs) {
  AddItems(3);
  // One job makes a single thread handle all three inputs, where reuse of a converter would show;
  // 64 jobs ask for far more threads than there are inputs.
  for (const int jobs : {1, 64}) {
    SCOPED_TRACE(jobs);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int configured = 0;
    BatchWork work;
    work.items = &items;
    work.jobs = jobs;
    work.configure = [&](Converter& converter, const BatchItem&) {
      const std::lock_guard lock(mutex);
      ++configured;
      // A converter used before would carry the type table of its last input.
      for (int type = 1; type <= TypeElementTable::kSize; ++type)
        EXPECT_EQ(converter.TypeElements()[type], 0);
      // Leaves a mark in the table: if the next input got this same converter, the loop above
      // would find 14 for type 1 instead of 0.
      converter.TypeElements()[1] = 14;
      threads.insert(std::this_thread::get_id());
    };
    std::size_t reports = 0;
    // The progress callback is null, so the pool must run without one.
    RunBatch(work, {[&](std::size_t, const FileReport&) { ++reports; }, nullptr});
    EXPECT_EQ(configured, 3);
    EXPECT_EQ(reports, 3u);
    // An upper bound and not an exact count, since a quick worker may take two of the three inputs
    // before another gets any.
    EXPECT_LE(threads.size(), jobs == 1 ? 1u : 3u);
  }
}

TEST_F(BatchPool, NoInputsRunNothing) {
  BatchWork work;
  work.items = &items;
  work.jobs = 4;
  bool called = false;
  // Both callbacks set the flag, so even a progress call of 0 finished files would fail the test.
  RunBatch(work, {[&](std::size_t, const FileReport&) { called = true; },
                  [&](std::size_t) { called = true; }});
  EXPECT_FALSE(called);
}

// The progress line on a terminal: nothing for a short batch, "done of total" in place
// once it has run a moment, and taken off the line before a report line.
TEST(BatchProgress, DrawsFilesDoneOfTotalOnceTheBatchRunsAMoment) {
  // Times are passed in so that no case has to sleep: one an hour ahead keeps the line silent
  // however slowly the test runs, and one a second past lets it draw at once.
  const auto now = std::chrono::steady_clock::now();
  const auto aMomentAgo = now - std::chrono::seconds(1);
  {
    ::testing::internal::CaptureStderr();
    FileCountProgress progress(true, 12, now + std::chrono::hours(1));
    progress.Show(3);  // too early: a short batch draws nothing
    // With nothing drawn there is nothing to take off, so Clear must not write its erase sequence
    // either.
    progress.Clear();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  {
    ::testing::internal::CaptureStderr();
    FileCountProgress progress(true, 12, aMomentAgo);
    progress.Show(3);
    progress.Clear();
    progress.Show(5);  // drawn again at once after a report line took its place
    progress.Clear();
    // Show returns to column 1, writes the text and erases the rest of the line with ESC[K, so a
    // shorter text leaves no remains. Clear is the same return and erase without text.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\rConverting: 3 of 12 files\033[K\r\033[K\rConverting: 5 of 12 files\033[K\r\033[K");
  }
  {
    ::testing::internal::CaptureStderr();
    FileCountProgress progress(false, 12, aMomentAgo);  // stderr is no terminal, or -q
    progress.Show(3);
    progress.Clear();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST(BatchPlan, FoldersHoldTheirRegularFilesOnlyInByteOrder) {
  test::ScratchDir dir;
  const fs::path in = dir.Path() / "in";
  fs::create_directories(in / "sub");
  // The names "b.pdb" and "B.pdb" need a file system that tells case apart. The file in "sub" must
  // not turn up in the plan, as folders are not searched in depth.
  for (const char* name : {"b.pdb", "B.pdb", "a.in", ".hidden", "sub/deep.pdb"})
    test::WriteFile((in / name).string(), kPdb);
  fs::create_symlink("b.pdb", in / "link.pdb");         // a link to a file is a file
  fs::create_symlink("sub", in / "linked-folder");      // a link to a folder is not
  fs::create_symlink("gone.pdb", in / "dangling.pdb");  // nor a link to nothing
  // The file "loose.out" is never created, yet it is planned: an input that is not a folder is
  // taken as named, after the files of the folder given before it.
  const auto items = PlanBatch({in.string(), "loose.out"}, "out", SaveType::Crystal);
  std::vector<std::string> inputs, outputs;
  for (const BatchItem& item : items) {
    inputs.push_back(fs::path(item.input).filename().string());
    outputs.push_back(item.output);
  }
  // Byte order puts "." before capitals and capitals before small letters, so ".hidden" leads and
  // "B.pdb" comes before "a.in".
  EXPECT_EQ(inputs, (std::vector<std::string>{".hidden", "B.pdb", "a.in", "b.pdb", "link.pdb",
                                              "loose.out"}));
  EXPECT_EQ(outputs, (std::vector<std::string>{"out/.hidden.crs", "out/B.crs", "out/a.crs",
                                               "out/b.crs", "out/link.crs", "out/loose.crs"}));
  // The names above were compared without their folder; the planned input itself keeps the full
  // path, which is needed to open it.
  EXPECT_EQ(items[0].input, (in / ".hidden").string());
}

TEST(BatchPlan, RefusalsCarryTheStatusAndNameEveryPair) {
  test::ScratchDir dir;
  const auto a = dir.Write("a.in", kPdb);
  const auto b = dir.Write("a.out", kPdb);
  const auto c = dir.Write("a.crs", kPdb);
  try {
    // All three inputs lose their extension and become "a.pdb", so they collide although their own
    // names differ.
    PlanBatch({a, b, c}, dir.File("out"), SaveType::Pdb);
    FAIL() << "not refused";
  } catch (const BatchRefused& e) {
    EXPECT_EQ(e.Status(), 2);
    const std::string out = dir.File("out/a.pdb");
    // Each later input is paired with the first one that claimed the output, giving a with b and a
    // with c, but not b with c. The pairs are separated by a newline, with none after the last.
    EXPECT_EQ(std::string(e.what()), "'" + a + "' and '" + b + "' would both be written to '" +
                                         out + "'\n'" + a + "' and '" + c +
                                         "' would both be written to '" + out + "'");
  }
}

}  // namespace
}  // namespace torix::cli
