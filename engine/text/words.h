// Whitespace-separated words of a line, for the formats that separate their fields by
// blanks rather than columns (XYZ, POSCAR). Every byte of code 32 or lower separates
// words, as Trim removes them. Words are views into the line: nothing is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/io/errors.h"
#include "engine/text/ascii.h"
#include "engine/text/fields.h"
#include "engine/text/line.h"

namespace torix {

// Walks the words of one line from the left.
class Words {
 public:
  explicit Words(std::string_view text) : text_(text) {}

  // The next word; empty at the end of the line.
  std::string_view Next() {
    const char* at = text_.data() + pos_;
    const char* const end = text_.data() + text_.size();
    while (at < end && static_cast<unsigned char>(*at) <= 32) ++at;
    const char* const first = at;
    while (at<end&& static_cast<unsigned char>(*at)> 32) ++at;
    pos_ = static_cast<std::size_t>(at - text_.data());
    return {first, static_cast<std::size_t>(at - first)};
  }

  // The column (from 1) just after the last word read: where a missing word would be.
  int ColumnAfter() const { return static_cast<int>(pos_) + 1; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The first and last columns (from 1) of `word`, a view into `line`'s text.
inline int FirstColumn(const Line& line, std::string_view word) {
  return static_cast<int>(word.data() - line.Text().data()) + 1;
}
inline int LastColumn(const Line& line, std::string_view word) {
  return FirstColumn(line, word) + static_cast<int>(word.size()) - 1;
}

// Raises the ConversionError about `word` (a view into `line`'s text), or, when
// `word` is empty, about the place where the line ended without it.
[[noreturn]] inline void FailWord(const Line& line, std::string_view word,
                                  std::string_view problem) {
  if (word.empty()) {
    const int column = static_cast<int>(line.Length()) + 1;
    line.Fail(column, column, {}, problem);
  }
  line.Fail(FirstColumn(line, word), LastColumn(line, word), word, problem);
}

// A word that must be a number written with a decimal point, as these formats write
// every number whatever the locale.
inline double RealWord(const Line& line, std::string_view word, std::string_view what) {
  if (!word.empty()) {
    if (const std::optional<double> value = ParseReal(word, '.')) return *value;
    if (word.find(',') != std::string_view::npos) {
      FailWord(line, word, "is not a number (these files write numbers with a decimal point)");
    }
    FailWord(line, word, "is not a number");
  }
  FailWord(line, word, std::string("a number was expected (") + std::string(what) + ")");
}

inline bool IsNumberWord(std::string_view word) {
  return !word.empty() && ParseReal(word, '.').has_value();
}

inline bool StartsWithLetter(std::string_view word) { return !word.empty() && IsLetter(word[0]); }

}  // namespace torix
