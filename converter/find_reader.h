// The probes asked in the converter's fixed order, with the two cases an input may add:
// a byte-order mark before a file no probe recognises, and a compressed input
// damaged so early that a probe reaches the fault.
#pragma once

#include "engine/io/input_source.h"
#include "engine/io/text_input.h"
#include "engine/model/input_kind.h"
#include "formats/input_kinds.h"

namespace torix {

// Asks the probes of ReaderTable() in order and returns the first that says yes, or
// null. A kind given by the user (`from`, not Unknown) is taken without asking its
// probe, but a PDB file whose line 1 is not COMPND is read as a standard one. When
// none says yes and the input begins with a UTF-8 byte-order mark, asks them again
// with the input read as if the mark were not there (and leaves it so for the
// reader). A probe that reaches the fault of a damaged input ends the walk with null
// (InputFacts::damage says why); anything else a probe raises goes through.
const ReaderEntry* FindReader(TextInput& input, const InputFacts& facts,
                              InputKind from = InputKind::Unknown);

}  // namespace torix
