// torixcraft-convert as a user runs it: exit statuses, what goes to stdout and stderr,
// and what is left on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "cli/options.h"
#include "tests/reader_test_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs the converter with `args` (already shell-quoted where needed). `merged`: both
// streams go to `out`, in the order they were written.
CliRun RunConvert(const test::ScratchDir& dir, const std::string& args, bool merged = false) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const std::string command = std::string("'") + TORIXCRAFT_CONVERT + "' " + args + " >'" + out +
                              (merged ? "' 2>&1" : "' 2>'" + err + "'") + " </dev/null";
  const int raw = std::system(command.c_str());
  CliRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = test::ReadFile(out);
  run.err = merged ? "" : test::ReadFile(err);
  return run;
}

const std::string kPdb = test::CrLfLines({
    "COMPND    CLI",
    "ATOM      1 C    MOL     1       1.500   2.000   3.000  1.00  0.00",
    "ATOM      2 O    MOL     1       0.000   0.000   0.000  1.00  0.00",
});

TEST(Cli, ConvertsAndPrintsTheStatusText) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  const CliRun run = RunConvert(dir, "-t crystal -z -x '" + in + "' '" + dir.File("out.crs") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Converted 2 atoms to TORIX format.\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::ReadFile(dir.File("out.crs")),
            test::CrLfLines({"    2", "   2.000     1.500    -3.000   C ",
                             "   0.000     0.000     0.000   O ", "    0.000   0.000"}));
}

TEST(Cli, DefaultsToPdbAndKeepsQuietWhenAsked) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  const CliRun run = RunConvert(dir, "-q '" + in + "' '" + dir.File("out.pdb") + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(
      test::ReadFile(dir.File("out.pdb")).ends_with("TER       3      MOL     1\r\nEND\r\n"));
}

TEST(Cli, DecimalSeparatorOption) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  const CliRun comma = RunConvert(dir, "-d , '" + in + "' '" + dir.File("out") + "'");
  EXPECT_EQ(comma.status, 4);
  EXPECT_NE(comma.err.find(
                "line 2, columns 31-38: '   1.500' is not a number (the decimal separator is ',')"),
            std::string::npos)
      << comma.err;
  const CliRun point =
      RunConvert(dir, "--decimal-separator . '" + in + "' '" + dir.File("out") + "'");
  EXPECT_EQ(point.status, 0);
}

TEST(Cli, ExitStatusesForEachOutcome) {
  test::ScratchDir dir;
  const auto pdb = dir.Write("in.pdb", kPdb);
  const auto unknown = dir.Write("in.txt", "hello\r\n");
  const auto bad = dir.Write("bad.pdb", kPdb + "ATOM      3 C    MOL     1       x\r\n");
  const auto out = dir.File("out");
  struct Case {
    std::string args;
    int status;
    std::string inStderr;
  } cases[] = {
      {"'" + pdb + "' '" + out + "'", 0, ""},
      {"'" + pdb + "' '" + dir.File("no/folder/out") + "'", 1, "Invalid filename"},
      {"'" + pdb + "' '" + pdb + "'", 1, "The output file is the input file"},
      {"'" + dir.File("missing") + "' '" + out + "'", 2, "is not an existing file"},
      {"'" + pdb + "' ''", 2, "the output path is empty"},
      {"--bogus '" + pdb + "' '" + out + "'", 2, "unknown option '--bogus'"},
      {"-t xyz '" + pdb + "' '" + out + "'", 2, "unknown format 'xyz'"},
      {"-d ab '" + pdb + "' '" + out + "'", 2, "one character"},
      {"'" + pdb + "'", 2, "expected INPUT and OUTPUT"},
      {"-t", 2, "needs a value"},
      {"'" + unknown + "' '" + out + "'", 3, "was left empty"},
      {"'" + bad + "' '" + out + "'", 4, "conversion stopped: line 4, columns 31-38"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunConvert(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.inStderr), std::string::npos) << c.args << "\n" << run.err;
  }
  EXPECT_EQ(test::ReadFile(pdb), kPdb);  // never touched
}

TEST(Cli, UnknownInputLeavesTheOutputEmptyAndHintsAtLfLineEnds) {
  test::ScratchDir dir;
  const auto in = dir.Write("lf.pdb", "HEADER x\nCOMPND    LF\n");
  const auto out = dir.Write("out", "old");
  const CliRun run = RunConvert(dir, "'" + in + "' '" + out + "'");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_NE(run.err.find("reads as one single line; use --lf"), std::string::npos) << run.err;
}

TEST(Cli, IdentifyNamesTheKindAndWritesNothing) {
  test::ScratchDir dir;
  const CliRun pdb = RunConvert(dir, "--identify '" + dir.Write("in.pdb", kPdb) + "'");
  EXPECT_EQ(pdb.status, 0);
  EXPECT_EQ(pdb.out, "PDB\n");
  const CliRun unknown = RunConvert(dir, "--identify '" + dir.Write("x.txt", "hello") + "'");
  EXPECT_EQ(unknown.status, 3);
  EXPECT_EQ(unknown.out, "unknown\n");
  const CliRun missing = RunConvert(dir, "--identify '" + dir.File("missing") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos);
  const CliRun lf =
      RunConvert(dir, "--lf --identify '" + dir.Write("lf.pdb", "HEADER\nCOMPND\n") + "'");
  EXPECT_EQ(lf.out, "unknown\n");  // line 1 is HEADER once LF ends lines
}

// Atoms 3 to 5 have a coordinate that the PDB layout writes wider than 8 columns.
const std::string kWidePdb =
    kPdb + test::CrLfLines({
               "ATOM      3 C    MOL     1    -1234.56   2.000   3.000  1.00  0.00",
               "ATOM      4 C    MOL     1       1.00010000.00   3.000  1.00  0.00",
               "ATOM      5 C    MOL     1       1.000   2.000-1000.00  1.00  0.00",
           });
