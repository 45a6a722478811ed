// What every probe does: look at one line near the top of the input and answer, leaving
// the input at line 1 for the reader that may follow.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/io/text_input.h"

namespace torix {

// Opens the input at line 1, asks `test` about line `lineNumber` (1 for the first),
// and rewinds again. I/O errors go through; `test` must not throw.
template <typename Test>
bool LineSays(TextInput& input, std::int64_t lineNumber, Test&& test) {
  input.Rewind();
  input.SkipLines(lineNumber - 1);
  const bool yes = test(input.ReadLine());
  input.Rewind();
  return yes;
}

}  // namespace torix
