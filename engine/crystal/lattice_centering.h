// The lattice of a conventional cell by its centering letter (the first letter of the
// space group's symbol): P, A, B, C, I, F, or R (hexagonal axes, obverse setting, as
// spglib's standard cells have them). Coordinates are conventional fractions counted
// in sixths, the common denominator of every centering, so that lattice vectors stay
// integers.
#pragma once

#include <array>

#include "engine/crystal/integer_vectors.h"

namespace torix {

inline constexpr std::int64_t kSixths = 6;

// True for the seven letters above.
bool IsCenteringLetter(char centering);

// A basis of the lattice: three lattice vectors, in conventional sixths, that every
// lattice vector is an integer combination of. Its determinant is positive.
std::array<IntVector3, 3> PrimitiveBasisInSixths(char centering);

// Lattice points per conventional cell: 1 (P), 2 (A, B, C, I), 3 (R), 4 (F).
int LatticePointsPerCell(char centering);

}  // namespace torix
