/*
 * Turns option text into typed values and reports a refusal as a sentence in `problem` instead of
 * throwing, so a caller has to look at `problem` before using `value`.
 */
#include "engine/conversion/setting_values.h"

#include <charconv>

namespace torix {

CheckedSetting<double> VacuumFromText(std::string_view text) {
  CheckedSetting<double> checked;
  const char* const end = text.data() + text.size();
  const auto [at, failure] = std::from_chars(text.data(), end, checked.value);
  // from_chars stops at the first character it cannot use, so "12x" fails only through `at !=
  // end`. The negated comparison also refuses NaN, and infinity falls to the upper bound. A
  // refused number such as 2e6 still stands in `value`.
  if (failure != std::errc() || at != end || text.empty() || !(checked.value >= 0) ||
      checked.value > 1e6) {
    checked.problem =
        "the vacuum must be a number of Å from 0 to 1000000, not '" + std::string(text) + "'";
  }
  return checked;
}

CheckedSetting<std::vector<std::string>> SpeciesFromList(std::string_view list) {
  CheckedSetting<std::vector<std::string>> checked;
  std::string_view rest = list;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a comma, npos makes this the whole rest. "Si," leaves an empty last name, which is
    // refused.
    const std::string_view name = rest.substr(0, comma);
    if (name.empty() || name.find(' ') != std::string_view::npos) {
      checked.value.clear();
      checked.problem = "the species must be names separated by commas, such as Si,O, not '" +
                        std::string(list) + "'";
      return checked;
    }
    checked.value.emplace_back(name);
    if (comma == std::string_view::npos) return checked;
    rest.remove_prefix(comma + 1);
  }
}

CheckedSetting<OccupancyRule> OccupancyFromWord(std::string_view word) {
  CheckedSetting<OccupancyRule> checked;
  if (word == "largest") {
    checked.value = OccupancyRule::Largest;
  } else if (word == "all") {
    checked.value = OccupancyRule::All;
  } else {
    checked.problem = "unknown occupancy rule '" + std::string(word) + "' (use largest or all)";
  }
  return checked;
}

}  // namespace torix
