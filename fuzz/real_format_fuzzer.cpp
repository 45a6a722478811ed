// Fuzzes the real-field writer against the exact reference: any double (raw bits, or
// a dyadic or decimal fraction built from them to reach halfway cases), any width and
// any decimals, either separator.
//
// Bytes: 0-7 the value, 8 the width and 9 the decimals (each a signed byte),
// 10 flags (bit 0 comma, bit 1 dyadic value, bit 2 decimal value).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/text/number_format.h"
#include "fuzz/exact_decimal.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[11] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  const int width = static_cast<std::int8_t>(bytes[8]);
  const int decimals = static_cast<std::int8_t>(bytes[9]);
  const std::uint8_t flags = bytes[10];
  const char separator = (flags & 1) ? ',' : '.';
  std::int32_t small = 0;
  std::memcpy(&small, bytes, sizeof small);
  if (flags & 2) value = std::ldexp(static_cast<double>(small), -(bytes[4] % 80));
  if (flags & 4) value = static_cast<double>(small) / std::pow(10.0, bytes[4] % 24);

  const std::string text = torix::FormatReal(value, width, decimals, separator);
  bool matches = false;
  std::string expected;
  for (const std::string& candidate :
       torix::fuzz::ReferenceRealTexts(value, width, decimals, separator)) {
    matches = matches || candidate == text;
    expected += "'" + candidate + "' ";
  }
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.17g (%a)", value, value);
  FUZZ_CHECK(matches, std::string(shown) + " width " + std::to_string(width) + " decimals " +
                          std::to_string(decimals) + ": got '" + text + "', expected " + expected);

  // Appending keeps what the line already holds.
  std::string line = "HETATM";
  torix::AppendReal(line, value, width, decimals, separator);
  FUZZ_CHECK(line == "HETATM" + text, line);
  return 0;
}
