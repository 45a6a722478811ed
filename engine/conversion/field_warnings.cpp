#include "engine/conversion/field_warnings.h"

#include <algorithm>
#include <bit>

#include "engine/conversion/line_layout.h"
#include "engine/conversion/save_type_row.h"
#include "engine/conversion/settings.h"
#include "engine/model/conversion_options.h"
#include "engine/text/number_format.h"

namespace torix {
namespace {

// The TER line's serial: columns 5-11 of the PDB trailer.
constexpr std::size_t kTerSerialWidth = 7;

constexpr std::int64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                         100000, 1000000, 10000000, 100000000, 1000000000};

// The characters of an integer written without padding: the digits, estimated from
// the bit length (1233 / 4096 is just below log10 2) and corrected by one compare,
// and the sign.
std::size_t IntegerLength(std::int32_t value) {
  // The lowest bit never decides the count of digits, and 0 takes one digit like 1.
  const std::uint32_t magnitude =
      (value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value)) | 1u;
  const auto guess = static_cast<std::size_t>((std::bit_width(magnitude) * 1233) >> 12);
  const std::size_t digits = guess + (magnitude >= kPowersOfTen[guess] ? 1 : 0);
  return digits + (value < 0 ? 1 : 0);
}

std::string IntegerText(std::int64_t value) {
  std::string text;
  AppendInteger(text, value, 0);
  return text;
}

