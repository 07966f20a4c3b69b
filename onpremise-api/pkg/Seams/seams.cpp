#include "onpremise-api/pkg/Seams/seams.h"

#include <string>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"

namespace Seams {

// Operation names are passed as literals, so a renamed method needs its literal changed by hand.
// With "cloud link" and "ChargeRoom" the prefix becomes "cloud link: ChargeRoom", and the wrapped
// error supplies the rest of the text.
platform::Error NotAvailable(std::string_view collaborator, std::string_view operation) {
  std::string where(collaborator);
  where.append(": ").append(operation);
  // Wrapping, rather than making a new error from the text, keeps err.Is(ErrNotAvailable) true,
  // which CloudUnreachable depends on.
  return platform::Error::Wrap(ErrNotAvailable, where);
}

// Two sources lead to true: the absent forms' error and a real call that ended with gRPC
// UNAVAILABLE. ErrNoConnection is a separate identity and is not tested here, so a caller that
// wants it treated the same must check it itself. The collaborator's name is not looked at either,
// so the absent dispatcher's Print failure also gives true.
bool CloudUnreachable(const platform::Error& err) {
  return err.Is(ErrNotAvailable) || err.Is(Tarno_gRPC::CodeError(grpc::StatusCode::UNAVAILABLE));
}

namespace {
constexpr std::string_view kCloudLink = "cloud link";
}  // namespace

platform::Result<std::int64_t> AbsentCloud::GetServerTime(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetServerTime"));
}
// The notice is dropped, and the void return gives the caller no sign of it.
void AbsentCloud::NotifyFrontEnds(std::string_view, std::string_view) {}
// False means that no employee's right counts as limited in time while there is no link to say
// otherwise.
bool AbsentCloud::TimeLimitedPermissionEnabled() { return false; }
// The hooks arrive by value and are destroyed with the parameter, so none of them is ever called
// from here and whatever they captured by value is released.
void AbsentCloud::SetHooks(CloudHooks) {}
// The interface has failed probes answer the text "error" without an error; here the caller gets a
// real error, so it must check the result before reading the text.
platform::Result<std::string> AbsentCloud::SayHelloWorld(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SayHelloWorld"));
}
// Fails without asking whether the installation is adopted, so even one that is not adopted gets
// an error here, where the interface promises to do nothing.
platform::Result<void> AbsentCloud::EstablishConnection(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "EstablishConnection"));
}
// No stream keeper is started, which leaves the three calls below nothing to stop or clear; all
// four may be repeated in any order.
void AbsentCloud::ConnectGrpcStream() {}
void AbsentCloud::DisableSyncing() {}
void AbsentCloud::DisableIntervalSyncing() {}
void AbsentCloud::ClearSyncingEnabled() {}
platform::Result<DataStructures::CashRegisterStatus> AbsentCloud::GetCashRegisterStatus(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetCashRegisterStatus"));
}
// An empty list would mean that no data set failed to download, so the absence has to be an error.
platform::Result<platform::List<std::string>> AbsentCloud::RefreshDatabase(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "RefreshDatabase"));
}
// Success would tell the caller that the cloud accepted the record, so this must fail.
platform::Result<void> AbsentCloud::SendDataForExchange(const platform::Context&, const std::string&,
                                                        std::string_view) {
  return platform::Fail(NotAvailable(kCloudLink, "SendDataForExchange"));
}
// The list is not looked at, so an empty one fails as well.
platform::Result<void> AbsentCloud::SyncDeletedBillData(const platform::Context&,
                                                        const platform::List<DataStructures::DeletedOrderBill>&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncDeletedBillData"));
}
// The text names the cloud link and not the print dispatcher, which shows at which of the two a
// remote printout stopped.
platform::Result<void> AbsentCloud::SendPrintRequest(const platform::Context&, const DataStructures::PrintRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendPrintRequest"));
}
// No event is confirmed or marked here, so the pending ones stay pending, as the interface
// requires of a link that cannot send.
platform::Result<void> AbsentCloud::SyncJournalEvents(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncJournalEvents"));
}
platform::Result<void> AbsentCloud::SyncGasStationJournalEvents(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncGasStationJournalEvents"));
}

