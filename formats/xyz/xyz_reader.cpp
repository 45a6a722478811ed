// XYZ and extended XYZ input, as read here (the first frame only; words are separated
// by blanks, tabs or any byte of code 32 or lower; numbers are written with a point):
//
//   line 1        AtomCount = the line, trimmed (a non-negative integer)
//   line 2        the comment: the cell, which columns hold the species and the
//                 positions, and Title (formats/xyz/xyz_comment.h)
//   lines 3..     one atom per line: Symbol = the species word (or the element of
//                 the Z word, 1 to 118, where Properties names Z and no species), X Y Z
//                 = the three pos words; any other word is ignored
//
// The comment line is read before the atoms, so one pass streams the atoms through.
#include "formats/xyz/xyz_reader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/conversion/conversion.h"
#include "engine/model/elements.h"
#include "engine/text/words.h"
#include "formats/crystal/crystal_reader.h"
#include "formats/xyz/xyz_comment.h"

namespace torix {
namespace {

using xyz::Frame;
using xyz::FrameOf;

// A field of a TORIX input-file line that some decimal separator makes a number: the
// probe does not know the separator the conversion reads with, so it tries each
// character the field holds (and the point).
bool IsNumberUnderSomeSeparator(std::string_view field) {
  if (ParseReal(field, '.')) return true;
  for (const char c : field) {
    if (c >= '0' && c <= '9') continue;
    if (ParseReal(field, c)) return true;
  }
  return false;
}

// An atom line as the TORIX input-file reader reads it: x in columns 1-8, y 11-18, z
// 22-29.
bool IsTorixAtomLine(std::string_view text) {
  return IsNumberUnderSomeSeparator(Cut(text, 1, 8)) &&
         IsNumberUnderSomeSeparator(Cut(text, 11, 18)) &&
         IsNumberUnderSomeSeparator(Cut(text, 22, 29));
}

// The cell line as the TORIX input-file reader reads it: CellA in columns 2-9, CellB
// 10-17.
bool IsTorixCellLine(std::string_view text) {
  return IsNumberUnderSomeSeparator(Cut(text, 2, 9)) &&
         IsNumberUnderSomeSeparator(Cut(text, 10, 17));
}

// Line 2 as the TORIX input-file reader would take it: an atom line for a count above
// 0, the cell line for a count of 0.
bool IsTorixLineTwo(std::string_view text, std::int32_t atomCount) {
  return atomCount == 0 ? IsTorixCellLine(text) : IsTorixAtomLine(text);
}

// The element symbol of a Z word: 1 to 118; empty for anything else.
std::string_view SymbolOfAtomicNumber(std::string_view word) {
  const std::optional<std::int32_t> z = ParseInteger(word);
  return z ? KnownElementSymbol(*z) : std::string_view{};
}

// An atom line in the columns the frame names: a species that begins with a letter (or
// an atomic number, where the frame says so) and three numbers.
bool IsAtomLine(std::string_view text, const Frame& frame) {
  Words words(text);
  const int last = std::max(frame.speciesColumn, frame.positionColumn + 2);
  for (int column = 0; column <= last; ++column) {
    const std::string_view word = words.Next();
    if (word.empty()) return false;
    if (column == frame.speciesColumn &&
        !(frame.speciesIsAtomicNumber ? !SymbolOfAtomicNumber(word).empty()
                                      : StartsWithLetter(word))) {
      return false;
    }
    if (column >= frame.positionColumn && column <= frame.positionColumn + 2 &&
        !IsNumberWord(word)) {
      return false;
    }
  }
  return true;
}

std::string AtomWords(const Frame& frame) {
  const std::string species = frame.speciesIsAtomicNumber ? "the atomic number" : "the species";
  return frame.speciesColumn == 0 && frame.positionColumn == 1 && !frame.speciesIsAtomicNumber
             ? std::string("the species, then x, y and z")
             : species + " in word " + std::to_string(frame.speciesColumn + 1) +
                   " and x, y, z in words " + std::to_string(frame.positionColumn + 1) + "-" +
                   std::to_string(frame.positionColumn + 3) + " (Properties of line 2)";
}

// Raises the error for an atom line with fewer words than the frame's columns need.
[[noreturn, gnu::noinline]] void AtomLineTooShort(const Line& line, const Frame& frame,
                                                  std::int32_t serial) {
  if (Trim(line.Text()).empty()) {
    throw LineError({line.Number()}, "line " + std::to_string(line.Number()) +
                                         ": the line is empty; atom " + std::to_string(serial) +
                                         " was expected (" + AtomWords(frame) + ")");
  }
  const int needed = std::max(frame.speciesColumn, frame.positionColumn + 2) + 1;
  Words words(line.Text());
  int found = 0;
  while (!words.Next().empty()) ++found;
  FailWord(line, {},
           "the atom line has " + std::to_string(found) + " words; it needs " +
               std::to_string(needed) + " (" + AtomWords(frame) + ")");
}

// The element a Z word names; raises the error for a word that names none.
std::string_view ElementOfZWord(const Line& line, std::string_view word) {
  const std::string_view symbol = SymbolOfAtomicNumber(word);
  if (symbol.empty()) [[unlikely]] {
    FailWord(line, word, "is not an atomic number (1 to 118; the Z column of Properties)");
  }
  return symbol;
}

// The frame line 2 names; a comment that does not parse leaves the usual columns (the
// reader then says what is wrong with it).
Frame ProbedFrame(std::string_view lineTwo) {
  try {
    return FrameOf(Line(lineTwo, 2, '.'), nullptr);
  } catch (const ConversionError&) {
    return Frame{};
  }
}

// For a file whose lines 1 and 2 the TORIX input-file reader could read (a numeric
// comment line such as an energy reads as its first atom line): true when lines 3 to
// `atomCount` + 2 are all XYZ atom lines and that reader could not read one of them,
// an atom line (lines 3 to `atomCount` + 1) without numbers in its x, y, z columns or
// the cell line (`atomCount` + 2) without them in its cell columns. Such a file stops
// in that reader, so it is no TORIX input file that converts.
bool IsXyzBodyTheInputReaderStopsIn(TextInput& input, std::int32_t atomCount, const Frame& frame) {
  const std::int64_t cellLine = std::int64_t{atomCount} + 2;
  bool inputReaderStops = false;
  for (std::int64_t number = 3; number <= cellLine; ++number) {
    const std::string_view text = input.ReadLine();
    if (!IsAtomLine(text, frame)) return false;
    if (!inputReaderStops) {
      inputReaderStops = number < cellLine ? !IsTorixAtomLine(text) : !IsTorixCellLine(text);
    }
  }
  return inputReaderStops;
}

}  // namespace

bool IsXyzFile(TextInput& input) {
  input.Rewind();
  const std::string_view lineOne = input.ReadLine();
  const std::optional<std::int32_t> count = ParseInteger(Trim(lineOne));
  // The input-file reader takes line 1 untrimmed: blanks or tabs after the count
  // stop it there.
  const bool inputReaderTakesLineOne = ParseInteger(lineOne).has_value();
  bool yes = false;
  if (count && *count >= 0) {
    const std::string_view lineTwo = input.ReadLine();
    const bool torixLineTwo = inputReaderTakesLineOne && IsTorixLineTwo(lineTwo, *count);
    const Frame frame = ProbedFrame(lineTwo);
    if (!torixLineTwo) {
      yes = IsAtomLine(input.ReadLine(), frame);
    } else if (*count > 0) {
      yes = IsXyzBodyTheInputReaderStopsIn(input, *count, frame);
    }
  }
  input.Rewind();
  return yes;
}

bool IsXyzFileTakenForCrystal(TextInput& input) {
  return IsCrystalFile(input) && !HasCrystalCounts(input) && IsXyzFile(input);
}

std::int32_t ConvertXyz(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const Line countLine = c.ReadLine();
    const std::string_view countText = Trim(countLine.Text());
    const std::optional<std::int32_t> parsed = ParseInteger(countText);
    if (!parsed || *parsed < 0) {
      countLine.Fail(1, kLineEnd, countLine.Text(),
                     "is not an atom count (a non-negative integer alone on line 1)");
    }
    const std::int32_t atomCount = *parsed;
    std::string note;
    const Frame frame = FrameOf(c.ReadLine(), &note);
    if (!note.empty()) c.AddNote(note);

    double cellA = 0, cellB = 0;
    if (frame.cell) {
      c.WriteCell(*frame.cell);
      cellA = Length(frame.cell->vectors[0]);
      cellB = Length(frame.cell->vectors[1]);
    } else {
      c.WriteNoCell();
    }
    c.WriteHeader(atomCount, 0, cellA, cellB, frame.title);
    c.StartProgress(atomCount);

    const int speciesColumn = frame.speciesColumn;
    const int xColumn = frame.positionColumn;
    const int lastColumn = std::max(speciesColumn, xColumn + 2);
    // The species, then x, y and z: the columns of nearly every file, read straight.
    const bool usualColumns = speciesColumn == 0 && xColumn == 1;
    for (std::int32_t serial = 1; serial <= atomCount; ++serial) {
      if (c.input.AtEnd()) {
        throw LineError({c.input.LineNumber() + 1},
                        "line " + std::to_string(c.input.LineNumber() + 1) +
                            ": the file ends after " + std::to_string(serial - 1) + " of its " +
                            std::to_string(atomCount) + " atoms (the count of line 1)");
      }
      c.progress.Step();
      const Line line = c.ReadLine();
      Words words(line.Text());
      std::string_view species, xWord, yWord, zWord;
      if (usualColumns) [[likely]] {
        species = words.Next();
        xWord = words.Next();
        yWord = words.Next();
        zWord = words.Next();
        if (zWord.empty()) [[unlikely]]
          AtomLineTooShort(line, frame, serial);
      } else {
        for (int column = 0; column <= lastColumn; ++column) {
          const std::string_view word = words.Next();
          if (word.empty()) [[unlikely]]
            AtomLineTooShort(line, frame, serial);
          if (column == speciesColumn) species = word;
          if (column == xColumn) xWord = word;
          if (column == xColumn + 1) yWord = word;
          if (column == xColumn + 2) zWord = word;
        }
      }
      if (frame.speciesIsAtomicNumber) species = ElementOfZWord(line, species);
      const double x = RealWord(line, xWord, "x");
      const double y = RealWord(line, yWord, "y");
      const double z = RealWord(line, zWord, "z");
      c.WriteAtom(species, x, y, z, serial, 0);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
