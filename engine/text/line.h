// One input line with its line number, and the fields cut from it. A field that does
// not parse raises a ConversionError that names the line, the columns, the text found
// and what was expected: "line 12, columns 31-38: 'x.5' is not a number".
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/text/fields.h"

namespace torix {

class Line {
 public:
  Line(std::string_view text, std::int64_t number, char decimalSeparator)
      : text_(text), number_(number), separator_(decimalSeparator) {}

  std::string_view Text() const { return text_; }
  std::int64_t Number() const { return number_; }
  std::size_t Length() const { return text_.size(); }

  // Untrimmed text of columns first..last (kLineEnd for "to the end").
  std::string_view Field(int first, int last) const { return Cut(text_, first, last); }

  // Inline, with the failure message built out of line: the call and the frame that
  // the message needs would cost more than the parse of a short field.
  double Real(int first, int last) const {
    if (auto value = ParseReal(Field(first, last), separator_)) return *value;
    RealFailed(first, last);
  }
  std::int32_t Integer(int first, int last) const;         // untrimmed
  std::int32_t TrimmedInteger(int first, int last) const;  // codes 0-32 removed at both ends
  std::int32_t WholeLineInteger() const;                   // the whole line, untrimmed

  // Raises a ConversionError about columns first..last (last 0: the whole line).
  [[noreturn]] void Fail(int first, int last, std::string_view found,
                         std::string_view problem) const;

 private:
  [[noreturn]] void RealFailed(int first, int last) const;

  std::string_view text_;
  std::int64_t number_;
  char separator_;
};

}  // namespace torix
