// Finding a buyer, and the public-sector e-invoice recipients, by tax number: the front end fills a
// company buyer from its tax number and picks the recipient the e-invoice goes to.
//
// The store and the cloud link report their own failures; what is reported here is only what they
// do not.
#include <string>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {

using platform::Context;
using platform::Fail;
using platform::Result;

Result<DataStructures::Buyer> Backoffice::GetBuyerDataFromTaxNumber(const Context& outer,
                                                                    const std::string& taxNumber) {
  auto span = platform::tracing::StartSpan(outer, "GetBuyerDataFromTaxNumber", kSpanType);
  const Context& ctx = span.Ctx();
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  // Compared byte for byte: a tax number typed in another case or with blanks around it is not this one.
  auto stored = configuration.GetBuyerDataFromTaxNumber(ctx, config->CurrentlyUsedDatabase, taxNumber);
  if (stored) return stored;
  if (!stored.error().Is(InternalErrors::ErrNotFound)) return Fail(stored.error());

  auto remote = buyersCloud.GetBuyerData(ctx, taxNumber);
  if (!remote) return Fail(remote.error());
  // The link answers the empty buyer when the cloud holds none (or refused the question).
  if (remote->TaxNumber.empty()) return Fail(InternalErrors::ErrBuyerNotFoundByTaxNumber);
  return remote;
}

Result<platform::List<DataStructures::UjpRecipient>> Backoffice::GetUjpRecipientsByTaxNumber(
    const Context& outer, const std::string& taxNumber) {
  auto span = platform::tracing::StartSpan(outer, "GetUjpRecipientsByTaxNumber", kSpanType);
  // The register changes; a stored copy could name a recipient that no longer takes invoices.
  return buyersCloud.GetUjpRecipients(span.Ctx(), taxNumber);
}

}  // namespace Logic
