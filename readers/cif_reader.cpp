// CIF input (CIF 1.1 and 2.0), as read here:
//
//   parsing      the COMCIFS CIF API, fed the input's lines joined by LF through a
//                stdio stream; its handler callbacks pass each value on as it is
//                parsed and are told to keep nothing, so that no model of the file is
//                built. Text without an encoding mark is taken as UTF-8.
//   data block   the first that has atom sites; parsing ends with it. Title = its
//                name (the text after "data_").
//   cell         _cell_length_a/b/c, _cell_angle_alpha/beta/gamma (an angle not given
//                is 90), placed in the standard orientation, every direction periodic
//   sites        the _atom_site_ loop (or the same items given once, outside a loop):
//                _atom_site_fract_x/y/z, else _atom_site_Cartn_x/y/z (Å, in the
//                standard orientation); Symbol = the element of _atom_site_type_symbol
//                ("O2-" is O), else of _atom_site_label ("Si1" is Si, "O12a" O);
//                _atom_site_occupancy (1 when not given)
//   symmetry     _space_group_symop_operation_xyz or _symmetry_equiv_pos_as_xyz; where
//                the file only names the space group, the operations of spglib's
//                database for its Hall symbol, its Hermann-Mauguin symbol or its number
//                (in that order of preference); P 1 when nothing is said
//
// Names are compared in lower case with "." read as "_", so the DDLm and mmCIF
// spellings (_cell.length_a, _atom_site.fract_x) are the same items. Numbers may carry
// an uncertainty in parentheses ("5.4307(2)") and are always written with a point.
//
// Every site is expanded by every operation, in the order the operations are listed;
// the copy made by the identity keeps the coordinates the file gives, every other copy
// is placed in the cell (fractional coordinates from 0 up to 1). A copy closer than
// kMergeDistance to an earlier copy of the same site, through the periodic images, is
// the same atom (a site on a special position) and is left out. Atoms are written site
// by site in file order, in Cartesian coordinates; partial occupancies are kept, with
// one note that counts them.
#include "readers/cif_reader.h"

#include <cif.h>
#include <cif_error.h>
#include <spglib.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion.h"
#include "engine/errors.h"
#include "readers/probe_support.h"

