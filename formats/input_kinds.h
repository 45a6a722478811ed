// The input kinds in one place: each kind's name and --from word, and the probes and
// readers in the order the converter asks them. Adding an input format is its unit in
// formats/<format>/, its InputKind (engine/model/input_kind.h) and its rows here.
//
// A probe opens the input at line 1 (Rewind), reads only the lines it needs, answers
// yes or no, and lets I/O errors through; on yes it leaves the input at line 1. A
// reader runs right after its own probe said yes, writes header, atom lines and
// trailer through the Conversion, drives the progress, and returns its atom count,
// or 0 after any failure (recorded in Conversion::stopReason). Neither closes a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/model/input_kind.h"

namespace torix {

class TextInput;
class Conversion;

// A kind as the user names it.
struct InputKindRow {
  InputKind kind;
  std::string_view name;  // in messages and --identify: "TORIX crystal"
  // --from and Python's kind=: "crystal"; empty for a kind read under another's word
  // (PdbCompndFirst under "pdb").
  std::string_view word;
};

// Every kind once, in the order a help text or a message lists them.
std::span<const InputKindRow> InputKinds();

// "PDB", "Alchemy", "TORIX crystal", "TORIX input", "TORIX output", "XYZ", "POSCAR",
// "CIF" or "unknown".
std::string_view KindName(InputKind kind);

// The kind that `--from WORD` names: pdb, alchemy, crystal, input, output, xyz, poscar
// or cif; none for any other word. "pdb" is Pdb, which reads a file whose line 1 is
// COMPND as PdbCompndFirst.
std::optional<InputKind> KindByWord(std::string_view word);
// The words KindByWord takes, as a help text lists them: "pdb, alchemy, ... or cif".
std::string KindWords();
// The names of the kinds a file may be, as messages list them: "PDB, Alchemy, TORIX
// crystal, TORIX input, TORIX output, XYZ, POSCAR or CIF".
std::string KindNames();

struct ReaderEntry {
  InputKind kind;
  bool (*probe)(TextInput& input);
  std::int32_t (*convert)(Conversion& conversion);
};

// The probes in the order the converter asks them.
std::span<const ReaderEntry> ReaderTable();

}  // namespace torix
