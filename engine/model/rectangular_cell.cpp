/*
 * Tests whether a cell's a and b lie along x and y, words the refusal when they do not, and
 * searches for a rectangular supercell to use instead. The search tries integer combinations of a
 * and b exhaustively and ranks the right-angled pairs. RectangularLengths is the strict path: it
 * returns the two lengths or throws with the same refusal text. Lengths of zero or infinity pass
 * the direction test, so it rules them out beforehand.
 */
#include "engine/model/rectangular_cell.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace torix {
namespace {

// Relative to the vector lengths, so the tests do not depend on the size of the cell.
constexpr double kRelativeRounding = 1e-9;
constexpr int kLargestMultiple = 6;

std::string Number(double value) {
  char text[32];
  // to_chars writes the shortest text that reads back as the same double and no terminating zero,
  // so result.ptr marks the end.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// "2a", "-b", "a+2b"
std::string Combination(int ofA, int ofB) {
  std::string text;
  // Appends one term: a zero multiple is left out, a plus sign stands only between terms, and a
  // multiple of 1 or -1 shows no digit. So (1, 2) gives "a+2b" and (-1, 0) gives "-a".
  auto term = [&](int multiple, const char* name) {
    if (multiple == 0) return;
    if (multiple < 0)
      text += '-';
    else if (!text.empty())
      text += '+';
    if (std::abs(multiple) != 1) text += std::to_string(std::abs(multiple));
    text += name;
  };
  term(ofA, "a");
  term(ofB, "b");
  return text.empty() ? "0" : text;
}

}  // namespace

// Compares the off-axis components with the length of their own vector. The sign is not tested, so
// an a along -x passes too; a NaN component fails.
bool IsRectangularAlongXY(const Cell& cell) {
  const auto& [a, b, c] = cell.vectors;
  const double la = std::sqrt(Dot(a, a)), lb = std::sqrt(Dot(b, b));
  return std::abs(a[1]) <= kRelativeRounding * la && std::abs(a[2]) <= kRelativeRounding * la &&
         std::abs(b[0]) <= kRelativeRounding * lb && std::abs(b[2]) <= kRelativeRounding * lb;
}

std::string RectangularCellProblem(const Cell& cell) {
  if (IsRectangularAlongXY(cell)) return {};
  const CellParameters parameters = ParametersOf(cell);
  const std::string wayOut =
      ": a TORIX crystal holds a rectangular a x b cell with a along x and b along y; "
      "--rectangular converts its smallest rectangular supercell instead";
  // A gamma within 1e-6 of 90 means the cell is turned or tilted rather than skewed, which needs
  // the other message. The angle shown is rounded to four decimals, so 119.99999 reads as 120.
  if (std::abs(parameters.gamma - 90) > 1e-6) {
    return "the cell's gamma of " + Number(std::round(parameters.gamma * 1e4) / 1e4) +
           " degrees cannot be written" + wayOut;
  }
  return "the cell's a and b, at right angles but not along x and y, cannot be written" + wayOut;
}

// For a hexagonal cell with gamma 120 and equal edges, a x a+2b is at right angles and has
// determinant 1*2 - 0*1 = 2, so the result holds two copies.
std::optional<Supercell> SmallestRectangularSupercell(const Cell& cell) {
  const Vector3& a = cell.vectors[0];
  const Vector3& b = cell.vectors[1];
  auto combine = [&](int i, int j) {
    return Vector3{i * a[0] + j * b[0], i * a[1] + j * b[1], i * a[2] + j * b[2]};
  };
  std::optional<Supercell> best;
  double bestPerimeter = 0, bestAlongA = 0, bestAlongB = 0;
  for (int i = -kLargestMultiple; i <= kLargestMultiple; ++i) {
    for (int j = -kLargestMultiple; j <= kLargestMultiple; ++j) {
      const Vector3 first = combine(i, j);
      const double firstLength = std::sqrt(Dot(first, first));
      if (firstLength == 0) continue;
      for (int k = -kLargestMultiple; k <= kLargestMultiple; ++k) {
        for (int l = -kLargestMultiple; l <= kLargestMultiple; ++l) {
          // The determinant is the area of the supercell in units of the ab cell. Zero means
          // parallel combinations, which also drops k = l = 0 before its length is used.
          const int det = i * l - j * k;
          if (det <= 0) continue;  // a right-handed pair, A before B
          const Vector3 second = combine(k, l);
          const double secondLength = std::sqrt(Dot(second, second));
          if (std::abs(Dot(first, second)) > kRelativeRounding * firstLength * secondLength) {
            continue;
          }
          // Fewest copies first; among those the shortest edges; among those the one
          // whose A points most along a, then whose B points most along b.
          const double perimeter = firstLength + secondLength;
          const double alongA = Dot(first, a) / firstLength;
          const double alongB = Dot(second, b) / secondLength;
          if (best) {
            // Equal edges reached through different multiples can differ in their last bits; the
            // tolerance keeps that noise from deciding between them.
            const double tolerance = 1e-12 * bestPerimeter;
            if (det > best->copies) continue;
            if (det == best->copies) {
              if (perimeter > bestPerimeter + tolerance) continue;
              // A clearly shorter perimeter skips this test and wins. In a square cell a x b and b
              // x -a tie on copies and perimeter, and a x b wins because its A reaches the full
              // length of a along a, against 0.
              if (perimeter > bestPerimeter - tolerance &&
                  (alongA < bestAlongA - tolerance ||
                   (alongA < bestAlongA + tolerance && alongB <= bestAlongB))) {
                continue;
              }
            }
          }
          best = Supercell{{{{i, j}, {k, l}}}, det};
          bestPerimeter = perimeter;
          bestAlongA = alongA;
          bestAlongB = alongB;
        }
      }
    }
  }
  return best;
}

std::string SupercellText(const Supercell& supercell) {
  const auto& m = supercell.multiples;
  return Combination(m[0][0], m[0][1]) + " x " + Combination(m[1][0], m[1][1]);
}

LengthsAlongXY RectangularLengths(const double (&rows)[3][3]) {
  Cell cell;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) cell.vectors[i][j] = rows[i][j];
  }
  const auto& [a, b, c] = cell.vectors;
  const double lengthA = Length(a), lengthB = Length(b);
  // Must precede the zero test below, which would otherwise throw for the rows that stand for no
  // cell.
  if (lengthA == 0 && lengthB == 0 && Length(c) == 0) return {};
  // c is not checked here, as only a and b are returned.
  if (!std::isfinite(lengthA) || !std::isfinite(lengthB) || lengthA == 0 || lengthB == 0) {
    throw CellNotWritable(
        "the cell's a and b must be finite and not 0 to be written: a TORIX crystal holds a "
        "rectangular a x b cell");
  }
  const std::string problem = RectangularCellProblem(cell);
  if (!problem.empty()) throw CellNotWritable(problem);
  return {lengthA, lengthB};
}

}  // namespace torix
