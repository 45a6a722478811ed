// VASP POSCAR / CONTCAR input, as read here (words separated by blanks; numbers
// written with a point):
//
//   line 1       Title = the line, trimmed
//   line 2       the scale: one number s (a negative one is the cell's volume: the
//                vectors are scaled so that the cell holds |s| cubic Å), or three
//                positive numbers that scale the x, y and z components
//   lines 3-5    the vectors a, b and c (the first three words of each), times the
//                scale; every direction repeats
//   line 6       VASP 5: the species names (a suffix from "_" or "/" on, as in "Si_pv"
//                or "Si/1a2b", is left out); VASP 4 files hold the counts here
//   next line    the counts, one per species (VASP 5: line 7)
//   next line    optional: "Selective dynamics" (the first character S or s)
//   next line    D or d: Direct (fractional) positions; C, c, K or k: Cartesian ones
//   then         one atom per line: X Y Z = the first three words (Cartesian, or
//                fractional to be multiplied by the scaled vectors); the selective-
//                dynamics flags and anything after them are ignored. Symbol = the
//                species of the atom's block, in file order
//
// A VASP 4 file does not name its species: they come from the reader settings (the
// command line's --species), else from line 1 when its words are element symbols, one
// per count (ASE writes them there), else from line 1 when its first word is a formula
// that fits the counts ("Fe4P4O16" or "Li4Mn2O6 (C2/m)": its elements, in order, one
// per count, and its numbers the counts or all in one ratio to them, as "Fe2O3" for
// the counts 4 6). A UTF-8 byte-order mark before line 1 is not part of the title.
#include "formats/poscar/poscar_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion/conversion.h"
#include "engine/model/elements.h"
#include "engine/text/ascii.h"
#include "engine/text/words.h"
#include "formats/crystal/crystal_reader.h"
#include "formats/probe_support.h"

