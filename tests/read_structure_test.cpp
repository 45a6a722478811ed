// Reading a file into a structure reads it by exactly the rules of a conversion: the
// same probes and readers, the same decimal separator and line ends, the options
// applied as the atom lines apply them, and the same stop with the same reason. Each
// case is checked against the crystal layout that ConvertFile writes for the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/text/fields.h"
#include "tests/reader_test_support.h"

namespace torix {
namespace {

// Checks ReadStructure against ConvertFile by running both on the same file with the same
// converter settings. The conversion writes the crystal layout, ConvertedToCrystal parses that
// text back into a Written, and ExpectSameAsConversion compares it with the structure in memory:
// kind, stop reason, atoms, cell and progress steps. Most of the fixed expectations, such as exact
// titles or messages, stand beside this comparison, because two paths sharing one fault would
// still agree. The remaining tests cover missing files, cancelling and the converter's type table.
struct WrittenAtom {
  double x, y, z;
  std::string symbol;
};

// The conversion's result as parsed from its output file, together with the outcome and step count
// that the file itself does not hold.
struct Written {
  ConvertOutcome outcome;
  std::vector<WrittenAtom> atoms;
  double cellA = 0, cellB = 0;
  // Set only when the conversion ran without a stop reason; until then cellA and cellB are just
  // their zero defaults and must not be compared.
  bool hasTrailer = false;
  std::int64_t steps = 0;
};

// The blank-separated words of a line.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // For "  1.5  SI" the first word starts at 2 and ends at 5, the second starts at 7 and has no
  // blank after it. That leaves `at` at npos, from which the next search finds nothing, so the
  // loop ends. Runs of blanks give no empty words.
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return words;
}

// What ConvertFile writes for `path` in the crystal layout, read back: its atom lines
// ("%8.3f  %8.3f  %8.3f %4s") and its cell line.
Written ConvertedToCrystal(Converter& converter, const std::string& path, ConversionOptions options,
                           const test::ScratchDir& dir) {
  Written written;
  test::RecordingProgress progress;
  // The output has the same name on each call, so it has to be read back before the next
  // conversion replaces it.
  written.outcome =
      converter.ConvertFile(path, dir.File("written.crs"), SaveType::Crystal, options, progress);
  written.steps = progress.steps;
  const std::vector<std::string> lines = test::SplitCrLf(test::ReadFile(dir.File("written.crs")));
  // With no output there is no title, atom or cell line to index, so the result goes back with no
  // atoms and no trailer.
  if (lines.empty()) return written;
  const std::size_t atomLines =
      written.outcome.stopReason.empty() ? lines.size() - 2 : lines.size() - 1;
  // The output is parsed with the converter's own separator, since the tests also run with a
  // comma.
  const char sep = converter.decimalSeparator;
  for (std::size_t i = 1; i <= atomLines; ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    EXPECT_GE(words.size(), 3u) << lines[i];
    // EXPECT_GE records a failure but carries on, so this break is what keeps words[2] within the
    // vector.
    if (words.size() < 3) break;
    // A number that does not parse becomes NAN, which is near nothing, so the later EXPECT_NEAR
    // fails instead of passing on a made-up value. A line without a fourth word gives an empty
    // symbol.
    written.atoms.push_back(
        {ParseReal(words[0], sep).value_or(NAN), ParseReal(words[1], sep).value_or(NAN),
         ParseReal(words[2], sep).value_or(NAN), words.size() > 3 ? words[3] : std::string()});
  }
  if (written.outcome.stopReason.empty()) {
    written.hasTrailer = true;
    const std::vector<std::string> cell = Words(lines.back());
    written.cellA = ParseReal(cell.at(0), sep).value_or(NAN);
    written.cellB = ParseReal(cell.at(1), sep).value_or(NAN);
  }
  return written;
}

// Words has already dropped the padding from the written symbol, so the symbol held in the
// structure needs the same treatment before the two can be equal.
std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

// The structure read from `path` holds what the crystal conversion wrote, to the
// three decimals written.
void ExpectSameAsConversion(Converter& converter, const std::string& path,
                            ConversionOptions options, const test::ScratchDir& dir) {
  // Callers run this helper in loops; the trace tells which file, options and separator a failure
  // belongs to.
  SCOPED_TRACE(path + (options.MirrorZ ? " mirrored" : "") +
               (options.TransposeXY ? " transposed" : "") + " separator " +
               converter.decimalSeparator);
  const Written written = ConvertedToCrystal(converter, path, options, dir);
  // A fresh progress for each read, so that the position compared at the end counts this read
  // alone.
  CancellableProgress progress;
  const StructureOutcome read = converter.ReadStructure(path, options, progress);
  ASSERT_TRUE(read.ran);
  EXPECT_EQ(read.kind, written.outcome.kind);
  EXPECT_EQ(read.structure.kind, written.outcome.kind);
  EXPECT_EQ(read.structure.stopReason, written.outcome.stopReason) << "the same reason";
  // An unknown kind has no stop reason either, so an empty reason alone does not mean that the
  // structure is complete.
  EXPECT_EQ(read.structure.complete,
            written.outcome.stopReason.empty() && written.outcome.kind != InputKind::Unknown);
  // ASSERT leaves this helper on a mismatch, before the loop could index past the shorter list;
  // the calling test goes on with its next case.
  ASSERT_EQ(read.structure.atoms.size(), written.atoms.size());
  for (std::size_t i = 0; i < written.atoms.size(); ++i) {
    const StructureAtom& atom = read.structure.atoms[i];
    const WrittenAtom& line = written.atoms[i];
    // Three written decimals can be off by 0.0005. The second term grows with the coordinate to
    // allow for limited precision: at x = 1000 the allowance is 0.0005 + 0.001 = 0.0015.
    EXPECT_NEAR(atom.x, line.x, 5e-4 + 1e-6 * std::abs(line.x)) << "atom " << i + 1;
    EXPECT_NEAR(atom.y, line.y, 5e-4 + 1e-6 * std::abs(line.y)) << "atom " << i + 1;
    EXPECT_NEAR(atom.z, line.z, 5e-4 + 1e-6 * std::abs(line.z)) << "atom " << i + 1;
    // An atom holds an index into the symbol list, not the text; at() throws if that index is out
    // of range.
    EXPECT_EQ(Trimmed(read.structure.symbols.at(atom.symbol).text), line.symbol)
        << "atom " << i + 1;
  }
  if (written.hasTrailer) {
    EXPECT_NEAR(read.structure.cellA, written.cellA, 5e-4);
    EXPECT_NEAR(read.structure.cellB, written.cellB, 5e-4);
  }
  EXPECT_EQ(progress.Position(), written.steps) << "the same progress steps";
}

using ReadStructureOf = test::ReaderTest;

// All four on/off pairs, so that the options are tried singly, together and not at all.
constexpr ConversionOptions kOptionPairs[] = {
    {false, false}, {true, false}, {false, true}, {true, true}};

TEST(ReadStructure, HoldsWhatTheConversionWritesForEveryKindAndOption) {
  test::ScratchDir dir;
  Converter converter;
  const std::vector<std::string> files = {
      test::ExamplePath("silica.pdb"),      test::ExamplePath("quartz.alc"),
      test::ExamplePath("rocksalt.crs"),    test::ExamplePath("model.in"),
      test::ExamplePath("run.out"),         test::DataPath("standard_entry.pdb"),
      test::DataPath("obabel_written.alc"), test::DataPath("obabel_written.pdb")};
  // Eight files with four option pairs make 32 comparisons.
  for (const std::string& file : files) {
    for (const ConversionOptions options : kOptionPairs) {
      ExpectSameAsConversion(converter, file, options, dir);
    }
  }
}

TEST(ReadStructure, KeepsTheTitleAndTheKindOfTheFile) {
  Converter converter;
  CancellableProgress progress;
  const StructureOutcome crystal =
      converter.ReadStructure(test::ExamplePath("rocksalt.crs"), {}, progress);
  EXPECT_EQ(crystal.structure.title, "NaCl rock salt, two layers");
  EXPECT_EQ(crystal.structure.declaredAtomCount, 8);
  EXPECT_EQ(crystal.structure.atoms.size(), 8u);
  // An exact comparison, unlike the tolerance above: a cell length narrowed to float would no
  // longer equal the double 5.64.
  EXPECT_EQ(crystal.structure.cellA, 5.64);
  ASSERT_EQ(crystal.structure.symbols.size(), 2u);
  // 11 and 17 are the atomic numbers of sodium and chlorine.
  EXPECT_EQ(crystal.structure.symbols[0].element, 11) << "types turned into element symbols";
  EXPECT_EQ(crystal.structure.symbols[1].element, 17);
  const StructureOutcome input =
      converter.ReadStructure(test::ExamplePath("model.in"), {}, progress);
  EXPECT_EQ(input.kind, InputKind::Input);
  EXPECT_EQ(input.structure.title, "TORIX model");
}

// These tests need the fixture's folder and converter, and GoogleTest does not let TEST and TEST_F
// share a suite name, hence the separate ReadStructureOf.
TEST_F(ReadStructureOf, AFileWithABadLineStopsWhereTheConversionStopsWithTheSameReason) {
  // The fourth atom's x is no number: three atoms, then the reason with line and columns.
  const std::string crystal = test::CrLfLines(
      {"BAD CRYSTAL", "", "0 0 0 0 0 0 1 0", "    5   1", "   11  NA", "", "  x y z",
       "    0.000   0.000   0.000                                        1",
       "    1.000   0.000   0.000                                        1",
       "    2.000   0.000   0.000                                        1",
       "    3.0x0   0.000   0.000                                        1",
       "    4.000   0.000   0.000                                        1", "    5.000   5.000"});
  const std::string path = dir.Write("bad.crs", crystal);
  for (const ConversionOptions options : kOptionPairs) {
    ExpectSameAsConversion(converter, path, options, dir);
  }
  CancellableProgress progress;
  const StructureOutcome read = converter.ReadStructure(path, {}, progress);
  EXPECT_EQ(read.structure.atoms.size(), 3u);
  // The columns are those of the whole eight-character field, blanks included: columns 2-9 hold
  // three blanks and "3.0x0". The valid fifth atom after it is not read.
  EXPECT_EQ(read.structure.stopReason, "line 11, columns 2-9: '   3.0x0' is not a number");
  EXPECT_FALSE(read.structure.complete);
}

TEST_F(ReadStructureOf, AFileFollowsTheDecimalSeparatorAndTheLineEnds) {
  const std::string comma = dir.Write(
      "comma.in", test::CrLfLines({"2", "   1,500     0,000      0,250  Si",
                                   "  -0,537     1,518      0,000  O", "    5,000   5,000"}));
  std::string lf = test::ReadFile(test::ExamplePath("silica.pdb"));
  // Erasing one character at the match removes the CR and keeps the LF, so each pass leaves one
  // pair fewer and the loop ends.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const std::string lfPath = dir.Write("lf.pdb", lf);
  // The comma file need not read well with '.' as separator, nor the LF file under each line-end
  // setting. What is required is that the read and the conversion agree, even where both stop.
  for (const char separator : {'.', ','}) {
    converter.decimalSeparator = separator;
    for (const LineEnds ends : {LineEnds::Auto, LineEnds::Cr, LineEnds::Any}) {
      converter.lineEnds = ends;
      ExpectSameAsConversion(converter, comma, {true, true}, dir);
      ExpectSameAsConversion(converter, lfPath, {false, true}, dir);
    }
  }
  // The loop leaves its last settings in the converter, so they are set again before the exact
  // values are checked.
  converter.decimalSeparator = ',';
  converter.lineEnds = LineEnds::Auto;
  CancellableProgress progress;
  const StructureOutcome read = converter.ReadStructure(comma, {true, false}, progress);
  ASSERT_EQ(read.structure.atoms.size(), 2u);
  EXPECT_FLOAT_EQ(read.structure.atoms[0].x, 1.5f);
  // The first option mirrors z, turning the 0,250 of the file into -0.25, while x keeps its 1.5.
  EXPECT_FLOAT_EQ(read.structure.atoms[0].z, -0.25f) << "mirrored";
}

TEST_F(ReadStructureOf, NoFileOrNoKnownKindIsSaid) {
  CancellableProgress progress;
  // `ran` is false when there was no file to read, and no exception is thrown; a file that was
  // read but not recognised, even an empty one, has `ran` true and the kind Unknown.
  EXPECT_FALSE(converter.ReadStructure(dir.File("missing.pdb"), {}, progress).ran);
  EXPECT_FALSE(converter.ReadStructure(dir.Path().string(), {}, progress).ran) << "a folder";
  EXPECT_FALSE(converter.ReadStructure("", {}, progress).ran);
  const StructureOutcome unknown =
      converter.ReadStructure(dir.Write("notes.txt", "just some words\r\n"), {}, progress);
  EXPECT_TRUE(unknown.ran);
  EXPECT_EQ(unknown.kind, InputKind::Unknown);
  EXPECT_TRUE(unknown.structure.atoms.empty());
  EXPECT_TRUE(unknown.structure.stopReason.empty());
  const StructureOutcome empty = converter.ReadStructure(dir.Write("empty", ""), {}, progress);
  EXPECT_TRUE(empty.ran);
  EXPECT_EQ(empty.kind, InputKind::Unknown);
}

TEST(ReadStructure, ACancelledReadStopsAtItsNextStep) {
  Converter converter;
  CancellableProgress progress;
  // Cancelled before the read starts, but without handing over the stop flag: the probes still run
  // and find the kind, and the reader then gives up before its first step. The cancel comes back
  // as a stop reason, not as an exception.
  progress.Cancel();
  const StructureOutcome read =
      converter.ReadStructure(test::ExamplePath("silica.pdb"), {}, progress);
  EXPECT_EQ(read.kind, InputKind::PdbCompndFirst);
  EXPECT_TRUE(read.structure.atoms.empty());
  EXPECT_EQ(read.structure.stopReason, ReadCancelled().what());
  EXPECT_EQ(progress.Position(), 0);
}

// With the stop flag set, the read ends in the first probe already: no probe or
// counting pass runs through a file that nobody wants to see any more.
TEST(ReadStructure, AStoppedReadEndsBeforeAnyReaderRuns) {
  Converter converter;
  CancellableProgress progress;
  progress.Cancel();
  // With the flag passed in, the same cancel leaves as an exception, so the caller gets no outcome
  // at all. Maximum() still at 0 shows that no reader had announced its number of steps.
  EXPECT_THROW(converter.ReadStructure(test::ExamplePath("run.out"), {}, progress,
                                       &progress.CancelledFlag()),
               ReadCancelled);
  EXPECT_EQ(progress.Maximum(), 0);
  // An unset flag changes nothing.
  CancellableProgress wanted;
  const StructureOutcome read =
      converter.ReadStructure(test::ExamplePath("run.out"), {}, wanted, &wanted.CancelledFlag());
  EXPECT_EQ(read.kind, InputKind::Output);
  EXPECT_EQ(read.structure.atoms.size(), 8u);
  EXPECT_TRUE(read.structure.stopReason.empty());
}

TEST(ReadStructure, LeavesTheConvertersTypeTableAlone) {
  // Reads may run beside conversions on other threads: they keep types to themselves.
  Converter converter;
  // 79 is neither of the elements in the rock salt example (11 and 17), and slot 2 is left at 0,
  // so types stored here by the read would show in one of the two checks.
  converter.TypeElements()[1] = 79;
  CancellableProgress progress;
  converter.ReadStructure(test::ExamplePath("rocksalt.crs"), {}, progress);
  EXPECT_EQ(converter.TypeElements()[1], 79);
  EXPECT_EQ(converter.TypeElements()[2], 0);
}

}  // namespace
}  // namespace torix
