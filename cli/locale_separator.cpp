/*
 * Reads the decimal separator of the environment's numeric locale, then puts the process's own
 * locale back.
 */
#include "cli/locale_separator.h"

#include <clocale>
#include <string>

namespace torix::cli {

char LocaleDecimalSeparator() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, since later setlocale calls may overwrite the returned string.
  const std::string saved = current ? current : "C";
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "")) {
    const std::lconv* conv = std::localeconv();
    // A separator longer than one byte does not fit a char, so '.' stays.
    if (conv && conv->decimal_point && conv->decimal_point[0] && !conv->decimal_point[1]) {
      separator = conv->decimal_point[0];
    }
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator;
}

}  // namespace torix::cli
