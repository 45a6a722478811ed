#include "formats/cif/cif_symmetry.h"

#include <spglib.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/text/ascii.h"

namespace torix::cif {
namespace {

// ---------------------------------------------------------------------------------
// Operations as written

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

// The character at `at` in quotes, for a message.
std::string QuotedAt(std::string_view text, std::size_t at) {
  std::string quoted = "'";
  quoted += text.substr(at, 1);
  quoted += '\'';
  return quoted;
}

// One coordinate of an operation ("-x+1/2", "x-y", "1/2+z", "2*x"): a sum of terms,
// each a signed number, a signed variable or a number times a variable. Empty when it
// parses, else the reason.
std::string ParseComponent(std::string_view text, std::array<double, 3>& row, double& translation) {
  std::size_t at = 0;
  bool anyTerm = false;
  const auto skipBlanks = [&] {
    while (at < text.size() && IsSpaceOrTab(text[at])) ++at;
  };
  skipBlanks();
  while (at < text.size()) {
    double sign = 1;
    if (text[at] == '+' || text[at] == '-') {
      sign = text[at] == '-' ? -1 : 1;
      ++at;
      skipBlanks();
    } else if (anyTerm) {
      return QuotedAt(text, at) + " where a sign was expected";
    }
    if (at >= text.size()) return "it ends with a sign";
    const std::size_t numberStart = at;
    std::optional<double> factor = OperationNumber(text, at);
    if (!factor && at > numberStart) {
      const std::string number(text.substr(numberStart, at - numberStart));
      return "'" + number + "' is no number" +
             (number.ends_with("/0") ? std::string(": it divides by zero") : std::string());
    }
    skipBlanks();
    bool times = false;
    if (factor && at < text.size() && text[at] == '*') {
      times = true;
      ++at;
      skipBlanks();
    }
    const char variable = at < text.size() ? Lower(text[at]) : '\0';
    if (variable == 'x' || variable == 'y' || variable == 'z') {
      row[variable - 'x'] += sign * factor.value_or(1);
      ++at;
    } else if (times) {
      return "'*' is not followed by x, y or z";
    } else if (factor) {
      translation += sign * *factor;
    } else {
      return QuotedAt(text, at) + " is no x, y, z or number";
    }
    anyTerm = true;
    skipBlanks();
  }
  if (!anyTerm) return "a coordinate is empty";
  return {};
}

// ---------------------------------------------------------------------------------
// The space groups of spglib's database, with the names a file may give them by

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
    if (!IsSpaceOrTab(ch) && ch != '_') key += Lower(ch);
  }
  return key;
}