namespace torix {
namespace {

constexpr int kMostSpecies = 1000;
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

// The species a name on line 6 stands for: "Si_pv" and "Si/1a2b" are Si.
std::string_view SpeciesOf(std::string_view name) {
  const std::size_t cut = name.find_first_of("_/");
  return cut == 0 || cut == std::string_view::npos ? name : name.substr(0, cut);
}

bool IsCountWord(std::string_view word) { return ParseInteger(word).has_value(); }

// The numbers that begin a line: up to `most` words.
int LeadingNumbers(std::string_view text, int most) {
  Words words(text);
  int numbers = 0;
  for (std::string_view word = words.Next(); numbers < most && IsNumberWord(word);
       word = words.Next()) {
    ++numbers;
  }
  return numbers;
}

// Line 2 as VASP reads it: one scale factor, positive or (a volume) negative, with
// any words after it (a comment), or three positive factors, one each for x, y and z,
// with nothing after them but a comment that begins with ! or #. A line of four
// numbers, of three of which one is not positive, or of three and a word is no scale:
// an atom line of another format ("-6.4615 -5.9130 -999.999 Fe") reads so.
bool IsScaleLine(std::string_view text) {
  Words words(text);
  std::array<double, 4> numbers{};
  int count = 0;
  std::string_view word = words.Next();
  for (; count < 4 && IsNumberWord(word); word = words.Next()) {
    numbers[static_cast<std::size_t>(count++)] = *ParseReal(word, '.');
  }
  if (count == 1) return numbers[0] != 0;
  const bool commentOrNothing = word.empty() || word[0] == '!' || word[0] == '#';
  return count == 3 && numbers[0] > 0 && numbers[1] > 0 && numbers[2] > 0 && commentOrNothing;
}

// A counts line: integers, at least one, every one positive; words after them (a
// comment) are allowed.
bool IsCountsLine(std::string_view text) {
  Words words(text);
  int counts = 0;
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    const std::optional<std::int32_t> count = ParseInteger(word);
    if (!count) break;
    if (*count < 1) return false;
    ++counts;
  }
  return counts > 0;
}

std::string Number(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.10g", value);
  return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::string VectorText(const Vector3& v) {
  return "(" + Number(v[0]) + ", " + Number(v[1]) + ", " + Number(v[2]) + ")";
}

// The counts of one line and the line they stand on.
struct Counts {
  std::vector<std::int32_t> counts;
  std::int32_t total = 0;
  std::int64_t lineNumber = 0;
};

Counts CountsOf(const Line& line) {
  Counts counts;
  counts.lineNumber = line.Number();
  Words words(line.Text());
  std::int64_t total = 0;
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    const std::optional<std::int32_t> count = ParseInteger(word);
    if (!count) {
      if (counts.counts.empty()) FailWord(line, word, "is not an atom count");
      break;  // a comment after the counts
    }
    if (*count < 0) FailWord(line, word, "is a negative atom count");
    if (counts.counts.size() >= kMostSpecies) FailWord(line, word, "is one count too many");
    counts.counts.push_back(*count);
    total += *count;
    if (total > std::numeric_limits<std::int32_t>::max()) {
      FailWord(line, word, "makes the counts add up to more than 2147483647 atoms");
    }
  }
  if (counts.counts.empty()) {
    FailWord(line, {}, "the atom counts, one per species, were expected");
  }
  counts.total = static_cast<std::int32_t>(total);
  return counts;
}

std::string SpeciesCountText(std::size_t count) { return std::to_string(count) + " species"; }

// ---------------------------------------------------------------------------------
// The header: everything before the first atom

// Line 2: one factor for every component (a negative one the cell's volume), or three
// that scale x, y and z.
struct Scale {
  std::array<double, 3> factors{};
  bool perAxis = false;
};

Scale ReadScale(Conversion& c) {
  const Line line = c.ReadLine();
  Words words(line.Text());
  Scale scale;
  std::array<std::string_view, 3> text{};
  text[0] = words.Next();
  scale.factors[0] = RealWord(line, text[0], "the scale factor");
  if (const std::string_view second = words.Next(); IsNumberWord(second)) {
    text[1] = second;
    text[2] = words.Next();
    scale.factors[1] = *ParseReal(second, '.');
    scale.factors[2] = RealWord(line, text[2], "the z scale factor");
    scale.perAxis = true;
    for (int i = 0; i < 3; ++i) {
      if (!(scale.factors[i] > 0)) {
        FailWord(line, text[i], "is not a positive scale factor (three are given)");
      }
    }
  } else {
    if (scale.factors[0] == 0) FailWord(line, text[0], "is a scale factor of 0");
    scale.factors[1] = scale.factors[2] = scale.factors[0];
  }
  return scale;
}

// Lines 3-5: the vectors a, b and c as written; `lastLine` is set to the line of c.
Cell ReadVectors(Conversion& c, std::int64_t& lastLine) {
  static constexpr std::array<std::string_view, 3> kAxes = {"x", "y", "z"};
  Cell cell;
  for (int v = 0; v < 3; ++v) {
    const Line line = c.ReadLine();
    lastLine = line.Number();
    Words words(line.Text());
    for (int axis = 0; axis < 3; ++axis) {
      const std::string what =
          std::string(1, static_cast<char>('a' + v)) + " " + std::string(kAxes[axis]);
      cell.vectors[v][axis] = RealWord(line, words.Next(), what);
    }
  }
  cell.periodic = {true, true, true};
  return cell;
}

// Scales the vectors; the factors applied to x, y and z, which scale Cartesian
// positions too.
Vector3 ApplyScale(Cell& cell, const Scale& scale) {
  if (scale.perAxis) {
    for (auto& vector : cell.vectors) {
      for (int axis = 0; axis < 3; ++axis) vector[axis] *= scale.factors[axis];
    }
    return scale.factors;
  }
  double factor = scale.factors[0];
  if (factor < 0) {
    // The cell's volume: scale so that the cell holds |s|.
    const double volume = std::abs(Volume(cell));
    factor = volume > 0 ? std::cbrt(-scale.factors[0] / volume) : 0;
  }
  for (auto& vector : cell.vectors) {
    for (double& component : vector) component *= factor;
  }
  return {factor, factor, factor};
}

// Vectors in one plane (or beyond the range of numbers) make no cell.
void CheckVolume(const Cell& cell, std::int64_t lastVectorLine) {
  const double volume = Volume(cell);
  const double lengths =
      Length(cell.vectors[0]) * Length(cell.vectors[1]) * Length(cell.vectors[2]);
  if (!(std::abs(volume) > 1e-12 * lengths) || !std::isfinite(volume)) {
    throw LineError(
        {lastVectorLine - 2},
        "lines " + std::to_string(lastVectorLine - 2) + "-" + std::to_string(lastVectorLine) +
            ": the cell's vectors a = " + VectorText(cell.vectors[0]) +
            ", b = " + VectorText(cell.vectors[1]) + ", c = " + VectorText(cell.vectors[2]) +
            " have no volume (they lie in one plane)");
  }
}

// A chemical formula as a title writes it: element symbols, each with its number (1
// when none is written), "Fe4P4O16", "Li2MnO3".
struct FormulaPart {
  std::string_view symbol;
  std::int64_t number = 1;
};
using Formula = std::vector<FormulaPart>;

// The parts of `word` when the whole word is a formula; none otherwise.
Formula FormulaOf(std::string_view word) {
  constexpr std::size_t kMostDigits = 9;
  Formula formula;
  for (std::size_t at = 0; at < word.size();) {
    if (!IsUpper(word[at])) return {};
    std::size_t length = 1;
    if (at + 1 < word.size() && IsLowerLetter(word[at + 1])) length = 2;
    FormulaPart part{word.substr(at, length)};
    if (!IsElementSymbol(part.symbol)) return {};
    at += length;
    const std::size_t digitsFrom = at;
    while (at < word.size() && IsDigit(word[at])) ++at;
    if (at > digitsFrom) {
      if (at - digitsFrom > kMostDigits) return {};
      part.number = *ParseInteger(word.substr(digitsFrom, at - digitsFrom));
      if (part.number < 1) return {};
    }
    formula.push_back(part);
  }
  return formula;
}

// True when the formula names one element per count and its numbers are the counts
// or all in one ratio to them.
bool FitsCounts(const Formula& formula, const Counts& counts) {
  if (formula.empty() || formula.size() != counts.counts.size()) return false;
  const std::int64_t firstCount = counts.counts[0];
  const std::int64_t firstNumber = formula[0].number;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    if (std::int64_t{counts.counts[i]} * firstNumber != firstCount * formula[i].number) {
      return false;
    }
  }
  return true;
}