namespace torix {
namespace {

// Copies of one site closer than this (Å) are one atom. Distinct atoms are never
// nearer than about half an ångström, while a special position written with four
// decimals gives copies a few thousandths of an ångström apart in cells of tens of
// ångströms.
constexpr double kMergeDistance = 0.01;

// ---------------------------------------------------------------------------------
// Recognition

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

std::string_view WithoutByteOrderMark(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return line;
}

// ---------------------------------------------------------------------------------
// Feeding the parser: the input's lines, each followed by LF, through a stdio stream.
// An exception from the input (an I/O error, a cancelled read) cannot cross the C
// library; it is kept and raised again once the parser has returned.

struct LineFeed {
  TextInput* input = nullptr;
  std::string_view rest;  // what is left of the current line
  bool lineEndDue = false;
  std::exception_ptr failure;
};

ssize_t ReadFeed(void* cookie, char* buffer, std::size_t size) {
  auto& feed = *static_cast<LineFeed*>(cookie);
  std::size_t written = 0;
  try {
    while (written < size) {
      if (!feed.rest.empty()) {
        const std::size_t count = std::min(size - written, feed.rest.size());
        std::memcpy(buffer + written, feed.rest.data(), count);
        feed.rest.remove_prefix(count);
        written += count;
      } else if (feed.lineEndDue) {
        buffer[written++] = '\n';
        feed.lineEndDue = false;
      } else if (feed.input->AtEnd()) {
        break;
      } else {
        feed.rest = feed.input->ReadLine();
        if (feed.input->LineNumber() == 1) feed.rest = WithoutByteOrderMark(feed.rest);
        feed.lineEndDue = true;
      }
    }
  } catch (...) {
    feed.failure = std::current_exception();
    return -1;
  }
  return static_cast<ssize_t>(written);
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// ---------------------------------------------------------------------------------
// Positions and messages

struct Position {
  std::size_t line = 0, column = 0;  // 0: not known
};

std::string Where(Position at) {
  if (at.line == 0) return {};
  std::string where = "line " + std::to_string(at.line);
  if (at.column != 0) where += ", column " + std::to_string(at.column);
  return where + ": ";
}

[[noreturn]] void Fail(Position at, const std::string& reason) {
  throw ConversionError(Where(at) + reason);
}

// UTF-16 text of the library as UTF-8, appended to `out`.
void AppendUtf8(std::string& out, const UChar* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

std::size_t LengthOf(const UChar* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// A data name as it is compared: lower case, "." read as "_".
void NormalName(std::string& out, const UChar* name) {
  out.clear();
  for (; *name != 0; ++name) {
    const UChar ch = *name;
    if (ch >= 0x80) {
      out += '?';
    } else {
      out += ch == '.' ? '_' : Lower(static_cast<char>(ch));
    }
  }
}

// What the library says about an error code.
std::string ParserReason(int code) {
  if (code >= 11 && code < cif_nerr && cif_errlist[code][0] != '\0') return cif_errlist[code];
  if (code == CIF_MEMORY_ERROR) return "the parser ran out of memory";
  return "the CIF parser failed (error " + std::to_string(code) + ")";
}

// Errors after which the parser goes on with the data intact: characters that do not
// decode or are not allowed (a replacement character takes their place), and lines
// longer than CIF allows.
bool IsRecoverable(int code) {
  return code == CIF_INVALID_CHAR || code == CIF_UNMAPPED_CHAR || code == CIF_DISALLOWED_CHAR ||
         code == CIF_DISALLOWED_INITIAL_CHAR || code == CIF_OVERLENGTH_LINE ||
         code == CIF_WRONG_ENCODING;
}

// ---------------------------------------------------------------------------------
// Values

enum class ValueKind { Absent, Text, Unknown, Inapplicable, Aggregate };

struct Value {
  ValueKind kind = ValueKind::Absent;
  std::string text;  // as written, without its quotes
  Position at;

  bool HasText() const { return kind == ValueKind::Text; }
  // The value as a message quotes it.
  std::string Quoted() const {
    switch (kind) {
      case ValueKind::Unknown: return "'?'";
      case ValueKind::Inapplicable: return "'.'";
      case ValueKind::Aggregate: return "a list or table";
      default: return "'" + text + "'";
    }
  }
};

// A CIF number: optional sign, digits with an optional point, an optional exponent,
// and an optional uncertainty in parentheses, which is dropped.
std::optional<double> NumberOf(std::string_view text) {
  if (text.ends_with(')')) {
    const std::size_t open = text.rfind('(');
    if (open == std::string_view::npos || open + 2 > text.size() - 1) return std::nullopt;
    for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    text = text.substr(0, open);
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::size_t first = text.starts_with('-') ? 1 : 0;
  if (first >= text.size() || !(text[first] == '.' || (text[first] >= '0' && text[first] <= '9')))
    return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

double NumberOrFail(const Value& value, std::string_view name) {
  if (value.HasText()) {
    if (const auto number = NumberOf(value.text)) return *number;
  }
  Fail(value.at, std::string(name) + " is " + value.Quoted() + ", not a number");
}

// ---------------------------------------------------------------------------------
// Elements

bool IsUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsLowerLetter(char ch) { return ch >= 'a' && ch <= 'z'; }
bool IsLetter(char ch) { return IsUpper(ch) || IsLowerLetter(ch); }

bool IsElement(char first, char second) {
  for (const std::string_view symbol : ElementSymbols) {
    if (symbol.size() == 2 && Lower(symbol[0]) == Lower(first) &&
        Lower(symbol[1]) == Lower(second)) {
      return true;
    }
  }
  return false;
}

// The element symbol at the start of a type symbol or label, in its usual case: a
// letter and a following lower-case letter ("Fe3+", "Si1"), or two letters that name an
// element ("SI", "CA1"), else the first letter alone ("OW1", "O12a", "H1A"). Empty when
// the text does not begin with a letter.
std::string ElementAtStart(std::string_view text) {
  std::string symbol;
  if (text.empty() || !IsLetter(text[0])) return symbol;
  symbol += static_cast<char>(IsLowerLetter(text[0]) ? text[0] - 'a' + 'A' : text[0]);
  if (text.size() > 1 && IsLetter(text[1])) {
    const bool usualCase = IsUpper(text[0]) && IsLowerLetter(text[1]);
    if (usualCase || IsElement(text[0], text[1])) symbol += Lower(text[1]);
  }
  return symbol;
}

// ---------------------------------------------------------------------------------
// Symmetry operations

struct Operation {
  std::array<std::array<double, 3>, 3> rotation{};
  Vector3 translation{};

  bool IsIdentity() const {
    for (int row = 0; row < 3; ++row) {
      if (translation[row] != 0) return false;
      for (int column = 0; column < 3; ++column) {
        if (rotation[row][column] != (row == column ? 1 : 0)) return false;
      }
    }
    return true;
  }
  Vector3 Apply(const Vector3& f) const {
    Vector3 result{};
    for (int row = 0; row < 3; ++row) {
      result[row] = rotation[row][0] * f[0] + rotation[row][1] * f[1] + rotation[row][2] * f[2] +
                    translation[row];
    }
    return result;
  }
};

// A number of an operation: digits with an optional point, or a fraction "1/2".
std::optional<double> OperationNumber(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
  if (at == start) return std::nullopt;
  double value = 0;
  const auto [stop, error] = std::from_chars(text.data() + start, text.data() + at, value);
  if (error != std::errc() || stop != text.data() + at) return std::nullopt;
  if (at < text.size() && text[at] == '/') {
    const std::size_t denominatorStart = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    double denominator = 0;
    const auto [end, fault] =
        std::from_chars(text.data() + denominatorStart, text.data() + at, denominator);
    if (fault != std::errc() || end != text.data() + at || denominator == 0) return std::nullopt;
    value /= denominator;
  }
  return value;
}

// One coordinate of an operation ("-x+1/2", "x-y", "1/2+z", "2*x"): a sum of terms,
// each a signed number, a signed variable or a number times a variable. Empty when it
// parses, else the reason.
std::string ParseComponent(std::string_view text, std::array<double, 3>& row, double& translation) {
  std::size_t at = 0;
  bool anyTerm = false;
  const auto skipBlanks = [&] {
    while (at < text.size() && IsBlank(text[at])) ++at;
  };
  skipBlanks();
  while (at < text.size()) {
    double sign = 1;
    if (text[at] == '+' || text[at] == '-') {
      sign = text[at] == '-' ? -1 : 1;
      ++at;
      skipBlanks();
    } else if (anyTerm) {
      return "'" + std::string(text.substr(at, 1)) + "' where a sign was expected";
    }
    if (at >= text.size()) return "it ends with a sign";
    std::optional<double> factor = OperationNumber(text, at);
    skipBlanks();
    if (factor && at < text.size() && text[at] == '*') {
      ++at;
      skipBlanks();
    }
    const char variable = at < text.size() ? Lower(text[at]) : '\0';
    if (variable == 'x' || variable == 'y' || variable == 'z') {
      row[variable - 'x'] += sign * factor.value_or(1);
      ++at;
    } else if (factor) {
      translation += sign * *factor;
    } else {
      return "'" + std::string(text.substr(at, 1)) + "' is no x, y, z or number";
    }
    anyTerm = true;
    skipBlanks();
  }
  if (!anyTerm) return "a coordinate is empty";
  return {};
}

Operation ParseOperation(const Value& value) {
  if (!value.HasText()) Fail(value.at, "the symmetry operation is " + value.Quoted());
  Operation operation;
  std::string_view rest = value.text;
  for (int row = 0; row < 3; ++row) {
    const std::size_t comma = rest.find(',');
    if ((row < 2) != (comma != std::string_view::npos)) {
      Fail(value.at, "the symmetry operation " + value.Quoted() +
                         " does not parse: it needs three coordinates separated by commas");
    }
    const std::string reason =
        ParseComponent(rest.substr(0, comma), operation.rotation[row], operation.translation[row]);
    if (!reason.empty()) {
      Fail(value.at, "the symmetry operation " + value.Quoted() + " does not parse: " + reason);
    }
    if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
  }
  return operation;
}

// The space groups of spglib's database, with the names a file may give them by.
struct SpaceGroupEntry {
  int hallNumber = 0;
  int number = 0;
  std::string choice;
  std::string hall;                  // blanks collapsed, lower case
  std::vector<std::string> symbols;  // Hermann-Mauguin symbols without blanks and "_", lower case
};

std::string HmKey(std::string_view symbol) {
  std::string key;
  for (const char ch : symbol) {
    if (!IsBlank(ch) && ch != '_') key += Lower(ch);
  }
  return key;
}

std::string HallKey(std::string_view symbol) {
  std::string key;
  for (const char ch : symbol) {
    if (IsBlank(ch)) {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else {
      key += Lower(ch);
    }
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

const std::vector<SpaceGroupEntry>& SpaceGroups() {
  static const std::vector<SpaceGroupEntry> kGroups = [] {
    std::vector<SpaceGroupEntry> groups;
    for (int hallNumber = 1; hallNumber <= 530; ++hallNumber) {
      const SpglibSpacegroupType type = spg_get_spacegroup_type(hallNumber);
      SpaceGroupEntry entry;
      entry.hallNumber = hallNumber;
      entry.number = type.number;
      entry.choice = type.choice;
      entry.hall = HallKey(type.hall_symbol);
      const auto add = [&](std::string_view symbol) {
        std::string key = HmKey(symbol);
        if (!key.empty() &&
            std::find(entry.symbols.begin(), entry.symbols.end(), key) == entry.symbols.end()) {
          entry.symbols.push_back(std::move(key));
        }
      };
      add(type.international_short);
      add(type.international_full);
      // "P 2_1/c = P 1 2_1/c 1": every form it names.
      std::string_view all = type.international;
      for (std::size_t equals; (equals = all.find('=')) != std::string_view::npos;) {
        add(all.substr(0, equals));
        all.remove_prefix(equals + 1);
      }
      add(all);
      // A monoclinic full symbol without its 1s ("P 1 2_1/n 1" as "P 2_1/n"); the
      // setting with the unique axis b comes first in the database and so wins.
      std::string_view full = type.international_full;
      if (full.size() > 4 && full.find(' ') == 1) {
        std::vector<std::string_view> parts;
        for (std::string_view rest = full.substr(2); !rest.empty();) {
          const std::size_t blank = rest.find(' ');
          parts.push_back(rest.substr(0, blank));
          rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        if (parts.size() == 3 && std::count(parts.begin(), parts.end(), "1") == 2) {
          for (const std::string_view part : parts) {
            if (part != "1") add(std::string(full.substr(0, 1)) + std::string(part));
          }
        }
      }
      groups.push_back(std::move(entry));
    }
    return groups;
  }();
  return kGroups;
}

// The setting a suffix names: ":1"/":2" or "S"/"Z" (origin choice), ":H"/":R" (axes).
std::string ChoiceOfSuffix(std::string_view suffix) {
  const std::string key = HmKey(suffix);
  if (key == "1" || key == "s") return "1";
  if (key == "2" || key == "z") return "2";
  if (key == "h") return "H";
  if (key == "r") return "R";
  return {};
}

int HallNumberOfHm(std::string_view text) {
  std::string_view symbol = text;
  std::string choice;
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    symbol = text.substr(0, colon);
    choice = ChoiceOfSuffix(text.substr(colon + 1));
    if (choice.empty()) return 0;
  } else {
    std::string_view trimmed = text;
    while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
    const std::size_t blank = trimmed.find_last_of(" \t");
    if (blank != std::string_view::npos && blank + 2 == trimmed.size()) {
      const std::string suffixChoice = ChoiceOfSuffix(trimmed.substr(blank + 1));
      if (!suffixChoice.empty() && suffixChoice != "1" && suffixChoice != "2") {
        // "R -3 m H"; a final "1" or "2" is part of a symbol such as "P 1 2 1".
        symbol = trimmed.substr(0, blank);
        choice = suffixChoice;
      } else if (trimmed.back() == 'S' || trimmed.back() == 'Z') {
        symbol = trimmed.substr(0, blank);
        choice = suffixChoice;
      }
    }
  }
  const std::string key = HmKey(symbol);
  if (key.empty()) return 0;
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (std::find(entry.symbols.begin(), entry.symbols.end(), key) == entry.symbols.end()) continue;
    if (choice.empty() || entry.choice == choice) return entry.hallNumber;
  }
  return 0;
}

int HallNumberOfHall(std::string_view text) {
  const std::string key = HallKey(text);
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (entry.hall == key) return entry.hallNumber;
  }
  return 0;
}

// The first setting of the space group with this number (1-230).
int HallNumberOfNumber(int number) {
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (entry.number == number) return entry.hallNumber;
  }
  return 0;
}

std::vector<Operation> OperationsOfHallNumber(int hallNumber) {
  int rotations[192][3][3];
  double translations[192][3];
  const int count = spg_get_symmetry_from_database(rotations, translations, hallNumber);
  std::vector<Operation> operations(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t k = 0; k < operations.size(); ++k) {
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        operations[k].rotation[row][column] = rotations[k][row][column];
      }
      operations[k].translation[row] = translations[k][row];
    }
  }
  return operations;
}

// ---------------------------------------------------------------------------------
// What the parse collects from one data block

enum Field : int {
  kLabel,
  kTypeSymbol,
  kFractX,
  kFractY,
  kFractZ,
  kCartnX,
  kCartnY,
  kCartnZ,
  kOccupancy,
  kOperation,
  kCellA,
  kCellB,
  kCellC,
  kAlpha,
  kBeta,
  kGamma,
  kHmSymbol,
  kHallSymbol,
  kGroupNumber,
  kFieldCount,
  kNoField = kFieldCount
};

struct FieldName {
  std::string_view name;
  Field field;
};

// Where two names mean the same, the first in this table is preferred.
constexpr std::array<FieldName, 23> kFieldNames = {{
    {"_atom_site_label", kLabel},
    {"_atom_site_type_symbol", kTypeSymbol},
    {"_atom_site_fract_x", kFractX},
    {"_atom_site_fract_y", kFractY},
    {"_atom_site_fract_z", kFractZ},
    {"_atom_site_cartn_x", kCartnX},
    {"_atom_site_cartn_y", kCartnY},
    {"_atom_site_cartn_z", kCartnZ},
    {"_atom_site_occupancy", kOccupancy},
    {"_space_group_symop_operation_xyz", kOperation},
    {"_symmetry_equiv_pos_as_xyz", kOperation},
    {"_cell_length_a", kCellA},
    {"_cell_length_b", kCellB},
    {"_cell_length_c", kCellC},
    {"_cell_angle_alpha", kAlpha},
    {"_cell_angle_beta", kBeta},
    {"_cell_angle_gamma", kGamma},
    {"_space_group_name_h-m_alt", kHmSymbol},
    {"_symmetry_space_group_name_h-m", kHmSymbol},
    {"_space_group_name_hall", kHallSymbol},
    {"_symmetry_space_group_name_hall", kHallSymbol},
    {"_space_group_it_number", kGroupNumber},
    {"_symmetry_int_tables_number", kGroupNumber},
}};

Field FieldOf(std::string_view name) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.name == name) return entry.field;
  }
  return kNoField;
}

bool IsSiteField(Field field) { return field >= kLabel && field <= kOccupancy; }

// The CIF name of a field, for messages.
std::string_view NameOf(Field field) {
  for (const FieldName& entry : kFieldNames) {
    if (entry.field == field) return entry.name;
  }
  return {};
}

struct Site {
  std::string symbol;
  Vector3 coordinates{};  // fractional or Cartesian, as the block gives them
  Position at;
};

class BlockReader {
 public:
  explicit BlockReader(LineFeed& feed) : feed_(feed) {}

