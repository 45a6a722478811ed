// The text the CIF parser reads, kept for the values it reports only by their place.
//
// The COMCIFS CIF API hands the values of items outside loops to its handler only when
// it builds a model of the file, an SQLite database whose set-up alone takes
// milliseconds. Parsed without one, it still reports loop values, every data name, and
// where each token starts. The feed gives the parser the input's lines, each followed
// by LF, and keeps what it gave from the token being parsed on, so that a value outside
// a loop, a block code or a value the parser objects to is read from its place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cif/cif_values.h"

namespace torix {

class TextInput;

namespace cif {

class LineFeed {
 public:
  explicit LineFeed(TextInput& input) : input_(input) {}

  // The stdio cookie reader: up to `size` bytes of the lines into `buffer`; 0 at the
  // end. An exception of the input cannot cross the C library: it is kept in
  // `failure` and -1 returned.
  static ssize_t Read(void* cookie, char* buffer, std::size_t size);

  // Line 1 declares CIF 2.0 ("#\#CIF_2.0"), which the parser then follows; known once
  // the parser has read line 1.
  bool Cif2() const { return cif2_; }

  // The parser has reached `line`: the lines before it are no longer needed.
  void ReleaseBefore(std::size_t line);

  // The value whose first character the parser placed at `at` (its line and its
  // column counted in characters), without its quotes or text-field semicolons; a bare
  // "?" or "." is Unknown or Inapplicable, and in CIF 2.0 a list or table is Aggregate.
  // Absent when that place is no longer kept. Its text is what the parser would hand
  // on: up to a NUL, a '*' for each byte that is no part of a UTF-8 character.
  Value ValueAt(Position at) const;

  // The run of characters at `at` up to the next blank or line end: a bare token
  // (a block header, a bare value), as the parser would hand it on. Empty when that
  // place is not kept.
  std::string TokenAt(Position at) const;

  std::exception_ptr failure;

 private:
  // The offset in kept_ of the place, or npos when it is not kept.
  std::size_t OffsetOf(Position at) const;
  // The bytes of TokenAt, as written.
  std::string_view RawTokenAt(Position at) const;
  // Appends the next input line, with its LF, and the starts of the lines the parser
  // will count in it.
  void KeepNextLine();

  TextInput& input_;
  std::string kept_;                     // lines from line firstKept_ on, each ending in LF
  std::vector<std::size_t> lineStarts_;  // the offset in kept_ of each line kept
  std::size_t firstKept_ = 1;            // the number of the first line kept
  std::size_t given_ = 0;                // bytes of kept_ given to the parser
  bool cif2_ = false;
};

}  // namespace cif
}  // namespace torix
