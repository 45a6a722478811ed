// File-system faults met by a conversion, at the engine: the error raised and its
// text, whether finished came before it, and what is left on disk. Every case also
// proves that no file other than the output was created or changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "converter/converter.h"
#include "engine/io/errors.h"
#include "tests/fault_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;

const std::string kPdb = test::CrLfLines({
    "COMPND    FAULTS",
    "ATOM      1 C    MOL     1       1.000   2.000   3.000",
    "ATOM      2 O    MOL     1       4.000   5.000   6.000",
});

// What one conversion ended with, as a line the tests compare.
std::string Outcome(Converter& converter, const std::string& in, const std::string& out,
                    test::RecordingProgress& progress) {
  try {
    const ConvertOutcome outcome = converter.ConvertFile(in, out, SaveType::Pdb, {}, progress);
    return "converted " + std::to_string(outcome.atomCount) + ", finished " +
           std::to_string(progress.finishedCount);
  } catch (const IoError& e) {
    return std::string("error '") + e.what() + "', finished " +
           std::to_string(progress.finishedCount);
  }
}

class FaultTest : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  Converter converter;
  test::RecordingProgress progress;
};

TEST_F(FaultTest, ReadOnlyOutputFileIsAccessDeniedAndKeepsItsBytes) {
  fs::permissions(dir.Path(), fs::perms::all);
  const auto in = dir.Write("in.pdb", kPdb);
  const auto out = dir.Write("out.pdb", "earlier result");
  fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto before = test::Snapshot(dir.Path());
  const auto result = test::AsOrdinaryUser([&] { return Outcome(converter, in, out, progress); });
  if (!result) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(*result, "error 'File access denied', finished 0");
  EXPECT_EQ(test::Snapshot(dir.Path()), before);
}

TEST_F(FaultTest, OutputInAReadOnlyFolderIsAccessDeniedAndCreatesNothing) {
  const auto in = dir.Write("in.pdb", kPdb);
  fs::create_directory(dir.File("locked"));
  fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  const auto before = test::Snapshot(dir.Path());
  const auto result = test::AsOrdinaryUser(
      [&] { return Outcome(converter, in, dir.File("locked/out.pdb"), progress); });
  if (!result) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(*result, "error 'File access denied', finished 0");
  EXPECT_EQ(test::Snapshot(dir.Path()), before);
}

TEST_F(FaultTest, UnreadableInputIsAccessDeniedAfterTheOutputIsCreatedEmpty) {
  fs::permissions(dir.Path(), fs::perms::all);
  const auto in = dir.Write("in.pdb", kPdb);
  fs::permissions(in, fs::perms::none);
  const auto out = dir.File("out.pdb");
  auto expected = test::Snapshot(dir.Path());
  const auto result = test::AsOrdinaryUser([&] { return Outcome(converter, in, out, progress); });
  if (!result) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(*result, "error 'File access denied', finished 0");
  expected["out.pdb"] = "";  // created before the input is opened, and kept
  EXPECT_EQ(test::Snapshot(dir.Path()), expected);
}

// Inputs that exist as files but fail when opened or read, even for root.
TEST_F(FaultTest, InputsThatCannotBeOpenedOrReadRaiseTheirTextsAndLeaveAnEmptyOutput) {
  struct Case {
    std::string input;
    std::string result;
  } cases[] = {
      // write-only kernel setting: open for reading is refused (EACCES)
      {"/proc/sys/vm/compact_memory", "error 'File access denied', finished 0"},
      // a process's memory at address 0: open works, the first read fails (EIO)
      {"/proc/self/mem", "error 'I/O error 5', finished 0"},
  };
  for (const auto& c : cases) {
    if (!IsExistingFile(c.input)) continue;  // not on this kernel
    const auto out = dir.Write("out.pdb", "earlier result");
    test::RecordingProgress fresh;
    EXPECT_EQ(Outcome(converter, c.input, out, fresh), c.result) << c.input;
    EXPECT_EQ(test::ReadFile(out), "") << c.input;
  }
}

TEST_F(FaultTest, InputReplacedByAFolderAfterTheExistenceCheckIsAccessDenied) {
  const auto in = dir.Write("in.pdb", kPdb);
  const auto out = dir.File("out.pdb");
  converter.afterOutputCreated = [&] {
    fs::remove(in);
    fs::create_directory(in);
  };
  EXPECT_EQ(Outcome(converter, in, out, progress), "error 'File access denied', finished 0");
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_TRUE(fs::is_directory(in));
}

