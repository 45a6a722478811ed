// The decimal separator of the user's regional settings (LC_NUMERIC), read once when a
// program starts; the engine itself never asks the locale.
#pragma once

namespace torix {

char LocaleDecimalSeparator();

}  // namespace torix
