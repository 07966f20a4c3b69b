// Slovenian alphabetical order for names the front ends list (options, groups): ICU's collator for
// "sl" at its default strength, so "C" < "Č" < "D" and "Cvet" sorts before "Čaj".
//
// SlovenianSortKey gives a byte string whose plain comparison (std::string's <, ==) is the collator's
// comparison of the names, so a sort can compute each name's key once and compare keys afterwards; names
// that the collator holds equal give equal keys. CompareSlovenian compares two names directly.
//
// Without ICU's collation data (a broken installation) the collator can't be built: that is reported
// once, keys are the names' own bytes and the order falls back to byte order.
//
// Thread safety: safe from any thread. The collator is built once per process (the first call pays for
// it) and each thread works on its own copy.
#pragma once

#include <string>
#include <string_view>

namespace Localization {

std::string SlovenianSortKey(std::string_view name);

// Negative, zero or positive as `a` sorts before, with, or after `b`.
int CompareSlovenian(std::string_view a, std::string_view b);

}  // namespace Localization
