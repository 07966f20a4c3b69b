// The front ends' ways to start a full catalogue download; the download itself is the cloud link's.
#include "onpremise-api/DB/db.h"
#include "onpremise-api/Logic/link/link.h"

namespace Logic {

platform::Result<void> Link::RefreshDatabase(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "RefreshDatabase", kSpanType);
  (void)grpc->RefreshDatabase(span.Ctx());
  return {};
}

platform::Result<void> Link::RefreshData(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "RefreshData", kSpanType);
  auto installation = db->GetOnPremiseData(span.Ctx());
  if (!installation) return platform::Fail(installation.error());
  if (installation->Adopted && !installation->SuccessfulFirstDownload) (void)grpc->RefreshDatabase(span.Ctx());
  return {};
}

}  // namespace Logic
