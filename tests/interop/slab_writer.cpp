// Writes a slab of one of the slab tests' crystals as text, for check_slab_ase.py to
// compare with ASE's slabs of the same crystal:
//
//   slab_writer CRYSTAL FACE LAYERS
//
// CRYSTAL is Cu, Fe, Si, NaCl, Mg, GaN, TiO2 or SrTiO3; FACE as --surface takes it.
// Prints the atom count, the cell's a and b, then one line per atom: symbol, x, y, z.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

#include "engine/crystal/slab.h"
#include "tests/slab_crystals.h"

int main(int argc, char** argv) {
  using namespace torix;
  using namespace torix::test;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CRYSTAL FACE LAYERS\n", argv[0]);
    return 2;
  }
  const std::map<std::string, CrystalRecipe (*)()> crystals{
      {"Cu", Copper},    {"Fe", Iron},
      {"Si", Silicon},   {"NaCl", RockSalt},
      {"Mg", Magnesium}, {"GaN", GalliumNitride},
      {"TiO2", Rutile},  {"SrTiO3", StrontiumTitanate}};
  const auto crystal = crystals.find(argv[1]);
  if (crystal == crystals.end()) {
    std::fprintf(stderr, "unknown crystal %s\n", argv[1]);
    return 2;
  }
  try {
    SlabRequest request;
    request.face = ParseMillerIndices(argv[2]);
    request.layers = std::atoll(argv[3]);
    const SlabPlan plan(CrystalFace(MakeBulk(crystal->second()), request), request);
    std::printf("%d\n%.10f %.10f\n", plan.AtomCount(), plan.CellA(), plan.CellB());
    plan.Generate([](std::string_view symbol, double x, double y, double z) {
      std::printf("%.*s %.10f %.10f %.10f\n", static_cast<int>(symbol.size()), symbol.data(), x, y,
                  z);
    });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
