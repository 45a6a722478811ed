// The atom types of the TORIX crystal file and output listing, which name their
// elements by type number, shared by the conversions of one converter.
#pragma once

#include <array>
#include <cstdint>

namespace torix {

// Atomic number of each atom type 1..10 of the file being read. It lives as long as
// the program's converter and is never cleared: a file only owns the entries it wrote.
class TypeElementTable {
 public:
  static constexpr int kSize = 10;
  std::int32_t& operator[](int type) { return entries_[type - 1]; }  // type in 1..10
  std::int32_t operator[](int type) const { return entries_[type - 1]; }

 private:
  std::array<std::int32_t, kSize> entries_{};
};

}  // namespace torix
