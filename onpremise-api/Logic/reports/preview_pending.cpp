// Previews whose data are not built yet: each answers "report statistics: <what it needs>: not
// available" under its span until that lands.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/Logic/reports/reports.h"

namespace Logic {
namespace {

Reports::Preview pending(const platform::Context& ctx, std::string_view operation, std::string_view statistic) {
  auto span = platform::tracing::StartSpan(ctx, operation, Core::kSpanType);
  return platform::Fail(Seams::NotAvailable("report statistics", statistic));
}

}  // namespace

Reports::Preview Reports::GetOpenTablesPrintoutPreview(const platform::Context& ctx, const platform::ObjectId&) {
  return pending(ctx, "GetOpenTablesPrintoutPreview", "convertFromOpenTableToOpenTablePrintout");
}

Reports::Preview Reports::GetReconciliationPreview(const platform::Context& ctx, const std::string&) {
  return pending(ctx, "GetReconciliationPreview", "GetPosReconciliation");
}

}  // namespace Logic