  // Parses until the first data block with atom sites has ended; raises a
  // ConversionError for a syntax error or a value that cannot be used.
  void Parse(FILE* stream);

  bool Found() const { return found_; }
  const std::string& Title() const { return title_; }
  const Value& Scalar(Field field) const { return scalars_[field]; }
  const std::vector<Value>& Operations() const { return operations_; }
  const std::vector<Site>& Sites() const { return sites_; }
  bool Fractional() const { return fractional_; }
  std::int64_t PartialCount() const { return partialCount_; }
  const std::string& FirstPartial() const { return firstPartial_; }
  std::int64_t RecoveredCount() const { return recoveredCount_; }
  const std::string& FirstRecovered() const { return firstRecovered_; }

 private:
  // The callbacks of the parser, each guarded: an exception is kept and ends the parse.
  template <typename Body>
  int Guarded(Body&& body) noexcept {
    try {
      return body();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
      return CIF_CLIENT_ERROR;
    }
  }
  static BlockReader& Of(void* context) { return *static_cast<BlockReader*>(context); }
  static int BlockStart(cif_container_tp* block, void* context);
  static int BlockEnd(cif_container_tp* block, void* context);
  static int FrameStart(cif_container_tp*, void*) { return CIF_TRAVERSE_SKIP_CURRENT; }
  static int LoopStart(cif_loop_tp* loop, void* context);
  static int LoopEnd(cif_loop_tp* loop, void* context);
  static int PacketStart(cif_packet_tp* packet, void* context);
  static int PacketEnd(cif_packet_tp* packet, void* context);
  static int Item(UChar* name, cif_value_tp* value, void* context);
  static void Whitespace(std::size_t line, std::size_t column, const UChar* text,
                         std::size_t length, void* context);
  static void Keyword(std::size_t line, std::size_t column, const UChar* text, std::size_t length,
                      void* context);
  static void DataName(std::size_t line, std::size_t column, const UChar* text, std::size_t length,
                       void* context);
  static int Error(int code, std::size_t line, std::size_t column, const UChar* text,
                   std::size_t length, void* context);

