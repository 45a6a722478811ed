// torixcraft-convert as a user runs it: exit statuses, what goes to stdout and stderr,
// and what is left on disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/options.h"
#include "tests/reader_test_support.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// Runs the built converter through the shell and compares its exit status, its two output streams
// and the files it leaves with the expected text. RunConvert sends the streams into stdout.txt and
// stderr.txt of the test's scratch folder and reads them back into a CliRun, so a second run in
// the same folder replaces the first one's captures. Inputs are strings written into that folder
// or fixtures of the test data. The statuses pinned here are 0 for success, 1 for an output that
// cannot be written, 2 for a bad option or path, 3 for an input of unknown kind and 4 for a
// conversion that stopped. The CliOptions tests start no process and call cli::ParseOptions
// directly.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Runs the converter with `args` (already shell-quoted where needed). `merged`: both
// streams go to `out`, in the order they were written.
CliRun RunConvert(const test::ScratchDir& dir, const std::string& args, bool merged = false) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  // The order of the redirections matters: `2>&1` must follow `>'out'`, or stderr would go to the
  // stdout of the test program instead of the file. The paths stand between single quotes, so none
  // may hold a single quote itself. With /dev/null as standard input, a converter that tried to
  // read it would meet the end of file at once rather than wait.
  const std::string command = std::string("'") + TORIXCRAFT_CONVERT + "' " + args + " >'" + out +
                              (merged ? "' 2>&1" : "' 2>'" + err + "'") + " </dev/null";
  const int raw = std::system(command.c_str());
  CliRun run;
  // WEXITSTATUS has a meaning only when WIFEXITED is true, hence the test first. The -1 for any
  // other end equals no status a test expects, so a crash of the shell cannot pass for a result.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = test::ReadFile(out);
  // A merged run writes no stderr.txt, and the file may still hold the text of an earlier run in
  // this folder, so it is not read.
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
  // -x swaps x and y and -z negates z, so atom 1 goes from (1.5, 2, 3) to (2, 1.5, -3). Atom 2 at
  // the origin shows that a negated zero is written as 0.000, without a minus sign.
  const CliRun run = RunConvert(dir, "-t crystal -z -x '" + in + "' '" + dir.File("out.crs") + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Converted 2 atoms to TORIX format.\n");
  EXPECT_EQ(run.err, "");
  // The whole file is compared, CR LF line ends and column widths included. Its last line holds a
  // and b, both 0 because the input has no cell.
  EXPECT_EQ(test::ReadFile(dir.File("out.crs")),
            test::CrLfLines({"    2", "   2.000     1.500    -3.000   C ",
                             "   0.000     0.000     0.000   O ", "    0.000   0.000"}));
}

