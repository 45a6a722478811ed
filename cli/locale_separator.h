// The decimal separator of the user's regional settings (LC_NUMERIC), read once when a
// program starts; the engine itself never asks the locale (the window asks Qt).
#pragma once

namespace torix::cli {

char LocaleDecimalSeparator();

}  // namespace torix::cli
