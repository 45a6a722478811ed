// The values of the settings a user gives as text (the command line's options, the
// Python module's arguments), checked in one place so that every interface takes the
// same values and refuses the others in the same words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/conversion/settings.h"

namespace torix {

// A value, or why the text gives none (`problem` empty when the value is good).
template <typename Value>
struct CheckedSetting {
  Value value{};
  std::string problem;
};

// Å of vacuum: a number from 0 to 1000000 ("the vacuum must be a number of Å from 0 to
// 1000000, not 'x'").
CheckedSetting<double> VacuumFromText(std::string_view text);

// The species of a VASP 4 POSCAR file: names separated by commas ("Si,O"), none empty
// or holding a blank.
CheckedSetting<std::vector<std::string>> SpeciesFromList(std::string_view list);

// The rule for partly occupied CIF sites that share a place: "largest" or "all".
CheckedSetting<OccupancyRule> OccupancyFromWord(std::string_view word);

}  // namespace torix
