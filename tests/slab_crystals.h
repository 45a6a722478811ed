// Crystals for the slab tests, built from a conventional cell and the fractional
// positions of every atom in it, with the lattice's centring translations (which the
// tests' own brute-force checks use as the true lattice).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/model/cell.h"
#include "engine/crystal/bulk_crystal.h"

namespace torix::test {

struct CrystalRecipe {
  std::string name;
  CellParameters cell;
  std::vector<std::pair<std::string, Vector3>> atoms;  // species, conventional fractions
  std::vector<Vector3> centring;                       // lattice translations besides 0
};

inline BulkCrystal MakeBulk(const CrystalRecipe& recipe) {
  BulkCrystal bulk;
  bulk.name = "'" + recipe.name + "'";
  bulk.cell = CellFromParameters(recipe.cell);
  for (const auto& [species, fractional] : recipe.atoms) {
    int index = -1;
    for (std::size_t s = 0; s < bulk.species.size(); ++s) {
      if (bulk.species[s] == species) index = static_cast<int>(s);
    }
    if (index < 0) {
      index = static_cast<int>(bulk.species.size());
      bulk.species.push_back(species);
    }
    bulk.speciesOfAtom.push_back(index);
    bulk.positions.push_back(Cartesian(bulk.cell, fractional));
  }
  return bulk;
}

// Every atom of `atoms` repeated at each centring translation.
inline std::vector<std::pair<std::string, Vector3>> Centred(
    const std::vector<std::pair<std::string, Vector3>>& atoms,
    const std::vector<Vector3>& centring) {
  std::vector<std::pair<std::string, Vector3>> all = atoms;
  for (const Vector3& t : centring) {
    for (const auto& [species, f] : atoms) {
      Vector3 g{f[0] + t[0], f[1] + t[1], f[2] + t[2]};
      for (double& x : g) x -= std::floor(x);
      all.push_back({species, g});
    }
  }
  return all;
}

inline const std::vector<Vector3> kFaceCentring{{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
inline const std::vector<Vector3> kBodyCentring{{0.5, 0.5, 0.5}};

inline CrystalRecipe Copper() {
  return {"Cu.cif",
          {3.615, 3.615, 3.615, 90, 90, 90},
          Centred({{"Cu", {0, 0, 0}}}, kFaceCentring),
          kFaceCentring};
}

inline CrystalRecipe Iron() {
  return {"Fe.cif",
          {2.8665, 2.8665, 2.8665, 90, 90, 90},
          Centred({{"Fe", {0, 0, 0}}}, kBodyCentring),
          kBodyCentring};
}

inline CrystalRecipe Silicon() {
  return {"Si.cif",
          {5.431, 5.431, 5.431, 90, 90, 90},
          Centred({{"Si", {0, 0, 0}}, {"Si", {0.25, 0.25, 0.25}}}, kFaceCentring),
          kFaceCentring};
}

inline CrystalRecipe RockSalt() {
  return {"NaCl.cif",
          {5.64, 5.64, 5.64, 90, 90, 90},
          Centred({{"Na", {0, 0, 0}}, {"Cl", {0.5, 0.5, 0.5}}}, kFaceCentring),
          kFaceCentring};
}

inline CrystalRecipe Magnesium() {
  return {"Mg.cif",
          {3.209, 3.209, 5.211, 90, 90, 120},
          {{"Mg", {1.0 / 3, 2.0 / 3, 0.25}}, {"Mg", {2.0 / 3, 1.0 / 3, 0.75}}},
          {}};
}

// Ga-polar as built: the Ga-N bond along c points from Ga to N in +c.
inline CrystalRecipe GalliumNitride() {
  const double u = 0.377;
  return {"GaN.cif",
          {3.189, 3.189, 5.185, 90, 90, 120},
          {{"Ga", {1.0 / 3, 2.0 / 3, 0}},
           {"Ga", {2.0 / 3, 1.0 / 3, 0.5}},
           {"N", {1.0 / 3, 2.0 / 3, u}},
           {"N", {2.0 / 3, 1.0 / 3, 0.5 + u}}},
          {}};
}

inline CrystalRecipe Rutile() {
  const double u = 0.305;
  return {"TiO2.cif",
          {4.594, 4.594, 2.959, 90, 90, 90},
          {{"Ti", {0, 0, 0}},
           {"Ti", {0.5, 0.5, 0.5}},
           {"O", {u, u, 0}},
           {"O", {1 - u, 1 - u, 0}},
           {"O", {0.5 + u, 0.5 - u, 0.5}},
           {"O", {0.5 - u, 0.5 + u, 0.5}}},
          {}};
}

inline CrystalRecipe StrontiumTitanate() {
  return {"SrTiO3.cif",
          {3.905, 3.905, 3.905, 90, 90, 90},
          {{"Sr", {0, 0, 0}},
           {"Ti", {0.5, 0.5, 0.5}},
           {"O", {0.5, 0.5, 0}},
           {"O", {0.5, 0, 0.5}},
           {"O", {0, 0.5, 0.5}}},
          {}};
}

// The crystal in a cell of n0 x n1 x n2 of its conventional cells.
inline CrystalRecipe Supercell(const CrystalRecipe& recipe, int n0, int n1, int n2) {
  CrystalRecipe block = recipe;
  block.cell.a *= n0;
  block.cell.b *= n1;
  block.cell.c *= n2;
  block.atoms.clear();
  for (int i = 0; i < n0; ++i) {
    for (int j = 0; j < n1; ++j) {
      for (int k = 0; k < n2; ++k) {
        for (const auto& [species, f] : recipe.atoms) {
          block.atoms.push_back({species, {(f[0] + i) / n0, (f[1] + j) / n1, (f[2] + k) / n2}});
        }
      }
    }
  }
  return block;
}

// The primitive fcc cell of copper as a POSCAR would give it, in the cubic cell's frame:
// (0, a/2, a/2), (a/2, 0, a/2), (a/2, a/2, 0) and one atom.
inline BulkCrystal PrimitiveCopper() {
  const double h = 3.615 / 2;
  BulkCrystal bulk;
  bulk.name = "'POSCAR'";
  bulk.cell.vectors = {{{0, h, h}, {h, 0, h}, {h, h, 0}}};
  bulk.cell.periodic = {true, true, true};
  bulk.species = {"Cu"};
  bulk.speciesOfAtom = {0};
  bulk.positions = {{0, 0, 0}};
  return bulk;
}

}  // namespace torix::test