// This and the three payment operations below fail with ErrNotAvailable and not ErrNoConnection,
// so a caller that tests only for the latter misses an absent link.
platform::Result<TarnoEndpointAPI_gRPC::Confirmation> AbsentCloud::TestPosIntegrationConfig(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "TestPosIntegrationConfig"));
}
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentCloud::HandlePosIntegrationPayment(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationPayment"));
}
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentCloud::HandlePosIntegrationRefund(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationRefund"));
}
platform::Result<TarnoEndpointAPI_gRPC::PosData> AbsentCloud::HandlePosIntegrationRevert(
    const platform::Context&, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "HandlePosIntegrationRevert"));
}
platform::Result<DataStructures::IssuedBill> AbsentCloud::ChangeBuyerGrpc(const platform::Context&,
                                                                       const std::string&,
                                                                       const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "ChangeBuyerGrpc"));
}

// An empty list would read as "no table is reserved", so the failure is kept apart from it.
platform::Result<platform::List<DataStructures::ResvoReservedTable>> AbsentCloud::GetResvoReservedTables(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetResvoReservedTables"));
}

// The result is a plain struct and not a Result, because a refusal may carry a buyer and an error
// together. Callers must therefore look at Err before using Buyer.
CreatedBuyer AbsentCloud::CreateBuyerGrpc(const platform::Context&, const DataStructures::Buyer&) {
  // The initialisers follow the field order of CreatedBuyer: first the empty buyer, then the
  // error.
  return {{}, NotAvailable(kCloudLink, "CreateBuyerGrpc")};
}
platform::Result<DataStructures::Buyer> AbsentCloud::UpdateBuyerGrpc(const platform::Context&,
                                                                     const DataStructures::Buyer&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateBuyerGrpc"));
}
// No page means no next page token either, so a paging loop has to end on the error and not wait
// for an empty token.
platform::Result<BuyersDeltaPage> AbsentCloud::GetBuyersDeltaPageGrpc(const platform::Context&, std::int64_t,
                                                                      const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetBuyersDeltaPageGrpc"));
}
// The interface promises the complete notice list, so an empty answer would claim that the cloud
// holds no notices.
platform::Result<platform::List<DataStructures::CashRegisterNotice>> AbsentCloud::GetCashRegisterNoticesArrayGrpc(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetCashRegisterNoticesArrayGrpc"));
}
platform::Result<void> AbsentCloud::LogEmployeeTimeEvent(const platform::Context&, const DataStructures::TimeEvent&) {
  return platform::Fail(NotAvailable(kCloudLink, "LogEmployeeTimeEvent"));
}
platform::Result<void> AbsentCloud::CreateOrUpdateDepositSpecification(
    const platform::Context&, const TarnoEndpointAPI_gRPC::DepositSpecification&) {
  return platform::Fail(NotAvailable(kCloudLink, "CreateOrUpdateDepositSpecification"));
}
platform::Result<platform::List<DataStructures::DepositSpecification>> AbsentCloud::GetDepositSpecificationsArrayGrpc(
    const platform::Context&, const platform::List<DataStructures::DepositSpecification>&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetDepositSpecificationsArrayGrpc"));
}

// Each call builds its own context and keeps nothing, so the result does not depend on whether
// DisableIntervalSyncing, which does nothing here, was called.
platform::Context AbsentCloud::NewIntervalSyncingSignal() {
  // Without a link nothing could ever stop the scheduler, so its signal is already given.
  auto [ctx, stop] = platform::Context::Background().WithCancel();
  // Cancelled before it is handed out, so a scheduler that checks its signal first runs no round.
  stop();
  return ctx;
}
// The stored last sync time is neither read nor set, so the first real download still starts from
// whatever was stored before.
platform::Result<void> AbsentCloud::GetBillsFromOtherCashRegistersSync(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetBillsFromOtherCashRegistersSync"));
}
// An empty success would be harmful: it would say that the cloud has no open bills, with no unsent
// ones to spare, and local bills could then be deleted as stale.
platform::Result<ReceivedOpenTabs> AbsentCloud::SyncWithCloud(const platform::Context&, bool) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncWithCloud"));
}
// Merging is local work, but this class has no store, so the lists are dropped and the caller must
// not assume that they were merged.
platform::Result<void> AbsentCloud::JoinOpenTabsAndTablesLocalGrpc(const platform::Context&,
                                                                   const platform::List<DataStructures::OrderBill>&,
                                                                   const platform::List<DataStructures::OpenTable>&) {
  return platform::Fail(NotAvailable(kCloudLink, "JoinOpenTabsAndTablesLocalGrpc"));
}
// Both parts report the failure: the confirmation is the failed one and Err names the operation,
// so a caller that reads only one of them still sees that the bill was not signed.
SentIssuedBill AbsentCloud::SendIssuedBill(const platform::Context&, const DataStructures::IssuedBill&) {
  return {DataStructures::ConfirmationIssuedBill::Failed(), NotAvailable(kCloudLink, "SendIssuedBill")};
}
platform::Result<DataStructures::IssuedBill> AbsentCloud::SendBillOwnConsumption(const platform::Context&,
                                                                                 const DataStructures::IssuedBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendBillOwnConsumption"));
}
// An empty list would mean that the cloud knows no bill under this code.
platform::Result<platform::List<DataStructures::IssuedBill>> AbsentCloud::GetIssuedBillsByCodeFromCloud(
    const platform::Context&, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetIssuedBillsByCodeFromCloud"));
}
platform::Result<DataStructures::OrderBill> AbsentCloud::GetBillByUUID(const platform::Context&, const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetBillByUUID"));
}