// Without -t, the output's name chooses the layout; -t always wins, and says so where
// the name asks for another; a name that asks for none gets PDB, with a note.
TEST(Cli, TheOutputsNameChoosesTheLayoutUnlessToIsGiven) {
  // Only the start of the warning: the loop below compares stderr by prefix, so the rest of the
  // sentence can change without touching these cases.
  const char* const kNoCell = "warning: the input gives no cell";
  struct Case {
    const char* options;
    const char* output;
    const char* status;  // the status line
    const char* err;     // stderr after the program's name, "" for none
    const char* firstBytes;
  };
  // A compression suffix is looked through: nacl.CRS.gz still means the crystal layout, whatever
  // the case of its letters, and only the first bytes change to the gzip or xz signature. The xz
  // signature is split into two literals because a hex escape takes every hex digit that follows,
  // so the 7 would otherwise become part of it.
  const Case cases[] = {
      {"", "nacl.crs", "Converted 2 atoms to TORIX format.\n", "", "    2\r\n"},
      {"", "nacl.CRS.gz", "Converted 2 atoms to TORIX format.\n", "", "\x1f\x8b"},
      {"", "out.xyz", "Converted 2 atoms to XYZ format.\n", "", "2\nProperties="},
      {"", "out.vasp", "Converted 2 atoms to POSCAR format.\n", kNoCell, " CLI\n1.0\n"},
      {"", "POSCAR", "Converted 2 atoms to POSCAR format.\n", kNoCell, " CLI\n1.0\n"},
      {"", "CONTCAR.xz", "Converted 2 atoms to POSCAR format.\n", kNoCell,
       "\xfd"
       "7zXZ"},
      {"", "out.cif", "Converted 2 atoms to CIF format.\n", kNoCell, "data_"},
      {"", "out.alc", "Converted 2 atoms to Alchemy format.\n", "", "    2 ATOMS"},
      {"", "out.txt", "Converted 2 atoms to PDB format.\n",
       "note: 'DIR/out.txt' names no layout by its extension", "COMPND"},
      {"-q", "out.txt", "", "", "COMPND"},
      {"-t pdb", "out.crs", "Converted 2 atoms to PDB format.\n",
       "warning: 'DIR/out.crs' is named for the TORIX crystal layout, but -t pdb writes the PDB "
       "layout into it",
       "COMPND"},
      {"-t crystal", "out.txt", "Converted 2 atoms to TORIX format.\n", "", "    2\r\n"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    const auto in = dir.Write("in.pdb", kPdb);
    const CliRun run =
        RunConvert(dir, std::string(c.options) + " '" + in + "' '" + dir.File(c.output) + "'");
    std::string err = run.err;
    // The scratch path differs from run to run, so it is put back to "DIR/" before the comparison.
    // The search starts over after each replacement and ends when no scratch path is left, as the
    // replacement does not contain what is searched for.
    for (std::size_t at; (at = err.find(dir.File(""))) != std::string::npos;)
      err.replace(at, dir.File("").size(), "DIR/");
    EXPECT_EQ(run.status, 0) << c.output << ": " << run.err;
    EXPECT_EQ(run.out, c.status) << c.options << " " << c.output;
    if (*c.err == 0) {
      EXPECT_EQ(err, "") << c.output;
    } else {
      EXPECT_TRUE(err.starts_with(std::string("torixcraft-convert: ") + c.err)) << err;
      // The check above compares only a prefix; one line end in all of stderr proves that no
      // second message follows the first.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_TRUE(test::ReadFile(dir.File(c.output)).starts_with(c.firstBytes)) << c.output;
  }
}

// Standard output has no name to choose by: PDB, without a note.
TEST(Cli, StandardOutputGetsPdbWithoutANote) {
  test::ScratchDir dir;
  // With "-" the converted file itself goes to stdout, so the status line has to move to stderr;
  // otherwise it would end up inside the data of a pipe.
  const CliRun run = RunConvert(dir, "'" + dir.Write("in.pdb", kPdb) + "' -");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("COMPND")) << run.out;
  EXPECT_EQ(run.err, "Converted 2 atoms to PDB format.\n");
}

// A TORIX crystal of a file that gives no cell holds a = b = 0: the readers of files
// that may have none (XYZ, CIF) say so; a PDB file without CRYST1 converts as it always
// has, without a word, and the other layouts have nothing to say.
TEST(Cli, ACrystalOfAFileWithoutACellIsWarnedOf) {
  // Here the full text of stderr is compared, so this message must be the only one, and the cases
  // that are not warned must leave stderr empty.
  const char* const kNoCell =
      "torixcraft-convert: warning: the input gives no cell: the TORIX crystal layout written "
      "here holds a = b = 0; -t xyz, poscar or cif write a box of the atoms' extent plus "
      "--vacuum instead\n";
  const std::string xyz = "3\nwater\nO 0 0 0\nH 0.76 0.59 0\nH -0.76 0.59 0\n";
  // The atoms are given by Cartesian coordinates and the file has no cell tags. That lets a CIF be
  // read without a cell; fractional coordinates would need one.
  const std::string cif =
      "data_water\nloop_\n_atom_site_label\n_atom_site_Cartn_x\n_atom_site_Cartn_y\n"
      "_atom_site_Cartn_z\nO1 0 0 0\nH1 0.76 0.59 0\nH2 -0.76 0.59 0\n";
  struct Case {
    const char* name;
    std::string content;
    const char* options;
    bool warned;
  };
  // Input and layout both matter: the same water.xyz is warned of as a crystal but not as PDB or
  // Alchemy. --rectangular does not silence the warning, and in.pdb is the exception for a PDB
  // without CRYST1.
  const Case cases[] = {
      {"water.xyz", xyz, "-t crystal", true},  {"water.xyz", xyz, "-t crystal --rectangular", true},
      {"water.cif", cif, "-t crystal", true},  {"water.xyz", xyz, "-t pdb", false},
      {"water.xyz", xyz, "-t alchemy", false}, {"in.pdb", kPdb, "-t crystal", false},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    const auto in = dir.Write(c.name, c.content);
    const CliRun run =
        RunConvert(dir, std::string(c.options) + " '" + in + "' '" + dir.File("out") + "'");
    EXPECT_EQ(run.status, 0) << c.name << " " << c.options << ": " << run.err;
    EXPECT_EQ(run.err, c.warned ? kNoCell : "") << c.name << " " << c.options;
    // The missing cell is a warning and not a refusal, so the status stays 0 and the file is
    // written all the same.
    EXPECT_TRUE(test::ReadFile(dir.File("out")).size() > 0);
  }
}

// An option that means something only with another is refused without it, before
// anything is written.
TEST(Cli, OptionsWithoutTheirCompanionAreRefused) {
  struct Case {
    const char* options;
    const char* output;
    const char* error;
  };
  // In the third case the output's name asks for the crystal layout, but -t xyz wins over the
  // name, so --rectangular is left without its companion. The check therefore has to use the
  // layout finally chosen, not the extension.
  const Case cases[] = {
      {"-j 4", "out.pdb", "-j goes with -o DIR"},
      {"--rectangular", "out.pdb", "--rectangular goes with the TORIX crystal layout"},
      {"--rectangular -t xyz", "out.crs", "--rectangular goes with the TORIX crystal layout"},
      {"--compress gz", "out.pdb", "--compress goes with -o DIR"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    const auto in = dir.Write("in.pdb", kPdb);
    const CliRun run =
        RunConvert(dir, std::string(c.options) + " '" + in + "' '" + dir.File(c.output) + "'");
    EXPECT_EQ(run.status, 2) << c.options;
    EXPECT_TRUE(run.err.starts_with(std::string("torixcraft-convert: ") + c.error)) << run.err;
    // The file must not even exist, which is stricter than being empty: these refusals come before
    // the output is opened, unlike a refused cell or an unknown input, which leave an empty file.
    EXPECT_FALSE(std::filesystem::exists(dir.File(c.output))) << c.options;
  }
  // The counterpart to the refusals: no -t is given, yet the name out.crs is enough to satisfy
  // --rectangular.
  test::ScratchDir dir;
  const CliRun run = RunConvert(
      dir, "--rectangular '" + dir.Write("in.pdb", kPdb) + "' '" + dir.File("out.crs") + "'");
  EXPECT_EQ(run.status, 0) << "the extension .crs chooses the crystal layout: " << run.err;
}

// The status line counts the atoms written: a hexagonal cell's rectangular supercell
// holds twice the atoms read.
TEST(Cli, TheStatusLineCountsTheSupercellsAtoms) {
  test::ScratchDir dir;
  const std::string out = dir.File("gan.crs");
  const CliRun run = RunConvert(
      dir, "--rectangular '" + test::DataPath("slab/GaN_wurtzite.cif") + "' '" + out + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // The fixture's cell holds 4 atoms and its rectangular supercell 8. Both the status line and the
  // count at the head of the file must give the number written, or they would contradict each
  // other.
  EXPECT_EQ(run.out, "Converted 8 atoms to TORIX format.\n");
  EXPECT_TRUE(test::ReadFile(out).starts_with("    8\r\n"));
}

// Without --rectangular the crystal layout refuses that cell before any atom: no
// status line, the output left empty, and in a batch a count of its own.
TEST(Cli, ARefusedCellLeavesTheOutputEmptyAndIsCountedApart) {
  test::ScratchDir dir;
  const std::string gan = test::DataPath("slab/GaN_wurtzite.cif");
  const std::string out = dir.File("gan.crs");
  const CliRun run = RunConvert(dir, "'" + gan + "' '" + out + "'");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "");
  // The message is compared whole because it has three jobs: to name the angle at fault, to offer
  // --rectangular as the way out, and to say in what state the output was left.
  EXPECT_EQ(run.err,
            "torixcraft-convert: conversion stopped: the cell's gamma of 120 degrees cannot be "
            "written: a TORIX crystal holds a rectangular a x b cell with a along x and b along "
            "y; --rectangular converts its smallest rectangular supercell instead; '" +
                out + "' was left empty\n");
  EXPECT_EQ(test::ReadFile(out), "");

  // With -o the outputs go into a folder and take their names from the inputs, GaN_wurtzite.cif
  // becoming GaN_wurtzite.crs. The refused file comes first on purpose: Cu.cif must still be
  // converted after it, while the batch as a whole ends with status 4.
  const CliRun batch = RunConvert(dir, "-t crystal -o '" + dir.File("batch") + "' '" + gan + "' '" +
                                           test::DataPath("slab/Cu.cif") + "'");
  EXPECT_EQ(batch.status, 4);
  EXPECT_NE(batch.err.find("GaN_wurtzite.crs: conversion stopped: the cell's gamma"),
            std::string::npos)
      << batch.err;
  EXPECT_NE(batch.out.find("1 converted, 1 refused for its cell, 1 with warnings"),
            std::string::npos)
      << batch.out;
}

// One message and one status per path fault, the same for a conversion and
// --identify.
TEST(Cli, PathFaultsGetOneMessageAndStatusInEveryForm) {
  struct Case {
    const char* args;  // DIR/ stands for the scratch folder
    int status;
    const char* err;
  };
  // Faults of the input path give 2, with or without --identify, and a missing output folder gives
  // 1. Each pair of cases shares one text, so a change to the wording in just one of the two forms
  // fails here.
  const Case cases[] = {
      {"DIR/data DIR/out.pdb", 2, "'DIR/data' is a folder, not a file"},
      {"--identify DIR/data", 2, "'DIR/data' is a folder, not a file"},
      {"DIR/nosuch DIR/out.pdb", 2, "'DIR/nosuch' is not an existing file"},
      {"--identify DIR/nosuch", 2, "'DIR/nosuch' is not an existing file"},
      {"DIR/in.pdb DIR/missing/x.crs", 1,
       "the folder 'DIR/missing' does not exist; 'DIR/missing/x.crs' was not written"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    dir.Write("in.pdb", kPdb);
    std::filesystem::create_directory(dir.File("data"));
    std::string args = c.args;
    // "DIR/" is replaced until none is left, so the scratch path must not contain "DIR/" itself,
    // or the loop would not end. The paths go to the shell without quotes here and so must hold no
    // blanks either.
    for (std::size_t at; (at = args.find("DIR/")) != std::string::npos;)
      args.replace(at, 4, dir.File(""));
    const CliRun run = RunConvert(dir, args);
    std::string err = run.err;
    for (std::size_t at; (at = err.find(dir.File(""))) != std::string::npos;)
      err.replace(at, dir.File("").size(), "DIR/");
    EXPECT_EQ(run.status, c.status) << c.args;
    // The full text is compared, line end included, so a fault gives one message and no usage text
    // after it.
    EXPECT_EQ(err, std::string("torixcraft-convert: ") + c.err + "\n") << c.args;
    EXPECT_EQ(run.out, "") << c.args;
  }
}

TEST(Cli, DefaultsToPdbAndKeepsQuietWhenAsked) {
  test::ScratchDir dir;
  const auto in = dir.Write("in.pdb", kPdb);
  const CliRun run = RunConvert(dir, "-q '" + in + "' '" + dir.File("out.pdb") + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  // The TER record takes the serial number after the last atom, 3 for the two atoms of kPdb, and
  // END closes the file.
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
      {"'" + pdb + "' '" + dir.File("no/folder/out") + "'", 1,
       "the folder '" + dir.File("no/folder") + "' does not exist"},
      {"'" + pdb + "' '" + pdb + "'", 1, "The output file is the input file"},
      {"'" + dir.File("missing") + "' '" + out + "'", 2, "is not an existing file"},
      {"'" + pdb + "' ''", 2, "the output path is empty"},
      {"--bogus '" + pdb + "' '" + out + "'", 2, "unknown option '--bogus'"},
      {"-t mol2 '" + pdb + "' '" + out + "'", 2, "unknown format 'mol2'"},
      {"-d ab '" + pdb + "' '" + out + "'", 2, "one character"},
      {"'" + pdb + "'", 2, "expected INPUT and OUTPUT"},
      {"-t", 2, "needs a value"},
      {"'" + unknown + "' '" + out + "'", 3, "was left empty"},
      {"'" + bad + "' '" + out + "'", 4, "conversion stopped: line 4, columns 31-38"},
  };
  // The cases share one output path and run in order, so a file left by an earlier case may
  // already be there. One case names the input as its own output; the check after the loop shows
  // that it was refused before the file was opened for writing, which would have emptied it.
  for (const auto& c : cases) {
    const CliRun run = RunConvert(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.inStderr), std::string::npos) << c.args << "\n" << run.err;
  }
  EXPECT_EQ(test::ReadFile(pdb), kPdb);  // never touched
}

TEST(Cli, UnknownInputLeavesTheOutputEmpty) {
  test::ScratchDir dir;
  const auto in = dir.Write("lf.txt", "just\ntext\n");
  // The output starts with old content so that the test can tell a file that was emptied from one
  // that was left alone. An unknown input still clears what was there, and no stale result can be
  // taken for a new one.
  const auto out = dir.Write("out.pdb", "old");
  const CliRun run = RunConvert(dir, "'" + in + "' '" + out + "'");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(test::ReadFile(out), "");
  EXPECT_EQ(run.err, "torixcraft-convert: '" + in +
                         "' is not a PDB, Alchemy, TORIX crystal, TORIX input, TORIX output, XYZ, "
                         "POSCAR or CIF file; '" +
                         out + "' was left empty\n");
}

// Lines end as the file's first line end says; --line-ends cr and any (or --lf) force
// a rule. Under cr, a file with LF but no CR reads as one line, and a note says so
// whatever the outcome.
TEST(Cli, LineEndsFollowTheFileUnlessARuleIsGiven) {
  test::ScratchDir dir;
  const std::string lfPdb =
      dir.Write("lf.pdb",
                "COMPND    LF\n"
                "ATOM      1 C    MOL     1       1.500   2.000   3.000  1.00  0.00\n");
  const std::string lfText = dir.Write("lf.txt", "just\ntext\n");
  const std::string crLfPdb = dir.Write("crlf.pdb", kPdb);
  const std::string out = dir.File("out.crs");
  // Only the middle of the note is kept, from the quote that closes the file name onwards, so one
  // text fits every input file.
  const std::string note = "' has LF line ends but no CR, so --line-ends cr reads it as one";
  struct Case {
    std::string args;
    int status;
    std::string out;
    bool noted;
  } cases[] = {
      {"'" + lfPdb + "'", 0, "Converted 1 atoms to TORIX format.\n", false},
      {"--line-ends auto '" + lfPdb + "'", 0, "Converted 1 atoms to TORIX format.\n", false},
      {"--line-ends any '" + lfPdb + "'", 0, "Converted 1 atoms to TORIX format.\n", false},
      {"--lf '" + lfPdb + "'", 0, "Converted 1 atoms to TORIX format.\n", false},
      {"--line-ends cr '" + lfPdb + "'", 0, "Converted 0 atoms to TORIX format.\n", true},
      {"--line-ends cr -q '" + lfPdb + "'", 0, "", true},
      {"--lf --line-ends cr '" + lfPdb + "'", 0, "Converted 0 atoms to TORIX format.\n", true},
      {"--line-ends cr '" + lfText + "'", 3, "", true},
      {"--line-ends cr '" + crLfPdb + "'", 0, "Converted 2 atoms to TORIX format.\n", false},
      {"'" + lfText + "'", 3, "", false},
  };
  for (const auto& c : cases) {
    // Each case's args end with the input, and the output is added after it. -t crystal keeps the
    // status line the same for all cases that succeed.
    const CliRun run = RunConvert(dir, "-t crystal " + c.args + " '" + out + "'");
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    // Whether the note was found is compared with whether it was expected, so the line also fails
    // when a note appears where none belongs. The note must come under -q too, because a run that
    // reads 0 atoms from such a file ends with status 0 and would otherwise look like a success.
    EXPECT_EQ(run.err.find(note) != std::string::npos, c.noted) << c.args << "\n" << run.err;
  }
  const CliRun identified = RunConvert(dir, "--line-ends cr --identify '" + lfPdb + "'");
  // Read as a single line, the file still begins with COMPND and is still named PDB; the note is
  // the only sign that its atoms would be missed.
  EXPECT_EQ(identified.out, "PDB\n");
  EXPECT_NE(identified.err.find(note), std::string::npos) << identified.err;
  // A file of CR LF lines whose line 1 holds a lone LF: by default that LF ends line 1;
  // --line-ends cr reads it as it always was, the LF part of the title.
  const std::string lfInLineOne = dir.Write("lf1.pdb", "COMPND    A\nB\r\n" + kPdb.substr(15));
  // The input replaces the 15 bytes of kPdb's first line with a title broken by a lone LF and
  // keeps both atom lines, so either rule reads 2 atoms and only the title differs: "A" by
  // default, "A", LF, "B" under cr.
  const std::string alc = dir.File("out.alc");
  EXPECT_EQ(RunConvert(dir, "-t alchemy '" + lfInLineOne + "' '" + alc + "'").status, 0);
  EXPECT_TRUE(test::ReadFile(alc).starts_with("    2 ATOMS,     0 BONDS,     0 CHARGES,  A\r\n"));
  const CliRun asBefore =
      RunConvert(dir, "-t alchemy --line-ends cr '" + lfInLineOne + "' '" + alc + "'");
  EXPECT_EQ(asBefore.status, 0);
  EXPECT_EQ(asBefore.err, "");  // the file holds CRs: no note
  EXPECT_TRUE(
      test::ReadFile(alc).starts_with("    2 ATOMS,     0 BONDS,     0 CHARGES,  A\nB\r\n"));
}

TEST(Cli, IdentifyNamesTheKindAndWritesNothing) {
  test::ScratchDir dir;
  const CliRun pdb = RunConvert(dir, "--identify '" + dir.Write("in.pdb", kPdb) + "'");
  EXPECT_EQ(pdb.status, 0);
  EXPECT_EQ(pdb.out, "PDB\n");
  const CliRun unknown = RunConvert(dir, "--identify '" + dir.Write("x.txt", "hello") + "'");
  EXPECT_EQ(unknown.status, 3);
  // The answer "unknown" goes to stdout like any other kind, and the status 3 repeats it, so a
  // script can use either one.
  EXPECT_EQ(unknown.out, "unknown\n");
  const CliRun missing = RunConvert(dir, "--identify '" + dir.File("missing") + "'");
  EXPECT_EQ(missing.status, 2) << "as a conversion of a missing input";
  EXPECT_NE(missing.err.find("is not an existing file"), std::string::npos) << missing.err;
  // Line 1 is HEADER once LF ends lines: a standard PDB file, by default as with --lf;
  // under cr the file is one line, and HEADER is followed by an LF byte.
  const std::string headerFirst = dir.Write("lf.pdb", "HEADER\nCOMPND\n");
  EXPECT_EQ(RunConvert(dir, "--identify '" + headerFirst + "'").out, "PDB\n");
  EXPECT_EQ(RunConvert(dir, "--lf --identify '" + headerFirst + "'").out, "PDB\n");
  const CliRun asOneLine = RunConvert(dir, "--line-ends cr --identify '" + headerFirst + "'");
  EXPECT_EQ(asOneLine.out, "unknown\n");
  EXPECT_EQ(asOneLine.status, 3);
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

  // -q drops the status line but not the warning: the file written will be misread, and a script
  // that asked for quiet has no other sign of it, since the status is 0.
  const CliRun quiet = RunConvert(dir, "-q '" + in + "' '" + out + "'");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, kWideWarning);

  // Both streams share one file here, which shows their order. Output to a file is normally
  // buffered for stdout but not for stderr, so the status line comes first only if it is flushed
  // before the warning is written.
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
  EXPECT_EQ(run.out, "") << "a stopped conversion says no 'Converted' line";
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
  // 21 lines before the atoms, 2 atoms, TER and END make 25. The check has to be an ASSERT, since
  // the lines are indexed right after it. A one-letter element is set to the right of its field:
  // column 77 stays blank and the letter stands in 78.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[21],
            "HETATM    1 C    MOL     1       1.500   2.000   3.000  1.00  0.00           C");
  EXPECT_EQ(lines[22],
            "HETATM    2 O    MOL     1       0.000   0.000   0.000  1.00  0.00           O");
  // Other layouts ignore it.
  RunConvert(dir, "--pdb-elements -t crystal '" + in + "' '" + dir.File("a.crs") + "'");
  RunConvert(dir, "-t crystal '" + in + "' '" + dir.File("b.crs") + "'");
  // Both files come from the same input and differ only in the option, so equal bytes show that it
  // has no effect on this layout.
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
  // The long names are used here where the runs above use the short ones. After "--" nothing is
  // taken for an option, which is the only way to give a file whose name begins with a dash.
  const auto options = cli::ParseOptions({"--to", "alchemy", "--mirror-z", "--transpose-xy", "--lf",
                                          "--pdb-elements", "-d", ",", "--", "-in", "out"},
                                         error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->saveType, SaveType::Alchemy);
  EXPECT_TRUE(options->conversion.MirrorZ);
  EXPECT_TRUE(options->conversion.TransposeXY);
  EXPECT_EQ(options->read.lineEnds, LineEnds::Any);
  EXPECT_TRUE(options->write.pdbElementColumns);
  EXPECT_FALSE(cli::ParseOptions({"in", "out"}, error)->write.pdbElementColumns);
  EXPECT_EQ(options->decimalSeparator, ',');
  EXPECT_EQ(options->input, "-in");  // after "--" a leading dash is a file name
  EXPECT_EQ(options->output, "out");
  // A conversion takes two names and --identify one; a name too many is an error and is not
  // ignored.
  EXPECT_FALSE(cli::ParseOptions({"a", "b", "c"}, error));
  EXPECT_FALSE(cli::ParseOptions({"--identify", "a", "b"}, error));
}

