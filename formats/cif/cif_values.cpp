/*
 * Turns the text of CIF values into numbers and element symbols, and words the errors about them.
 * Number parsing reports bad text as an empty optional, so a caller may treat it as no number; the
 * failing variant turns that same result into an exception carrying the value's place. No state is
 * kept between calls.
 */
#include "formats/cif/cif_values.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/io/errors.h"
#include "engine/model/elements.h"

namespace torix::cif {
namespace {

bool IsElement(char first, char second) {
  for (const std::string_view symbol : ElementSymbols) {
    // One-letter symbols are padded with a blank in the table, so two letters never match them.
    if (symbol.size() == 2 && Lower(symbol[0]) == Lower(first) &&
        Lower(symbol[1]) == Lower(second)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string Where(Position at) {
  if (at.line == 0) return {};
  std::string where = "line " + std::to_string(at.line);
  if (at.column != 0) where += ", column " + std::to_string(at.column);
  return where + ": ";
}

void Fail(Position at, const std::string& reason) {
  if (at.line == 0) throw ConversionError(reason);
  const auto column = static_cast<int>(at.column);
  throw LineError({static_cast<std::int64_t>(at.line), column, column}, Where(at) + reason);
}

std::string Value::Quoted() const {
  switch (kind) {
    case ValueKind::Unknown: return "'?'";
    case ValueKind::Inapplicable: return "'.'";
    case ValueKind::Aggregate: return "a list or table";
    default: return "'" + text + "'";
  }
}

std::optional<double> NumberOf(std::string_view text) {
  if (text.ends_with(')')) {
    const std::size_t open = text.rfind('(');
    // At least one digit must stand between the parentheses: "5(3)" gives 5, "5()" gives nothing.
    if (open == std::string_view::npos || open + 2 > text.size() - 1) return std::nullopt;
    for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    text = text.substr(0, open);
  }
  // from_chars takes a leading '-' but no '+'.
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::size_t first = text.starts_with('-') ? 1 : 0;
  // Also stops a lone "-" and what "(3)" leaves, which is empty, before text[first] is read.
  if (first >= text.size() || !(text[first] == '.' || (text[first] >= '0' && text[first] <= '9')))
    return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // Trailing characters ("1.5x") and values beyond the range of double ("1e999") are refused.
  if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

double NumberOrFail(const Value& value, std::string_view name) {
  if (value.HasText()) {
    if (const auto number = NumberOf(value.text)) return *number;
  }
  Fail(value.at, std::string(name) + " is " + value.Quoted() + ", not a number");
}

std::string ElementAtStart(std::string_view text) {
  std::string symbol;
  if (text.empty() || !IsLetter(text[0])) return symbol;
  symbol += static_cast<char>(IsLowerLetter(text[0]) ? text[0] - 'a' + 'A' : text[0]);
  if (text.size() > 1 && IsLetter(text[1])) {
    // The usual case is taken without a table lookup, so "Ob1" gives "Ob", while "OW1" fails the
    // lookup and gives "O".
    const bool usualCase = IsUpper(text[0]) && IsLowerLetter(text[1]);
    if (usualCase || IsElement(text[0], text[1])) symbol += Lower(text[1]);
  }
  return symbol;
}

}  // namespace torix::cif