  void ResetBlock();
  void TakeValue(Value& into, cif_value_tp* value);
  void StartSiteLoop();
  void AddSite(std::array<Value, kFieldCount>& row, Position rowAt);

  LineFeed& feed_;
  std::exception_ptr failure_;
  Position tokenAt_;  // where the token being parsed starts
  std::string name_;  // scratch for a normalised name

  // The data names of the loop being opened, in column order, with their places.
  bool inLoopHeader_ = false;
  std::vector<Field> loopFields_;
  std::vector<Position> loopNameAt_;
  bool inLoop_ = false;
  bool siteLoop_ = false;
  std::size_t column_ = 0;
  std::array<Value, kFieldCount> row_;
  Position rowAt_;

  bool found_ = false;
  std::string title_;
  std::array<Value, kFieldCount> scalars_;
  std::vector<Value> operations_;
  bool operationsTaken_ = false;  // a later list of operations is left alone
  std::vector<Site> sites_;
  bool siteLoopSeen_ = false;
  bool fractional_ = true;
  std::int64_t partialCount_ = 0;
  std::string firstPartial_;
  std::int64_t recoveredCount_ = 0;
  std::string firstRecovered_;
};

void BlockReader::ResetBlock() {
  title_.clear();
  for (Value& value : scalars_) value = Value{};
  operations_.clear();
  operationsTaken_ = false;
  sites_.clear();
  siteLoopSeen_ = false;
  fractional_ = true;
  partialCount_ = 0;
  firstPartial_.clear();
}

void BlockReader::TakeValue(Value& into, cif_value_tp* value) {
  into.at = tokenAt_;
  into.text.clear();
  switch (cif_value_kind(value)) {
    case CIF_CHAR_KIND:
    case CIF_NUMB_KIND: {
      UChar* text = nullptr;
      if (cif_value_get_text(value, &text) != CIF_OK || text == nullptr) {
        throw ConversionError(Where(tokenAt_) + "the CIF parser could not give a value's text");
      }
      const std::unique_ptr<UChar, decltype(&std::free)> owned(text, &std::free);
      AppendUtf8(into.text, text, LengthOf(text));
      into.kind = ValueKind::Text;
      break;
    }
    case CIF_UNK_KIND: into.kind = ValueKind::Unknown; break;
    case CIF_NA_KIND: into.kind = ValueKind::Inapplicable; break;
    default: into.kind = ValueKind::Aggregate; break;
  }
}

int BlockReader::BlockStart(cif_container_tp* block, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.ResetBlock();
    UChar* code = nullptr;
    if (block != nullptr && cif_container_get_code(block, &code) == CIF_OK && code != nullptr) {
      AppendUtf8(self.title_, code, LengthOf(code));
      std::free(code);
    }
    return CIF_TRAVERSE_CONTINUE;
  });
}

