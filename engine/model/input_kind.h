// The kinds of input the readers read, as a structure records where it came from. Each
// kind's name, --from word, probe and reader are its rows in formats/input_kinds.cpp.
#pragma once

namespace torix {

// Pdb is a PDB file as the standard has it, PdbCompndFirst the case whose line 1 is a
// COMPND record; both are "PDB" to the user.
enum class InputKind {
  Unknown,
  PdbCompndFirst,
  Alchemy,
  Crystal,
  Input,
  Output,
  Pdb,
  Xyz,
  Poscar,
  Cif
};

}  // namespace torix
