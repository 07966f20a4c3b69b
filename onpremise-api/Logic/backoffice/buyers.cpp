// The buyer register: local changes sent to the cloud, the cloud's changes applied as a delta, and the
// swap of a local buyer for the cloud's record when the cloud already had it.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>

#include "libs/CommonLib/pkg/Buyer/name_slug.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/backoffice/backoffice.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::Buyer;
using platform::Context;
using platform::Fail;
using platform::Result;

// The cloud's refusal of a buyer it already has; its reply then carries its own record of the buyer.
constexpr std::string_view kBuyerAlreadyExists = "Buyer already exists";

// Buyers of this type are persons: they are told apart by name and tax number, not by country.
constexpr std::int64_t kPersonBuyerType = 3;

// The cloud already holds this buyer and handed back its record. The text alone is not enough: without the
// record, the swap would store an empty buyer in place of the local one.
bool alreadyInCloud(const Seams::CreatedBuyer& reply) {
  return !reply.Err.Empty() && reply.Err.Message() == kBuyerAlreadyExists && !reply.Buyer.Id.IsZero();
}

// Unicode simple lower-casing, code point by code point; bytes that are not UTF-8 stay as they are.
std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      out.append(text.substr(start, i - start));
      continue;
    }
    const UChar32 lower = u_tolower(c);
    uint8_t encoded[U8_MAX_LENGTH];
    int32_t written = 0;
    U8_APPEND_UNSAFE(encoded, written, lower);
    out.append(reinterpret_cast<const char*>(encoded), written);
  }
  return out;
}

// Whether `stored` is the record that the edit `given` is meant for, apart from their ids.
bool sameIdentity(const Buyer& stored, const Buyer& given) {
  if (given.Type == kPersonBuyerType) {
    return stored.Type == kPersonBuyerType && stored.TaxNumber == given.TaxNumber &&
           ::Buyer::NameSlug(stored.Name) == ::Buyer::NameSlug(given.Name);
  }
  return stored.TaxNumber == given.TaxNumber && stored.Country == given.Country;
}

Buyer markedSent(Buyer buyer) {
  buyer.SendToCloud = true;
  buyer.Edited = false;
  return buyer;
}

// The swap of a local buyer for the cloud's record of it: the migration record, then the cloud's buyer,
// and only then the local one deleted, so that a failure in between leaves a buyer rather than none.
// The first failure ends it and is returned.
Result<void> replaceByCloudBuyer(DB::Configuration& configuration, const Context& ctx, const Buyer& local, const Buyer& cloud,
                                 platform::List<std::string> switchedBills) {
  DataStructures::BuyerMigration migration{platform::ObjectId::New(), local, cloud, std::move(switchedBills)};
  if (auto stored = configuration.CreateMigrationBuyer(ctx, migration); !stored) return stored;
  if (auto stored = configuration.CreateBuyer(ctx, markedSent(cloud)); !stored) return stored;
  // The cloud may answer with the very id it was sent; deleting it then would undo the store above.
  if (cloud.Id == local.Id) return {};
  return configuration.DeleteBuyer(ctx, local.Id);
}

}  // namespace

Result<platform::List<Buyer>> Backoffice::GetBuyers(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "GetBuyers", kSpanType);
  return configuration.GetBuyers(span.Ctx());
}

Result<void> Backoffice::CreateBuyer(const Context& ctx, Buyer buyer) {
  auto span = platform::tracing::StartSpan(ctx, "CreateBuyer", kSpanType);
  const Context& inSpan = span.Ctx();
  buyer.Id = platform::ObjectId::New();
  buyer.SendToCloud = false;
  // A buyer made here is a creation for the cloud whatever the front end says; as an edit it would be
  // sent as an update of a buyer the cloud never had.
  buyer.Edited = false;
  if (auto stored = configuration.CreateBuyer(inSpan, buyer); !stored) return stored;

  journal.startJournalWriter(inSpan, [this, buyer](const Context& ctx, const platform::Time& at) {
    createJournalBuyerCreated(ctx, at, buyer);
  });

  auto reply = buyersCloud.CreateBuyerGrpc(inSpan, buyer);
  if (alreadyInCloud(reply)) {
    if (auto swapped = replaceByCloudBuyer(configuration, inSpan, buyer, reply.Buyer, platform::List<std::string>::Empty());
        !swapped) {
      return swapped;
    }
    return Fail(InternalErrors::ErrBuyerUpdatedFromCloud);
  }
  if (!reply.Err.Empty()) {
    // Unreachable now: the buyer waits, unsent, for CheckForUnsentBuyers.
    if (Seams::CloudUnreachable(reply.Err)) return {};
    return Fail(reply.Err);
  }
  return configuration.SetBuyerSynced(inSpan, buyer.Id);
}

