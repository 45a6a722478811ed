/*
 * Converts a cell between lengths with angles and three vectors, and points between Cartesian and
 * fractional coordinates. CellProblem is the check to make before CellFromParameters, which tests
 * nothing itself. The fractional side rests on cross products of the vectors divided by the signed
 * volume, so left-handed cells work as well.
 */
#include "engine/model/cell.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace torix {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

Vector3 Crossed(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Cosine of an angle in degrees, exact at the right angle that most cells have.
double CosDegrees(double angle) { return angle == 90 ? 0 : std::cos(angle * kDegree); }

double AngleBetween(const Vector3& u, const Vector3& v) {
  const double lengths = Length(u) * Length(v);
  // A vector of length zero has no direction; 90 avoids dividing by zero.
  if (lengths == 0) return 90;
  // Rounding can push the quotient just past 1 for parallel vectors, where acos would give NaN.
  const double cosine = std::clamp(Dot(u, v) / lengths, -1.0, 1.0);
  return std::acos(cosine) / kDegree;
}

// The shortest text that reads back as `value`, for messages.
std::string Number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string CellProblem(const CellParameters& p) {
  for (const double length : {p.a, p.b, p.c}) {
    // Written as a negation so that NaN fails too.
    if (!(length > 0) || !std::isfinite(length)) {
      return "the cell's lengths " + Number(p.a) + ", " + Number(p.b) + " and " + Number(p.c) +
             " are not all positive";
    }
  }
  const double ca = CosDegrees(p.alpha), cb = CosDegrees(p.beta), cg = CosDegrees(p.gamma);
  // The square of volume / (a b c): 1 for three right angles, 0 for flat vectors. Three angles of
  // 120 give 1 - 0.75 - 0.25 = 0, so they are refused.
  const double volumeFactor = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // The factor alone cannot tell 190 degrees from 170, whose cosines are equal.
  const bool anglesInRange =
      p.alpha > 0 && p.alpha < 180 && p.beta > 0 && p.beta < 180 && p.gamma > 0 && p.gamma < 180;
  if (!anglesInRange || !(volumeFactor > 1e-12)) {
    return "the cell's angles alpha " + Number(p.alpha) + ", beta " + Number(p.beta) +
           " and gamma " + Number(p.gamma) + " degrees make no cell";
  }
  return {};
}

Cell CellFromParameters(const CellParameters& p) {
  const double ca = CosDegrees(p.alpha), cb = CosDegrees(p.beta), cg = CosDegrees(p.gamma);
  const double sg = p.gamma == 90 ? 1 : std::sin(p.gamma * kDegree);
  Cell cell;
  cell.vectors[0] = {p.a, 0, 0};
  cell.vectors[1] = {p.b * cg, p.b * sg, 0};
  const double cx = p.c * cb;
  // Solves b . c = |b| |c| cos(alpha) for y; gamma strictly between 0 and 180 keeps the divisor sg
  // above zero.
  const double cy = p.c * (ca - cb * cg) / sg;
  // What is left of the length c goes to z; the floor at 0 keeps rounding from giving the root a
  // negative number.
  const double cz = std::sqrt(std::max(0.0, p.c * p.c - cx * cx - cy * cy));
  cell.vectors[2] = {cx, cy, cz};
  cell.periodic = {true, true, true};
  return cell;
}

CellParameters ParametersOf(const Cell& cell) {
  const auto& [a, b, c] = cell.vectors;
  return {Length(a),          Length(b),          Length(c),
          AngleBetween(b, c), AngleBetween(a, c), AngleBetween(a, b)};
}

double Volume(const Cell& cell) {
  return Dot(cell.vectors[0], Crossed(cell.vectors[1], cell.vectors[2]));
}

Vector3 Fractional(const Cell& cell, const Vector3& r) { return FractionalMap(cell)(r); }

// Rows of the inverse are the reciprocal vectors (b x c, c x a, a x b) / volume.
FractionalMap::FractionalMap(const Cell& cell)
    : crossed_{Crossed(cell.vectors[1], cell.vectors[2]), Crossed(cell.vectors[2], cell.vectors[0]),
               Crossed(cell.vectors[0], cell.vectors[1])},
      volume_(Volume(cell)) {}

Vector3 Cartesian(const Cell& cell, const Vector3& f) {
  Vector3 r{};
  for (int axis = 0; axis < 3; ++axis) {
    r[axis] =
        f[0] * cell.vectors[0][axis] + f[1] * cell.vectors[1][axis] + f[2] * cell.vectors[2][axis];
  }
  return r;
}

}  // namespace torix
