// Numbers in the slab builder's messages, without the locale: fixed decimals
// ("5.112") or the shortest text that reads back ("0.001").
#pragma once

#include <string>

namespace torix {

// `value` with `decimals` decimals, rounded to the nearest; "-0.000" is written "0.000".
std::string FixedText(double value, int decimals);

// The shortest text that reads back as `value` ("0.05", "1e-09").
std::string ShortestText(double value);

}  // namespace torix
