/*
 * Runs whole conversions from one file to another in a scratch folder and checks the returned
 * outcome, the bytes on disk and the calls made to the progress sink. The tests pin the order of
 * the steps: the paths are checked, the output is created, the input is opened and probed, the
 * reader runs, finished is reported and the output is closed. File-system faults come out as
 * IoError, whereas unknown input or a reader failure is an ordinary outcome with zero atoms. What
 * is on disk after a fault thus depends on the step it struck.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "converter/converter.h"
#include "engine/io/errors.h"
#include "tests/test_support.h"

namespace torix {
namespace {

namespace fs = std::filesystem;

const std::string kSmallPdb = test::CrLfLines({
    "COMPND    T",
    "CRYST1    2.000    3.000    1.000  90.00  90.00  90.00 P 1           1",
    "ATOM      1 C    MOL     1       1.000   2.000   3.000  1.00  0.00",
});

// The converter and the recorder last for the whole test: options set on the converter stay for
// later conversions, and finishedCount adds up over them.
class DriverTest : public ::testing::Test {
 protected:
  test::ScratchDir dir;
  Converter converter;
  test::RecordingProgress progress;

  // Does not catch IoError, so tests of faults wrap the call themselves.
  ConvertOutcome Convert(const std::string& in, const std::string& out,
                         SaveType type = SaveType::Crystal) {
    return converter.ConvertFile(in, out, type, {}, progress);
  }
};

// The status text is both returned and handed to the sink, and finished is the last call recorded.
// The cell line of the output holds the first two lengths of CRYST1.
TEST_F(DriverTest, ConvertsAndReportsTheStatusTextOnce) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  const auto outcome = Convert(in, dir.File("out.crs"));
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.atomCount, 1);
  EXPECT_EQ(outcome.kind, InputKind::PdbCompndFirst);
  EXPECT_EQ(outcome.statusText, "Converted 1 atoms to TORIX format.");
  EXPECT_EQ(progress.finishedCount, 1);
  EXPECT_EQ(progress.finishedText, "Converted 1 atoms to TORIX format.");
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"max 1", "reset", "finished 1"}));
  EXPECT_EQ(test::ReadFile(dir.File("out.crs")),
            test::CrLfLines({"    1", "   1.000     2.000     3.000   C ", "    2.000   3.000"}));
}

// The wording stays plural for a single atom, and the crystal layout is called TORIX.
TEST_F(DriverTest, StatusTextNamesEachLayout) {
  EXPECT_EQ(StatusText(0, SaveType::Alchemy), "Converted 0 atoms to Alchemy format.");
  EXPECT_EQ(StatusText(12345, SaveType::Pdb), "Converted 12345 atoms to PDB format.");
  EXPECT_EQ(StatusText(1, SaveType::Crystal), "Converted 1 atoms to TORIX format.");
}

// When ran is false, neither the output nor a progress call has been made, so a caller waiting for
// finished would get none.
TEST_F(DriverTest, DoesNothingWithoutAnExistingInputFileOrAnOutputPath) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  EXPECT_FALSE(Convert(dir.File("missing.pdb"), dir.File("a.out")).ran);
  EXPECT_FALSE(Convert(dir.Path().string(), dir.File("b.out")).ran);  // a folder is no file
  EXPECT_FALSE(Convert(in, "").ran);
  EXPECT_FALSE(fs::exists(dir.File("a.out")));
  EXPECT_FALSE(fs::exists(dir.File("b.out")));
  EXPECT_EQ(progress.finishedCount, 0);
  EXPECT_TRUE(progress.calls.empty());
}

// The output is emptied before the kind of the input is known, so its old contents are lost even
// though nothing is converted. Finished is still reported.
TEST_F(DriverTest, UnknownInputLeavesAnEmptyOutputAndReportsZero) {
  const auto in = dir.Write("in.txt", "nothing we know\r\n");
  const auto out = dir.Write("out.pdb", "old contents");
  const auto outcome = Convert(in, out, SaveType::Pdb);
  EXPECT_TRUE(outcome.ran);
  EXPECT_EQ(outcome.kind, InputKind::Unknown);
  EXPECT_EQ(outcome.atomCount, 0);
  EXPECT_EQ(progress.finishedText, "Converted 0 atoms to PDB format.");
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_TRUE(outcome.warnings.empty());
}

// Every kind reads the same whatever its line ends, as the first line end decides:
// each example with its CR LF line ends turned into lone LFs or lone CRs converts to
// the same bytes, and its LF copy reads as one line under the CR rule alone.
TEST_F(DriverTest, EveryKindReadsTheSameWhateverItsLineEnds) {
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    const std::string original = test::ReadFile(test::ExamplePath(name));
    std::string lf, cr;
    for (std::size_t i = 0; i < original.size(); ++i) {
      // A CR LF pair becomes one character in each copy, and the extra increment steps over its
      // second byte.
      if (original.compare(i, 2, "\r\n") == 0) {
        lf += '\n';
        cr += '\r';
        ++i;
      } else {
        lf += original[i];
        cr += original[i];
      }
    }
    // Makes sure the example had no CR outside a CR LF pair; one left over would give the LF copy
    // mixed line ends.
    ASSERT_EQ(lf.find('\r'), std::string::npos) << name;
    for (const SaveType type : {SaveType::Alchemy, SaveType::Pdb, SaveType::Crystal}) {
      // Needed on each pass, since the previous one leaves the converter on the CR rule.
      converter.lineEnds = LineEnds::Auto;
      const auto expected = Convert(test::ExamplePath(name), dir.File("expected"), type);
      ASSERT_GT(expected.atomCount, 0) << name;
      for (const auto& [what, bytes] : {std::pair{"LF", lf}, std::pair{"CR", cr}}) {
        const auto outcome = Convert(dir.Write("in", bytes), dir.File("out"), type);
        EXPECT_EQ(outcome.kind, expected.kind) << name << ", " << what;
        EXPECT_EQ(outcome.atomCount, expected.atomCount) << name << ", " << what;
        EXPECT_TRUE(
            test::SameBytes(test::ReadFile(dir.File("expected")), test::ReadFile(dir.File("out"))))
            << name << ", " << what;
      }
      converter.lineEnds = LineEnds::Any;
      EXPECT_EQ(Convert(dir.Write("in", lf), dir.File("out"), type).atomCount, expected.atomCount)
          << name;
      // Under this rule the LF copy has no line end at all, so no atom is found.
      converter.lineEnds = LineEnds::Cr;
      EXPECT_EQ(Convert(dir.Write("in", lf), dir.File("out"), type).atomCount, 0) << name;
    }
  }
}

// The first seven characters are the count line of the crystal layout, which shows that the second
// result replaces the PDB text and is not added to it.
TEST_F(DriverTest, ConvertingTwiceOverwritesTheFirstResult) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  const auto out = dir.File("out");
  Convert(in, out, SaveType::Pdb);
  Convert(in, out, SaveType::Crystal);
  EXPECT_EQ(test::ReadFile(out).substr(0, 7), "    1\r\n");
  EXPECT_EQ(progress.finishedCount, 2);
}

// The error comes from creating the output, before the input is probed, so the sink hears nothing.
TEST_F(DriverTest, AnOutputThatCannotBeCreatedRaisesBeforeAnythingIsReported) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  // Writing to this kernel file is refused even to root.
  if (::access("/sys/kernel/notes", F_OK) != 0) GTEST_SKIP() << "no /sys/kernel/notes here";
  try {
    Convert(in, "/sys/kernel/notes");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }
  EXPECT_EQ(progress.finishedCount, 0);
  EXPECT_TRUE(progress.calls.empty());
}

// A missing folder has its own text, distinct from a refusal of access.
TEST_F(DriverTest, AnOutputInAMissingFolderIsAnInvalidFilename) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  try {
    Convert(in, dir.File("no/such/folder/out.pdb"));
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
}

TEST_F(DriverTest, AnInputRemovedBeforeTheFirstProbeIsNotFoundAndLeavesAnEmptyOutput) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  const auto out = dir.Write("out.pdb", "old");
  // The hook runs after the output is created and before the input is opened. The input has
  // therefore passed the existence check, and its loss shows up as an error rather than as ran
  // being false.
  converter.afterOutputCreated = [&] { fs::remove(in); };
  try {
    Convert(in, out);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_EQ(progress.finishedCount, 0);
}

// The paths differ as text but lead to the same file, so comparing the strings would not reveal
// it. The check has to come before the output is created, since creating it would empty the input.
TEST_F(DriverTest, RefusesAnOutputThatIsTheInputUnderAnotherName) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  fs::create_hard_link(in, dir.File("hard.pdb"));
  fs::create_symlink(in, dir.File("soft.pdb"));
  const std::string spellings[] = {
      dir.File("hard.pdb"),
      dir.File("soft.pdb"),
      (dir.Path() / "." / "in.pdb").string(),
      (dir.Path() / "sub" / ".." / "in.pdb").string(),
  };
  // The spelling through sub/.. leads to the input only once this folder exists.
  fs::create_directory(dir.File("sub"));
  for (const auto& out : spellings) {
    try {
      Convert(in, out);
      ADD_FAILURE() << "no error for " << out;
    } catch (const IoError& e) {
      EXPECT_STREQ(e.what(), "The output file is the input file") << out;
    }
    // Looked at after each attempt, so a damaged input is tied to the spelling that caused it.
    EXPECT_EQ(test::ReadFile(in), kSmallPdb) << out;
  }
  EXPECT_EQ(progress.finishedCount, 0);
}

TEST_F(DriverTest, AReaderFailureIsReportedLikeZeroAtomsAndKeepsWhatWasWritten) {
  const auto in = dir.Write("in.pdb", kSmallPdb + "ATOM      2 C    MOL     1       bad\r\n");
  const auto out = dir.File("out.crs");
  const auto outcome = Convert(in, out);
  EXPECT_EQ(outcome.atomCount, 0);
  EXPECT_EQ(outcome.stopReason, "line 4, columns 31-38: '   bad' is not a number");
  EXPECT_EQ(progress.finishedText, "Converted 0 atoms to TORIX format.");
  EXPECT_EQ(test::ReadFile(out), test::CrLfLines({"    2", "   1.000     2.000     3.000   C "}));
}

// The device can be opened but fails writes for lack of space. This output is small enough to stay
// in the buffer until the close, so finished has been reported by the time the error is raised.
TEST_F(DriverTest, AFullDiskSurfacesAfterFinishedWhenOnlyTheCloseFails) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const auto in = dir.Write("in.pdb", kSmallPdb);
  try {
    Convert(in, "/dev/full");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), "Disk full");
  }
  EXPECT_EQ(progress.finishedCount, 1);  // the buffered lines only fail when written out
}

// Converts the same input with the option off and then on; the crystal results must match byte for
// byte.
TEST_F(DriverTest, ElementColumnsOnlyWhenAskedAndOnlyInThePdbLayout) {
  const auto in = dir.Write("in.pdb", kSmallPdb);
  const std::string plainAtom =
      "HETATM    1 C    MOL     1       1.000   2.000   3.000  1.00  0.00";
  Convert(in, dir.File("plain.pdb"), SaveType::Pdb);
  Convert(in, dir.File("plain.crs"), SaveType::Crystal);
  converter.pdbElementColumns = true;
  const auto outcome = Convert(in, dir.File("elements.pdb"), SaveType::Pdb);
  Convert(in, dir.File("elements.crs"), SaveType::Crystal);
  EXPECT_EQ(outcome.statusText, "Converted 1 atoms to PDB format.");
  EXPECT_TRUE(outcome.warnings.empty());
  std::string plain = test::ReadFile(dir.File("plain.pdb"));
  const std::string elements = test::ReadFile(dir.File("elements.pdb"));
  ASSERT_NE(plain.find(plainAtom + "\r\n"), std::string::npos);
  // The plain atom record is 66 characters long, so eleven blanks put the C in column 78, the
  // right-hand column of the element field. Replacing just this record shows that the rest of the
  // file is unchanged.
  plain.replace(plain.find(plainAtom), plainAtom.size(), plainAtom + "           C");
  EXPECT_TRUE(test::SameBytes(plain, elements));
  EXPECT_EQ(test::ReadFile(dir.File("plain.crs")), test::ReadFile(dir.File("elements.crs")));
}

TEST_F(DriverTest, IdentifyNamesTheKindWithoutWriting) {
  EXPECT_EQ(converter.Identify(dir.Write("in.pdb", kSmallPdb)), InputKind::PdbCompndFirst);
  EXPECT_EQ(converter.Identify(dir.Write("x", "hello\r\n")), InputKind::Unknown);
  // Unlike a conversion, which returns with ran false for a missing input, Identify throws.
  EXPECT_THROW(converter.Identify(dir.File("missing")), IoError);
  EXPECT_EQ(KindName(InputKind::Crystal), "TORIX crystal");
  EXPECT_EQ(KindName(InputKind::Unknown), "unknown");
}

}  // namespace
}  // namespace torix
