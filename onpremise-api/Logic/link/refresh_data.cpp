// The front ends' ways to start a full catalogue download; the download itself is the cloud link's.
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/link/link.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

platform::Result<void> Link::RefreshDatabase(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "RefreshDatabase", kSpanType);
  (void)catalogueRefresh.RefreshDatabase(span.Ctx());
  return {};
}

platform::Result<void> Link::RefreshData(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "RefreshData", kSpanType);
  auto installation = configuration.GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (installation->Adopted && !installation->SuccessfulFirstDownload) (void)catalogueRefresh.RefreshDatabase(span.Ctx());
  return {};
}

}  // namespace Logic
