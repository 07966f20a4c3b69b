/*
 * Echoes the key as its own text, whatever the language asked for.
 */
#include "onpremise-api/foundation/Seams/localization.h"

namespace Seams {
namespace {

class AbsentTexts final : public Localization {
 public:
  // An owning copy, so the text can outlive the caller's key.
  std::string GetLocale(std::string_view, std::string_view key) override { return std::string(key); }
};

}  // namespace

std::shared_ptr<Localization> AbsentLocalization() { return std::make_shared<AbsentTexts>(); }

}  // namespace Seams
