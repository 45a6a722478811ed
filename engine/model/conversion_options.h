// What a conversion does to every atom's coordinates, the window's Mirror z and
// Transpose x and y, and how: an atom line, a structure kept in memory and a layout
// written whole apply them alike.
#pragma once

#include <utility>

namespace torix {

struct ConversionOptions {
  bool MirrorZ = false;      // negate z
  bool TransposeXY = false;  // exchange x and y
};

// The coordinates as an atom line writes them: MirrorZ (z becomes -z), then
// TransposeXY (x and y change places).
inline void ApplyOptions(const ConversionOptions& options, double& X, double& Y, double& Z) {
  if (options.MirrorZ) Z = -Z;
  if (options.TransposeXY) std::swap(X, Y);
}

}  // namespace torix