Result<void> Backoffice::UpdateBuyer(const Context& ctx, const Buyer& buyer) {
  auto span = platform::tracing::StartSpan(ctx, "UpdateBuyer", kSpanType);
  const Context& inSpan = span.Ctx();
  auto stored = configuration.GetBuyers(inSpan);
  if (!stored) return Fail(stored.error());
  auto found = std::find_if(stored->begin(), stored->end(), [&](const Buyer& candidate) {
    return candidate.Id == buyer.Id || sameIdentity(candidate, buyer);
  });
  std::optional<Buyer> before;
  if (found != stored->end()) before = *found;

  Buyer record;
  if (auto sent = buyersCloud.UpdateBuyerGrpc(inSpan, buyer)) {
    record = markedSent(std::move(*sent));
  } else {
    if (!before) return Fail(InternalErrors::ErrNotFound);
    // Offline only the name and address of an edit are kept.
    record = *before;
    record.Name = buyer.Name;
    record.Address = buyer.Address;
    // A buyer the cloud never had stays a creation, so that the resend creates it with the new data.
    record.Edited = before->SendToCloud || before->Edited;
    record.SendToCloud = false;
  }
  if (auto written = configuration.CreateBuyer(inSpan, record); !written) return written;

  if (auto onBills = tabs.UpdateBuyerOnOpenBills(inSpan, record); !onBills) return onBills;

  if (before) {
    journal.startJournalWriter(inSpan, [this, old = *before, record](const Context& ctx, const platform::Time& at) {
      createJournalBuyerUpdated(ctx, at, old, record);
    });
  }
  return {};
}

Result<platform::List<Buyer>> Backoffice::GetBuyerDataFromSearchString(const Context& ctx, const std::string& search) {
  auto span = platform::tracing::StartSpan(ctx, "GetBuyerDataFromSearchString", kSpanType);
  auto buyers = configuration.GetBuyers(span.Ctx());
  if (!buyers) {
    CustomSentry::CaptureError(span.Ctx(), buyers.error());
    return Fail(buyers.error());
  }
  const std::string needle = lowerCase(search);
  platform::List<Buyer> found;
  for (const auto& buyer : *buyers) {
    if (lowerCase(buyer.TaxNumber).find(needle) != std::string::npos ||
        lowerCase(buyer.Name).find(needle) != std::string::npos) {
      found.push_back(buyer);
    }
  }
  return found;
}

Result<void> Backoffice::CheckForUnsentBuyers(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "CheckForUnsentBuyers", kSpanType);
  const Context& inSpan = span.Ctx();
  auto config = schema.GetDatabaseConfig(inSpan);
  if (!config) {
    CustomSentry::CaptureError(inSpan, config.error());
    return Fail(config.error());
  }
  auto unsent = configuration.GetUnsyncedBuyers(inSpan);
  if (!unsent) return Fail(unsent.error());
  auto unsentBills = issuedBills.GetUnsentIssuedBillsForFURS(inSpan, platform::Duration::zero());
  if (!unsentBills) return Fail(unsentBills.error());

  // The first failure is the answer: a later buyer that goes through does not make an earlier one sent.
  platform::Error firstFailure;
  auto keep = [&firstFailure](const Result<void>& outcome) {
    if (!outcome && firstFailure.Empty()) firstFailure = outcome.error();
  };
  for (const auto& buyer : *unsent) {
    if (buyer.Edited) {
      auto sent = buyersCloud.UpdateBuyerGrpc(inSpan, buyer);
      if (!sent) {
        keep(Fail(sent.error()));
        continue;
      }
      keep(configuration.CreateBuyer(inSpan, markedSent(std::move(*sent))));
      continue;
    }

    auto reply = buyersCloud.CreateBuyerGrpc(inSpan, buyer);
    if (alreadyInCloud(reply)) {
      auto switched = GetIssuedBillsWithBuyerId(inSpan, config->CurrentlyUsedDatabase, *unsentBills, reply.Buyer);
      Result<void> swap = switched ? replaceByCloudBuyer(configuration, inSpan, buyer, reply.Buyer, std::move(*switched))
                                   : Result<void>(Fail(switched.error()));
      // A store failure of the swap says more than the refusal that started it.
      keep(swap ? Result<void>(Fail(reply.Err)) : swap);
      continue;
    }
    if (!reply.Err.Empty()) {
      CustomSentry::CaptureError(inSpan, reply.Err);
      // The remaining buyers wait for the next run.
      keep(Fail(reply.Err));
      return Fail(firstFailure);
    }
    keep(configuration.SetBuyerSynced(inSpan, buyer.Id));
  }
  if (!firstFailure.Empty()) return Fail(firstFailure);
  return {};
}

