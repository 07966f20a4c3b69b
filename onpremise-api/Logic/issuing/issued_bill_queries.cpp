// Reading issued bills for the front ends, within what the calling employee may view: by printed number,
// by uuid, by search filter, the reversal pair, the counters, and the open bill behind an issued bill.
// The local store keeps confirmed bills for a limited time only, so the number lookup and the open-bill
// lookup fall back to the cloud while the link is up. Nothing here writes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/report_scans.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/answer_secrets.h"
#include "onpremise-api/Logic/core/business_day.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/permissions.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic {
namespace {

using DataStructures::IssuedBill;
using platform::Context;
using platform::Fail;
using platform::List;
using platform::ObjectId;
using platform::Result;

// How far back the search may reach: confirmed bills older than this are purged from the store, so a
// search there would answer an incomplete list as if it were whole.
constexpr std::int64_t kSearchRetentionDays = 90;

constexpr std::string_view kIssuedPackaging = "issued_returnable_packaging";

// The most room the filter search reserves for its answer ahead. Room never written costs no memory, but
// a search over many days must not ask for the size of all their bills at once; a larger answer grows.
constexpr std::size_t kReservedAnswer = std::size_t{64} << 20;

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string dateText(const platform::Time& at) {
  const auto day = at.Civil();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// Whole calendar days from the date of `earlier` to the date of `later`, both read in `earlier`'s zone.
std::int64_t calendarDaysBetween(const platform::Time& earlier, const platform::Time& later) {
  const auto from = earlier.Civil();
  const auto to = later.In(earlier.Location()).Civil();
  const auto midnight = [](const auto& d) {
    return platform::Time::Date(d.year, d.month, d.day, 0, 0, 0, 0, platform::Zone::UTC()).Unix();
  };
  return (midnight(to) - midnight(from)) / 86400;
}

// The register's zone as the business-day window reads the dates: UTC when it names none, the machine's
// when it names one this machine does not know (the window has reported that already).
platform::Zone registerZone(const DataStructures::CashRegisterWithBusinessUnit& cashRegister) {
  if (cashRegister.Timezone.empty()) return platform::Zone::UTC();
  auto zone = platform::Zone::Load(cashRegister.Timezone);
  return zone ? *zone : platform::Zone::Local();
}

platform::Time midnightOf(const platform::Time& day, const platform::Zone& zone) {
  const auto d = day.Civil();
  return platform::Time::Date(d.year, d.month, d.day, 0, 0, 0, 0, zone);
}

// The filter's text as a piece of a total: commas read as points (the first ten; more is no amount).
std::string totalPiece(std::string text) {
  int turned = 0;
  for (char& c : text) {
    if (c == ',' && turned < 10) {
      c = '.';
      ++turned;
    }
  }
  return text;
}

// Whether `bill` passes the filter (Issuing::applyFilter), `piece` being totalPiece of its total.
bool passes(const IssuedBill& bill, const DataStructures::Filter& filter, const std::string& piece) {
  if (!filter.Employee.IsZero() && filter.Employee != bill.Employee.Id) return false;
  if (!filter.PaymentType.IsZero() &&
      std::none_of(bill.PaymentTypes.begin(), bill.PaymentTypes.end(),
                   [&](const auto& payment) { return payment.PaymentTypeID == filter.PaymentType; })) {
    return false;
  }
  if (filter.Table) {
    const ObjectId onTable = bill.Table ? bill.Table->TableId : ObjectId();
    if (*filter.Table != onTable) return false;
  }
  if (filter.ReversalBill == 1 && !bill.ReversalBill) return false;
  if (filter.ReversalBill != 0 && filter.ReversalBill != 1 && bill.ReversalBill) return false;
  return piece.empty() || NumberRounding::Round(bill.TotalPrice).find(piece) != std::string::npos;
}

// The bills, newest Timestamp first; bills of one instant keep their order. Bills are large: each is
// moved into the answer once, in its place, and its node freed at once.
List<IssuedBill> newestFirst(std::vector<std::unique_ptr<IssuedBill>> bills) {
  std::stable_sort(bills.begin(), bills.end(),
                   [](const auto& a, const auto& b) { return a->Timestamp > b->Timestamp; });
  std::vector<IssuedBill> sorted;
  sorted.reserve(bills.size());
  for (auto& bill : bills) {
    sorted.push_back(std::move(*bill));
    bill.reset();
  }
  return List<IssuedBill>(std::move(sorted));
}

}  // namespace

Result<List<IssuedBill>> Issuing::GetReversalBillByParentId(const Context& outer, const std::string& parentUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetReversalBillByParentId", kSpanType);
  const Context& ctx = span.Ctx();
  auto parent = issuedBills.GetIssuedBillById(ctx, parentUuid);
  if (!parent) return Fail(parent.error());
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  if (!visibleTo(*scope, *parent)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  return issuedBills.GetReversalBillByParentId(ctx, parentUuid);
}

Result<List<IssuedBill>> Issuing::GetIssuedBillsByIdentifier(const Context& outer, const std::string& identifier) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillsByIdentifier", kSpanType);
  const Context& ctx = span.Ctx();
  // A printed number names the bill to anyone holding the paper; the caller still sees only the bills
  // the other reads would show them.
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  const std::string key = upperCased(identifier);
  auto found = issuedBills.GetIssuedBillsByIdentifier(ctx, key);
  if (!found) return Fail(found.error());
  if (found->empty()) {
    // The front ends read a list, never null.
    if (!status.GetConnectedStatus()) return List<IssuedBill>::Empty();
    found = issuedBillsCloud.GetIssuedBillsByCodeFromCloud(ctx, key);
    if (!found) return Fail(found.error());
    found->MarkFilled();
  }
  for (const auto& bill : *found) {
    if (!visibleTo(*scope, bill)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  }
  return found;
}

Result<IssuedBill> Issuing::GetIssuedBillById(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillById", kSpanType);
  const Context& ctx = span.Ctx();
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  auto bill = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  if (!visibleTo(*scope, *bill)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  return bill;
}

Result<IssuedBill> Issuing::GetIssuedBillForUpdatePaymentTypesById(const Context& outer,
                                                                      const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillForUpdatePaymentTypesById", kSpanType);
  const Context& ctx = span.Ctx();
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  auto bill = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  if (!visibleTo(*scope, *bill)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  auto packaging = paymentRecords.GetReturnablePackagingByBillUuid(ctx, billUuid);
  if (!packaging) return Fail(packaging.error());
  // The payments being changed paid the deposits too, and were lowered by the packaging taken back.
  for (const auto& record : *packaging) {
    const bool charged = record.Type == kIssuedPackaging;
    for (const auto& payment : record.PaymentType) {
      bill->TotalPrice += charged ? payment.TotalPrice : -payment.TotalPrice;
    }
  }
  return bill;
}

Result<List<IssuedBill>> Issuing::GetIssuedBillHistory(const Context& outer, const std::string& billUuid) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillHistory", kSpanType);
  const Context& ctx = span.Ctx();
  auto bill = issuedBills.GetIssuedBillById(ctx, billUuid);
  if (!bill) return Fail(bill.error());
  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  if (!visibleTo(*scope, *bill)) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  if (bill->ReversalBill) {
    auto parent = issuedBills.GetIssuedBillById(ctx, bill->ParentId);
    if (!parent) return Fail(parent.error());
    return List<IssuedBill>{std::move(*parent)};
  }
  auto reversal = issuedBills.GetReversalBillByParentId(ctx, billUuid);
  if (!reversal) return Fail(reversal.error());
  if (reversal->empty()) return Fail(InternalErrors::ErrNotFound);
  return reversal;
}

Result<void> Issuing::visitFilteredBills(const Context& ctx, const DataStructures::Filter& filter,
                                         const std::function<void(std::size_t)>* reserve,
                                         const std::function<void(IssuedBill&&)>& keep) {
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) {
    CustomSentry::CaptureError(ctx, config.error());
    return Fail(config.error());
  }
  auto cashRegister = configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());

  // Only staff allowed to look back choose the days; the others see the business day they work in.
  platform::Time from = clock.now();
  platform::Time to = from;
  if (permissions.canViewHistory(ctx)) {
    from = filter.Timestamp.Start;
    to = filter.Timestamp.End;
  }
  platform::Time start;
  platform::Time end;
  auto range = businessDay.ParseStartEndDate(ctx, dateText(from), dateText(to), *cashRegister);
  if (range) {
    std::tie(start, end) = *range;
  } else if (range.error().Is(InternalErrors::ErrStartTimeAfterEndTime)) {
    // A reversed range is no error to the front end: it simply holds no bills.
    const platform::Zone zone = registerZone(*cashRegister);
    start = midnightOf(from, zone);
    end = midnightOf(to, zone);
  } else {
    return Fail(range.error());
  }
  if (calendarDaysBetween(start, clock.now()) > kSearchRetentionDays) {
    return Fail(InternalErrors::ErrIssuedBillsRetention);
  }

  auto scope = permissions.canViewAllBills(ctx);
  if (!scope) return Fail(scope.error());
  const std::string piece = totalPiece(filter.TotalPrice);
  bool hidden = false;
  const std::function<void(IssuedBill&&)> visit = [&](IssuedBill&& bill) {
    if (!passes(bill, filter, piece)) return;
    if (!visibleTo(*scope, bill)) hidden = true;
    keep(std::move(bill));
  };
  auto walked = reserve == nullptr ? reportScans.VisitIssuedBills(ctx, *scope, start, end, visit)
                                   : reportScans.VisitIssuedBillsBackward(ctx, *scope, start, end, *reserve, visit);
  if (!walked) return Fail(walked.error());
  if (hidden) return Fail(InternalErrors::ErrNoPermissionForViewBill);
  return {};
}

Result<List<IssuedBill>> Issuing::GetIssuedBillsByFilter(const Context& outer,
                                                            const DataStructures::Filter& filter) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillsByFilter", kSpanType);
  // Only the bills that pass are kept: the walk holds one more bill than the answer does.
  std::vector<std::unique_ptr<IssuedBill>> passed;
  auto walked = visitFilteredBills(span.Ctx(), filter, nullptr, [&](IssuedBill&& bill) {
    passed.push_back(std::make_unique<IssuedBill>(std::move(bill)));
  });
  if (!walked) return Fail(walked.error());
  return newestFirst(std::move(passed));
}

