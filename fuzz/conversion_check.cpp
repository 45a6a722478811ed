/*
 * Checks the output bytes of one conversion against the line structure of its layout, together
 * with the calls its progress sink received. CheckingProgress goes to the reader first and fails
 * on a call out of order. CheckOutcome then splits the bytes into lines, compares their number,
 * frame and atom lines with the result, and stores the number of atom lines in the outcome.
 * CheckStructure relies on that number, so it has to run after CheckOutcome on the same crystal
 * output. Expected values such as hybrid-36 serials and element columns are worked out here and
 * not taken from the writer.
 */
#include "fuzz/conversion_check.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/text/fields.h"
#include "engine/text/number_format.h"
#include "fuzz/fuzz_support.h"

namespace torix::fuzz {
namespace {

std::string Integer(std::int64_t value, int width) {
  std::string text;
  AppendInteger(text, value, width);
  return text;
}

// Splits at CR LF; the bytes after the last CR LF must be empty.
std::vector<std::string_view> Lines(std::string_view bytes) {
  // The views point into the given bytes, which must outlive them. Empty bytes give no lines. An
  // LF without a CR before it ends nothing and stays inside its line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') continue;
    FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n', "a CR without LF in the output");
    lines.push_back(bytes.substr(start, i - start));
    // The next line starts after the LF, and the extra increment steps over that LF. For "a", CR,
    // LF, "b" the start ends at 3 while the size is 4, so the check after the loop fails.
    start = i + 2;
    ++i;
  }
  FUZZ_CHECK(start == bytes.size(), "the output does not end in CR LF");
  return lines;
}

// The number of lines before the first atom line and after the last one. The header count is also
// the index of the first atom line.
struct Frame {
  std::size_t header;
  std::size_t trailer;
};

Frame FrameOf(SaveType layout) {
  switch (layout) {
    case SaveType::Alchemy: return {1, 1};
    case SaveType::Pdb: return {21, 2};
    case SaveType::Crystal: return {1, 1};
    default: break;  // the layouts written whole are checked by the driver fuzzer
  }
  return {0, 0};
}

// Columns 7-11 of a HETATM line as a standard reader decodes them: decimal, or
// hybrid-36 when they begin with a letter; -1 for anything else.
std::int64_t DecodeSerial(std::string_view field) {
  // This is 1679616, the number of values the last four base-36 digits can take. Upper case
  // continues after 99999: "A0000" is 10 times this, less the same amount, plus 100000, so 100000.
  // "ZZZZZ" gives 43770015, and lower case goes on from there with "a0000" as 43770016.
  constexpr std::int64_t k36to4 = 36 * 36 * 36 * 36;
  if (field.size() != 5) return -1;
  const bool upper = field[0] >= 'A' && field[0] <= 'Z';
  const bool lower = field[0] >= 'a' && field[0] <= 'z';
  std::int64_t value = 0;
  bool digitSeen = false;
  for (const char c : field) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    // The first character fixes the case for the whole field, so a letter of the other case leaves
    // the digit at -1 and the field is refused.
    if (upper && c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
    if (lower && c >= 'a' && c <= 'z') digit = c - 'a' + 10;
    // Blanks are accepted only before the first digit of a decimal field: "   12" is 12, but "  12
    // " gives -1, as does a field of blanks alone.
    if (c == ' ' && !upper && !lower && !digitSeen) continue;
    if (digit < 0) return -1;
    digitSeen = true;
    value = value * (upper || lower ? 36 : 10) + digit;
  }
  if (upper) return value - 10 * k36to4 + 100000;
  if (lower) return value + 16 * k36to4 + 100000;
  return digitSeen ? value : -1;
}

// The atom-name field of a HETATM line: from column 13 to the residue name. The
// symbol is the only text the line takes from its input; the numbers after it hold
// no letters but those of "E", "INF" and "NAN".
std::string_view PdbNameField(std::string_view line) {
  // The last match is used because a symbol taken from the input may contain this text itself. The
  // lower bound of 12 keeps the subtraction below from wrapping around.
  const std::size_t residue = line.rfind("   MOL     1    ");
  FUZZ_CHECK(residue != std::string_view::npos && residue >= 12, std::string(line));
  return line.substr(12, residue - 12);
}

// The length a PDB atom line has when no number widens.
std::size_t PdbFitLength(std::string_view line, bool elements) {
  const std::size_t name = PdbNameField(line).size();
  // The layout has room for two characters of name, and each further one lengthens the line. A
  // name field of five characters makes the fitting length 69, or 81 with element columns.
  return (elements ? 78 : 66) + (name > 2 ? name - 2 : 0);
}

// Serials count from 1. A crystal atom line is not compared with its serial, only with a least
// length.
void CheckAtomLine(SaveType layout, std::string_view line, std::int64_t serial, bool elements) {
  switch (layout) {
    case SaveType::Alchemy:
      FUZZ_CHECK(line.starts_with(Integer(serial, 5) + " "), std::string(line));
      break;
    case SaveType::Pdb: {
      FUZZ_CHECK(line.starts_with("HETATM") && line.size() >= 12 && line[11] == ' ',
                 std::string(line));
      const std::string_view columns = line.substr(6, 5);
      // 87440031 is what "zzzzz" decodes to, the largest serial five hybrid-36 characters can
      // hold; a larger one must appear as asterisks.
      if (serial > 87440031) {
        FUZZ_CHECK(columns == "*****", std::string(line));
      } else {
        FUZZ_CHECK(DecodeSerial(columns) == serial, std::string(line));
        // DecodeSerial skips leading blanks and would take leading zeros, so the exact padding of
        // serials below 10000 needs a comparison of its own.
        FUZZ_CHECK(serial >= 10000 || columns == " " + Integer(serial, 4), std::string(line));
      }
      if (!elements) {
        FUZZ_CHECK(line.ends_with("  1.00  0.00"), std::string(line));
        break;
      }
      FUZZ_CHECK(line.size() >= 78, std::string(line));
      // Counted from the end, because a widened coordinate or a long name moves these columns to
      // the right. The 24 characters are the 22 compared here and the two of the element; the
      // length check above keeps the subtraction in range.
      FUZZ_CHECK(line.substr(line.size() - 24, 22) == "  1.00  0.00          ", std::string(line));
      // The expected element is the trimmed name cut to two characters and set to the right: "C"
      // becomes " C", and a blank name becomes two blanks. The casts to unsigned char keep bytes
      // above 127 from counting as blanks where char is signed.
      std::string_view name = PdbNameField(line);
      while (!name.empty() && static_cast<unsigned char>(name.front()) <= 32) name.remove_prefix(1);
      while (!name.empty() && static_cast<unsigned char>(name.back()) <= 32) name.remove_suffix(1);
      name = name.substr(0, 2);
      const std::string element = std::string(2 - name.size(), ' ') + std::string(name);
      FUZZ_CHECK(line.ends_with(element), std::string(line) + " (element '" + element + "')");
      break;
    }
    case SaveType::Crystal: FUZZ_CHECK(line.size() >= 33, std::string(line)); break;
    default: break;
  }
}

// The number of atom lines the warnings say a coordinate widened (0 when none says).
std::int64_t WarnedCoordinateLines(const std::vector<std::string>& warnings) {
  std::int64_t lines = 0;
  for (const std::string& warning : warnings) {
    FUZZ_CHECK(warning.find(",  = ") == std::string::npos,
               "a warning without its field: " + warning);
    if (warning.find(" a coordinate wider than ") == std::string::npos) continue;
    FUZZ_CHECK(lines == 0, "two coordinate warnings");
    // The count stands at the front of the warning, where stoll reads it and ignores the text that
    // follows.
    lines = std::stoll(warning);
    FUZZ_CHECK(lines > 0, warning);
  }
  return lines;
}

// PDB atom lines longer than the layout's for their symbol: a coordinate widened (the
// serials a fuzzed file reaches always fit). The warnings must count exactly those.
void CheckPdbWarnings(const Outcome& o, const std::vector<std::string_view>& lines,
                      std::size_t first, std::size_t count) {
  std::int64_t widened = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const std::size_t fit = PdbFitLength(lines[i], o.pdbElementColumns);
    // A line may be longer than its fitting length but not shorter; a shorter one has lost a
    // column.
    FUZZ_CHECK(lines[i].size() >= fit, std::string(lines[i]));
    if (lines[i].size() > fit) ++widened;
  }
  FUZZ_CHECK(WarnedCoordinateLines(o.warnings) == widened,
             std::to_string(widened) + " atom lines widened, warnings: " +
                 (o.warnings.empty() ? std::string("none") : o.warnings.front()));
}

