/*
 * Reads integers from columns of a line and turns a failed parse, of an integer or a real, into a
 * thrown LineError. The integer readers cut the field, hand it to ParseInteger and go on to Fail
 * when no value comes back; RealFailed does the same last step for Line::Real. Fail does not
 * return, so the code after a call to it can rely on the condition having been false.
 */
#include "engine/text/line.h"

#include <string>

#include "engine/io/errors.h"

namespace torix {
namespace {

// The text as the user should see it in a message: control bytes escaped, long text
// shortened.
std::string Quote(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string quoted = "'";
  // The limit counts bytes of the source, so escapes can make the quoted text longer than 40
  // characters.
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Unsigned, or bytes above 127 could be negative and pass for control bytes.
    const auto c = static_cast<unsigned char>(text[i]);
    // A tab, code 9, comes out as \x09.
    if (c < 32 || c == 127) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      quoted += "\\x";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 15];
    } else {
      quoted += static_cast<char>(c);
    }
  }
  if (text.size() > kShown) quoted += "...";
  quoted += "'";
  return quoted;
}

}  // namespace

void Line::Fail(int first, int last, std::string_view found, std::string_view problem) const {
  std::string message = "line " + std::to_string(number_);
  StopPlace place{number_, first, last};
  // An open end is stored as column 0 in the place, and a whole line as 0 for both columns, so
  // kLineEnd does not show up there.
  if (last == kLineEnd && first == 1) {
    message += ": ";
    place.firstColumn = place.lastColumn = 0;
  } else if (last == kLineEnd) {
    message += ", columns " + std::to_string(first) + " to the end: ";
    place.lastColumn = 0;
  } else if (first == last) {
    message += ", column " + std::to_string(first) + ": ";
  } else {
    message += ", columns " + std::to_string(first) + "-" + std::to_string(last) + ": ";
  }
  if (found.empty()) {
    // A line of 30 characters has no column 31, so a field starting there gets the first wording.
    message += text_.size() < static_cast<std::size_t>(first) ? "the line ends before the field; "
                                                              : "the field is empty; ";
    message += problem;
  } else {
    message += Quote(found) + " ";
    message += problem;
  }
  throw LineError(place, message);
}

void Line::RealFailed(int first, int last) const {
  const std::string_view field = Field(first, last);
  if (field.empty()) Fail(first, last, field, "a number was expected");
  std::string problem = "is not a number";
  // With a comma as separator, "12.5" gets the hint that names the comma.
  if (separator_ != '.' && field.find('.') != std::string_view::npos) {
    problem += " (the decimal separator is '";
    problem += separator_;
    problem += "')";
  } else if (separator_ != ',' && field.find(',') != std::string_view::npos) {
    problem += " (the decimal separator is '";
    problem += separator_;
    problem += "')";
  }
  Fail(first, last, field, problem);
}

std::int32_t Line::Integer(int first, int last) const {
  const std::string_view field = Field(first, last);
  if (auto value = ParseInteger(field)) return *value;
  if (field.empty()) Fail(first, last, field, "an integer was expected");
  // The field is not empty here, as back() requires. ParseInteger skips leading blanks but not
  // trailing ones, so "12 " fails with the longer wording, while TrimmedInteger accepts it.
  Fail(first, last, field,
       field.back() == ' ' ? "is not an integer (it must end in the field's last column)"
                           : "is not an integer");
}

std::int32_t Line::TrimmedInteger(int first, int last) const {
  const std::string_view field = Field(first, last);
  if (auto value = ParseInteger(Trim(field))) return *value;
  // The untrimmed field is passed on, so the message quotes the blanks as they stand.
  if (Trim(field).empty()) Fail(first, last, field, "is blank, an integer was expected");
  Fail(first, last, field, "is not an integer");
}

std::int32_t Line::WholeLineInteger() const { return Integer(1, kLineEnd); }

}  // namespace torix