// The species of a VASP 4 file, whose line 6 holds `counts`: those of --species, else
// the words of the title when they are element symbols, one per count.
std::vector<std::string> Vasp4Species(const Conversion& c, std::string_view title,
                                      const Counts& counts) {
  std::vector<std::string> species;
  if (!c.readerSettings.species.empty()) {
    species = c.readerSettings.species;
    if (species.size() != counts.counts.size()) {
      throw LineError({counts.lineNumber}, "line " + std::to_string(counts.lineNumber) +
                                               " counts " + SpeciesCountText(counts.counts.size()) +
                                               ", but --species names " +
                                               std::to_string(species.size()));
    }
    return species;
  }
  Words words(title);
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    species.emplace_back(SpeciesOf(word));
  }
  bool named = species.size() == counts.counts.size();
  for (const std::string& name : species) named = named && IsElementSymbol(name);
  if (!named) {
    const Formula formula = FormulaOf(Words(title).Next());
    if (FitsCounts(formula, counts)) {
      named = true;
      species.clear();
      for (const FormulaPart& part : formula) species.emplace_back(part.symbol);
    }
  }
  if (!named) {
    throw LineError(
        {counts.lineNumber},
        "line " + std::to_string(counts.lineNumber) +
            ": the file names no species (line 6 holds the counts, as in VASP 4 files, and "
            "line 1 is not " +
            std::to_string(counts.counts.size()) +
            " element symbols); give them in the order of the counts with --species, such "
            "as --species Si,O");
  }
  return species;
}

// The species line 6 of a VASP 5 file names.
std::vector<std::string> SpeciesNamedOn(const Line& line) {
  std::vector<std::string> species;
  Words names(line.Text());
  for (std::string_view word = names.Next(); !word.empty(); word = names.Next()) {
    if (!StartsWithLetter(word)) {
      FailWord(line, word, "is not a species name (line 6 names the species)");
    }
    if (species.size() >= kMostSpecies) FailWord(line, word, "is one species too many");
    species.emplace_back(SpeciesOf(word));
  }
  if (species.empty()) FailWord(line, {}, "the species names were expected");
  return species;
}

// Line 6 and, in VASP 5 files, line 7: the species and their counts.
void ReadSpeciesAndCounts(Conversion& c, std::string_view title, std::vector<std::string>& species,
                          Counts& counts) {
  const Line lineSix = c.ReadLine();
  if (IsCountWord(Words(lineSix.Text()).Next())) {
    // VASP 4: the counts stand here, and the species must come from elsewhere.
    counts = CountsOf(lineSix);
    species = Vasp4Species(c, title, counts);
    return;
  }
  species = SpeciesNamedOn(lineSix);
  counts = CountsOf(c.ReadLine());
  if (species.size() != counts.counts.size()) {
    throw LineError({counts.lineNumber}, "line " + std::to_string(counts.lineNumber) + ": " +
                                             std::to_string(counts.counts.size()) +
                                             " counts for the " + SpeciesCountText(species.size()) +
                                             " of line " + std::to_string(lineSix.Number()) +
                                             "; there must be one count per species");
  }
  if (!c.readerSettings.species.empty()) {
    c.AddNote("--species is not used: line " + std::to_string(lineSix.Number()) +
              " of the file names the species");
  }
}

