// The values of a CIF as the reader keeps them, each with the place it was read from,
// and what the reader takes from them: numbers (with an uncertainty in parentheses) and
// element symbols (at the start of a type symbol or a label). A message about a value
// names its line and column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/text/ascii.h"

namespace torix::cif {

inline std::string_view WithoutByteOrderMark(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return line;
}

struct Position {
  std::size_t line = 0, column = 0;  // 0: not known
};

// "line 4, column 7: ", "line 4: ", or nothing where the line is not known.
std::string Where(Position at);

// Raises the ConversionError `reason`, prefixed with the place.
[[noreturn]] void Fail(Position at, const std::string& reason);

enum class ValueKind { Absent, Text, Unknown, Inapplicable, Aggregate };

struct Value {
  ValueKind kind = ValueKind::Absent;
  std::string text;  // as written, without its quotes
  Position at;

  bool HasText() const { return kind == ValueKind::Text; }
  // The value as a message quotes it.
  std::string Quoted() const;
};

// A CIF number: optional sign, digits with an optional point, an optional exponent,
// and an optional uncertainty in parentheses, which is dropped. None for anything else.
std::optional<double> NumberOf(std::string_view text);

// The number `value` gives; else a ConversionError at its place that calls it `name`.
double NumberOrFail(const Value& value, std::string_view name);

// The element symbol at the start of a type symbol or label, in its usual case: a
// letter and a following lower-case letter ("Fe3+", "Si1"), or two letters that name an
// element ("SI", "CA1"), else the first letter alone ("OW1", "O12a", "H1A"). Empty when
// the text does not begin with a letter.
std::string ElementAtStart(std::string_view text);

}  // namespace torix::cif
