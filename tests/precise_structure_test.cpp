// The double-precision read behind the Python module, the plane cell, where a reader
// stopped, and the writer of held structures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/write_structure.h"
#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/io/errors.h"
#include "engine/model/conversion_options.h"
#include "engine/model/input_kind.h"
#include "engine/model/made_cell.h"
#include "engine/model/rectangular_cell.h"
#include "engine/model/structure.h"
#include "engine/text/line.h"
#include "formats/save_types.h"
#include "tests/test_support.h"

namespace torix {
namespace {

// Pairs what the reader reported with what it delivered. The structure stays default-constructed
// when the read never asked for a sink, so check the outcome before trusting an empty structure.
struct PreciseRead {
  SinkOutcome outcome;
  PreciseStructure structure;
};

// Reads through the same ReadInto call for every test here. The lambda builds the sink only when
// ReadInto asks for it and hands back a reference to it, so the optional that owns the builder
// must outlive the call.
PreciseRead ReadPrecise(const std::string& path, ConversionOptions options = {}) {
  Converter converter;
  converter.decimalSeparator = '.';
  SilentProgress progress;
  std::optional<PreciseStructureBuilder> builder;
  PreciseRead read;
  read.outcome = converter.ReadInto(path, options, progress, [&](std::uint64_t bytes) -> AtomSink& {
    return builder.emplace(options, bytes);
  });
  // An empty optional means that ReadInto never called the lambda, as can happen when the file
  // cannot be opened. Calling Take on it then would be undefined behaviour.
  if (builder) read.structure = builder->Take();
  return read;
}

// The digits are chosen so that a detour through float would show: near 1.23 a float resolves only
// about 1e-7, while EXPECT_DOUBLE_EQ allows four units in the last place of a double.
TEST(PreciseRead, KeepsEveryDigitTheFileGives) {
  test::ScratchDir dir;
  const std::string path = dir.Write(
      "digits.in", test::CrLfLines({"     2", "1.234567  -7.65432   0.000001  Si",
                                    "   1.610     0.000      0.000  O", "  5.000   5.000"}));
  const PreciseRead read = ReadPrecise(path, {.MirrorZ = true, .TransposeXY = true});
  EXPECT_EQ(read.outcome.kind, InputKind::Input);
  EXPECT_TRUE(read.outcome.stopReason.empty());
  ASSERT_EQ(read.structure.AtomCount(), 2u);
  // x and y exchanged, z negated, as the atom lines write them.
  EXPECT_DOUBLE_EQ(read.structure.positions[0], -7.65432);
  EXPECT_DOUBLE_EQ(read.structure.positions[1], 1.234567);
  EXPECT_DOUBLE_EQ(read.structure.positions[2], -0.000001);
  ASSERT_EQ(read.structure.symbols.size(), 2u);
  EXPECT_EQ(read.structure.symbols[0].text, "Si");
  // 8 is the atomic number of oxygen, so the symbol's text has also been resolved to an element.
  EXPECT_EQ(read.structure.symbols[1].element, 8);
  // Atoms refer to the symbol table by index from 0; the second atom is the first to use O, the
  // second entry.
  EXPECT_EQ(read.structure.symbolOfAtom[1], 1u);
  EXPECT_TRUE(read.structure.complete);
  // Both cell lengths in the file are 5.000, so the exchange of x and y cannot alter the expected
  // value.
  EXPECT_EQ(read.structure.cellA, 5.0);
}

// Runs each example through both reads, the one into doubles and the one for the preview, and
// requires the same kind, atoms and title from them.
TEST(PreciseRead, MatchesThePreviewsReadOfEveryExample) {
  for (const char* name : {"silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"}) {
    SCOPED_TRACE(name);
    const PreciseRead precise = ReadPrecise(test::ExamplePath(name));
    Converter converter;
    CancellableProgress progress;
    const StructureOutcome preview = converter.ReadStructure(test::ExamplePath(name), {}, progress);
    EXPECT_EQ(precise.outcome.kind, preview.kind);
    // An ASSERT, because the loop below indexes both structures with one counter and would run
    // past the shorter one.
    ASSERT_EQ(precise.structure.AtomCount(), preview.structure.atoms.size());
    for (std::size_t i = 0; i < preview.structure.atoms.size(); ++i) {
      // Positions lie flat as x, y, z for each atom, so 3 * i is the x of atom i: atom 2 starts at
      // index 6. The double is narrowed first, since a value such as 0.1 differs between the two
      // types.
      EXPECT_EQ(static_cast<float>(precise.structure.positions[3 * i]),
                preview.structure.atoms[i].x);
      // Compared by text, not by index, so the two reads may number their symbol tables
      // differently.
      EXPECT_EQ(precise.structure.symbols[precise.structure.symbolOfAtom[i]].text,
                preview.structure.symbols[preview.structure.atoms[i].symbol].text);
    }
    EXPECT_EQ(precise.structure.title, preview.structure.title);
  }
}

// 28 bytes are three doubles of 8 and one 32-bit symbol index. The extra 0.1 leaves 2000 bytes
// over 20000 atoms for whatever does not grow with the atom count.
TEST(PreciseRead, HoldsAtMost28BytesAnAtomOfALargeFile) {
  test::ScratchDir dir;
  const std::string path = dir.Write("large.pdb", test::LargePdb(20000));
  const PreciseRead read = ReadPrecise(path);
  ASSERT_EQ(read.structure.AtomCount(), 20000u);
  EXPECT_LE(read.structure.BytesPerAtom(), 28.1);
}

TEST(PreciseRead, AStopKeepsTheAtomsBeforeIt) {
  test::ScratchDir dir;
  const std::string path =
      dir.Write("bad.in", test::CrLfLines({"     2", "   1.000     0.000      0.000  Si",
                                           "   x.000     0.000      0.000  O", "  5.000   5.000"}));
  const PreciseRead read = ReadPrecise(path);
  EXPECT_EQ(read.outcome.stopReason, "line 3, columns 1-8: '   x.000' is not a number");
  EXPECT_EQ(read.structure.AtomCount(), 1u);
  EXPECT_FALSE(read.structure.complete);
  // A file that does not exist is reported through ran, not by an exception, so the helper returns
  // normally with an empty structure.
  EXPECT_FALSE(ReadPrecise(dir.Path() / "none").outcome.ran);
}

TEST(MadeCell, HeightIsTheExtentInZPlusRoom) {
  // Four atoms, of which the last two have a NaN and an infinite z. Only the finite heights count
  // towards the extent: 2.5 - (-1.5) = 4, the 4 in the expected c below.
  const std::vector<double> positions = {
      0, 0, -1.5, 1, 1, 2.5, 0, 0, std::nan(""), 0, 0, std::numeric_limits<double>::infinity()};
  const MadeCell cell = MadeCellOf(4, 6, positions);
  EXPECT_TRUE(cell.present);
  EXPECT_EQ(cell.a, 4);
  EXPECT_EQ(cell.b, 6);
  EXPECT_EQ(cell.c, 4 + kDefaultVacuum);
  // With no atoms the extent is 0, and the height is the added room alone.
  EXPECT_EQ(MadeCellOf(4, 6, {}).c, kDefaultVacuum);
  // The cell is absent only when both lengths are 0; the next check shows that one nonzero length
  // is enough to make it present.
  EXPECT_FALSE(MadeCellOf(0, 0, positions).present);
  EXPECT_TRUE(MadeCellOf(0, 3, positions).present);
}

// Lengths are accepted only when a lies along x and b along y, within rounding. Three zero rows
// pass as no cell, but a single zero length among nonzero rows is refused.
TEST(RectangularLengths, OnlyARectangularCellAlongXAndYCanBeWritten) {
  struct Case {
    double rows[3][3];
    const char* message;  // null: written with a = rows[0][0], b = rows[1][1]
  };
  // The sine of 120 degrees. The second row (-2.5, 5 * s, 0) therefore has length 5 and stands at
  // 120 degrees to the first.
  const double s = std::sqrt(3.0) / 2;
  const Cell hexagonal{{{{5, 0, 0}, {-2.5, 5 * s, 0}, {0, 0, 7}}}, {}};
  // Here a and b are perpendicular but point along y and -x. The angle is right, yet both diagonal
  // entries are 0, so the diagonal cannot serve as the lengths.
  const Cell turned{{{{0, 5, 0}, {-6, 0, 0}, {0, 0, 7}}}, {}};
  // The expected words come from RectangularCellProblem, which ties the exception's text to it.
  // Both strings must outlive the cases, which hold only their c_str() pointers.
  const std::string hexagonalText = RectangularCellProblem(hexagonal);
  const std::string turnedText = RectangularCellProblem(turned);
  const Case cases[] = {
      {{{5, 0, 0}, {0, 6, 0}, {0, 0, 7}}, nullptr},
      {{{5, 1e-15, 0}, {3e-16, 6, 0}, {0.5, 0, 7}}, nullptr},  // rounding of cellpar; c free
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, nullptr},            // no cell
      {{{5, 0, 0}, {-2.5, 5 * s, 0}, {0, 0, 7}}, hexagonalText.c_str()},
      {{{0, 5, 0}, {-6, 0, 0}, {0, 0, 7}}, turnedText.c_str()},
      {{{0, 0, 0}, {0, 6, 0}, {0, 0, 7}},
       "the cell's a and b must be finite and not 0 to be written: a TORIX crystal holds a "
       "rectangular a x b cell"},
  };
  // The command line's words, which name the angle.
  EXPECT_TRUE(hexagonalText.starts_with("the cell's gamma of 120 degrees cannot be written"));
  EXPECT_FALSE(turnedText.empty());
  for (const Case& c : cases) {
    if (c.message == nullptr) {
      const LengthsAlongXY lengths = RectangularLengths(c.rows);
      // Exact equality: the lengths are the diagonal entries themselves, not row norms, so the
      // tiny off-diagonal values leave no trace.
      EXPECT_EQ(lengths.a, c.rows[0][0]);
      EXPECT_EQ(lengths.b, c.rows[1][1]);
      continue;
    }
    try {
      RectangularLengths(c.rows);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const CellNotWritable& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Where a reader stopped travels as data beside its words: every form of the words has
// the place it names, and the outcome of a conversion carries it.
TEST(StopPlace, TheOutcomeCarriesThePlaceItsReasonNames) {
  struct Case {
    const char* name;
    const char* content;
    const char* reasonStart;
    // Line, first column and last column, counted from 1; 0 stands for a part that the reason does
    // not name.
    StopPlace place;
    InputKind from = InputKind::Unknown;  // for a file no probe takes
  };
  const Case cases[] = {
      {"columns.pdb",
       "COMPND    T\nATOM      1 C    MOL     1       x.500   2.000   3.000  1.00  0.00\n",
       "line 2, columns 31-38: ",
       {2, 31, 38}},
      {"count.xyz",
       "x\nc\nC 0 0 0\n",
       "line 1: 'x' is not an atom count",
       {1, 0, 0},
       InputKind::Xyz},
      {"empty-line.xyz", "2\nc\nC 0 0 0\n\n", "line 4: the line is empty", {4, 0, 0}},
      {"ends.xyz", "2\nc\nC 0 0 0\n", "line 4: the file ends after 1", {4, 0, 0}},
      {"flat.vasp",
       "flat\n1.0\n1 0 0\n0 1 0\n1 1 0\nSi\n1\nDirect\n0 0 0\n",
       "lines 3-5: ",
       {3, 0, 0}},
      {"site.cif",
       "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\nloop_\n_atom_site_label\n"
       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nSi1 0 zz 0\n",
       "line 10, column 7: ",
       {10, 7, 7}},
  };
  test::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converter converter;
    converter.from = c.from;
    SilentProgress progress;
    const ConvertOutcome outcome = converter.ConvertFile(
        dir.Write(c.name, c.content), dir.File("out.xyz"), SaveType::Xyz, {}, progress);
    // Only the start of the reason is compared, which is the part that names the place; the place
    // itself must match in full.
    EXPECT_TRUE(outcome.stopReason.starts_with(c.reasonStart)) << outcome.stopReason;
    EXPECT_EQ(outcome.stopPlace, c.place);
  }
  // A field to the end of its line, from the line itself.
  try {
    // Column 32 lies beyond the ten characters of this line, and the failure still reports it. An
    // end of kLineEnd becomes "to the end" in the words and 0 in the place.
    Line("  1.0  2.0", 3, '.').Fail(32, kLineEnd, "", "a number was expected");
    ADD_FAILURE() << "no failure";
  } catch (const LineError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("line 3, columns 32 to the end: ", 0), 0u) << e.what();
    EXPECT_EQ(e.Place(), (StopPlace{3, 32, 0}));
  }
  // A stop that names no place has none.
  Converter converter;
  SilentProgress progress;
  const ConvertOutcome complete = converter.ConvertFile(
      dir.Write("good.xyz", "1\nc\nC 0 0 0\n"), dir.File("out.xyz"), SaveType::Xyz, {}, progress);
  EXPECT_EQ(complete.stopReason, "");
  EXPECT_EQ(complete.stopPlace, StopPlace{});
}

// Reading a file and writing the held structure must give the same bytes, status text and warnings
// as converting that file directly.
TEST(StructureWriter, WritesTheBytesOfAConversion) {
  test::ScratchDir dir;
  for (const char* name : {"silica.pdb", "rocksalt.crs", "run.out"}) {
    for (const SaveType type : {SaveType::Pdb, SaveType::Crystal}) {
      SCOPED_TRACE(std::string(name) + " " + std::string(Extension(type)));
      PreciseStructure read = ReadPrecise(test::ExamplePath(name)).structure;
      std::vector<std::string> symbols;
      // The writer takes plain texts. They are copied in table order, because symbolOfAtom indexes
      // into this list.
      for (const StructureSymbol& symbol : read.symbols) symbols.push_back(symbol.text);
      const std::string written = (dir.Path() / "written").string();
      const WrittenStructure result =
          WriteStructure(written, type, FormatSettings{},
                         {read.title, read.cellA, read.cellB, read.positions, symbols,
                          read.symbolOfAtom, std::nullopt});
      Converter converter;
      converter.decimalSeparator = '.';
      SilentProgress progress;
      const std::string converted = (dir.Path() / "converted").string();
      const ConvertOutcome outcome =
          converter.ConvertFile(test::ExamplePath(name), converted, type, {}, progress);
      EXPECT_EQ(test::ReadFile(written), test::ReadFile(converted));
      EXPECT_EQ(result.statusText, outcome.statusText);
      EXPECT_EQ(result.warnings, outcome.warnings);
    }
  }
}

// A hexagonal cell (gamma 120 degrees) of two atoms, as VASP writes it.
constexpr const char* kHexagonalPoscar =
    "hexagonal pair\n1.0\n  3.0 0.0 0.0\n  -1.5 2.598076211353316 0.0\n  0.0 0.0 5.0\n"
    "  C\n  2\nCartesian\n  0.0 0.0 0.0\n  0.0 1.732050807568877 2.5\n";

// Passes the full cell where the test above passes nullopt. The Crystal type is absent from the
// list because it refuses this 120 degree cell, as the next test shows.
TEST(StructureWriter, CarriesTheWholeCellAsAConversionDoes) {
  test::ScratchDir dir;
  const std::string input = dir.Write("hexagonal.vasp", kHexagonalPoscar);
  PreciseStructure read = ReadPrecise(input).structure;
  // Without a cell the comparison would no longer exercise what this test is for, so it stops
  // here.
  ASSERT_TRUE(read.cell.has_value());
  std::vector<std::string> symbols;
  for (const StructureSymbol& symbol : read.symbols) symbols.push_back(symbol.text);
  for (const SaveType type : {SaveType::Xyz, SaveType::Poscar, SaveType::Cif, SaveType::Pdb}) {
    SCOPED_TRACE(std::string(Extension(type)));
    const std::string written = (dir.Path() / "written").string();
    const WrittenStructure result =
        WriteStructure(written, type, FormatSettings{},
                       {read.title, read.cellA, read.cellB, read.positions, symbols,
                        read.symbolOfAtom, read.cell});
    Converter converter;
    converter.decimalSeparator = '.';
    SilentProgress progress;
    const std::string converted = (dir.Path() / "converted").string();
    const ConvertOutcome outcome = converter.ConvertFile(input, converted, type, {}, progress);
    EXPECT_EQ(test::ReadFile(written), test::ReadFile(converted));
    EXPECT_EQ(result.warnings, outcome.warnings);
  }
}

TEST(StructureWriter, RefusesACellTheCrystalCannotHoldBeforeCreatingTheFile) {
  test::ScratchDir dir;
  const std::string input = dir.Write("hexagonal.vasp", kHexagonalPoscar);
  PreciseStructure read = ReadPrecise(input).structure;
  std::vector<std::string> symbols;
  for (const StructureSymbol& symbol : read.symbols) symbols.push_back(symbol.text);
  const StructureToWrite values{read.title, read.cellA,        read.cellB, read.positions,
                                symbols,    read.symbolOfAtom, read.cell};
  const std::string path = (dir.Path() / "out.crs").string();
  try {
    WriteStructure(path, SaveType::Crystal, {}, values);
    ADD_FAILURE() << "the 120 degree cell was written";
  } catch (const CellRefused& e) {
    EXPECT_EQ(std::string(e.what()).rfind("the cell's gamma of 120 degrees cannot be written", 0),
              0u)
        << e.what();
  }
  // The refusal has to come before the file is opened, or a failed save would leave an empty file
  // or destroy an earlier one.
  EXPECT_FALSE(std::filesystem::exists(path));
  FormatSettings rectangular;
  // A rectangular equivalent exists for this cell: a + 2b = (0, 5.196, 0) is perpendicular to a =
  // (3, 0, 0). The two span twice the area, hence twice the atoms.
  rectangular.rectangular = true;
  WrittenStructure written;
  EXPECT_NO_THROW(written = WriteStructure(path, SaveType::Crystal, rectangular, values));
  EXPECT_TRUE(std::filesystem::exists(path));
  // The count and the status text are of the supercell written, twice the cell's atoms.
  const std::string count = std::to_string(2 * values.symbolOfAtom.size());
  EXPECT_EQ(std::to_string(written.atomCount), count);
  EXPECT_EQ(written.statusText, "Converted " + count + " atoms to TORIX format.");
  // The first line is the count right-aligned in five columns: for 4 atoms, four spaces, the digit
  // and CR LF. The subtraction is unsigned, so this check holds only for counts of up to five
  // digits.
  EXPECT_TRUE(
      test::ReadFile(path).starts_with(std::string(5 - count.size(), ' ') + count + "\r\n"));
}

TEST(StructureWriter, RefusesValuesThatMakeNoStructureBeforeCreatingTheFile) {
  test::ScratchDir dir;
  const std::string path = (dir.Path() / "out.crs").string();
  const std::vector<std::string> symbols = {"Si"};
  const std::vector<double> two = {0, 0, 0, 1, 1, 1};
  const std::vector<std::uint32_t> one = {0}, past = {0, 1};
  // Six numbers make two atoms, but only one symbol index is given.
  EXPECT_THROW(
      WriteStructure(path, SaveType::Crystal, {}, {"", 0, 0, two, symbols, one, std::nullopt}),
      std::invalid_argument);
  // The counts agree here, but index 1 points past a table with one symbol.
  EXPECT_THROW(
      WriteStructure(path, SaveType::Crystal, {}, {"", 0, 0, two, symbols, past, std::nullopt}),
      std::invalid_argument);
  // A carriage return in the title is refused. The span takes just the first three numbers, one
  // atom, so nothing else is wrong with the values.
  EXPECT_THROW(WriteStructure(path, SaveType::Pdb, {},
                              {"a\rb", 0, 0, {two.data(), 3}, symbols, one, std::nullopt}),
               std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(path));
  // These values are valid, so the missing directory is what fails, and it surfaces as IoError
  // rather than invalid_argument.
  EXPECT_THROW(WriteStructure((dir.Path() / "no" / "x").string(), SaveType::Crystal, {},
                              {"", 0, 0, {two.data(), 3}, symbols, one, std::nullopt}),
               IoError);
}

// NaN and the infinities are numbers no layout can hold: each is refused by name and
// place, in every layout, before the file is made.
TEST(StructureWriter, RefusesCoordinatesAndCellLengthsThatAreNotFiniteNumbers) {
  test::ScratchDir dir;
  const std::vector<std::string> symbols = {"Cu"};
  const std::vector<std::uint32_t> two = {0, 0};
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> positions;
    double cellA;
    const char* message;
  };
  // Atoms are counted from 1 in the message: the NaN at index 5 is z of atom 2, since 5 = 3 * 1 +
  // 2. The last case has finite positions, so the cell length alone causes the refusal.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, kNan}, 0, "atom 2 has a coordinate z that is not a finite number (nan)"},
      {{kInf, 0, 0, 0, 0, 0}, 0, "atom 1 has a coordinate x that is not a finite number (inf)"},
      {{0, -kInf, 0, 0, 0, 0}, 0, "atom 1 has a coordinate y that is not a finite number (-inf)"},
      {{0, 0, 0, 1, 1, 1}, kNan, "the cell has a length that is not a finite number (nan)"},
  };
  // Goes through the table of save types, so a layout added there is held to the same refusals
  // without a change here.
  for (const SaveTypeRow& row : SaveTypes()) {
    for (const Case& c : cases) {
      const std::string path = (dir.Path() / "out").string();
      try {
        WriteStructure(path, row.type, {},
                       {"", c.cellA, 5, c.positions, symbols, two, std::nullopt});
        ADD_FAILURE() << row.word << ": no refusal of " << c.message;
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), c.message) << row.word;
      }
      // Every pass uses the same path, so a file left behind by one layout would also fail the
      // passes after it.
      EXPECT_FALSE(std::filesystem::exists(path)) << row.word;
    }
  }
}

}  // namespace
}  // namespace torix
