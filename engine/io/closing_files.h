// The input and output of one conversion closed once its work is done, whatever
// happened: a failure to close is an error of its own, unless the work failed first.
#pragma once

#include "engine/io/text_input.h"
#include "engine/io/text_output.h"

namespace torix {

// Closes the input, then the output (where there is one). Both closes are attempted;
// the first failure is raised.
void CloseFiles(TextInput& input, TextOutput* output);

// Runs `body` and closes the files after it, whatever happens. When `body` raises,
// its error is the one that leaves; a failure to close then goes unsaid.
template <typename Body>
auto ClosingAfter(TextInput& input, TextOutput* output, Body&& body) {
  try {
    auto result = body();
    CloseFiles(input, output);
    return result;
  } catch (...) {
    try {
      CloseFiles(input, output);
    } catch (...) {
    }
    throw;
  }
}

}  // namespace torix
