/*
 * Closes both files even when the first close throws, holding the earliest exception until the
 * second close has been tried.
 */
#include "engine/io/closing_files.h"

#include <exception>

namespace torix {

void CloseFiles(TextInput& input, TextOutput* output) {
  std::exception_ptr failure;
  try {
    input.Close();
  } catch (...) {
    failure = std::current_exception();
  }
  if (output != nullptr) {
    try {
      output->Close();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace torix
