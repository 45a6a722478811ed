/*
 * Tables by centering letter, which must agree: a basis has determinant 216 (6 cubed) over the
 * letter's points per cell, so F gives 54 = 216/4. An unknown letter falls back to P in both
 * tables, so only IsCenteringLetter tells it apart.
 */
#include "engine/crystal/lattice_centering.h"

namespace torix {

bool IsCenteringLetter(char centering) {
  switch (centering) {
    case 'P':
    case 'A':
    case 'B':
    case 'C':
    case 'I':
    case 'F':
    case 'R': return true;
    default: return false;
  }
}

std::array<IntVector3, 3> PrimitiveBasisInSixths(char centering) {
  switch (centering) {
    case 'A': return {{{6, 0, 0}, {0, 6, 0}, {0, 3, 3}}};
    case 'B': return {{{6, 0, 0}, {0, 6, 0}, {3, 0, 3}}};
    case 'C': return {{{3, 3, 0}, {0, 6, 0}, {0, 0, 6}}};
    case 'I': return {{{6, 0, 0}, {0, 6, 0}, {3, 3, 3}}};
    // Twice (4,2,2) less (6,0,0) is (2,4,4), so one centring vector yields the other.
    case 'F': return {{{0, 3, 3}, {3, 0, 3}, {3, 3, 0}}};
    // Obverse: the centring vectors (2/3, 1/3, 1/3) and (1/3, 2/3, 2/3).
    case 'R': return {{{6, 0, 0}, {0, 6, 0}, {4, 2, 2}}};
    default: return {{{6, 0, 0}, {0, 6, 0}, {0, 0, 6}}};
  }
}

int LatticePointsPerCell(char centering) {
  switch (centering) {
    case 'A':
    case 'B':
    case 'C':
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    default: return 1;
  }
}

}  // namespace torix