// Reads up to line index 20 for PDB, so the caller must first make sure that the whole header is
// there. The crystal header is compared in CheckOutcome, and only for a completed conversion.
void CheckHeader(SaveType layout, const std::vector<std::string_view>& lines) {
  switch (layout) {
    case SaveType::Alchemy:
      FUZZ_CHECK(lines[0].find(" ATOMS,     0 BONDS, ") != std::string_view::npos,
                 std::string(lines[0]));
      break;
    case SaveType::Pdb:
      FUZZ_CHECK(lines[0].starts_with("COMPND    "), std::string(lines[0]));
      FUZZ_CHECK(lines[1].starts_with("CRYST1 "), std::string(lines[1]));
      FUZZ_CHECK(lines[20] == "REMARK 752 N.B. X AND Y UNIT CELL MAY BE VALID DEPENDING ON MODEL.",
                 std::string(lines[20]));
      break;
    case SaveType::Crystal: break;
    default: break;
  }
}

}  // namespace

void CheckingProgress::OnSetMaximum(std::int32_t count) {
  FUZZ_CHECK(count >= 0, "a negative maximum reached the sink");
  FUZZ_CHECK(!maximum, "the progress maximum was set twice");
  maximum = count;
}

void CheckingProgress::Reset() {
  // Step relies on this: once wasReset is true the maximum is known to be set, so it can be
  // dereferenced there.
  FUZZ_CHECK(maximum.has_value(), "progress reset before its maximum was set");
  FUZZ_CHECK(steps == 0, "progress reset after steps");
  wasReset = true;
}