// Selective dynamics, then the kind of positions: true for Direct (fractional) ones,
// false for Cartesian ones.
bool ReadPositionKind(Conversion& c) {
  Line modeLine = c.ReadLine();
  if (const std::string_view mode = TrimLeft(modeLine.Text());
      !mode.empty() && (mode[0] == 'S' || mode[0] == 's')) {
    modeLine = c.ReadLine();
  }
  const std::string_view mode = TrimLeft(modeLine.Text());
  const char kind = mode.empty() ? ' ' : mode[0];
  const bool direct = kind == 'D' || kind == 'd';
  if (!direct && kind != 'C' && kind != 'c' && kind != 'K' && kind != 'k') {
    FailWord(modeLine, Words(modeLine.Text()).Next(),
             "names no kind of positions: Direct (D) or Cartesian (C or K) was expected");
  }
  return direct;
}

struct Header {
  std::string title;
  Cell cell;        // scaled
  Vector3 scale{};  // the factors applied to x, y and z
  std::vector<std::string> species;
  Counts counts;       // one per species
  bool direct = true;  // positions are fractional, else Cartesian
};

Header ReadHeader(Conversion& c) {
  Header header;
  std::string_view titleLine = c.ReadLine().Text();
  if (titleLine.starts_with(kByteOrderMark)) titleLine.remove_prefix(kByteOrderMark.size());
  header.title = std::string(Trim(titleLine));
  const Scale scale = ReadScale(c);
  std::int64_t lastVectorLine = 0;
  header.cell = ReadVectors(c, lastVectorLine);
  header.scale = ApplyScale(header.cell, scale);
  CheckVolume(header.cell, lastVectorLine);
  ReadSpeciesAndCounts(c, header.title, header.species, header.counts);
  header.direct = ReadPositionKind(c);
  return header;
}

// ---------------------------------------------------------------------------------
// The atoms: one a line, nothing allocated for each

void WriteAtoms(Conversion& c, const Header& header) {
  const std::int32_t atomCount = header.counts.total;
  const Vector3& a = header.cell.vectors[0];
  const Vector3& b = header.cell.vectors[1];
  const Vector3& cv = header.cell.vectors[2];
  const Vector3& scale = header.scale;
  std::int32_t serial = 0;
  for (std::size_t s = 0; s < header.counts.counts.size(); ++s) {
    const std::string_view symbol = header.species[s];
    for (std::int32_t i = 0; i < header.counts.counts[s]; ++i) {
      ++serial;
      if (c.input.AtEnd()) {
        throw LineError({c.input.LineNumber() + 1},
                        "line " + std::to_string(c.input.LineNumber() + 1) +
                            ": the file ends after " + std::to_string(serial - 1) + " of its " +
                            std::to_string(atomCount) + " atoms (the counts of line " +
                            std::to_string(header.counts.lineNumber) + ")");
      }
      c.progress.Step();
      const Line line = c.ReadLine();
      Words words(line.Text());
      const double u = RealWord(line, words.Next(), "x, the first of three coordinates");
      const double v = RealWord(line, words.Next(), "y, the second of three coordinates");
      const double w = RealWord(line, words.Next(), "z, the third of three coordinates");
      const Vector3 r =
          header.direct ? Vector3{u * a[0] + v * b[0] + w * cv[0], u * a[1] + v * b[1] + w * cv[1],
                                  u * a[2] + v * b[2] + w * cv[2]}
                        : Vector3{u * scale[0], v * scale[1], w * scale[2]};
      if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) [[unlikely]] {
        line.Fail(1, kLineEnd, line.Text(),
                  "gives a position beyond the range of numbers (once multiplied by the "
                  "cell or the scale)");
      }
      c.WriteAtom(symbol, r[0], r[1], r[2], serial, 0);
    }
  }
}

}  // namespace

bool IsPoscarFile(TextInput& input) {
  input.Rewind();
  input.ReadLine();
  bool yes = IsScaleLine(input.ReadLine());
  for (int i = 0; i < 3 && yes; ++i) yes = LeadingNumbers(input.ReadLine(), 3) == 3;
  if (yes) {
    const std::string_view lineSix = input.ReadLine();
    Words words(lineSix);
    if (IsCountWord(words.Next())) {
      yes = IsCountsLine(lineSix);
    } else {
      yes = StartsWithLetter(Words(lineSix).Next()) && IsCountsLine(input.ReadLine());
    }
  }
  input.Rewind();
  return yes;
}

bool IsPoscarFileTakenForCrystal(TextInput& input) {
  return IsCrystalFile(input) && !HasCrystalCounts(input) && IsPoscarFile(input);
}

std::int32_t ConvertPoscar(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    const Header header = ReadHeader(c);
    const std::int32_t atomCount = header.counts.total;
    c.WriteCell(header.cell);
    const double cellA = Length(header.cell.vectors[0]);
    const double cellB = Length(header.cell.vectors[1]);
    c.WriteHeader(atomCount, 0, cellA, cellB, header.title);
    c.StartProgress(atomCount);
    WriteAtoms(c, header);
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
