// Where a reader stopped, taken from its stop reason: the messages of Line::Fail begin
// "line 12, columns 31-38: ", "line 12, column 5: ", "line 12, columns 32 to the end: "
// or "line 12: ", and those of a search that ran out "lines 12-40: ".
#pragma once

#include <cstdint>
#include <string_view>

namespace torix {

struct StopPlace {
  std::int64_t line = 0;  // 0: the reason names no line
  int firstColumn = 0;    // 0: the reason names no column (the whole line)
  int lastColumn = 0;     // 0 with firstColumn set: to the end of the line
};

StopPlace StopPlaceOf(std::string_view stopReason);

}  // namespace torix
