// Small Cartesian vector helpers for the crystal code, beside Dot and Length of the cell.
#pragma once

#include <cmath>

#include "engine/model/cell.h"

namespace torix {

inline Vector3 Cross(const Vector3& u, const Vector3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
inline Vector3 Scaled(const Vector3& u, double factor) {
  return {u[0] * factor, u[1] * factor, u[2] * factor};
}
inline Vector3 Sum(const Vector3& u, const Vector3& v) {
  return {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
}
inline Vector3 Difference(const Vector3& u, const Vector3& v) {
  return {u[0] - v[0], u[1] - v[1], u[2] - v[2]};
}

}  // namespace torix
