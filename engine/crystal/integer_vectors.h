// Exact integer arithmetic for lattice vectors: greatest common divisors, Bézout
// coefficients and integer 3-vectors. The in-plane lattice of a face and its
// stacking vector are found with these, so that no rounding decides which lattice
// vectors lie in the plane.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

namespace torix {

using IntVector3 = std::array<std::int64_t, 3>;

inline std::int64_t Gcd(std::int64_t a, std::int64_t b) {
  a = std::llabs(a);
  b = std::llabs(b);
  while (b != 0) {
    const std::int64_t rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

// a x + b y = g, g = gcd(a, b) >= 0.
struct Bezout {
  std::int64_t x = 0, y = 0, g = 0;
};

inline Bezout ExtendedGcd(std::int64_t a, std::int64_t b) {
  // The remainder sequence of |a| and |b| with its coefficients; the signs are put
  // back at the end.
  std::int64_t oldR = std::llabs(a), r = std::llabs(b);
  std::int64_t oldX = 1, x = 0, oldY = 0, y = 1;
  while (r != 0) {
    const std::int64_t quotient = oldR / r;
    const std::int64_t nextR = oldR - quotient * r;
    oldR = r;
    r = nextR;
    const std::int64_t nextX = oldX - quotient * x;
    oldX = x;
    x = nextX;
    const std::int64_t nextY = oldY - quotient * y;
    oldY = y;
    y = nextY;
  }
  return {a < 0 ? -oldX : oldX, b < 0 ? -oldY : oldY, oldR};
}

inline std::int64_t Dot(const IntVector3& u, const IntVector3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

inline IntVector3 Combine(std::int64_t s, const IntVector3& u, std::int64_t t,
                          const IntVector3& v) {
  return {s * u[0] + t * v[0], s * u[1] + t * v[1], s * u[2] + t * v[2]};
}

}  // namespace torix
