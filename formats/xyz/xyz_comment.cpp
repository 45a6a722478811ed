/*
 * Turns the text of a comment line into a Frame: the title, an optional cell and the word columns
 * of species and position. FrameOf drives the work: PairsOf splits the line into pairs by means of
 * ReadToken, then ReadProperties, PbcOf and LatticeOf interpret one pair each, after RequireClosed
 * has accepted it. A pair keeps the columns its value had in the line, so an error can point at
 * the text concerned. The checks rely on Line::Fail not returning, since the code after them uses
 * the value as good.
 */
#include "formats/xyz/xyz_comment.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/io/errors.h"
#include "engine/text/ascii.h"
#include "engine/text/words.h"

namespace torix::xyz {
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

// Reads a key or value that begins at `at`: quoted in "double" or 'single' quotes
// (backslash escapes \" \' \\ \n \t), {braced}, [bracketed] (brackets may nest, as in
// [[1,0,0],[0,1,0],[0,0,1]]), or bare up to a blank or (for a key) an equals sign.
std::size_t ReadToken(std::string_view text, std::size_t at, bool isKey, std::string& out,
                      bool& verbatim, bool& closed) {
  // The caller must pass `at` below text.size(), because the first character is read unchecked to
  // choose the form. The result is the index just past the token and its closing mark, or the end
  // of the text when that mark is absent.
  out.clear();
  verbatim = true;
  closed = true;
  const std::size_t end = text.size();
  if (const char quote = text[at]; quote == '"' || quote == '\'') {
    ++at;
    while (at < end && text[at] != quote) {
      // A backslash that ends the text has nothing to escape and is kept as itself. After an
      // escape `out` is shorter than its source, so offsets in it no longer match columns of the
      // line; clearing `verbatim` records that.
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
  // Braces and brackets open values, not keys: a key beginning with one is read bare. Braces do
  // not nest, so the first closing one ends the value.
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
  if (!isKey && text[at] == '[') {
    int depth = 0;
    // For [[1,0],[0,1]] the depth runs 1, 2, 1, 2, 1, 0 and the value ends at the 0. The inner
    // brackets stay in `out`; ValueWords later treats them as separators.
    for (std::size_t look = at; look < end; ++look) {
      if (text[look] == '[') ++depth;
      if (text[look] == ']' && --depth == 0) {
        out.assign(text.substr(at + 1, look - at - 1));
        return look + 1;
      }
    }
    closed = false;
    out.assign(text.substr(at + 1));
    return end;
  }
  const std::size_t from = at;
  while (at < end && !IsBlankOrControl(text[at]) && !(isKey && text[at] == '=')) ++at;
  out.assign(text.substr(from, at - from));
  return at;
}

// Splits the line into pairs in the order written; a plain word becomes a pair without a value.
// The loop always advances: a bare key comes out empty only at an equals sign, and that sign is
// then stepped over.
std::vector<Pair> PairsOf(std::string_view text) {
  std::vector<Pair> pairs;
  std::size_t at = 0;
  const std::size_t end = text.size();
  // These receive the flags of the keys and are not looked at again; the flags in a Pair describe
  // its value.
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
    // Blanks may stand on both sides of the equals sign. Without a sign `at` stays behind the key,
    // so the next word starts a pair of its own. A bare value does not stop at an equals sign: "a=
    // b=3" gives a the value "b=3".
    if (look < end && text[look] == '=') {
      at = look + 1;
      while (at < end && IsBlankOrControl(text[at])) ++at;
      pair.hasValue = true;
      pair.first = static_cast<int>(at) + 1;
      const bool quoted =
          at < end && (text[at] == '"' || text[at] == '\'' || text[at] == '{' || text[at] == '[');
      // With Lattice="4 0 0 ..." at the start of the line the quote has index 8, so `first` is 9
      // (counted from 1) and innerOffset is also 9 (the index of the 4, counted from 0).
      pair.innerOffset = static_cast<int>(at) + (quoted ? 1 : 0);
      if (at < end) at = ReadToken(text, at, false, pair.value, pair.verbatim, pair.closed);
      pair.last = static_cast<int>(at);  // the column before `first` for an empty value
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// The text is a view into the pair's value, so the Pair must outlive its words.
struct ValueWord {
  std::string_view text;
  int first, last;
};

// The words of a value, each with the columns it has in the line (those of the
// whole value when escapes moved its text). Commas and brackets separate words as
// blanks do: Lattice="4,0,0,..." and pbc=[T, T, F] are written so.
std::vector<ValueWord> ValueWords(const Pair& pair) {
  const auto isSeparator = [](char c) {
    return IsBlankOrControl(c) || c == ',' || c == '[' || c == ']';
  };
  std::vector<ValueWord> words;
  const std::string_view value = pair.value;
  for (std::size_t at = 0; at < value.size();) {
    if (isSeparator(value[at])) {
      ++at;
      continue;
    }
    const std::size_t from = at;
    while (at < value.size() && !isSeparator(value[at])) ++at;
    const std::string_view word = value.substr(from, at - from);
    if (pair.verbatim) {
      // The added 1 turns an index into a column: innerOffset 9 and `from` 0 put the 4 of the
      // example Lattice in column 10.
      const int first = pair.innerOffset + static_cast<int>(from) + 1;
      words.push_back({word, first, first + static_cast<int>(word.size()) - 1});
    } else {
      words.push_back({word, pair.first, pair.last});
    }
  }
  return words;
}

// Error messages quote the line itself rather than pair.value, which has lost its quotes and
// escapes.
std::string ValueAsWritten(const Line& line, const Pair& pair) {
  return std::string(line.Field(pair.first, pair.last));
}

void RequireClosed(const Line& line, const Pair& pair, std::string_view name) {
  // A key alone has no columns to point at (first and last are still 0), so this error names just
  // the line. An empty value such as pbc="" passes here and is caught by the caller's count of
  // words or parts.
  if (!pair.hasValue) {
    throw LineError({line.Number()}, "line " + std::to_string(line.Number()) + ": " +
                                         std::string(name) + " has no value (" + std::string(name) +
                                         "=... was expected)");
  }
  if (!pair.closed) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "has no closing quote or brace (the value of " + std::string(name) + ")");
  }
}

Cell LatticeOf(const Line& line, const Pair& pair) {
  RequireClosed(line, pair, "Lattice");
  const std::vector<ValueWord> words = ValueWords(pair);
  // Words are checked before their number, so a mistyped number is reported by its own columns
  // rather than as a wrong count.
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
  // Fills the vectors row by row: word index 5 goes to vectors[1][2], the z of b. The dereference
  // relies on the IsNumberWord check above.
  for (std::size_t i = 0; i < 9; ++i) cell.vectors[i / 3][i % 3] = *ParseReal(words[i].text, '.');
  const double lengths =
      Length(cell.vectors[0]) * Length(cell.vectors[1]) * Length(cell.vectors[2]);
  // The limit scales with the vector lengths, so tiny and huge cells are judged alike: for a cube
  // of side 4 it is 64e-12 against a volume of 64. Writing the test as !(a > b) also rejects NaN,
  // and a zero vector fails because 0 > 0 is false.
  if (!(std::abs(Volume(cell)) > 1e-12 * lengths) || !std::isfinite(Volume(cell))) {
    line.Fail(pair.first, pair.last, ValueAsWritten(line, pair),
              "gives the cell's vectors a, b and c no volume (they lie in one plane)");
  }
  // This holds when the line has no pbc; FrameOf overwrites it otherwise.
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
  // Looks at three words at most, which keeps pbc[i] in range. "T T F F" passes the loop and is
  // then refused for its count of 4.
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
  // An empty value still yields one part and a trailing colon adds an empty one, so both normally
  // fail the test for multiples of three.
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
  // `column` is the word index at which the current entry starts. For id:I:1:species:S:1:pos:R:3
  // it goes 0, 1, 2, giving species 1 and pos 2. Names and types are matched in exact case, and a
  // repeated name takes its last place.
  int column = 0;
  int species = -1, atomicNumber = -1, position = -1;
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
    } else if (name == "Z") {
      if (type != "I" || *count != 1) fail("gives Z another type than I:1");
      atomicNumber = column;
    } else if (name == "pos") {
      if (type != "R" || *count != 3) fail("gives pos another type than R:3");
      position = column;
    }
    column += *count;
    // Checked after every entry: with counts capped at 1000, the sum cannot overflow however long
    // the list is.
    if (column > kMostColumns) {
      fail("names more than " + std::to_string(kMostColumns) + " columns");
    }
  }
  if (species < 0 && atomicNumber < 0) fail("names no species column (nor a Z column)");
  if (position < 0) fail("names no pos column");
  // The species named wins over the atomic number where a file gives both.
  frame.speciesIsAtomicNumber = species < 0;
  frame.speciesColumn = species >= 0 ? species : atomicNumber;
  frame.positionColumn = position;
}

}  // namespace

// The pointers below refer into `pairs`, which must stay unchanged until the function returns.
Frame FrameOf(const Line& line, std::string* note) {
  Frame frame;
  const std::vector<Pair> pairs = PairsOf(line.Text());
  const Pair* lattice = nullptr;
  const Pair* pbc = nullptr;
  const Pair* properties = nullptr;
  const Pair* title = nullptr;
  // The last of several equal keys wins. A lone word "title" is ordinary text, but Lattice, pbc or
  // Properties without a value is still taken, and RequireClosed then raises the error.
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
  // Read before the Lattice and even without one, so a malformed pbc is an error in either case.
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

}  // namespace torix::xyz