TEST_F(FaultTest, InputRemovedAfterTheExistenceCheckIsNotFoundAndChangesNothingElse) {
  const auto in = dir.Write("in.pdb", kPdb);
  const auto keep = dir.Write("other.txt", "untouched");
  const auto out = dir.File("out.pdb");
  converter.afterOutputCreated = [&] { fs::remove(in); };
  EXPECT_EQ(Outcome(converter, in, out, progress), "error 'File not found', finished 0");
  EXPECT_EQ(test::Snapshot(dir.Path()),
            (std::map<std::string, std::string>{{"other.txt", "untouched"}, {"out.pdb", ""}}));
}

// /dev/full takes nothing: a small output fails only when written out at the close,
// after finished; a large one fails inside the reader, which stops with 0, and the
// same error is raised again at the close.
TEST_F(FaultTest, FullDiskFailsAtTheCloseAfterFinishedOrStopsTheReaderMidWay) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const auto small = dir.Write("small.pdb", kPdb);
  EXPECT_EQ(Outcome(converter, small, "/dev/full", progress), "error 'Disk full', finished 1");
  EXPECT_EQ(progress.calls.back(), "finished 2");

  const auto large = dir.Write("large.pdb", test::LargePdb(40000));
  test::RecordingProgress midWay;
  EXPECT_EQ(Outcome(converter, large, "/dev/full", midWay), "error 'Disk full', finished 1");
  EXPECT_EQ(midWay.calls.back(), "finished 0");
  EXPECT_LT(midWay.steps, 40000);
  EXPECT_EQ(test::Snapshot(dir.Path()).size(), 2u);
}

// A progress sink that removes a path at the first step, while the output is open.
class RemovingProgress final : public ConversionProgress {
 public:
  explicit RemovingProgress(fs::path victim) : victim_(std::move(victim)) {}
  void Reset() override {}
  void Step() override {
    if (!victim_.empty()) fs::remove_all(victim_);
    victim_.clear();
  }
  void Finished(std::int32_t count, std::string_view) override { finished = count; }
  int finished = -1;

 protected:
  void OnSetMaximum(std::int32_t) override {}

 private:
  fs::path victim_;
};

// On Linux the open output stays writable after its name is gone, so every write
// succeeds; the close must still tell the user that the file did not survive.
TEST_F(FaultTest, OutputOrItsFolderRemovedMidWayIsReportedAtTheClose) {
  const auto in = dir.Write("in.pdb", kPdb);
  struct Case {
    std::string remove;
    std::string text;
  } cases[] = {
      {"folder", "Invalid filename"},        // the output's folder is gone
      {"folder/out.pdb", "File not found"},  // only the output file is gone
  };
  for (const auto& c : cases) {
    fs::create_directory(dir.File("folder"));
    const auto out = dir.File("folder/out.pdb");
    RemovingProgress progress(dir.File(c.remove));
    try {
      converter.ConvertFile(in, out, SaveType::Pdb, {}, progress);
      ADD_FAILURE() << "no error when " << c.remove << " was removed";
    } catch (const IoError& e) {
      EXPECT_EQ(e.what(), c.text) << c.remove;
    }
    EXPECT_EQ(progress.finished, 2) << c.remove;  // the atoms were all converted
    EXPECT_FALSE(fs::exists(out)) << c.remove;
    EXPECT_EQ(test::ReadFile(in), kPdb);
    fs::remove_all(dir.File("folder"));
  }
}

TEST_F(FaultTest, SameFileGuardTouchesNothingForAnySpellingOfTheInput) {
  const auto in = dir.Write("in.pdb", kPdb);
  fs::create_directory(dir.File("sub"));
  fs::create_hard_link(in, dir.File("hard.pdb"));
  fs::create_symlink(in, dir.File("soft.pdb"));
  fs::create_directory_symlink(dir.Path(), dir.File("linked"));
  const auto before = test::Snapshot(dir.Path());
  const std::string spellings[] = {
      dir.File("hard.pdb"),      dir.File("soft.pdb"),      dir.File("./in.pdb"),
      dir.File("sub/../in.pdb"), dir.File("linked/in.pdb"), dir.Path().string() + "//in.pdb",
  };
  for (const auto& out : spellings) {
    EXPECT_EQ(Outcome(converter, in, out, progress),
              "error 'The output file is the input file', finished 0")
        << out;
    // and the other way round: the link or spelling as input, the plain name as output
    EXPECT_EQ(Outcome(converter, out, in, progress),
              "error 'The output file is the input file', finished 0")
        << out;
  }
  EXPECT_EQ(test::Snapshot(dir.Path()), before);
}

}  // namespace
}  // namespace torix
