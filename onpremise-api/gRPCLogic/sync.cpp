// The periodic pass's exchanges with the cloud: what changed here goes up, the cloud's picture of the
// open bills, tables and split payments comes back (merged by the caller, under its sync lock), and the
// employee time events go both ways. Nothing here is kept between passes; every value comes from the store.
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/open_bills.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/process_payments.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/staff_buyers.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/open_bills.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/process_payments.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/staff_buyers.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;
using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;
using platform::Context;
using platform::Fail;
using platform::Result;

constexpr auto kSyncNoticeTimeout = 10s;
// The zero object id in its 24-digit form: the time-event notice concerns no one record.
constexpr std::string_view kNoRecordId = "000000000000000000000000";

}  // namespace

Result<void> CloudLink::GetBillsFromOtherCashRegistersSync(const Context& ctx) {
  auto since = db_->GetCashRegisterLastSyncTime(ctx);
  if (since) {
    (void)GetBillsFromOtherCashRegisters(ctx, *since);
    return {};
  }
  if (since.error().Is(InternalErrors::ErrNotFound)) {
    // A fresh store: bills issued elsewhere before now are not this register's concern.
    const auto now = platform::Time::Now();
    (void)db_->UpdateCashRegisterLastSyncTime(ctx, now);
    (void)GetBillsFromOtherCashRegisters(ctx, now);
  }
  return Fail(since.error());
}

Result<Seams::ReceivedOpenTabs> CloudLink::SyncWithCloud(const Context& ctx, bool sendToAll) {
  auto span = platform::tracing::StartSpan(ctx, "SyncWithCloud", kSpanType);
  const Context& c = span.Ctx();

  platform::Time since;
  if (auto stored = db_->GetCashRegisterLastSyncTime(c)) {
    since = *stored;
  } else if (stored.error().Is(InternalErrors::ErrNotFound)) {
    since = platform::Time::Now();
    (void)db_->UpdateCashRegisterLastSyncTime(c, since);
  } else {
    return Fail(stored.error());
  }

  // A read that stops early still hands over what it read; the rest goes with a later pass.
  auto archived = db_->GetArchivedBills(c, since);
  auto removedLines = db_->GetDeletedProducts(c, since);
  if (auto pushed = SyncDeletedBillData(c, archived.Records); !pushed) return Fail(pushed.error());
  if (auto pushed = SendDeletedProductsData(c, removedLines.Records); !pushed) return Fail(pushed.error());
  (void)SendUpdatedBills(c, since);

  auto received = SendUpdatedOpenTabsAndProcessPayments(c, sendToAll);
  if (!received) return Fail(received.error());
  if (auto times = SyncEmployeeTimeEvents(c); !times) return Fail(times.error());
  return received;
}

