/*
 * Parses the front of a stop reason by consuming it piece by piece. Each helper cuts what it
 * matched off the view and leaves the view alone on a mismatch, so alternatives can be tried in
 * turn. Where the text stops matching, the fields not yet set keep the zeros that mean unknown.
 */
#include "converter/stop_place.h"

#include <charconv>

namespace torix {
namespace {

// Reads a number at the front of `text` and removes it; false when none is there.
template <typename T>
bool TakeNumber(std::string_view& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

}  // namespace

StopPlace StopPlaceOf(std::string_view reason) {
  StopPlace place;
  std::int64_t line = 0;
  if (!(TakeText(reason, "line ") || TakeText(reason, "lines ")) || !TakeNumber(reason, line)) {
    return place;
  }
  place.line = line;
  int first = 0, last = 0;
  if (TakeText(reason, ", columns ") && TakeNumber(reason, first)) {
    if (TakeText(reason, "-") && TakeNumber(reason, last)) {
      place.firstColumn = first;
      place.lastColumn = last;
    } else if (reason.starts_with(" to the end")) {
      place.firstColumn = first;
    }
  } else if (TakeText(reason, ", column ") && TakeNumber(reason, first)) {
    place.firstColumn = first;
    place.lastColumn = first;
  }
  return place;
}

}  // namespace torix
