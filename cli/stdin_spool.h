// Standard input copied into an unnamed temporary file (see engine/unnamed_spool.h),
// because the readers read their input more than once and a pipe can be read only
// once. The copy is reached as /proc/self/fd/N.
#pragma once

#include <optional>
#include <string>

#include "engine/io/unnamed_spool.h"

namespace torix::cli {

class StdinSpool {
 public:
  // Copies everything left on `source` into the temporary file, in $TMPDIR or else
  // /tmp. Raises IoError when the file cannot be made or written, or `source` read.
  explicit StdinSpool(int source);

  // The path the copy is opened by: "/proc/self/fd/N".
  const std::string& Path() const { return path_; }

 private:
  UnnamedSpool spool_;
  std::string path_;
};

}  // namespace torix::cli
