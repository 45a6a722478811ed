// The invariants of one finished conversion, checked on its output bytes and on the
// calls it made to its progress sink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/progress.h"
#include "engine/conversion/save_type_row.h"
#include "engine/io/text_input.h"
#include "engine/model/conversion_options.h"
#include "engine/model/structure.h"

namespace torix::fuzz {

// A progress sink that checks the order readers must keep: set maximum (once, never
// negative), reset, then at most `maximum` steps; and that Finished comes once.
class CheckingProgress final : public ConversionProgress {
 public:
  void Reset() override;
  void Step() override;
  void Finished(std::int32_t atomCount, std::string_view statusText) override;

  std::optional<std::int32_t> maximum;
  bool wasReset = false;
  std::int64_t steps = 0;
  int finishedCalls = 0;
  std::int32_t finishedCount = -1;
  std::string finishedText;

 protected:
  void OnSetMaximum(std::int32_t count) override;
};

struct Outcome {
  SaveType layout;
  std::int32_t atomCount;
  bool stopped;                // the reader recorded a reason for stopping
  std::string output;          // the output file's bytes
  std::int64_t atomLines = 0;  // filled in by CheckOutcome
  bool pdbElementColumns = false;
  std::vector<std::string> warnings{};  // the conversion's warning texts
};

// Checks that every line ends in CR LF; that a completed conversion has exactly the
// lines its layout has for its count (Alchemy N+2, PDB N+23, crystal N+2), numbered
// and framed as the layout says (the PDB serial in columns 7-11, the element columns
// when asked for); that a stopped one returned 0 and kept a header and whole atom
// lines without a trailer; that the progress steps match the atom lines; and that the
// warnings count the PDB atom lines that a coordinate made longer than the layout's.
void CheckOutcome(Outcome& outcome, const CheckingProgress& progress);

// Checks a structure read from an input against the conversion of the same input into
// the crystal layout under the same settings (`crystal`, already checked, and the
// reason it stopped): the same stop with the same reason, one atom per atom line, each
// at the coordinates its line carries (to the three decimals written, or as an
// infinity beyond the float range).
void CheckStructure(const Structure& structure, const Outcome& crystal, std::string_view stopReason,
                    char separator);

// Short description of a conversion for failure messages.
std::string Describe(SaveType layout, ConversionOptions options, char separator, LineEnds lineEnds,
                     bool pdbElementColumns = false);

// The rule that LineEnds::Auto must take for a file of these bytes, found here on its
// own: Any when the first CR or LF before any Ctrl-Z is an LF, else Cr.
LineEnds AutoRuleFor(std::string_view bytes);

}  // namespace torix::fuzz