Result<platform::List<std::string>> Backoffice::GetIssuedBillsWithBuyerId(
    const Context& ctx, const std::string& database, const platform::List<DataStructures::IssuedBill>& bills,
    const Buyer& cloudBuyer) {
  auto span = platform::tracing::StartSpan(ctx, "GetIssuedBillsWithBuyerId", kSpanType);
  const Context& inSpan = span.Ctx();
  auto switched = platform::List<std::string>::Empty();
  platform::Error firstFailure;
  for (const auto& bill : bills) {
    if (!bill.Buyer || bill.Buyer->TaxNumber != cloudBuyer.TaxNumber) continue;
    std::int64_t discount = 0;
    if (!cloudBuyer.PredefinedDiscountId.IsZero()) {
      auto predefined = catalogue.GetPredefinedDiscountById(inSpan, database, cloudBuyer.PredefinedDiscountId);
      if (predefined) {
        discount = predefined->Discount;
      } else if (!predefined.error().Is(InternalErrors::ErrNotFound)) {
        if (firstFailure.Empty()) firstFailure = predefined.error();
        continue;
      }
    }
    DataStructures::BuyerOnBill onBill;
    onBill.Id = cloudBuyer.Id;
    onBill.Name = cloudBuyer.Name;
    onBill.Address = cloudBuyer.Address;
    onBill.Country = cloudBuyer.Country;
    onBill.TaxNumber = cloudBuyer.TaxNumber;
    onBill.PredefinedDiscount = discount;
    onBill.PredefinedDiscountId = cloudBuyer.PredefinedDiscountId;
    onBill.AdditionalInfo = cloudBuyer.AdditionalInfo;
    onBill.Type = cloudBuyer.Type;
    if (auto updated = issuedBills.UpdateIssuedBillBuyer(inSpan, bill.UUId, onBill); !updated) {
      if (firstFailure.Empty()) firstFailure = updated.error();
      continue;
    }
    switched.push_back(bill.UUId);
  }
  if (!firstFailure.Empty()) return Fail(firstFailure);
  return switched;
}

Result<void> Backoffice::SyncBuyers(const Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "SyncBuyers", kSpanType);
  const Context& inSpan = span.Ctx();
  auto watermark = configuration.GetBuyersSyncWatermark(inSpan);
  if (!watermark) return Fail(watermark.error());
  auto delta = applyBuyersDelta(inSpan, *watermark);
  if (!delta) return Fail(delta.error());
  if (!delta->Changed) return {};
  // The watermark moves last: a failure before it makes the next run fetch the same changes again.
  if (auto onBills = openBills.UpdateBuyersOnBills(inSpan); !onBills) return onBills;
  return configuration.SetBuyersSyncWatermark(inSpan, delta->Watermark);
}

Result<Backoffice::AppliedBuyersDelta> Backoffice::applyBuyersDelta(const Context& ctx, std::int64_t watermark) {
  auto span = platform::tracing::StartSpan(ctx, "applyBuyersDelta", kSpanType);
  const Context& inSpan = span.Ctx();
  AppliedBuyersDelta applied{false, watermark};
  std::string pageToken;
  do {
    auto page = buyersCloud.GetBuyersDeltaPageGrpc(inSpan, watermark, pageToken);
    if (!page) return Fail(page.error());
    auto kept = platform::List<Buyer>::Empty();
    for (const auto& buyer : page->Buyers) {
      applied.Watermark = std::max(applied.Watermark, buyer.LastEditTimestamp);
      if (!buyer.Deleted) {
        kept.push_back(buyer);
        continue;
      }
      if (auto deleted = configuration.DeleteBuyer(inSpan, buyer.Id); !deleted) return Fail(deleted.error());
    }
    if (!kept.empty()) {
      if (auto stored = configuration.CreateBuyers(inSpan, kept); !stored) return Fail(stored.error());
    }
    applied.Changed = applied.Changed || !page->Buyers.empty();
    pageToken = std::move(page->NextPageToken);
  } while (!pageToken.empty());
  return applied;
}

}  // namespace Logic
