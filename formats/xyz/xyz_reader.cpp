// XYZ and extended XYZ input, as read here (the first frame only; words are separated
// by blanks, tabs or any byte of code 32 or lower; numbers are written with a point):
//
//   line 1        AtomCount = the line, trimmed (a non-negative integer)
//   line 2        the comment: the cell, which columns hold the species and the
//                 positions, and Title (formats/xyz/xyz_comment.h)
//   lines 3..     one atom per line: Symbol = the species word, X Y Z = the three pos
//                 words; any other word is ignored
//
// The comment line is read before the atoms, so one pass streams the atoms through.
#include "formats/xyz/xyz_reader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/conversion/conversion.h"
#include "engine/text/words.h"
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

// Line 2 as the TORIX input-file reader would take it: an atom line (x in columns
// 1-8, y 11-18, z 22-29) for a count above 0, the cell line (CellA 2-9, CellB 10-17)
// for a count of 0.
bool IsTorixLineTwo(std::string_view text, std::int32_t atomCount) {
  if (atomCount == 0) {
    return IsNumberUnderSomeSeparator(Cut(text, 2, 9)) &&
           IsNumberUnderSomeSeparator(Cut(text, 10, 17));
  }
  return IsNumberUnderSomeSeparator(Cut(text, 1, 8)) &&
         IsNumberUnderSomeSeparator(Cut(text, 11, 18)) &&
         IsNumberUnderSomeSeparator(Cut(text, 22, 29));
}

// An atom line in the columns the frame names: a species that begins with a letter and
// three numbers.
bool IsAtomLine(std::string_view text, const Frame& frame) {
  Words words(text);
  const int last = std::max(frame.speciesColumn, frame.positionColumn + 2);
  for (int column = 0; column <= last; ++column) {
    const std::string_view word = words.Next();
    if (word.empty()) return false;
    if (column == frame.speciesColumn && !StartsWithLetter(word)) return false;
    if (column >= frame.positionColumn && column <= frame.positionColumn + 2 &&
        !IsNumberWord(word)) {
      return false;
    }
  }
  return true;
}

std::string AtomWords(const Frame& frame) {
  return frame.speciesColumn == 0 && frame.positionColumn == 1
             ? std::string("the species, then x, y and z")
             : "the species in word " + std::to_string(frame.speciesColumn + 1) +
                   " and x, y, z in words " + std::to_string(frame.positionColumn + 1) + "-" +
                   std::to_string(frame.positionColumn + 3) + " (Properties of line 2)";
}

// Raises the error for an atom line with fewer words than the frame's columns need.
[[noreturn, gnu::noinline]] void AtomLineTooShort(const Line& line, const Frame& frame,
                                                  std::int32_t serial) {
  if (Trim(line.Text()).empty()) {
    throw ConversionError("line " + std::to_string(line.Number()) + ": the line is empty; atom " +
                          std::to_string(serial) + " was expected (" + AtomWords(frame) + ")");
  }
  const int needed = std::max(frame.speciesColumn, frame.positionColumn + 2) + 1;
  Words words(line.Text());
  int found = 0;
  while (!words.Next().empty()) ++found;
  FailWord(line, {},
           "the atom line has " + std::to_string(found) + " words; it needs " +
               std::to_string(needed) + " (" + AtomWords(frame) + ")");
}

}  // namespace

bool IsXyzFile(TextInput& input) {
  input.Rewind();
  const std::optional<std::int32_t> count = ParseInteger(Trim(input.ReadLine()));
  bool yes = false;
  if (count && *count >= 0) {
    const std::string_view lineTwo = input.ReadLine();
    if (!IsTorixLineTwo(lineTwo, *count)) {
      // The comment line names the columns; a comment that does not parse leaves the
      // usual ones (its reader then says what is wrong with it).
      Frame frame;
      try {
        frame = FrameOf(Line(lineTwo, 2, '.'), nullptr);
      } catch (const ConversionError&) {
        frame = Frame{};
      }
      yes = IsAtomLine(input.ReadLine(), frame);
    }
  }
  input.Rewind();
  return yes;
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
        throw ConversionError("line " + std::to_string(c.input.LineNumber() + 1) +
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
