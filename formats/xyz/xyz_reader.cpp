// XYZ and extended XYZ input, as read here (the first frame only; words are separated
// by blanks, tabs or any byte of code 32 or lower; numbers are written with a point):
//
//   line 1        AtomCount = the line, trimmed (a non-negative integer)
//   line 2        the comment. Extended XYZ writes key=value pairs there (a value may be
//                 "quoted", with backslash escapes, or {braced}); these keys are read,
//                 whatever their letter case:
//                   Lattice="ax ay az bx by bz cx cy cz"  the cell, three vectors as given
//                   pbc="T T F"     which of a, b, c repeat (T T T when only a Lattice
//                                   is given; without a Lattice there is no cell)
//                   Properties=species:S:1:pos:R:3:...  the columns of the atom lines,
//                                   each entry name:type:count (default species:S:1:pos:R:3)
//                   title="..."     Title
//                 Title = the title value; without one, the comment trimmed when it holds
//                 none of Lattice, pbc and Properties (a plain XYZ file), else empty.
//   lines 3..     one atom per line: Symbol = the species word, X Y Z = the three pos
//                 words; any other word is ignored
//
// The comment line is read before the atoms, so one pass streams the atoms through.
#include "formats/xyz/xyz_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion/conversion.h"
#include "engine/text/ascii.h"
#include "engine/text/words.h"

namespace torix {
namespace {

// Columns a Properties value may name in all (more cannot fit a line of sane length).
constexpr int kMostColumns = 100000;

// One key=value pair of an extended XYZ comment line.
struct Pair {
  std::string key;    // in lower case
  std::string value;  // quotes removed, escapes resolved
  int first = 0;      // columns (from 1) of the value as written, quotes included
  int last = 0;
  int innerOffset = 0;    // where the value's own text begins in the line (from 0)
  bool verbatim = true;   // no escape inside: value is the line's text from innerOffset
  bool closed = true;     // a quote or brace that opened also closed
  bool hasValue = false;  // false for a key alone
};

// Reads a key or value that begins at `at`: "quoted" (backslash escapes \" \\ \n \t),
// {braced}, or bare up to a blank or (for a key) an equals sign.
std::size_t ReadToken(std::string_view text, std::size_t at, bool isKey, std::string& out,
                      bool& verbatim, bool& closed) {
  out.clear();
  verbatim = true;
  closed = true;
  const std::size_t end = text.size();
  if (text[at] == '"') {
    ++at;
    while (at < end && text[at] != '"') {
      if (text[at] == '\\' && at + 1 < end) {
        verbatim = false;
        const char escaped = text[at + 1];
        out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        at += 2;
        continue;
      }
      out += text[at++];
    }
    if (at < end) return at + 1;
    closed = false;
    return end;
  }
  if (!isKey && text[at] == '{') {
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos) {
      closed = false;
      out.assign(text.substr(at + 1));
      return end;
    }
    out.assign(text.substr(at + 1, close - at - 1));
    return close + 1;
  }
  const std::size_t from = at;
  while (at < end && !IsBlankOrControl(text[at]) && !(isKey && text[at] == '=')) ++at;
  out.assign(text.substr(from, at - from));
  return at;
}

std::vector<Pair> PairsOf(std::string_view text) {
  std::vector<Pair> pairs;
  std::size_t at = 0;
  const std::size_t end = text.size();
  bool verbatim = true, closed = true;
  while (true) {
    while (at < end && IsBlankOrControl(text[at])) ++at;
    if (at >= end) break;
    Pair pair;
    std::string key;
    at = ReadToken(text, at, true, key, verbatim, closed);
    pair.key = Lowered(key);
    std::size_t look = at;
    while (look < end && IsBlankOrControl(text[look])) ++look;
    if (look < end && text[look] == '=') {
      at = look + 1;
      while (at < end && IsBlankOrControl(text[at])) ++at;
      pair.hasValue = true;
      pair.first = static_cast<int>(at) + 1;
      const bool quoted = at < end && (text[at] == '"' || text[at] == '{');
      pair.innerOffset = static_cast<int>(at) + (quoted ? 1 : 0);
      if (at < end) at = ReadToken(text, at, false, pair.value, pair.verbatim, pair.closed);
      pair.last = static_cast<int>(at);  // the column before `first` for an empty value
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// What the comment line says about the frame.
struct Frame {
  std::string title;
  std::optional<Cell> cell;
  int speciesColumn = 0;   // word indices (from 0) of the species and of x
  int positionColumn = 1;  // (y and z follow x)
};

// The words of a value, each with the columns it has in the line (those of the
// whole value when escapes moved its text).
struct ValueWord {
  std::string_view text;
  int first, last;
};

std::vector<ValueWord> ValueWords(const Pair& pair) {
  std::vector<ValueWord> words;
  Words split(pair.value);
  for (std::string_view word = split.Next(); !word.empty(); word = split.Next()) {
    const int offset = static_cast<int>(word.data() - pair.value.data());
    if (pair.verbatim) {
      const int first = pair.innerOffset + offset + 1;
      words.push_back({word, first, first + static_cast<int>(word.size()) - 1});
    } else {
      words.push_back({word, pair.first, pair.last});
    }
  }
  return words;
}

std::string ValueAsWritten(const Line& line, const Pair& pair) {
  return std::string(line.Field(pair.first, pair.last));
}

void RequireClosed(const Line& line, const Pair& pair, std::string_view name) {
  if (!pair.hasValue) {
    throw ConversionError("line " + std::to_string(line.Number()) + ": " + std::string(name) +
                          " has no value (" + std::string(name) + "=... was expected)");
  }
  if (!pair.closed) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "has no closing quote or brace (the value of " + std::string(name) + ")");
  }
}

Cell LatticeOf(const Line& line, const Pair& pair) {
  RequireClosed(line, pair, "Lattice");
  const std::vector<ValueWord> words = ValueWords(pair);
  for (const ValueWord& word : words) {
    if (!IsNumberWord(word.text)) {
      line.Fail(word.first, word.last, word.text, "is not a number (in Lattice)");
    }
  }
  if (words.size() != 9) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "holds " + std::to_string(words.size()) +
                  " numbers; a Lattice is nine numbers, the vectors a, b and c");
  }
  Cell cell;
  for (std::size_t i = 0; i < 9; ++i) cell.vectors[i / 3][i % 3] = *ParseReal(words[i].text, '.');
  const double lengths =
      Length(cell.vectors[0]) * Length(cell.vectors[1]) * Length(cell.vectors[2]);
  if (!(std::abs(Volume(cell)) > 1e-12 * lengths) || !std::isfinite(Volume(cell))) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "gives the cell's vectors a, b and c no volume (they lie in one plane)");
  }
  cell.periodic = {true, true, true};
  return cell;
}

