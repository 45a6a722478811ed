// The exit statuses of torixcraft-convert; a batch exits with the highest status any
// of its inputs would have given alone.
#pragma once

namespace torix::cli {

enum ExitStatus : int {
  kConverted = 0,
  kIoError = 1,
  kUsageError = 2,  // also: nothing to do (the input is no existing file)
  kUnknownInput = 3,
  kStopped = 4,
};

}  // namespace torix::cli