int BlockReader::BlockEnd(cif_container_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    // Site items given once, outside a loop: one site.
    if (!self.siteLoopSeen_ && (self.scalars_[kFractX].kind != ValueKind::Absent ||
                                self.scalars_[kCartnX].kind != ValueKind::Absent)) {
      self.loopFields_.clear();
      for (int field = kLabel; field <= kOccupancy; ++field) {
        if (self.scalars_[field].kind != ValueKind::Absent)
          self.loopFields_.push_back(static_cast<Field>(field));
      }
      self.loopNameAt_.assign(self.loopFields_.size(), self.scalars_[kFractX].at);
      self.StartSiteLoop();
      std::array<Value, kFieldCount> row = self.scalars_;
      self.AddSite(row, self.scalars_[kLabel].at);
    }
    if (self.operations_.empty() && self.scalars_[kOperation].kind != ValueKind::Absent) {
      self.operations_.push_back(self.scalars_[kOperation]);
    }
    if (self.sites_.empty()) return CIF_TRAVERSE_CONTINUE;
    self.found_ = true;
    return CIF_TRAVERSE_END;
  });
}

int BlockReader::LoopStart(cif_loop_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    self.inLoopHeader_ = false;
    self.column_ = 0;
    const bool sites = std::any_of(self.loopFields_.begin(), self.loopFields_.end(), IsSiteField);
    const bool operations = std::find(self.loopFields_.begin(), self.loopFields_.end(),
                                      kOperation) != self.loopFields_.end();
    self.siteLoop_ = false;
    if (sites && !self.siteLoopSeen_) {
      self.StartSiteLoop();
      self.siteLoop_ = true;
      self.siteLoopSeen_ = true;
    } else if (operations && !self.operationsTaken_) {
      self.operationsTaken_ = true;
    } else {
      // Nothing is wanted from this loop; its values and its end go unreported.
      return CIF_TRAVERSE_SKIP_CURRENT;
    }
    self.inLoop_ = true;
    return CIF_TRAVERSE_CONTINUE;
  });
}

int BlockReader::LoopEnd(cif_loop_tp*, void* context) {
  Of(context).inLoop_ = false;
  return CIF_TRAVERSE_CONTINUE;
}

int BlockReader::PacketStart(cif_packet_tp*, void* context) {
  BlockReader& self = Of(context);
  self.column_ = 0;
  for (Value& value : self.row_) value.kind = ValueKind::Absent;
  self.rowAt_ = Position{};
  return CIF_TRAVERSE_CONTINUE;
}

int BlockReader::PacketEnd(cif_packet_tp*, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (self.siteLoop_) self.AddSite(self.row_, self.rowAt_);
    return CIF_TRAVERSE_SKIP_CURRENT;  // the packet is not kept
  });
}