std::optional<bool> TrueOrFalse(std::string_view word) {
  const std::string lower = Lowered(word);
  if (lower == "t" || lower == "true" || lower == "1") return true;
  if (lower == "f" || lower == "false" || lower == "0") return false;
  return std::nullopt;
}

std::array<bool, 3> PbcOf(const Line& line, const Pair& pair) {
  RequireClosed(line, pair, "pbc");
  const std::vector<ValueWord> words = ValueWords(pair);
  std::array<bool, 3> pbc{};
  for (std::size_t i = 0; i < words.size() && i < 3; ++i) {
    const std::optional<bool> value = TrueOrFalse(words[i].text);
    if (!value) {
      line.Fail(words[i].first, words[i].last, words[i].text,
                "is neither T nor F (pbc says for a, b and c whether the cell repeats)");
    }
    pbc[i] = *value;
  }
  if (words.size() != 3) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "holds " + std::to_string(words.size()) +
                  " values; pbc is three of T and F, one each for a, b and c");
  }
  return pbc;
}

// Finds the species and pos columns among the entries name:type:count.
void ReadProperties(const Line& line, const Pair& pair, Frame& frame) {
  RequireClosed(line, pair, "Properties");
  const auto fail = [&](const std::string& problem) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair), problem);
  };
  std::vector<std::string_view> parts;
  const std::string_view value = pair.value;
  for (std::size_t at = 0;;) {
    const std::size_t colon = value.find(':', at);
    parts.push_back(value.substr(at, colon == std::string_view::npos ? colon : colon - at));
    if (colon == std::string_view::npos) break;
    at = colon + 1;
  }
  if (parts.size() % 3 != 0) {
    fail("is not a list of name:type:count entries (" + std::to_string(parts.size()) +
         " parts separated by ':')");
  }
  int column = 0;
  int species = -1, position = -1;
  for (std::size_t i = 0; i < parts.size(); i += 3) {
    const std::string_view name = parts[i], type = parts[i + 1];
    const std::optional<std::int32_t> count = ParseInteger(parts[i + 2]);
    if (type != "S" && type != "R" && type != "I" && type != "L") {
      fail("gives the property '" + std::string(name) + "' the type '" + std::string(type) +
           "'; the types are S, R, I and L");
    }
    if (!count || *count < 1 || *count > 1000) {
      fail("gives the property '" + std::string(name) + "' the count '" +
           std::string(parts[i + 2]) + "'; a count is a positive integer");
    }
    if (name == "species") {
      if (type != "S" || *count != 1) fail("gives species another type than S:1");
      species = column;
    } else if (name == "pos") {
      if (type != "R" || *count != 3) fail("gives pos another type than R:3");
      position = column;
    }
    column += *count;
    if (column > kMostColumns) {
      fail("names more than " + std::to_string(kMostColumns) + " columns");
    }
  }
  if (species < 0) fail("names no species column");
  if (position < 0) fail("names no pos column");
  frame.speciesColumn = species;
  frame.positionColumn = position;
}

Frame FrameOf(const Line& line, std::string* note) {
  Frame frame;
  const std::vector<Pair> pairs = PairsOf(line.Text());
  const Pair* lattice = nullptr;
  const Pair* pbc = nullptr;
  const Pair* properties = nullptr;
  const Pair* title = nullptr;
  for (const Pair& pair : pairs) {
    if (pair.key == "lattice") lattice = &pair;
    if (pair.key == "pbc") pbc = &pair;
    if (pair.key == "properties") properties = &pair;
    if (pair.key == "title" && pair.hasValue) title = &pair;
  }
  if (title != nullptr) {
    RequireClosed(line, *title, "title");
    frame.title = title->value;
  } else if (lattice == nullptr && pbc == nullptr && properties == nullptr) {
    frame.title = std::string(Trim(line.Text()));
  }
  if (properties != nullptr) ReadProperties(line, *properties, frame);
  std::optional<std::array<bool, 3>> periodic;
  if (pbc != nullptr) periodic = PbcOf(line, *pbc);
  if (lattice != nullptr) {
    frame.cell = LatticeOf(line, *lattice);
    if (periodic) frame.cell->periodic = *periodic;
  } else if (periodic && (*periodic)[0] + (*periodic)[1] + (*periodic)[2] > 0 && note != nullptr) {
    *note = "line " + std::to_string(line.Number()) +
            ": pbc names periodic directions but no Lattice gives the cell; the atoms are "
            "read without a cell";
  }
  return frame;
}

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