void CheckingProgress::Step() {
  FUZZ_CHECK(wasReset, "a progress step before the reset");
  FUZZ_CHECK(steps < *maximum, "more progress steps than the maximum");
  ++steps;
}

// Only records the call. Whether a call was due depends on who drives the conversion, so the
// caller judges finishedCalls.
void CheckingProgress::Finished(std::int32_t atomCount, std::string_view statusText) {
  ++finishedCalls;
  finishedCount = atomCount;
  finishedText = std::string(statusText);
}

void CheckOutcome(Outcome& o, const CheckingProgress& progress) {
  FUZZ_CHECK(o.atomCount >= 0, "a negative result");
  FUZZ_CHECK(!o.stopped || o.atomCount == 0, "a stopped reader returned a count");
  const std::vector<std::string_view> lines = Lines(o.output);
  const Frame frame = FrameOf(o.layout);

  if (!o.stopped) {
    const auto n = static_cast<std::size_t>(o.atomCount);
    FUZZ_CHECK(lines.size() == n + frame.header + frame.trailer,
               "a completed conversion has " + std::to_string(lines.size()) + " lines for " +
                   std::to_string(n) + " atoms");
    // The maximum is optional, and an unset one equals no count, so a completed conversion of zero
    // atoms must have set it as well.
    FUZZ_CHECK(progress.maximum == o.atomCount, "the progress maximum is not the count");
    FUZZ_CHECK(progress.steps == o.atomCount, "the steps are not the count");
    CheckHeader(o.layout, lines);
    for (std::size_t i = 0; i < n; ++i) {
      CheckAtomLine(o.layout, lines[frame.header + i], static_cast<std::int64_t>(i) + 1,
                    o.pdbElementColumns);
    }
    if (o.layout == SaveType::Pdb) CheckPdbWarnings(o, lines, frame.header, n);
    switch (o.layout) {
      case SaveType::Alchemy:
        FUZZ_CHECK(lines[0].starts_with(Integer(o.atomCount, 5) + " ATOMS,"),
                   std::string(lines[0]));
        FUZZ_CHECK(lines.back().empty(), "the Alchemy trailer is not empty");
        break;
      case SaveType::Pdb:
        // The TER line is the first of the two trailer lines, at index 21 + n, and carries the
        // serial after the last atom's: 4 for three atoms.
        FUZZ_CHECK(
            lines[21 + n] == "TER " + Integer(std::int64_t{o.atomCount} + 1, 7) + "      MOL     1",
            std::string(lines[21 + n]));
        FUZZ_CHECK(lines.back() == "END", std::string(lines.back()));
        break;
      case SaveType::Crystal:
        FUZZ_CHECK(lines[0] == Integer(o.atomCount, 5), std::string(lines[0]));
        FUZZ_CHECK(lines.back().starts_with(" "), std::string(lines.back()));
        break;
      default: break;
    }
    o.atomLines = o.atomCount;
    return;
  }

  // Stopped: nothing, or the header and whole atom lines, never a trailer.
  if (lines.empty()) {
    FUZZ_CHECK(progress.steps == 0, "progress steps without any output");
    o.atomLines = 0;
    return;
  }
  FUZZ_CHECK(lines.size() >= frame.header, "a stopped output with a partial header");
  CheckHeader(o.layout, lines);
  // After a stop atomCount is 0, so the atom lines are counted from the output: 24 lines of PDB
  // mean 3 atom lines.
  o.atomLines = static_cast<std::int64_t>(lines.size() - frame.header);
  for (std::int64_t i = 0; i < o.atomLines; ++i) {
    CheckAtomLine(o.layout, lines[frame.header + static_cast<std::size_t>(i)], i + 1,
                  o.pdbElementColumns);
  }
  if (o.layout == SaveType::Pdb) {
    CheckPdbWarnings(o, lines, frame.header, static_cast<std::size_t>(o.atomLines));
  }
  if (o.layout == SaveType::Alchemy) FUZZ_CHECK(!lines.back().empty(), "a trailer after a stop");
  if (o.layout == SaveType::Pdb) FUZZ_CHECK(lines.back() != "END", "a trailer after a stop");
  // One step per atom, taken before or after its line is written.
  FUZZ_CHECK(
      progress.steps >= o.atomLines && progress.steps <= o.atomLines + 1,
      std::to_string(progress.steps) + " steps for " + std::to_string(o.atomLines) + " atom lines");
}