int BlockReader::Item(UChar* name, cif_value_tp* value, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    if (self.inLoop_) {
      const std::size_t column = self.column_++;
      if (column == 0) self.rowAt_ = self.tokenAt_;
      const Field field = column < self.loopFields_.size() ? self.loopFields_[column] : kNoField;
      if (field == kNoField) return CIF_TRAVERSE_CONTINUE;
      if (field == kOperation) {
        if (!self.siteLoop_) self.TakeValue(self.operations_.emplace_back(), value);
      } else if (self.siteLoop_ && IsSiteField(field) &&
                 self.row_[field].kind == ValueKind::Absent) {
        self.TakeValue(self.row_[field], value);
      }
      return CIF_TRAVERSE_CONTINUE;
    }
    if (name == nullptr) return CIF_TRAVERSE_SKIP_CURRENT;
    NormalName(self.name_, name);
    const Field field = FieldOf(self.name_);
    if (field != kNoField && self.scalars_[field].kind == ValueKind::Absent) {
      self.TakeValue(self.scalars_[field], value);
    }
    return CIF_TRAVERSE_SKIP_CURRENT;  // the item is not kept
  });
}

void BlockReader::Whitespace(std::size_t line, std::size_t column, const UChar*, std::size_t length,
                             void* context) {
  // A run of no length marks where the next token starts.
  if (length == 0) Of(context).tokenAt_ = Position{line, column};
}

void BlockReader::Keyword(std::size_t, std::size_t, const UChar*, std::size_t, void* context) {
  BlockReader& self = Of(context);
  self.inLoopHeader_ = true;
  self.loopFields_.clear();
  self.loopNameAt_.clear();
}

void BlockReader::DataName(std::size_t line, std::size_t column, const UChar* text,
                           std::size_t length, void* context) {
  BlockReader& self = Of(context);
  if (!self.inLoopHeader_) return;
  try {
    self.name_.clear();
    for (std::size_t i = 0; i < length; ++i) {
      const UChar ch = text[i];
      self.name_ += ch >= 0x80 ? '?' : ch == '.' ? '_' : Lower(static_cast<char>(ch));
    }
    self.loopFields_.push_back(FieldOf(self.name_));
    // The parser gives the column of the name's last character.
    self.loopNameAt_.push_back(Position{line, column + 1 > length ? column + 1 - length : 1});
  } catch (...) {
    if (!self.failure_) self.failure_ = std::current_exception();
  }
}

int BlockReader::Error(int code, std::size_t line, std::size_t column, const UChar* text,
                       std::size_t length, void* context) {
  BlockReader& self = Of(context);
  return self.Guarded([&] {
    // Characters are decoded a block ahead of the parse, so the place of one that does
    // not decode is not known.
    const bool decoding = code == CIF_INVALID_CHAR || code == CIF_UNMAPPED_CHAR;
    std::string message = Where(decoding ? Position{} : Position{line, column}) +
                          "the CIF does not parse: " + ParserReason(code);
    if (text != nullptr && length > 0) {
      std::string token;
      AppendUtf8(token, text, std::min<std::size_t>(length, 40));
      message += " at '" + token + (length > 40 ? "...'" : "'");
    }
    if (IsRecoverable(code)) {
      if (self.recoveredCount_++ == 0) self.firstRecovered_ = message;
      return CIF_OK;
    }
    throw ConversionError(message);
    return CIF_OK;
  });
}

void BlockReader::StartSiteLoop() {
  const auto has = [&](Field field) {
    return std::find(loopFields_.begin(), loopFields_.end(), field) != loopFields_.end();
  };
  const Position at = loopNameAt_.empty() ? tokenAt_ : loopNameAt_.front();
  const int fractCount = has(kFractX) + has(kFractY) + has(kFractZ);
  const int cartnCount = has(kCartnX) + has(kCartnY) + has(kCartnZ);
  if (fractCount == 3) {
    fractional_ = true;
  } else if (cartnCount == 3) {
    fractional_ = false;
  } else {
    const Field first = fractCount > 0 ? kFractX : kCartnX;
    for (int axis = 0; axis < 3; ++axis) {
      if ((fractCount > 0 || cartnCount > 0) && !has(static_cast<Field>(first + axis))) {
        Fail(at, "the atom sites give no " + std::string(NameOf(static_cast<Field>(first + axis))));
      }
    }
    Fail(at,
         "the atom sites give no coordinates (_atom_site_fract_x, _y and _z, or "
         "_atom_site_Cartn_x, _y and _z)");
  }
}

void BlockReader::AddSite(std::array<Value, kFieldCount>& row, Position rowAt) {
  Site& site = sites_.emplace_back();
  const Value& label = row[kLabel];
  const Value& type = row[kTypeSymbol];
  site.at = rowAt;
  if (type.HasText()) site.symbol = ElementAtStart(type.text);
  if (site.symbol.empty() && label.HasText()) site.symbol = ElementAtStart(label.text);
  const std::string name = label.HasText() ? label.text : type.HasText() ? type.text : "";
  if (site.symbol.empty()) {
    if (type.HasText()) Fail(type.at, "the type symbol " + type.Quoted() + " names no element");
    if (label.HasText()) Fail(label.at, "the label " + label.Quoted() + " names no element");
    Fail(rowAt, "the site has neither a type symbol nor a label that names its element");
  }
  const Field first = fractional_ ? kFractX : kCartnX;
  for (int axis = 0; axis < 3; ++axis) {
    const Field field = static_cast<Field>(first + axis);
    const Value& value = row[field];
    if (value.HasText()) {
      if (const auto number = NumberOf(value.text)) {
        site.coordinates[axis] = *number;
        continue;
      }
    }
    Fail(value.at, "the site " + (name.empty() ? std::string("") : "'" + name + "' ") +
                       "has no usable " + std::string(NameOf(field)) + ": it is " + value.Quoted());
  }
  const Value& occupancy = row[kOccupancy];
  if (occupancy.HasText()) {
    const double fraction = NumberOrFail(occupancy, "the occupancy");
    if (fraction < 1 && partialCount_++ == 0) {
      firstPartial_ = (name.empty() ? site.symbol : name) + ", " + occupancy.text;
    }
  }
}