TEST(CliOptions, LineEndsTakeAutoCrOrAnyAndTheLastOneWins) {
  // --lf is another way to write --line-ends any. The last two cases give both in either order,
  // and the later one decides, so a script can append an option to override an earlier one.
  const std::pair<std::vector<std::string>, LineEnds> cases[] = {
      {{"in", "out"}, LineEnds::Auto},
      {{"--line-ends", "auto", "in", "out"}, LineEnds::Auto},
      {{"--line-ends", "cr", "in", "out"}, LineEnds::Cr},
      {{"--line-ends", "any", "in", "out"}, LineEnds::Any},
      {{"--lf", "in", "out"}, LineEnds::Any},
      {{"--lf", "--line-ends", "cr", "in", "out"}, LineEnds::Cr},
      {{"--line-ends", "cr", "--lf", "in", "out"}, LineEnds::Any},
  };
  for (const auto& [args, rule] : cases) {
    std::string error;
    const auto options = cli::ParseOptions(args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->read.lineEnds, rule) << args[0] << " " << args[1];
  }
  std::string error;
  EXPECT_FALSE(cli::ParseOptions({"--line-ends", "lf", "in", "out"}, error));
  EXPECT_EQ(error, "unknown line-end rule 'lf' (use auto, cr or any)");
  // The option is the last argument, so there is nothing left to take as its value; the parser
  // must report that and not read past the end.
  EXPECT_FALSE(cli::ParseOptions({"in", "out", "--line-ends"}, error));
  EXPECT_EQ(error, "option --line-ends needs a value");
  // The rule names are matched with their case: CR is refused although cr is accepted.
  EXPECT_FALSE(cli::ParseOptions({"--line-ends", "CR", "in", "out"}, error));
}

}  // namespace
}  // namespace torix