namespace {

// The first three blank-separated words of a crystal atom line: x, y and z (numbers
// hold no blanks; the symbol that follows may).
std::vector<std::string_view> Coordinates(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (words.size() < 3 && (at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    // When no blank follows, find returns npos and the minimum ends the word at the end of the
    // line. A line with too few words gives a shorter list, which the caller has to check.
    const std::size_t end = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

void CheckCoordinate(float read, std::string_view written, char separator,
                     const std::string& where) {
  const std::optional<double> value = ParseRealExact(written, separator);
  FUZZ_CHECK(value.has_value(), "a written coordinate does not parse: " + std::string(written));
  constexpr double kMostFloat = std::numeric_limits<float>::max();
  if (std::abs(*value) > kMostFloat) {
    // A finite number in the text can be too large for a float; the structure must then hold an
    // infinity of the same sign.
    FUZZ_CHECK(std::isinf(read) && std::signbit(read) == std::signbit(*value),
               where + ": " + std::string(written) + " read as " + std::to_string(read));
    return;
  }
  // Three decimals written; a float keeps 24 bits of the value.
  const double tolerance = 5e-4 + std::abs(*value) * 1.2e-7;
  FUZZ_CHECK(std::abs(double(read) - *value) <= tolerance,
             where + ": " + std::string(written) + " read as " + std::to_string(read));
}

}  // namespace

void CheckStructure(const Structure& structure, const Outcome& crystal, std::string_view stopReason,
                    char separator) {
  FUZZ_CHECK(crystal.layout == SaveType::Crystal, "the structure is checked against crystal");
  FUZZ_CHECK(structure.stopReason == stopReason, "the read stopped otherwise: '" +
                                                     structure.stopReason + "' against '" +
                                                     std::string(stopReason) + "'");
  FUZZ_CHECK(structure.complete == stopReason.empty(), "the read completed otherwise");
  // Compared with atomLines and not with atomCount, which is 0 after a stop although the atoms
  // read before it are kept.
  FUZZ_CHECK(static_cast<std::int64_t>(structure.atoms.size()) == crystal.atomLines,
             std::to_string(structure.atoms.size()) + " atoms read for " +
                 std::to_string(crystal.atomLines) + " atom lines");
  std::int64_t counted = 0;
  for (const StructureSymbol& symbol : structure.symbols) counted += symbol.atomCount;
  FUZZ_CHECK(counted == crystal.atomLines, "the symbols count other atoms");
  const std::vector<std::string_view> lines = Lines(crystal.output);
  for (std::size_t i = 0; i < structure.atoms.size(); ++i) {
    const StructureAtom& atom = structure.atoms[i];
    FUZZ_CHECK(atom.symbol < structure.symbols.size(), "an atom without its symbol");
    // The 1 skips the count line at the top of the crystal output, so atom i is compared with its
    // own line.
    const std::vector<std::string_view> words = Coordinates(lines.at(1 + i));
    FUZZ_CHECK(words.size() == 3, std::string(lines[1 + i]));
    const std::string where = "atom " + std::to_string(i + 1);
    CheckCoordinate(atom.x, words[0], separator, where + " x");
    CheckCoordinate(atom.y, words[1], separator, where + " y");
    CheckCoordinate(atom.z, words[2], separator, where + " z");
  }
}

// LineEnds::Auto adds no words to the text; only Cr and Any are named.
std::string Describe(SaveType layout, ConversionOptions options, char separator, LineEnds lineEnds,
                     bool pdbElementColumns) {
  std::string text = "layout " + std::string(DisplayName(layout));
  if (options.MirrorZ) text += ", mirror z";
  if (options.TransposeXY) text += ", transpose xy";
  text += ", separator '";
  text += separator;
  text += "'";
  if (lineEnds == LineEnds::Cr) text += ", only CR ends lines";
  if (lineEnds == LineEnds::Any) text += ", CR, CR LF or LF ends lines";
  if (pdbElementColumns) text += ", element columns";
  return text;
}

// The first deciding byte ends the search. A file with CR LF line ends therefore gives Cr, since
// its CR comes before the LF, and so does a file that is empty or has no line end.
LineEnds AutoRuleFor(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\x1a' || c == '\r') break;
    if (c == '\n') return LineEnds::Any;
  }
  return LineEnds::Cr;
}

}  // namespace torix::fuzz