void BlockReader::Parse(FILE* stream) {
  cif_handler_tp handler{};
  handler.handle_block_start = BlockStart;
  handler.handle_block_end = BlockEnd;
  handler.handle_frame_start = FrameStart;
  handler.handle_loop_start = LoopStart;
  handler.handle_loop_end = LoopEnd;
  handler.handle_packet_start = PacketStart;
  handler.handle_packet_end = PacketEnd;
  handler.handle_item = Item;

  struct cif_parse_opts_s* rawOptions = nullptr;
  if (cif_parse_options_create(&rawOptions) != CIF_OK || rawOptions == nullptr) {
    throw ConversionError("the CIF parser could not be set up");
  }
  const std::unique_ptr<struct cif_parse_opts_s, decltype(&std::free)> options(rawOptions,
                                                                               &std::free);
  options->default_encoding_name = "UTF-8";
  options->handler = &handler;
  options->whitespace_callback = Whitespace;
  options->keyword_callback = Keyword;
  options->dataname_callback = DataName;
  options->error_callback = Error;
  options->user_data = this;

  // A model of the file is needed for the handlers to see items outside loops, but
  // they keep nothing in it.
  cif_tp* cif = nullptr;
  const int result = cif_parse(stream, options.get(), &cif);
  if (cif != nullptr) [[maybe_unused]]
    const int destroyed = cif_destroy(cif);
  if (feed_.failure) std::rethrow_exception(feed_.failure);
  if (failure_) std::rethrow_exception(failure_);
  if (result != CIF_OK) throw ConversionError(Where(tokenAt_) + ParserReason(result));
}

// ---------------------------------------------------------------------------------
// From the block to the atoms

// The cell the block gives, by its parameters; none where the block gives no length
// and none is `needed`.
std::optional<CellParameters> CellParametersOf(const BlockReader& block, bool needed) {
  const Field lengths[] = {kCellA, kCellB, kCellC};
  const bool anyLength = std::any_of(std::begin(lengths), std::end(lengths),
                                     [&](Field field) { return block.Scalar(field).HasText(); });
  if (!anyLength && !needed) return std::nullopt;
  CellParameters parameters;
  double* const targets[] = {&parameters.a,     &parameters.b,    &parameters.c,
                             &parameters.alpha, &parameters.beta, &parameters.gamma};
  for (int k = 0; k < 6; ++k) {
    const Field field = static_cast<Field>(kCellA + k);
    const Value& value = block.Scalar(field);
    if (k < 3 && !value.HasText()) {
      Fail(value.at,
           "the cell is incomplete: " + std::string(NameOf(field)) + " is " +
               (value.kind == ValueKind::Absent ? std::string("not given") : value.Quoted()));
    }
    if (value.HasText()) *targets[k] = NumberOrFail(value, NameOf(field));
  }
  const std::string problem = CellProblem(parameters);
  if (!problem.empty()) {
    // At the first length that is no length, else at the first angle given.
    Position at = block.Scalar(kCellA).at;
    const double given[] = {parameters.a, parameters.b, parameters.c};
    const auto bad = std::find_if(std::begin(given), std::end(given),
                                  [](double length) { return !(length > 0); });
    if (bad != std::end(given)) {
      at = block.Scalar(static_cast<Field>(kCellA + (bad - std::begin(given)))).at;
    } else {
      for (const Field angle : {kAlpha, kBeta, kGamma}) {
        if (block.Scalar(angle).HasText()) {
          at = block.Scalar(angle).at;
          break;
        }
      }
    }
    Fail(at, problem);
  }
  return parameters;
}

std::vector<Operation> OperationsOf(const BlockReader& block) {
  std::vector<Operation> operations;
  for (const Value& text : block.Operations()) operations.push_back(ParseOperation(text));
  if (!operations.empty()) return operations;

  const Value& hall = block.Scalar(kHallSymbol);
  const Value& hm = block.Scalar(kHmSymbol);
  const Value& number = block.Scalar(kGroupNumber);
  int hallNumber = 0;
  if (hall.HasText()) hallNumber = HallNumberOfHall(hall.text);
  if (hallNumber == 0 && hm.HasText()) hallNumber = HallNumberOfHm(hm.text);
  if (hallNumber == 0 && number.HasText()) {
    const auto value = NumberOf(number.text);
    if (value && *value >= 1 && *value <= 230 && *value == std::floor(*value)) {
      hallNumber = HallNumberOfNumber(static_cast<int>(*value));
    }
  }
  if (hallNumber != 0) return OperationsOfHallNumber(hallNumber);
  for (const Value* given : {&hall, &hm, &number}) {
    if (given->HasText()) {
      const std::string_view what = given == &hall ? "Hall symbol"
                                    : given == &hm ? "Hermann-Mauguin symbol"
                                                   : "number";
      Fail(given->at, "the space group " + given->Quoted() + " is unknown: no space group of " +
                          "spglib's database has that " + std::string(what) +
                          ", and the file lists no symmetry operations");
    }
  }
  operations.emplace_back();
  for (int axis = 0; axis < 3; ++axis) operations.back().rotation[axis][axis] = 1;
  return operations;  // P 1
}