namespace torix {
namespace {

// The atoms never all reached the disk: no "Converted" line, only the failure.
TEST(Cli, AFailureWhileClosingIsSaidWithoutAStatusLine) {
  // On Linux, writes to /dev/full fail with "no space left", which gives a full disk without
  // filling one. Where the device is missing the test is skipped and not failed.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  test::ScratchDir dir;
  // -t pdb is needed although PDB is the default: the name /dev/full asks for no layout, so
  // without it a note would join the error on stderr and break the exact comparison below.
  const CliRun run = RunConvert(dir, "-t pdb '" + dir.Write("in.pdb", kPdb) + "' /dev/full");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "torixcraft-convert: Disk full: /dev/full\n");
}

}  // namespace
}  // namespace torix

namespace torix {
namespace {

struct XyzAtom {
  std::string element;
  double x, y, z;
};

// The atoms of an XYZ file: count, comment, then element and x, y, z per line.
std::vector<XyzAtom> ReadXyz(const std::string& path) {
  std::istringstream in(test::ReadFile(path));
  std::size_t count = 0;
  in >> count;
  // Reading the count leaves the rest of its line in the stream, so the first getline takes that
  // remainder and the second the comment line. With just one, the comment would be read as the
  // first atom.
  std::string comment;
  std::getline(in, comment);
  std::getline(in, comment);
  std::vector<XyzAtom> atoms(count);
  for (XyzAtom& atom : atoms) in >> atom.element >> atom.x >> atom.y >> atom.z;
  return atoms;
}

std::string LettersInUpperCase(std::string_view text) {
  std::string letters;
  for (const char c : text) {
    // The cast to unsigned char is required: isalpha and toupper are undefined for negative
    // values, which a plain char above 127 can have.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return letters;
}

// Files as Open Babel writes them on Linux (COMPND first, LF line ends), made from a
// molecule of ours, and a PDB entry that begins with HEADER, convert by default to
// the right atoms, and --identify names them.
TEST(Cli, FilesWrittenOnLinuxConvertWithoutAnyOption) {
  test::ScratchDir dir;
  const auto molecule = ReadXyz(test::DataPath("bromoethyl_trichlorosilane.xyz"));
  ASSERT_EQ(molecule.size(), 12u);
  for (const char* name : {"obabel_written.pdb", "obabel_written.alc"}) {
    const std::string in = test::DataPath(name);
    // Guards the fixture and not the converter: if the file had gained CRs, for instance from a
    // checkout that changes line ends, the test would pass without trying LF input at all.
    ASSERT_EQ(test::ReadFile(in).find('\r'), std::string::npos) << name;
    const std::string out = dir.File("out.crs");
    const CliRun run = RunConvert(dir, "-d . -t crystal '" + in + "' '" + out + "'");
    EXPECT_EQ(run.status, 0) << name << "\n" << run.err;
    EXPECT_EQ(run.out, "Converted 12 atoms to TORIX format.\n") << name;
    const auto lines = test::SplitCrLf(test::ReadFile(out));
    // The count, 12 atoms and the cell line make 14 lines; atom i is therefore on line i + 1 of
    // the zero-based list.
    ASSERT_EQ(lines.size(), 14u) << name;
    for (std::size_t i = 0; i < molecule.size(); ++i) {
      std::istringstream atom(lines[i + 1]);
      double x, y, z;
      std::string symbol;
      atom >> x >> y >> z >> symbol;
      // PDB gives 3 decimals rounded, our Alchemy reader 3 of Open Babel's 4, cut.
      EXPECT_NEAR(x, molecule[i].x, 0.0011) << name << ", atom " << i + 1;
      EXPECT_NEAR(y, molecule[i].y, 0.0011) << name << ", atom " << i + 1;
      EXPECT_NEAR(z, molecule[i].z, 0.0011) << name << ", atom " << i + 1;
      // Open Babel's Alchemy types add digits to the element ("C3").
      EXPECT_EQ(LettersInUpperCase(symbol), LettersInUpperCase(molecule[i].element))
          << name << ", atom " << i + 1;
    }
  }
  struct Identified {
    const char* name;
    const char* kind;
  } kinds[] = {{"obabel_written.pdb", "PDB\n"},
               {"obabel_written.alc", "Alchemy\n"},
               {"standard_entry.pdb", "PDB\n"}};
  for (const auto& k : kinds) {
    const CliRun run = RunConvert(dir, "--identify '" + test::DataPath(k.name) + "'");
    EXPECT_EQ(run.status, 0) << k.name;
    EXPECT_EQ(run.out, k.kind) << k.name;
  }
  const CliRun entry = RunConvert(
      dir, "-d . '" + test::DataPath("standard_entry.pdb") + "' '" + dir.File("entry.pdb") + "'");
  EXPECT_EQ(entry.status, 0) << entry.err;
  EXPECT_EQ(entry.out, "Converted 8 atoms to PDB format.\n");
  // The entry begins with HEADER, but the output begins with COMPND and carries the entry's title,
  // followed by its cell as CRYST1. This shows that both were found although neither stands on the
  // first line of the input.
  EXPECT_TRUE(test::ReadFile(dir.File("entry.pdb"))
                  .starts_with("COMPND    A MADE-UP ZINC SITE WITH ALTERNATE CONFORMATIONS, IN "
                               "TWO MODELS\r\nCRYST1   12.500   14.250 "));
}

}  // namespace
}  // namespace torix
