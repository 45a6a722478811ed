#include "engine/crystal/crystal_symmetry.h"

#include <spglib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/crystal/lattice_centering.h"
#include "engine/crystal/number_text.h"
#include "engine/crystal/pure_translations.h"
#include "engine/crystal/slab_errors.h"

namespace torix {

namespace {

struct DatasetFree {
  void operator()(SpglibDataset* dataset) const { spg_free_dataset(dataset); }
};
using Dataset = std::unique_ptr<SpglibDataset, DatasetFree>;

using Matrix3 = std::array<std::array<double, 3>, 3>;

Matrix3 Inverse(const Matrix3& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix3 inverse{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The cofactor of m[j][i], over the determinant.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inverse[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
    }
  }
  return inverse;
}

std::string WhySpglibFailed(const std::string& name, double tolerance) {
  const SpglibError error = spg_get_error_code();
  if (error == SPGERR_ATOMS_TOO_CLOSE) {
    return "two atoms of " + name + " lie closer together than the symmetry tolerance (" +
           ShortestText(tolerance) + " Å): the crystal cannot be analysed";
  }
  return "spglib cannot analyse " + name + ": " + spg_get_error_message(error);
}

}  // namespace

CrystalSymmetry AnalyseCrystal(const BulkCrystal& bulk, double tolerance) {
  const std::string name = CrystalName(bulk);
  // spglib gets the smallest cell the pure translations allow (pure_translations.h).
  const TranslationReduction reduced = ReduceByPureTranslations(bulk, tolerance / 2);
  const int atomCount = static_cast<int>(reduced.fractional.size());

  // spglib takes the cell vectors as the columns of `lattice` and fractional positions.
  double lattice[3][3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      lattice[row][column] = reduced.cell.vectors[column][row];
  }
  std::vector<std::array<double, 3>> fractional(reduced.fractional.begin(),
                                                reduced.fractional.end());
  const Dataset dataset(spg_get_dataset(lattice, reinterpret_cast<double(*)[3]>(fractional.data()),
                                        reduced.species.data(), atomCount, tolerance));
  if (!dataset) throw SlabNotPossible(WhySpglibFailed(name, tolerance));

  CrystalSymmetry symmetry;
  symmetry.spaceGroupNumber = dataset->spacegroup_number;
  symmetry.internationalSymbol = dataset->international_symbol;
  symmetry.centering = symmetry.internationalSymbol.empty() ? '?' : symmetry.internationalSymbol[0];
  if (!IsCenteringLetter(symmetry.centering)) {
    throw SlabNotPossible("spglib names the space group of " + name + " '" +
                          symmetry.internationalSymbol + "', which has no lattice letter");
  }

  // (a_s b_s c_s) = (a b c) P^-1, and x_s = P x + p for fractional coordinates.
  Matrix3 transformation;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) transformation[i][j] = dataset->transformation_matrix[i][j];
  }
  const Matrix3 back = Inverse(transformation);
  for (int j = 0; j < 3; ++j) {
    Vector3 vector{};
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) vector[k] += reduced.cell.vectors[i][k] * back[i][j];
    }
    symmetry.conventionalCell.vectors[j] = vector;
    symmetry.conventionalCell.periodic[j] = true;
    for (int k = 0; k < 3; ++k) symmetry.idealVectors[j][k] = dataset->std_lattice[k][j];
  }

  // The first atom that maps to each atom of the primitive cell stands for it (the
  // small cell's atoms come in the order of their first input atoms).
  int primitiveCount = 0;
  for (int atom = 0; atom < atomCount; ++atom) {
    primitiveCount = std::max(primitiveCount, dataset->mapping_to_primitive[atom] + 1);
  }
  std::vector<bool> taken(primitiveCount, false);
  symmetry.primitiveAtoms.resize(primitiveCount);
  for (int atom = 0; atom < atomCount; ++atom) {
    const int primitive = dataset->mapping_to_primitive[atom];
    if (taken[primitive]) continue;
    taken[primitive] = true;
    PrimitiveAtom& kept = symmetry.primitiveAtoms[primitive];
    kept.species = reduced.species[atom];
    for (int i = 0; i < 3; ++i) {
      kept.conventional[i] = dataset->origin_shift[i];
      for (int j = 0; j < 3; ++j)
        kept.conventional[i] += transformation[i][j] * fractional[atom][j];
    }
  }
  // The conventional cell holds the primitive cell's atoms once per lattice point; a
  // count that disagrees means spglib's answer cannot be used.
  if (dataset->n_std_atoms != primitiveCount * LatticePointsPerCell(symmetry.centering)) {
    throw SlabNotPossible("spglib's analysis of " + name + " is inconsistent (" +
                          std::to_string(dataset->n_std_atoms) + " atoms in the conventional " +
                          "cell, " + std::to_string(primitiveCount) + " in the primitive cell)");
  }
  return symmetry;
}

bool HasHexagonalAxes(const CrystalSymmetry& symmetry) {
  return symmetry.spaceGroupNumber >= 143 && symmetry.spaceGroupNumber <= 194;
}

}  // namespace torix
