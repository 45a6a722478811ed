#include "converter/find_reader.h"

#include "engine/io/errors.h"

namespace torix {
namespace {

const ReaderEntry* FirstThatSaysYes(TextInput& input, InputKind from) {
  for (const ReaderEntry& entry : ReaderTable()) {
    if (from != InputKind::Unknown) {
      // --from pdb reads a file whose line 1 is COMPND as that case of PDB.
      const bool wanted =
          entry.kind == from || (from == InputKind::Pdb && entry.kind == InputKind::PdbCompndFirst);
      if (!wanted || (entry.kind == InputKind::PdbCompndFirst && !entry.probe(input))) continue;
      input.Rewind();
      return &entry;
    }
    if (entry.probe(input)) return &entry;
  }
  return nullptr;
}

}  // namespace

const ReaderEntry* FindReader(TextInput& input, const InputFacts& facts, InputKind from) {
  try {
    if (const ReaderEntry* entry = FirstThatSaysYes(input, from)) return entry;
    // Only after every probe said no: a title of a TORIX file may begin with
    // anything, these three bytes too, and such a file reads as it always has.
    if (!facts.byteOrderMark) return nullptr;
    input.StartAt(3);
    if (const ReaderEntry* entry = FirstThatSaysYes(input, from)) return entry;
    input.StartAt(0);
  } catch (const DamagedInput&) {
  }
  return nullptr;
}

}  // namespace torix
