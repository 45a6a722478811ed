// Symmetry operations of a crystal on fractional coordinates: read from the "x,y,z"
// form a CIF lists them in, or taken from spglib's database for a space group that is
// named by its Hall symbol, its Hermann-Mauguin symbol or its number.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/cell.h"

namespace torix::cif {

// f' = rotation f + translation.
struct SymmetryOperation {
  std::array<std::array<double, 3>, 3> rotation{};
  Vector3 translation{};

  bool IsIdentity() const {
    for (int row = 0; row < 3; ++row) {
      if (translation[row] != 0) return false;
      for (int column = 0; column < 3; ++column) {
        if (rotation[row][column] != (row == column ? 1 : 0)) return false;
      }
    }
    return true;
  }
  Vector3 Apply(const Vector3& f) const {
    Vector3 result{};
    for (int row = 0; row < 3; ++row) {
      result[row] = rotation[row][0] * f[0] + rotation[row][1] * f[1] + rotation[row][2] * f[2] +
                    translation[row];
    }
    return result;
  }
};

SymmetryOperation IdentityOperation();

// Reads an operation written as three coordinates separated by commas ("-x+1/2, y,
// z+1/4", "x-y,x,z+5/6", "2*x,y,z"): each a sum of signed numbers (a fraction such as
// "1/2" too), variables x, y, z and numbers times variables, in any letter case.
// Empty when it parses into `operation`, else why not, such as "'q' is no x, y, z or
// number".
std::string ParseOperation(std::string_view text, SymmetryOperation& operation);

// The Hall number (1-530) of the space group in spglib's database, 0 when none:
//   by its Hall symbol ("-P 4n 2n"), in any letter case and spacing;
//   by its Hermann-Mauguin symbol ("P 42/m n m", "P4_2/mnm", "P 1 21/c 1"), in any
//   letter case and spacing; a suffix names the setting (":1"/":2", " S"/" Z" for the
//   origin choice, ":H"/":R" or " H"/" R" for the axes), and without one the
//   database's first setting of that symbol is taken;
//   by its number (1-230): the database's first setting of that space group.
int HallNumberOfHallSymbol(std::string_view symbol);
int HallNumberOfHmSymbol(std::string_view symbol);
int HallNumberOfGroupNumber(int number);

// The operations spglib's database lists for the setting with this Hall number, in its
// order; none for a number it does not know.
std::vector<SymmetryOperation> OperationsOfHallNumber(int hallNumber);

}  // namespace torix::cif