std::string Plural(std::int64_t count, std::string_view one, std::string_view many) {
  return IntegerText(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

FieldWarnings::FieldWarnings(SaveType saveType, const FormatSettings& settings)
    : saveType_(saveType),
      row_(RowOf(saveType)),
      settings_(settings),
      symbolWidth_(row_.symbolWidth),
      serialLimit_(row_.serialLimit > 0 ? row_.serialLimit : INT32_MAX) {
  std::string sample;  // every number fits, the symbol is empty
  if (row_.atom != nullptr) FormatAtom(sample, settings, saveType, {}, 0, 0, 0, 1, 0);
  fitLength_ = sample.size();
}

std::string FieldWarnings::RealText(double value) const {
  std::string text;
  AppendReal(text, value, 0, row_.decimals, settings_.decimalSeparator);
  return text;
}

void FieldWarnings::CheckCell(std::int64_t lineNumber, double CellA, double CellB) {
  for (const auto& [value, name] : {std::pair{CellA, "a"}, std::pair{CellB, "b"}}) {
    std::string text = RealText(value);
    if (text.size() <= row_.coordinateWidth) continue;
    lineNotes_.push_back(
        {lineNumber, "a cell length", row_.coordinateWidth, name, std::move(text)});
    return;  // the line counts once; its first wide length names it
  }
}

void FieldWarnings::CheckHeader(std::int32_t AtomCount, std::int32_t TypeCount, double CellA,
                                double CellB) {
  headerCount_ = AtomCount;
  auto countField = [&](std::int32_t value, std::string_view what, std::string_view name) {
    const std::string text = IntegerText(value);
    if (text.size() <= row_.countWidth) return false;
    lineNotes_.push_back({1, std::string(what), row_.countWidth, std::string(name), text});
    return true;
  };
  switch (saveType_) {
    case SaveType::Alchemy:
      headerCountWide_ = countField(AtomCount, "an atom count", "atoms");
      countField(TypeCount, "a type count", "types");
      break;
    case SaveType::Pdb: CheckCell(2, CellA, CellB); break;  // CRYST1
    case SaveType::Crystal:
      headerCountWide_ = countField(AtomCount, "an atom count", "atoms");
      break;
    default: break;  // a layout without fixed columns
  }
}

void FieldWarnings::CheckTrailer(std::int64_t lineNumber, std::int32_t AtomCount, double CellA,
                                 double CellB) {
  switch (saveType_) {
    case SaveType::Alchemy: break;  // the empty line
    case SaveType::Pdb: {
      const std::string text = IntegerText(std::int64_t{AtomCount} + 1);
      if (text.size() > kTerSerialWidth) {
        lineNotes_.push_back({lineNumber, "a TER serial", kTerSerialWidth, "serial", text});
      }
      break;
    }
    case SaveType::Crystal: CheckCell(lineNumber, CellA, CellB); break;
    default: break;
  }
}

// Most lines come here for their coordinates, and come often where they do (a model
// wider than the layout's fields): the counting is kept to a few compares, and only
// the first line of each kind is formatted again, out of line, to name its field.
void FieldWarnings::CheckAtom(std::int64_t lineNumber, std::size_t length, std::size_t symbolLength,
                              double X, double Y, double Z, std::int32_t Serial,
                              std::int32_t TypeNumber) {
  std::size_t extra = length - FitLength(symbolLength);
  // An integer field of `width` characters, `suffix` of them after the digits.
  auto integerField = [&](AtomTally& tally, std::int32_t value, std::size_t width,
                          std::size_t suffix, const char* name) {
    const std::size_t digits = width - suffix;  // room for the digits and the sign
    if (value < kPowersOfTen[digits] && value > -kPowersOfTen[digits - 1]) return;
    extra -= IntegerLength(value) - digits;
    if (tally.lines++ == 0) NameInteger(tally, lineNumber, width, name, value, suffix > 0);
  };
  switch (saveType_) {
    case SaveType::Alchemy:
      integerField(serials_, Serial, row_.serialWidth, 0, "serial");
      integerField(typeNumbers_, TypeNumber, row_.coordinateWidth, 5, "type");  // as "%.4f"
      break;
    case SaveType::Pdb:
      if (Serial > serialLimit_) {
        if (serialsPastLimit_.lines++ == 0) {
          NameInteger(serialsPastLimit_, lineNumber, 5, "serial", Serial, false);
        }
      } else if (Serial < 10000) {
        integerField(serials_, Serial, row_.serialWidth, 0, "serial");
      }
      break;
    default: break;  // the crystal layout: no serial, no type
  }
  if (extra != 0 && coordinates_.lines++ == 0) NameCoordinate(lineNumber, X, Y, Z);
}

void FieldWarnings::NameInteger(AtomTally& tally, std::int64_t lineNumber, std::size_t width,
                                const char* name, std::int32_t value, bool asReal) {
  tally.firstLine = lineNumber;
  tally.width = width;
  tally.name = name;
  tally.value = asReal ? RealText(static_cast<double>(value)) : IntegerText(value);
}

void FieldWarnings::NameCoordinate(std::int64_t lineNumber, double X, double Y, double Z) {
  ApplyOptions(settings_.options, X, Y, Z);
  coordinates_.firstLine = lineNumber;
  coordinates_.width = row_.coordinateWidth;
  const std::pair<double, const char*> coordinates[] = {{X, "x"}, {Y, "y"}, {Z, "z"}};
  for (const auto& [value, name] : coordinates) {
    std::string text = RealText(value);
    if (text.size() <= row_.coordinateWidth) continue;
    coordinates_.name = name;
    coordinates_.value = std::move(text);
    return;
  }
}

// "the crystal file holds 12000 atoms, more than the 9999 that TORIX reads"; empty
// when the layout has no cap or the count is within it.
std::string FieldWarnings::CapText() const {
  if (row_.atomCap == 0 || headerCount_ <= row_.atomCap) return {};
  std::string text = std::string(row_.fileKind) + " holds " + IntegerText(headerCount_) +
                     " atoms, more than the " + IntegerText(row_.atomCap) + " that " +
                     std::string(row_.capReader);
  if (headerCountWide_) {
    text +=
        "; its atom count (line 1) is wider than its " + IntegerText(row_.countWidth) + " columns";
  }
  return text;
}

// "3 atom lines have a coordinate wider than its 8 columns (first: line 24, x =
// -1234.567); PDB readers will misread those lines"; empty when no line had it.
std::string FieldWarnings::TallyText(const AtomTally& tally, const std::string& what,
                                     const std::string& after) {
  if (tally.lines == 0) return {};
  const bool one = tally.lines == 1;
  return Plural(tally.lines, "atom line has ", "atom lines have ") + what + " (" +
         (one ? "" : "first: ") + "line " + IntegerText(tally.firstLine) + ", " + tally.name +
         " = " + tally.value + "); " + after;
}

std::vector<std::string> FieldWarnings::Texts() const {
  const std::string readers(row_.readers);
  struct Entry {
    std::int64_t line;  // 0: about the whole file, read first
    std::string text;
  };
  std::vector<Entry> entries;
  auto add = [&](std::int64_t line, std::string text) {
    if (!text.empty()) entries.push_back({line, std::move(text)});
  };

  std::string cap = CapText();
  const bool overCap = !cap.empty();
  add(0, std::move(cap));
  for (const LineNote& note : lineNotes_) {
    if (overCap && note.line == 1 && note.name == "atoms") continue;  // told with the cap
    add(note.line, "line " + IntegerText(note.line) + " has " + note.what + " wider than its " +
                       IntegerText(note.width) + " columns (" + note.name + " = " + note.value +
                       "); " + readers + " will misread that line");
  }
  auto misread = [&](const AtomTally& tally) {
    return readers + " will misread " + (tally.lines == 1 ? "that line" : "those lines");
  };
  auto wider = [](std::string_view field, const AtomTally& tally) {
    return std::string(field) + " wider than its " + IntegerText(tally.width) + " columns";
  };
  add(coordinates_.firstLine,
      TallyText(coordinates_, wider("a coordinate", coordinates_), misread(coordinates_)));
  add(serials_.firstLine, TallyText(serials_, wider("a serial", serials_), misread(serials_)));
  add(typeNumbers_.firstLine,
      TallyText(typeNumbers_, wider("a type number", typeNumbers_), misread(typeNumbers_)));
  add(serialsPastLimit_.firstLine,
      TallyText(
          serialsPastLimit_,
          "a serial past " + IntegerText(serialLimit_) +
              ", more than 5 columns hold even in hybrid-36, written as *****",
          readers + " will not know " +
              (serialsPastLimit_.lines == 1 ? "that atom's serial" : "those atoms' serials")));

  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.line < b.line; });
  std::vector<std::string> texts;
  texts.reserve(entries.size());
  for (Entry& entry : entries) texts.push_back(std::move(entry.text));
  return texts;
}

}  // namespace torix
