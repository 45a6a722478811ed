// A periodic cell: three vectors a, b and c (in Å, Cartesian) and which of them repeat.
// Files that give only the lengths a and b (TORIX files, a PDB CRYST1 as the TORIX
// layouts read it) have a along x and b along y; a cell given by lengths and angles
// stands in the standard orientation (a along x, b in the xy plane); a cell given by
// vectors is kept as given.
#pragma once

#include <array>
#include <cmath>
#include <string>

namespace torix {

using Vector3 = std::array<double, 3>;

constexpr double Dot(const Vector3& u, const Vector3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}
inline double Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

struct Cell {
  std::array<Vector3, 3> vectors{};  // a, b, c
  std::array<bool, 3> periodic{};    // whether the structure repeats along a, b, c
};

// Lengths in Å and angles in degrees: alpha between b and c, beta between a and c,
// gamma between a and b.
struct CellParameters {
  double a = 0, b = 0, c = 0;
  double alpha = 90, beta = 90, gamma = 90;
};

// The cell of these parameters in the standard orientation: a along x, b in the xy
// plane, c making a right-handed set; every vector periodic. The parameters must make
// a cell (CellProblem says why not).
Cell CellFromParameters(const CellParameters& parameters);

// Why these parameters make no cell ("the cell's angles alpha 90, beta 90 and gamma
// 190 degrees make no cell"); empty when they make one.
std::string CellProblem(const CellParameters& parameters);

CellParameters ParametersOf(const Cell& cell);

// The signed volume a . (b x c).
double Volume(const Cell& cell);

// Fractional coordinates of the Cartesian point `r` in the cell (its vectors must not
// be coplanar), and back.
Vector3 Fractional(const Cell& cell, const Vector3& r);
Vector3 Cartesian(const Cell& cell, const Vector3& fractional);

// Fractional(cell, r) for many points: the reciprocal vectors and the volume are worked
// out once, and each point gives the same bits Fractional gives.
class FractionalMap {
 public:
  explicit FractionalMap(const Cell& cell);
  // Inline: a layout calls it for every atom.
  Vector3 operator()(const Vector3& r) const {
    auto dot = [&](const Vector3& u) { return u[0] * r[0] + u[1] * r[1] + u[2] * r[2]; };
    return {dot(crossed_[0]) / volume_, dot(crossed_[1]) / volume_, dot(crossed_[2]) / volume_};
  }

 private:
  std::array<Vector3, 3> crossed_;
  double volume_;
};

}  // namespace torix