// `f` moved into the cell by whole cell vectors: each coordinate from 0 up to 1.
Vector3 IntoCell(Vector3 f) {
  for (double& value : f) {
    value -= std::floor(value);
    if (value >= 1) value = 0;  // a tiny negative value rounds up to 1
  }
  return f;
}

struct PlacedAtom {
  std::uint32_t site;
  Vector3 position;  // Cartesian
};

// Every site's copies, special positions merged.
std::vector<PlacedAtom> Expand(const BlockReader& block, const std::optional<Cell>& cell,
                               const std::vector<Operation>& operations) {
  std::vector<PlacedAtom> atoms;
  std::vector<Vector3> copies;  // fractional, of the current site
  const auto& sites = block.Sites();
  atoms.reserve(sites.size());
  for (std::uint32_t index = 0; index < sites.size(); ++index) {
    const Site& site = sites[index];
    if (!cell) {  // Cartesian sites without a cell, P 1 only
      atoms.push_back({index, site.coordinates});
      continue;
    }
    const Vector3 given =
        block.Fractional() ? site.coordinates : Fractional(*cell, site.coordinates);
    copies.clear();
    const std::size_t firstAtom = atoms.size();
    for (const Operation& operation : operations) {
      const bool identity = operation.IsIdentity();
      const Vector3 f = identity ? given : IntoCell(operation.Apply(given));
      std::size_t same = copies.size();
      for (std::size_t k = 0; k < copies.size(); ++k) {
        Vector3 d{f[0] - copies[k][0], f[1] - copies[k][1], f[2] - copies[k][2]};
        for (double& value : d) value -= std::round(value);
        const Vector3 r = Cartesian(*cell, d);
        if (std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) < kMergeDistance) {
          same = k;
          break;
        }
      }
      const Vector3 position =
          identity && !block.Fractional() ? site.coordinates : Cartesian(*cell, f);
      if (same == copies.size()) {
        copies.push_back(f);
        atoms.push_back({index, position});
      } else if (identity) {
        // The given coordinates stand for the atom they coincide with.
        copies[same] = f;
        atoms[firstAtom + same].position = position;
      }
    }
  }
  return atoms;
}

}  // namespace

bool IsCifFile(TextInput& input) {
  input.Rewind();
  bool yes = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine();
    if (input.LineNumber() == 1) {
      line = WithoutByteOrderMark(line);
      if (line.starts_with("#\\#CIF_")) {
        yes = true;
        break;
      }
    }
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    line.remove_prefix(first);
    if (line.empty() || line.front() == '#') continue;
    yes = StartsWithNoCase(line, "data_") && line.size() > 5 && !IsBlank(line[5]);
    break;
  }
  input.Rewind();
  return yes;
}

std::int32_t ConvertCif(Conversion& c) {
  return RunReader(c, [&]() -> std::int32_t {
    LineFeed feed;
    feed.input = &c.input;
    const cookie_io_functions_t functions{ReadFeed, nullptr, nullptr, nullptr};
    const std::unique_ptr<FILE, FileCloser> stream(fopencookie(&feed, "r", functions));
    if (!stream) throw ConversionError("the CIF parser's input could not be opened");

    BlockReader block(feed);
    block.Parse(stream.get());
    if (!block.Found()) {
      throw ConversionError(
          "no data block has atom sites (an _atom_site_ loop with _atom_site_fract_x, _y and "
          "_z or _atom_site_Cartn_x, _y and _z)");
    }

    const std::vector<Operation> operations = OperationsOf(block);
    const bool needsCell =
        block.Fractional() || operations.size() > 1 || !operations.front().IsIdentity();
    const std::optional<CellParameters> parameters = CellParametersOf(block, needsCell);
    std::optional<Cell> cell;
    if (parameters) cell = CellFromParameters(*parameters);
    const std::vector<PlacedAtom> atoms = Expand(block, cell, operations);
    if (atoms.size() > static_cast<std::size_t>(INT32_MAX)) {
      throw ConversionError("the structure has " + std::to_string(atoms.size()) +
                            " atoms, more than a conversion can count");
    }
    const auto atomCount = static_cast<std::int32_t>(atoms.size());

    if (block.PartialCount() > 0) {
      c.AddNote(std::to_string(block.PartialCount()) +
                (block.PartialCount() == 1 ? " site has a partial occupancy"
                                           : " sites have partial occupancies") +
                " (first: " + block.FirstPartial() + "); every site was kept whole");
    }
    if (block.RecoveredCount() > 0) {
      c.AddNote("the CIF parser read past " + std::to_string(block.RecoveredCount()) +
                (block.RecoveredCount() == 1 ? " problem" : " problems") +
                " that leave the data intact (first: " + block.FirstRecovered() + ")");
    }

    double cellA = 0, cellB = 0;
    if (cell) {
      c.WriteCell(*cell);
      cellA = parameters->a;
      cellB = parameters->b;
    }
    c.WriteHeader(atomCount, 0, cellA, cellB, block.Title());
    c.StartProgress(atomCount);
    std::int32_t serial = 0;
    for (const PlacedAtom& atom : atoms) {
      c.progress.Step();
      ++serial;
      c.WriteAtom(block.Sites()[atom.site].symbol, atom.position[0], atom.position[1],
                  atom.position[2], serial, 0);
    }
    c.WriteTrailer(atomCount, cellA, cellB);
    return atomCount;
  });
}

}  // namespace torix