Result<platform::EncodedJSON> Issuing::GetIssuedBillsByFilterEncoded(const Context& outer,
                                                                      const DataStructures::Filter& filter) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillsByFilter", kSpanType);
  // The walk goes backward, so that on a day whose bills carry one offset the bills come newest first:
  // each is then written once, straight into the answer, whose room was reserved for the day's stored
  // bills. Where the order is not newestFirst's (bills of one instant, keys in other offsets), the pieces
  // are put in that order afterwards.
  struct encodedBill {
    platform::Time Timestamp;
    std::size_t Begin;
    std::size_t Size;
  };
  std::vector<encodedBill> bills;
  platform::EncodedJSON answer;
  std::string& text = answer.text;
  platform::Error failed;
  const std::function<void(std::size_t)> reserve = [&](std::size_t stored) {
    text.reserve(std::min(stored + stored / 64 + 2, kReservedAnswer));
  };
  auto walked = visitFilteredBills(span.Ctx(), filter, &reserve, [&](IssuedBill&& bill) {
    if (!failed.Empty()) return;
    text.push_back(bills.empty() ? '[' : ',');
    const std::size_t begin = text.size();
    DataStructures::BlankSecrets(bill);
    if (auto r = platform::json::EncodeTo(bill, text); !r) {
      failed = r.error();
      return;
    }
    bills.push_back({bill.Timestamp, begin, text.size() - begin});
  });
  if (!walked) return Fail(walked.error());
  if (!failed.Empty()) return Fail(failed);
  if (bills.empty()) return platform::EncodedJSON{"[]"};
  text.push_back(']');
  const bool newestFirst = std::adjacent_find(bills.begin(), bills.end(), [](const auto& a, const auto& b) {
                             return !(a.Timestamp > b.Timestamp);
                           }) == bills.end();
  if (newestFirst) return answer;

  // newestFirst's order is that of the forward walk, which met these bills last to first: among bills of
  // one instant, the later one here comes first.
  std::vector<std::size_t> order(bills.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = order.size() - 1 - i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return bills[a].Timestamp > bills[b].Timestamp; });
  platform::EncodedJSON sorted;
  sorted.text.reserve(text.size());
  sorted.text.push_back('[');
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0) sorted.text.push_back(',');
    sorted.text.append(text, bills[order[i]].Begin, bills[order[i]].Size);
  }
  sorted.text.push_back(']');
  return sorted;
}

List<IssuedBill> Issuing::applyFilter(const List<IssuedBill>& bills, const DataStructures::Filter& filter) {
  const std::string piece = totalPiece(filter.TotalPrice);
  auto kept = List<IssuedBill>::Empty();
  for (const auto& bill : bills) {
    if (passes(bill, filter, piece)) kept.push_back(bill);
  }
  return kept;
}

Result<std::int64_t> Issuing::GetIssuedBillsCount(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetIssuedBillsCount", kSpanType);
  return issuedBills.GetIssuedBillsCount(span.Ctx());
}

Result<std::int64_t> Issuing::GetReversalBillsCount(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetReversalBillsCount", kSpanType);
  return issuedBills.GetReversalBillsCount(span.Ctx());
}

Result<std::int64_t> Issuing::GetUnsyncedBillsCount(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetUnsyncedBillsCount", kSpanType);
  return issuedBills.GetUnsyncedBillsCount(span.Ctx());
}


}  // namespace Logic
