// The face of a crystal as the user names it: Miller indices H,K,L of the conventional
// standard cell, or Miller-Bravais indices H,K,I,L for a crystal with hexagonal axes,
// where I is -(H+K) and the face is (H K L) of the hexagonal cell.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace torix {

// Indices larger than this make no face a slab could be cut along within the cell size
// limit; the bound keeps the integer arithmetic far from overflow.
inline constexpr int kMostMillerIndex = 1000;

struct MillerIndices {
  std::array<int, 3> hkl{};  // (h, k, l) of the conventional cell; (H, K, L) of H,K,I,L
  bool bravais = false;      // given as four indices
};

// Parses the value of --surface: "1,1,1", "1,1,-2,0", blanks around each number
// allowed. Raises SurfaceOptionError ("--surface '1,x,1': 'x' is not a whole number")
// for a count other than three or four, a non-number, all indices zero, an I other
// than -(H+K), or an index beyond kMostMillerIndex.
MillerIndices ParseMillerIndices(std::string_view text);

// The face as written in messages: "(1 1 1)", "(0 0 0 -1)" for four indices.
std::string FaceText(const MillerIndices& face);

}  // namespace torix
