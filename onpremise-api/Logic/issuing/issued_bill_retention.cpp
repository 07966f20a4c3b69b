// Keeping the issued-bill store in shape: the purge of bills the cloud has taken once they are past
// retention, the resend of bills the cloud has not answered for yet, and the removal of bills a wrong
// clock dated into the future.
//
// A bill the cloud never answered for exists nowhere else: neither the purge nor the future-bill removal
// deletes it, and every resend offers it again.
#include <chrono>
#include <optional>
#include <string>

#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using platform::Context;
using platform::Fail;
using platform::Result;

// Bills dated this far ahead or more were stamped by a wrong clock.
constexpr auto kFutureMargin = std::chrono::hours(24);

}  // namespace

Result<void> Issuing::DeleteSyncedBillsOlderThanRetention(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "DeleteSyncedBillsOlderThanRetention", kSpanType);
  // Calendar days of the machine's zone, so that a change to or from summer time moves no bill a day.
  const platform::Time threshold = clock.now().In(platform::Zone::Local()).AddDate(0, 0, -issuedBillRetentionDays);
  auto deleted = issuedBills.DeleteSyncedBillsOlderThan(span.Ctx(), threshold, issuedBillPurgeBatchSize);
  if (!deleted) return Fail(deleted.error());
  return {};
}

Result<void> Issuing::CheckForUnsentIssuedBills(const Context& outer, platform::Duration age) {
  auto span = platform::tracing::StartSpan(outer, "CheckForUnsentIssuedBills", kSpanType);
  const Context& ctx = span.Ctx();
  auto unsent = issuedBills.GetUnsentIssuedBillsForFURS(ctx, age);
  if (!unsent) return Fail(unsent.error());
  for (const auto& bill : *unsent) {
    // Its issue is sending it right now and marks it by that answer.
    if (firstSends.Pending(bill.UUId)) continue;
    const auto sent = issuedBillsCloud.SendIssuedBill(ctx, bill);
    // Unreachable or unreadable: the bill stays listed and the next resend offers it again.
    if (!sent.Err.Empty()) continue;
    // The cloud answered, whatever its code: the bill is sent. Its fiscal codes are merged as the first
    // send merges them, else a bill whose first send failed would never get the authority's codes.
    std::optional<platform::Map<std::string>> fiscal;
    if (!bill.PaymentTypes.empty() && bill.PaymentTypes.front().TaxCertification) {
      fiscal = sent.Confirmation.FiscalizationData;
    }
    // A failed mark leaves the bill listed; it is sent again next time, which the cloud takes as a repeat.
    (void)issuedBills.MarkIssuedBillConfirmation(ctx, bill.UUId, false, true, fiscal);
  }
  return {};
}

Result<void> Issuing::DeleteAllFutureBills(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "DeleteAllFutureBills", kSpanType);
  return issuedBills.DeleteAllFutureBills(span.Ctx(), clock.now().Add(kFutureMargin));
}

}  // namespace Logic