Result<Seams::ReceivedOpenTabs> CloudLink::SendUpdatedOpenTabsAndProcessPayments(const Context& ctx,
                                                                                  bool sendToAll) {
  auto tables = db_->GetOpenTables(ctx);
  if (!tables) return Fail(tables.error());
  auto bills = db_->GetAllOpenBills(ctx);
  if (!bills) return Fail(bills.error());
  auto config = db_->GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  auto cashRegister = db_->GetCashRegister(ctx, config->CurrentlyUsedDatabase);
  if (!cashRegister) return Fail(cashRegister.error());
  auto payments = db_->GetProcessPaymentsByCashRegisterId(ctx, cashRegister->Id);
  if (!payments) return Fail(payments.error());

  pb::OpenTabsWithTablesAndProcessPayments request;
  *request.mutable_tables() = TarnoStructToGrpc::ConvertOpenTables(ctx, *tables);
  // A bill that does not convert stays out of the request rather than going up as an empty bill, and is
  // named in the answer: the cloud's picture lacks it, so the caller must not take its absence there
  // for a removal.
  Seams::ReceivedOpenTabs out;
  out.UnsentBillUuids = platform::List<std::string>::Empty();
  request.mutable_tabs()->Reserve(static_cast<int>(bills->size()));
  for (const auto& bill : *bills) {
    if (auto converted = TarnoStructToGrpc::ConvertOrderBill(ctx, bill)) {
      *request.add_tabs() = std::move(*converted);
      continue;
    }
    CustomSentry::CaptureError(ctx, platform::Error::New("open bill " + bill.UUId +
                                                         " does not convert; it is left out of the open-tab exchange"));
    out.UnsentBillUuids.push_back(bill.UUId);
  }
  auto sentPayments = TarnoStructToGrpc::ConvertProcessPayments(ctx, *payments);
  if (!sentPayments.Ok()) return Fail(std::move(sentPayments.Err));
  *request.mutable_process_payment_types() = std::move(sentPayments.Value);
  request.set_send_to_all(sendToAll);
  request.set_enable_sync(cashRegister->EnableSync);

  auto reply = call(ctx, "SyncOpenTabsAndProcessPayments", &Client::SyncOpenTabsAndProcessPayments, request);
  if (!reply) return Fail(reply.error());

  auto receivedTables = TarnoGrpcToStruct::ConvertOpenTables(ctx, reply->tables());
  if (!receivedTables) return Fail(receivedTables.error());
  auto receivedBills = TarnoGrpcToStruct::ConvertOpenTabs(ctx, reply->tabs());
  if (!receivedBills.Ok()) return Fail(std::move(receivedBills.Err));
  auto receivedPayments = TarnoGrpcToStruct::ConvertProcessPayments(ctx, reply->process_payment_types());
  if (!receivedPayments.Ok()) return Fail(std::move(receivedPayments.Err));

  out.Bills = std::move(receivedBills.Value);
  out.Tables = std::move(*receivedTables);
  out.ProcessPayments = std::move(receivedPayments.Value);
  return out;
}

Result<void> CloudLink::SyncEmployeeTimeEvents(const Context& ctx) {
  platform::Time since;  // the zero time: before the first exchange every stored event goes
  if (auto stored = db_->GetEmployeeTimeEventLastSyncTime(ctx)) {
    since = *stored;
  } else if (!stored.error().Is(InternalErrors::ErrNotFound)) {
    return Fail(stored.error());
  }
  auto events = db_->GetEmployeeTimeEventsForSync(ctx, since);
  if (!events) return Fail(events.error());

  pb::TimeEventsWithTimestamp request;
  request.mutable_time_events()->Reserve(static_cast<int>(events->size()));
  for (const auto& event : *events) *request.add_time_events() = TarnoStructToGrpc::ConvertEmployeeTimeEvent(event);
  request.set_timestamp(since.Unix());
  auto reply = call(ctx, "SendEmployeeTimeEvents", &Client::SendEmployeeTimeEvents, request);
  if (!reply) return Fail(reply.error());

  auto received = TarnoGrpcToStruct::ConvertEmployeeTimeEvents(ctx, reply->time_events());
  if (!received.Ok()) return Fail(std::move(received.Err));
  // The watermark moves only once the events are stored, so a failed store starts the next exchange
  // from the same time.
  if (auto stored = db_->CreateEmployeeTimeEvents(ctx, received.Value); !stored) return Fail(stored.error());
  if (auto moved = db_->UpdateEmployeeTimeEventLastSyncTime(ctx, DataConversion::TimeFromSeconds(reply->timestamp()));
      !moved) {
    return Fail(moved.error());
  }

  if (auto hub = hub_.load()) {
    // Refused (reported): the front ends see the events at their next reload.
    (void)platform::RunInBackground(ctx, "employee time notice", kSyncNoticeTimeout, [hub](const Context&) {
      (*hub)("employee_time_changed", std::string(kNoRecordId));
    });
  }
  return {};
}

}  // namespace gRPCLogic
