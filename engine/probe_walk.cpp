#include "engine/probe_walk.h"

#include "engine/errors.h"

namespace torix {
namespace {

const ReaderEntry* FirstThatSaysYes(TextInput& input) {
  for (const ReaderEntry& entry : ReaderTable()) {
    if (entry.probe(input)) return &entry;
  }
  return nullptr;
}

}  // namespace

const ReaderEntry* FindReader(TextInput& input, const InputFacts& facts) {
  try {
    if (const ReaderEntry* entry = FirstThatSaysYes(input)) return entry;
    // Only after every probe said no: a title of a TORIX file may begin with
    // anything, these three bytes too, and such a file reads as it always has.
    if (!facts.byteOrderMark) return nullptr;
    input.StartAt(3);
    if (const ReaderEntry* entry = FirstThatSaysYes(input)) return entry;
    input.StartAt(0);
  } catch (const DamagedInput&) {
  }
  return nullptr;
}

}  // namespace torix
