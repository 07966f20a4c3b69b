// ReportColumns: the column headers report tables share, titled in the request's language and decorated
// with the request's currency sign.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/json/values.h"
#include "onpremise-api/foundation/HTMLGenerator/header.h"

namespace Seams {
class Localization;
}

namespace Logic {

class ReportColumns {
 public:
  explicit ReportColumns(Seams::Localization& localization) : localization(localization) {}
  ReportColumns(const ReportColumns&) = delete;
  ReportColumns& operator=(const ReportColumns&) = delete;

  // A report column titled `title` with `footer`, the currency sign put before or after its cells as
  // the request's currency settings say ("left" or "right"; anything else puts none).
  HTMLGenerator::Header GetHeader(const platform::Context& ctx, const std::string& title, const std::string& footer);
  // The amount column: the text of "general.amount", summed.
  HTMLGenerator::Header GetAmountHeader(const platform::Context& ctx);
  // The columns of a tax-rate table in the request's language: rate, net, VAT, total; with consumption tax
  // rate, consumption, net, VAT, consumption tax, total. Only the total column sums.
  platform::List<HTMLGenerator::Header> GetVatGroupHeader(const platform::Context& ctx, bool hasConsumptionTax);

 private:
  Seams::Localization& localization;
};

}  // namespace Logic