std::string HallKey(std::string_view symbol) {
  std::string key;
  for (const char ch : symbol) {
    if (IsSpaceOrTab(ch)) {
      if (!key.empty() && key.back() != ' ') key += ' ';
    } else {
      key += Lower(ch);
    }
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

// Adds the key of `symbol` to the entry's symbols, once.
void AddSymbol(SpaceGroupEntry& entry, std::string_view symbol) {
  std::string key = HmKey(symbol);
  if (!key.empty() &&
      std::find(entry.symbols.begin(), entry.symbols.end(), key) == entry.symbols.end()) {
    entry.symbols.push_back(std::move(key));
  }
}

// A monoclinic full symbol without its 1s ("P 1 2_1/n 1" as "P 2_1/n"); the setting
// with the unique axis b comes first in the database and so wins.
void AddShortMonoclinicSymbol(SpaceGroupEntry& entry, std::string_view full) {
  if (full.size() <= 4 || full.find(' ') != 1) return;
  std::vector<std::string_view> parts;
  for (std::string_view rest = full.substr(2); !rest.empty();) {
    const std::size_t blank = rest.find(' ');
    parts.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  if (parts.size() == 3 && std::count(parts.begin(), parts.end(), "1") == 2) {
    for (const std::string_view part : parts) {
      if (part == "1") continue;
      std::string symbol(full.substr(0, 1));  // the lattice letter
      symbol += part;
      AddSymbol(entry, symbol);
    }
  }
}

SpaceGroupEntry EntryOf(int hallNumber) {
  const SpglibSpacegroupType type = spg_get_spacegroup_type(hallNumber);
  SpaceGroupEntry entry;
  entry.hallNumber = hallNumber;
  entry.number = type.number;
  entry.choice = type.choice;
  entry.hall = HallKey(type.hall_symbol);
  AddSymbol(entry, type.international_short);
  AddSymbol(entry, type.international_full);
  // "P 2_1/c = P 1 2_1/c 1": every form it names.
  std::string_view all = type.international;
  for (std::size_t equals; (equals = all.find('=')) != std::string_view::npos;) {
    AddSymbol(entry, all.substr(0, equals));
    all.remove_prefix(equals + 1);
  }
  AddSymbol(entry, all);
  AddShortMonoclinicSymbol(entry, type.international_full);
  return entry;
}

// Built once, on first use; read-only after that.
const std::vector<SpaceGroupEntry>& SpaceGroups() {
  static const std::vector<SpaceGroupEntry> kGroups = [] {
    std::vector<SpaceGroupEntry> groups;
    for (int hallNumber = 1; hallNumber <= 530; ++hallNumber) groups.push_back(EntryOf(hallNumber));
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

// A Hermann-Mauguin symbol and the setting its suffix names (empty: none named).
struct NamedSetting {
  std::string_view symbol;
  std::string choice;
};

// Splits a suffix that names the setting off a Hermann-Mauguin symbol: ":" and a
// setting, or a blank and one of H, R, S, Z. None when what follows a colon names no
// setting.
std::optional<NamedSetting> SettingOf(std::string_view text) {
  if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    NamedSetting named{text.substr(0, colon), ChoiceOfSuffix(text.substr(colon + 1))};
    if (named.choice.empty()) return std::nullopt;
    return named;
  }
  std::string_view trimmed = text;
  while (!trimmed.empty() && IsSpaceOrTab(trimmed.back())) trimmed.remove_suffix(1);
  const std::size_t blank = trimmed.find_last_of(" \t");
  if (blank != std::string_view::npos && blank + 2 == trimmed.size()) {
    std::string choice = ChoiceOfSuffix(trimmed.substr(blank + 1));
    // "R -3 m H"; a final "1" or "2" is part of a symbol such as "P 1 2 1".
    const bool axes = !choice.empty() && choice != "1" && choice != "2";
    if (axes || trimmed.back() == 'S' || trimmed.back() == 'Z') {
      return NamedSetting{trimmed.substr(0, blank), std::move(choice)};
    }
  }
  return NamedSetting{text, {}};
}

}  // namespace

SymmetryOperation IdentityOperation() {
  SymmetryOperation identity;
  for (int axis = 0; axis < 3; ++axis) identity.rotation[axis][axis] = 1;
  return identity;
}

std::string ParseOperation(std::string_view text, SymmetryOperation& operation) {
  std::string_view rest = text;
  for (int row = 0; row < 3; ++row) {
    const std::size_t comma = rest.find(',');
    if ((row < 2) != (comma != std::string_view::npos)) {
      return "it needs three coordinates separated by commas";
    }
    std::string reason =
        ParseComponent(rest.substr(0, comma), operation.rotation[row], operation.translation[row]);
    if (!reason.empty()) return reason;
    if (comma != std::string_view::npos) rest.remove_prefix(comma + 1);
  }
  return {};
}

int HallNumberOfHmSymbol(std::string_view text) {
  const std::optional<NamedSetting> named = SettingOf(text);
  if (!named) return 0;
  const std::string key = HmKey(named->symbol);
  if (key.empty()) return 0;
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (std::find(entry.symbols.begin(), entry.symbols.end(), key) == entry.symbols.end()) continue;
    if (named->choice.empty() || entry.choice == named->choice) return entry.hallNumber;
  }
  return 0;
}

int HallNumberOfHallSymbol(std::string_view text) {
  const std::string key = HallKey(text);
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (entry.hall == key) return entry.hallNumber;
  }
  return 0;
}

int HallNumberOfGroupNumber(int number) {
  for (const SpaceGroupEntry& entry : SpaceGroups()) {
    if (entry.number == number) return entry.hallNumber;
  }
  return 0;
}

std::vector<SymmetryOperation> OperationsOfHallNumber(int hallNumber) {
  int rotations[192][3][3];
  double translations[192][3];
  const int count = spg_get_symmetry_from_database(rotations, translations, hallNumber);
  std::vector<SymmetryOperation> operations(static_cast<std::size_t>(std::max(count, 0)));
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

}  // namespace torix::cif
