// The comparison key of a buyer's name: two names that differ only in case, accents, spacing or
// punctuation give the same key ("Čevapčići & Co." and "cevapcici and co" both give "cevapciciandco").
//
// The key is the name's slug with every "-" removed. The slug: surrounding white space trimmed; "&" and
// "@" written as the words "and" and "at"; the text transliterated to plain ASCII (č -> c, đ -> d,
// ß -> ss, Œ -> OE, Cyrillic and other scripts to Latin) and lower-cased; every character other than
// ASCII letters, digits, "-" and "_" replaced by "-"; runs of "-" joined; "-" and "_" trimmed at both
// ends. Bytes that are not UTF-8 count as characters that are not letters.
//
// Thread safety: safe from any thread. The transliterator is built once per process (the first call
// pays for it) and each thread works on its own copy.
#pragma once

#include <string>
#include <string_view>

namespace Buyer {

std::string NameSlug(std::string_view name);

}  // namespace Buyer
