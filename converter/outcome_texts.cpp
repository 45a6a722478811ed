/*
 * Builds the outcome messages as plain strings and leaves printing them, and any "warning: "
 * before them, to the caller.
 */
#include "converter/outcome_texts.h"

#include "engine/conversion/save_type_row.h"
#include "formats/input_kinds.h"

namespace torix {

// The name is inserted as given, so quotes around it are the caller's to add.
std::string NotRecognisedText(const std::string& namedInput) {
  return namedInput + " is not a " + KindNames() + " file";
}

std::string StoppedText(const std::string& reason, const std::string& namedOutput) {
  return "conversion stopped: " + reason + "; " + namedOutput +
         " keeps the lines written before it";
}

std::string CellRefusedText(const std::string& reason, const std::string& namedOutput) {
  return "conversion stopped: " + reason + "; " + namedOutput + " was left empty";
}

// The wording does not vary with the count: 1 gives "Converted 1 atoms to PDB format."
std::string StatusText(std::int32_t atomCount, SaveType saveType) {
  std::string text = "Converted ";
  text += std::to_string(atomCount);
  text += " atoms to ";
  text += DisplayName(saveType);
  text += " format.";
  return text;
}

}  // namespace torix