// ---- buyers by tax number and returnable packaging ----
platform::Result<DataStructures::Buyer> AbsentCloud::GetBuyerData(const platform::Context&, const std::string&) {
  // An empty buyer without an error means that the cloud holds none under the tax number, so a
  // missing link must not answer that way.
  return platform::Fail(NotAvailable(kCloudLink, "GetBuyerData"));
}
// The stored movement is not marked sent, so it remains for a later SyncReturnablePackaging to
// carry.
platform::Result<void> AbsentCloud::AddReturnablePackaging(const platform::Context&,
                                                           const DataStructures::ReturnablePackagingOnBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "AddReturnablePackaging"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> AbsentCloud::GetReturnablePackagingStatuses(
    const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingStatuses"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>>
AbsentCloud::GetReturnablePackagingStatistics(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingStatistics"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>>
AbsentCloud::GetReturnablePackagingsForBill(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingsForBill"));
}
platform::Result<platform::List<DataStructures::PaymentTypeOnBill>> AbsentCloud::GetReturnablePackagingPaymentTypes(
    const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingPaymentTypes"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
AbsentCloud::GetReturnablePackagingDetailsByCashRegisterId(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingDetailsByCashRegisterId"));
}
platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
AbsentCloud::GetReturnablePackagingByPaymentTypesTurnover(const platform::Context&, const platform::ObjectId&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetReturnablePackagingByPaymentTypesTurnover"));
}
platform::Result<void> AbsentCloud::CreateReturnablePackagingIssuedBill(const platform::Context&,
                                                                        const DataStructures::IssuedBill&) {
  return platform::Fail(NotAvailable(kCloudLink, "CreateReturnablePackagingIssuedBill"));
}

// ---- delivery platform and reservations ----
platform::Result<DataStructures::WoltMenuFrontend> AbsentCloud::GetWoltMenu(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltMenu"));
}
// Fails for an empty list too, which a real link would still send.
platform::Result<void> AbsentCloud::UpdateWoltMenuItems(const platform::Context&,
                                                        const platform::List<DataStructures::WoltMenuChangeItem>&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltMenuItems"));
}
platform::Result<void> AbsentCloud::UpdateWoltMenuOptions(const platform::Context&,
                                                          const platform::List<DataStructures::WoltMenuChangeOption>&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltMenuOptions"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::AcceptWoltOrder(const platform::Context&,
                                                                             const DataStructures::WoltAcceptOrder&) {
  return platform::Fail(NotAvailable(kCloudLink, "AcceptWoltOrder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::AcceptWoltOrderSelfDelivery(
    const platform::Context&, const DataStructures::WoltAcceptOrder&) {
  return platform::Fail(NotAvailable(kCloudLink, "AcceptWoltOrderSelfDelivery"));
}
// Fails before any configured reason text is looked up, so ErrNotFound for a missing configuration
// cannot come from here.
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::RejectWoltOrder(const platform::Context&,
                                                                             const DataStructures::WoltRejectOrder&) {
  return platform::Fail(NotAvailable(kCloudLink, "RejectWoltOrder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::ConfirmWoltPreorder(const platform::Context&,
                                                                                 const std::string&,
                                                                                 platform::Duration) {
  return platform::Fail(NotAvailable(kCloudLink, "ConfirmWoltPreorder"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::MarkWoltOrderAsReady(const platform::Context&,
                                                                                  const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "MarkWoltOrderAsReady"));
}
platform::Result<DataStructures::WoltOrderBill> AbsentCloud::MarkWoltOrderAsDelivered(const platform::Context&,
                                                                                      const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "MarkWoltOrderAsDelivered"));
}
// The stored delivery orders stay as they are; a success would mean that they had been replaced by
// the cloud's active ones.
platform::Result<void> AbsentCloud::GetActiveWoltOrders(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetActiveWoltOrders"));
}
platform::Result<platform::List<DataStructures::WoltOrderBill>> AbsentCloud::GetWoltOrdersFromTimestamp(
    const platform::Context&, platform::Time) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltOrdersFromTimestamp"));
}
platform::Result<DataStructures::WoltVenueData> AbsentCloud::GetWoltVenueData(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWoltVenueData"));
}
// The interface hands back an empty status even on success, so the error is the only thing that
// tells the outcome.
platform::Result<DataStructures::WoltVenueOpeningStatus> AbsentCloud::UpdateWoltVenueOpeningStatus(
    const platform::Context&, const DataStructures::WoltVenueOpeningStatus&) {
  return platform::Fail(NotAvailable(kCloudLink, "UpdateWoltVenueOpeningStatus"));
}

// ---- other remote operations and pushes ----
platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> AbsentCloud::GetEmployeesSchedules(
    const platform::Context&, const std::string&, bool, const std::string&) {
  // A real link that is not connected answers ErrNoConnection here; the absent one answers
  // ErrNotAvailable, so callers have to expect both.
  return platform::Fail(NotAvailable(kCloudLink, "GetEmployeesSchedules"));
}
// Success stands for a charge confirmed by the cloud, so this form must never return it: the bill
// would count as charged to a room that was not billed.
platform::Result<void> AbsentCloud::ChargeRoom(const platform::Context&, const DataStructures::ChargeRequest&) {
  return platform::Fail(NotAvailable(kCloudLink, "ChargeRoom"));
}
platform::Result<platform::List<DataStructures::UjpRecipient>> AbsentCloud::GetUjpRecipients(const platform::Context&,
                                                                                            const std::string&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetUjpRecipients"));
}
platform::Result<platform::List<DataStructures::StockGroup>> AbsentCloud::GetWarehouseStockGrpc(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWarehouseStockGrpc"));
}
platform::Result<platform::List<DataStructures::StockGroup>> AbsentCloud::GetWarehouseStockCurrentGrpc(
    const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "GetWarehouseStockCurrentGrpc"));
}
// Nothing is marked sent, here or in the packaging-bill push below, so the next push over a real
// link still carries every record.
platform::Result<void> AbsentCloud::SyncReturnablePackaging(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncReturnablePackaging"));
}
platform::Result<void> AbsentCloud::SyncReturnablePackagingIssuedBills(const platform::Context&) {
  return platform::Fail(NotAvailable(kCloudLink, "SyncReturnablePackagingIssuedBills"));
}
// The snapshot is taken by reference and never read, so its type needs no definition in this unit.
platform::Result<void> AbsentCloud::SendDomsGasStationState(const platform::Context&,
                                                            const CommonLib::DataStructures::DomsGasStationState&) {
  return platform::Fail(NotAvailable(kCloudLink, "SendDomsGasStationState"));
}

namespace {

// Print ignores the payload and the printer and reports the failure to the caller, so a printout
// is not lost silently.
class AbsentPrinting final : public PrintDispatcher {
 public:
  platform::Result<void> Print(const platform::Context&, const std::string&, std::int64_t, const std::string&,
                               const platform::ObjectId&) override {
    return platform::Fail(NotAvailable("print dispatcher", "Print"));
  }
};

// Differs from the interface's rule that an unknown key gives an empty string: each key comes back
// unchanged, whatever the language, so "bill.total" yields "bill.total".
class AbsentTexts final : public Localization {
 public:
  // Copied into a string of its own, because the view may not outlive the caller's buffer.
  std::string GetLocale(std::string_view, std::string_view key) override { return std::string(key); }
};

}  // namespace

// This and the two factories below make a new object on each call and never return null, so
// callers can use the result without a check.
std::shared_ptr<CloudLink> AbsentCloudLink() { return std::make_shared<AbsentCloud>(); }
std::shared_ptr<PrintDispatcher> AbsentPrintDispatcher() { return std::make_shared<AbsentPrinting>(); }
std::shared_ptr<Localization> AbsentLocalization() { return std::make_shared<AbsentTexts>(); }

}  // namespace Seams
