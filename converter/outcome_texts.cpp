#include "converter/outcome_texts.h"

namespace torix {

std::string NotRecognisedText(const std::string& namedInput) {
  return namedInput + " is not a PDB, Alchemy, TORIX crystal, TORIX input or TORIX output file";
}

std::string StoppedText(const std::string& reason, const std::string& namedOutput) {
  return "conversion stopped: " + reason + "; " + namedOutput +
         " keeps the lines written before it";
}

}  // namespace torix
