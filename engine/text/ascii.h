// ASCII letters and blanks, byte by byte and without the C locale: the same answer
// whatever the user's settings, where std::tolower and std::isspace follow the locale.
#pragma once

#include <string>
#include <string_view>

namespace torix {

constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLowerLetter(c); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char Lower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char Upper(char c) { return IsLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` with every capital made a small letter.
inline std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// A blank inside a line as CIF sees one: a space or a tab.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// A byte of code 32 or lower: what Trim removes and what separates words.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace torix
