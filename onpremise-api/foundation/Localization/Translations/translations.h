// Translations: the message files of the localisation bundle, compiled into the program. Languages() maps
// each file name ("sl.json", "en.json", "hr.json", "ar.json", "de.json") to the file's bytes as written in
// the tree (UTF-8 JSON).
//
// Thread safety: the map is built once on first use and only read afterwards.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Translations {

const std::map<std::string, std::string_view, std::less<>>& Languages();

}  // namespace Translations
