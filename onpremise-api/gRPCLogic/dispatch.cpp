// The frame around every command of the stream: its own 30-s context, the dispatch on its type, the
// notice of a command that succeeded, and the answer, which every command gets whatever happened: a
// failed command answers its error's text, so the cloud learns why it did not take. From the link's stop
// on, a command is answered that the service is stopping, and nothing of it is done.
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "libs/platform/context/stop.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;

constexpr auto kCommandTimeout = 30s;
constexpr auto kNoticeTimeout = 10s;

}  // namespace

void CloudLink::handleReceivedData(const pb::CommandRequest& command, Tarno_gRPC::ExchangeDataStream& stream) {
  // Stop waits for the command in hand, not for one that comes after it began: that one meets a store the
  // stop may have closed by the time it is done.
  bool stopped = false;
  {
    std::lock_guard lock(keeperMu_);
    stopped = stopping_;
    handling_ = !stopped;
  }
  if (stopped) {
    pb::CommandFinishedResponse answer;
    answer.set_commandid(command.commandid());
    answer.set_error(platform::ErrStopping.Message());
    (void)stream.Send(answer);
    return;
  }
  struct Handled {
    CloudLink& link;
    ~Handled() {
      {
        std::lock_guard lock(link.keeperMu_);
        link.handling_ = false;
      }
      link.keeperWake_.notify_all();
    }
  } handled{*this};

  auto [timed, release] = platform::Context::Background().WithTimeout(kCommandTimeout);
  std::string name = pb::CommandType_Name(command.commandtype());
  if (name.empty()) name = "command " + std::to_string(command.commandtype());
  auto transaction = platform::tracing::StartTransaction(platform::WithStop(timed, stopSignal_.first), name, kSpanType);
  const platform::Context& ctx = transaction.Ctx();

  auto result = dispatch(ctx, command);

  if (result && !result->noticeType.empty() && !result->noticeId.empty()) {
    if (auto hub = hub_.load()) {
      // The hub's own pace never holds up the stream. Refused (reported): the front ends see the change at
      // their next reload.
      (void)platform::RunInBackground(ctx, "change notice", kNoticeTimeout,
                                [hub, type = result->noticeType, id = result->noticeId](const platform::Context&) {
                                  (*hub)(type, id);
                                });
    }
  }

  pb::CommandFinishedResponse answer;
  answer.set_commandid(command.commandid());
  if (result) {
    answer.set_responsedata(std::move(result->data));
  } else {
    answer.set_error(result.error().Message());
  }
  if (auto sent = stream.Send(answer); !sent) CustomSentry::CaptureError(ctx, sent.error());
  release();
}

platform::Result<CloudLink::CommandResult> CloudLink::dispatch(const platform::Context& ctx,
                                                                const pb::CommandRequest& command) {
  // One row per handled type, every handler of one shape: what a handler returns is what the answer
  // carries, its failure's text included, with no row able to turn a failure into a quiet success.
  using Handler = platform::Result<CommandResult> (CloudLink::*)(const platform::Context&, const std::string&);
  struct Row {
    pb::CommandType type;
    Handler handler;
  };
  static constexpr Row kHandlers[] = {
      {pb::UpdateTab, &CloudLink::updateTab},
      {pb::DeleteTab, &CloudLink::deleteTab},
      {pb::UpdateTable, &CloudLink::updateTable},
      {pb::DeleteTable, &CloudLink::deleteTable},
      {pb::IssueBill, &CloudLink::issueBill},
      {pb::RefreshAll, &CloudLink::refreshAll},
      {pb::UpdateDataOnCashRegister, &CloudLink::updateDataOnCashRegister},
      {pb::Print, &CloudLink::printCommand},
      {pb::ProcessPayment, &CloudLink::processPayment},
      {pb::RequestEorForUuids, &CloudLink::requestEorForUuids},
      {pb::RequestBillDataByIdentifier, &CloudLink::requestBillDataByIdentifier},
      {pb::LogEmployeeTimeEvent, &CloudLink::logEmployeeTimeEvent},
      {pb::DeleteEmployeeTimeEvent, &CloudLink::deleteEmployeeTimeEvent},
      {pb::WoltOrderCreated, &CloudLink::woltOrderCreated},
      {pb::WoltOrderUpdated, &CloudLink::woltOrderUpdated},
      {pb::UpdateBuyer, &CloudLink::updateBuyer},
      {pb::UpdateDepositSpecification, &CloudLink::updateDepositSpecification},
      {pb::UpdateIssuedBillInvoiceNote, &CloudLink::handleUpdateIssuedBillInvoiceNote},
  };
  for (const auto& row : kHandlers) {
    if (row.type == command.commandtype()) return (this->*row.handler)(ctx, command.commanddata());
  }
  // CopyBill, OfflineSync, UpdateIssuedBillBuyer, AddReturnablePackaging, WoltOrderDeleted and any type
  // this system does not know: answered, nothing done.
  return CommandResult{};
}

}  // namespace gRPCLogic