const std::string kWideWarning =
    "torixcraft-convert: warning: 3 atom lines have a coordinate wider than its 8 columns "
    "(first: line 24, x = -1234.560); PDB readers will misread those lines\n";

TEST(Cli, WarnsOnStderrAfterTheStatusLineEvenWhenQuietAndStillExitsZero) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kWidePdb);
  const auto out = dir.File("out.pdb");
  const CliRun run = RunConvert(dir, "'" + in + "' '" + out + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Converted 5 atoms to PDB format.\n");
  EXPECT_EQ(run.err, kWideWarning);
  const std::string written = test::ReadFile(out);
  EXPECT_NE(
      written.find("\r\nHETATM    3 C    MOL     1    -1234.560   2.000   3.000  1.00  0.00\r\n"),
      std::string::npos)
      << "the bytes stay as the layout says";

  const CliRun quiet = RunConvert(dir, "-q '" + in + "' '" + out + "'");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, kWideWarning);

  const CliRun both = RunConvert(dir, "'" + in + "' '" + out + "'", /*merged=*/true);
  EXPECT_EQ(both.out, "Converted 5 atoms to PDB format.\n" + kWideWarning);

  // A file that fits says nothing more than before.
  const CliRun fits = RunConvert(dir, "'" + dir.Write("fits.pdb", kPdb) + "' '" + out + "'");
  EXPECT_EQ(fits.err, "");
}

TEST(Cli, OneWarningPerConditionTheCountFirst) {
  test::ScratchDir dir;
  std::string model = "10000\r\n-1000.00     2.000      3.000  Si\r\n";
  for (int i = 1; i < 10000; ++i) model += "   1.000     2.000      3.000  O\r\n";
  model += "    5.000   5.000\r\n";
  const auto in = dir.Write("model.in", model);
  const CliRun run = RunConvert(dir, "-t crystal '" + in + "' '" + dir.File("out.crs") + "'", true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Converted 10000 atoms to TORIX format.\n"
            "torixcraft-convert: warning: the crystal file holds 10000 atoms, more than the 9999 "
            "that TORIX reads\n"
            "torixcraft-convert: warning: 1 atom line has a coordinate wider than its 8 columns "
            "(line 2, x = -1000.000); TORIX will misread that line\n");
}

TEST(Cli, AStoppedConversionStillWarnsOfTheLinesItWrote) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kWidePdb + "ATOM      6 C    MOL     1       x\r\n");
  const CliRun run = RunConvert(dir, "'" + in + "' '" + dir.File("out.pdb") + "'");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "Converted 0 atoms to PDB format.\n");
  EXPECT_TRUE(run.err.starts_with(kWideWarning + "torixcraft-convert: conversion stopped: line 7,"))
      << run.err;
}

TEST(Cli, PdbElementsAddsColumns77To78) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  const CliRun run =
      RunConvert(dir, "--pdb-elements '" + in + "' '" + dir.File("elements.pdb") + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const auto lines = test::SplitCrLf(test::ReadFile(dir.File("elements.pdb")));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[21],
            "HETATM    1 C    MOL     1       1.500   2.000   3.000  1.00  0.00           C");
  EXPECT_EQ(lines[22],
            "HETATM    2 O    MOL     1       0.000   0.000   0.000  1.00  0.00           O");
  // Other layouts ignore it.
  RunConvert(dir, "--pdb-elements -t crystal '" + in + "' '" + dir.File("a.crs") + "'");
  RunConvert(dir, "-t crystal '" + in + "' '" + dir.File("b.crs") + "'");
  EXPECT_EQ(test::ReadFile(dir.File("a.crs")), test::ReadFile(dir.File("b.crs")));
  EXPECT_NE(RunConvert(dir, "--help").out.find("--pdb-elements"), std::string::npos);
}

TEST(Cli, HelpAndVersion) {
  test::ScratchDir dir;
  const CliRun help = RunConvert(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: torixcraft-convert [OPTIONS] INPUT OUTPUT"), std::string::npos);
  const CliRun version = RunConvert(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("torixcraft-convert ") + TORIXCRAFT_VERSION + "\n");
}

TEST(CliOptions, ParsesEveryOption) {
  std::string error;
  const auto options = cli::ParseOptions({"--to", "alchemy", "--mirror-z", "--transpose-xy", "--lf",
                                          "--pdb-elements", "-d", ",", "--", "-in", "out"},
                                         error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->saveType, SaveType::Alchemy);
  EXPECT_TRUE(options->conversion.MirrorZ);
  EXPECT_TRUE(options->conversion.TransposeXY);
  EXPECT_TRUE(options->lfEndsLine);
  EXPECT_TRUE(options->pdbElements);
  EXPECT_FALSE(cli::ParseOptions({"in", "out"}, error)->pdbElements);
  EXPECT_EQ(options->decimalSeparator, ',');
  EXPECT_EQ(options->input, "-in");  // after "--" a leading dash is a file name
  EXPECT_EQ(options->output, "out");
  EXPECT_FALSE(cli::ParseOptions({"a", "b", "c"}, error));
  EXPECT_FALSE(cli::ParseOptions({"--identify", "a", "b"}, error));
}

}  // namespace
}  // namespace torix

namespace torix {
namespace {

TEST(Cli, AFailureWhileClosingFollowsTheStatusLine) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  test::ScratchDir dir;
  const CliRun run = RunConvert(dir, "'" + dir.Write("in.pdb", kPdb) + "' /dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Converted 2 atoms to PDB format.\n");
  EXPECT_EQ(run.err, "torixcraft-convert: Disk full: /dev/full\n");
}

}  // namespace
}  // namespace torix
