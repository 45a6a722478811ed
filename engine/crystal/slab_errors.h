// The two ways a slab is refused. A request whose values are wrong whatever the
// crystal (indices all zero, --layers 0, --layers with --depth) is the command line's
// usage error; a crystal that cannot give the slab asked for (no cell periodic in three
// directions, no rectangular cell within the size limit, a termination it does not
// have) stops the conversion. what() is the message the user reads.
#pragma once

#include <stdexcept>

namespace torix {

class SurfaceOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SlabNotPossible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace torix
