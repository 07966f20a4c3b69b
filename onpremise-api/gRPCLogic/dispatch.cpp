// The frame around every command of the stream: its own 30-s context, the dispatch on its type, the
// notice of a command that succeeded, and the answer, which every command gets whatever happened.
#include <chrono>
#include <string>
#include <utility>

#include "libs/platform/context/background.h"
#include "onpremise-api/gRPCLogic/controller.h"
#include "onpremise-api/pkg/CustomSentry/custom_sentry.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;

constexpr auto kCommandTimeout = 30s;
constexpr auto kNoticeTimeout = 10s;

}  // namespace

void Controller::handleReceivedData(const pb::CommandRequest& command, Tarno_gRPC::ExchangeDataStream& stream) {
  auto [timed, release] = platform::Context::Background().WithTimeout(kCommandTimeout);
  std::string name = pb::CommandType_Name(command.commandtype());
  if (name.empty()) name = "command " + std::to_string(command.commandtype());
  auto transaction = platform::tracing::StartTransaction(timed, name, kSpanType);
  const platform::Context& ctx = transaction.Ctx();

  auto result = dispatch(ctx, command);

  if (result && !result->noticeType.empty() && !result->noticeId.empty()) {
    if (auto hub = hub_.load()) {
      // The hub's own pace never holds up the stream.
      platform::RunInBackground(ctx, "change notice", kNoticeTimeout,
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

platform::Result<Controller::CommandResult> Controller::dispatch(const platform::Context& ctx,
                                                                const pb::CommandRequest& command) {
  const std::string& payload = command.commanddata();
  // A failed command as one that did nothing: no data, no notice, no error.
  auto quietly = [](platform::Result<CommandResult> result) -> platform::Result<CommandResult> {
    if (!result) return CommandResult{};
    return result;
  };
  switch (command.commandtype()) {
    case pb::UpdateTab:
      return updateTab(ctx, payload);
    case pb::DeleteTab:
      return deleteTab(ctx, payload);
    case pb::UpdateTable:
      return updateTable(ctx, payload);
    case pb::DeleteTable:
      return deleteTable(ctx, payload);
    case pb::IssueBill:
      return issueBill(ctx, payload);
    case pb::RefreshAll:
      return refreshAll(ctx);
    case pb::UpdateDataOnCashRegister:
      return updateDataOnCashRegister(ctx);
    case pb::ProcessPayment:
      return processPayment(ctx, payload);
    // The cloud reads the error of these answers only for the invoice note; a failure of the others is
    // answered like a command with nothing to do.
    case pb::Print:
      return quietly(printCommand(ctx, payload));
    case pb::RequestEorForUuids:
      return quietly(requestEorForUuids(ctx, payload));
    case pb::RequestBillDataByIdentifier:
      return quietly(requestBillDataByIdentifier(ctx, payload));
    case pb::LogEmployeeTimeEvent:
      return quietly(logEmployeeTimeEvent(ctx, payload));
    case pb::DeleteEmployeeTimeEvent:
      return quietly(deleteEmployeeTimeEvent(ctx, payload));
    case pb::WoltOrderCreated:
      return quietly(woltOrderCreated(ctx, payload));
    case pb::WoltOrderUpdated:
      return quietly(woltOrderUpdated(ctx, payload));
    case pb::UpdateBuyer:
      return quietly(updateBuyer(ctx, payload));
    case pb::UpdateDepositSpecification:
      return quietly(updateDepositSpecification(ctx, payload));
    case pb::UpdateIssuedBillInvoiceNote:
      return handleUpdateIssuedBillInvoiceNote(ctx, payload);
    // CopyBill, OfflineSync, UpdateIssuedBillBuyer, AddReturnablePackaging, WoltOrderDeleted and any
    // type this system does not know: answered, nothing done.
    default:
      return CommandResult{};
  }
}

}  // namespace gRPCLogic
