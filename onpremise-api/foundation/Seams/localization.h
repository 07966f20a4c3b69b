// Localization: the seam to the message bundle of the five languages (its implementation is package
// Localization).
//
// Absent form (AbsentLocalization()): answers each key itself, so a text shows at least what it is.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Seams {

class Localization {
 public:
  virtual ~Localization() = default;
  // The message under the dot-path `key` in `language`, else the Slovenian one, else "".
  virtual std::string GetLocale(std::string_view language, std::string_view key) = 0;
};

std::shared_ptr<Localization> AbsentLocalization();

}  // namespace Seams
