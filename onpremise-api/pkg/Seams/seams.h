// Seams: the interfaces through which the business logic reaches the collaborators that live in their own
// packages (the cloud link, the print dispatcher, the localisation bundle), and the absent form of each.
//
// The business logic always holds one implementation of every seam, never an empty reference. Until a
// collaborator's package is built, its slot holds the absent form, which answers every call with the named
// error ErrNotAvailable, its text naming the collaborator and the operation ("print dispatcher: Print: not
// available"); the absent cloud link counts as an unreachable cloud (CloudUnreachable). What a caller
// would only start in the background — pushes, change notices — it skips without error.
//
// Each interface holds the operations that the built business logic calls; it grows with its callers.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/delivery.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/DataStructures/wallet.h"

// The few cloud messages that cross the seams by value. Only declared here: the generated schema header
// is very large, and the units that build or read these messages include it themselves.
namespace TarnoEndpointAPI_gRPC {
class Confirmation;
class DepositSpecification;
class EmployeesSchedules;
class PosData;
class PosIntegrationPaymentRequest;
class PosIntegrationRefundRequest;
class PosIntegrationRevertRequest;
}  // namespace TarnoEndpointAPI_gRPC

namespace CommonLib::DataStructures {
// The fuel station's snapshot for the cloud; defined with the forecourt's records.
struct DomsGasStationState;
}  // namespace CommonLib::DataStructures

namespace Seams {

// The answer of every operation of an absent collaborator.
inline const platform::Error ErrNotAvailable = platform::Error::New("not available");

// ErrNotAvailable with the collaborator and operation in its text: "<collaborator>: <operation>: not available".
platform::Error NotAvailable(std::string_view collaborator, std::string_view operation);

// A cloud call made while the link has no client of the cloud service (not dialled, or no link at all).
inline const platform::Error ErrNoConnection = platform::Error::New("no connection");

// True for a failure that means the cloud can't be reached now: the gRPC status UNAVAILABLE (code 14) or
// an absent cloud link.
bool CloudUnreachable(const platform::Error& err);

// ---- the cloud link ----

// Functions of the business logic that the cloud link calls back.
struct CloudHooks {
  // The sync round; the flag asks the cloud to send the result to every cash register.
  std::function<platform::Result<void>(const platform::Context&, bool sendToAll)> syncWithCloud;
  // The interval scheduler, started as a task after the first successful full download.
  std::function<void(const platform::Context&)> startIntervalSync;
  // Prints a delivery order's ticket (with `firstTime`, only its lines not printed yet).
  std::function<platform::Result<void>(const platform::Context&, const std::string& database, bool firstTime,
                                       const DataStructures::WoltOrderBill&)>
      printWoltOrder;
  // Run in this order at the end of every full download that switched the catalogue set; the first error
  // becomes the download's.
  std::vector<std::function<platform::Result<void>(const platform::Context&)>> initFuncs;
};

// The cloud's answer to a new buyer. A refusal carries the cloud's message in Err; only the refusal of a
// buyer the cloud already has ("Buyer already exists") also carries the cloud's own record of that buyer,
// every other refusal an empty buyer. A failed call carries the call's error and an empty buyer; an
// acceptance carries neither.
struct CreatedBuyer {
  DataStructures::Buyer Buyer;
  platform::Error Err;
};

// One page of the cloud's buyer changes; the next page token is empty on the last page.
struct BuyersDeltaPage {
  platform::List<DataStructures::Buyer> Buyers;
  std::string NextPageToken;
};

// The cloud's answer to an issued bill sent for signing. A failed call (or a bill that does not encode)
// carries the error and the code -1 with an empty message and no fiscal codes; otherwise no error and
// the cloud's code, message and fiscal codes, whatever the code.
struct SentIssuedBill {
  DataStructures::ConfirmationIssuedBill Confirmation;
  platform::Error Err;
};

// What one open-tab exchange brought back: the cloud's open bills, open tables and split payments.
struct ReceivedOpenTabs {
  platform::List<DataStructures::OrderBill> Bills;
  platform::List<DataStructures::OpenTable> Tables;
  platform::List<DataStructures::ProcessPayments> ProcessPayments;
  // The local open bills that could not be converted and so were not sent: the cloud's picture lacks
  // them, so their absence from Bills is no removal, and the deletion of stale open bills must spare them.
  platform::List<std::string> UnsentBillUuids;
};

class CloudLink {
 public:
  virtual ~CloudLink() = default;
  // The cloud's clock in Unix milliseconds.
  virtual platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx) = 0;
  // Hands the change notice {type, id} to the front ends' WebSocket; dropped while no hub is held.
  virtual void NotifyFrontEnds(std::string_view type, std::string_view id) = 0;
  // Whether some employee's "edit_ordered_products" right is limited in time.
  virtual bool TimeLimitedPermissionEnabled() = 0;
  virtual void SetHooks(CloudHooks hooks) = 0;

  // ---- connection and link state ----
  //
  // Probes reachability and the installation's token: the cloud's answer ("World" when all is well),
  // "error" without error for any failed call, except the cloud's refusal of the token, which fails with
  // the refusal's text.
  virtual platform::Result<std::string> SayHelloWorld(const platform::Context& ctx) = 0;
  // For an adopted installation: dials the cloud with the stored token and runs the full download;
  // otherwise nothing.
  virtual platform::Result<void> EstablishConnection(const platform::Context& ctx) = 0;
  // Starts the command-stream keeper unless one runs; returns at once.
  virtual void ConnectGrpcStream() = 0;
  // Ends the open command stream; ends the interval scheduler's loop. Each acts once per signal.
  virtual void DisableSyncing() = 0;
  virtual void DisableIntervalSyncing() = 0;
  // Clears the flag that says a stream attempt runs, when the link is found lost.
  virtual void ClearSyncingEnabled() = 0;
  // This cash register's disabled status as the cloud holds it.
  virtual platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(
      const platform::Context& ctx) = 0;
  // The full catalogue download into the spare set and its swap: the labels of the data sets that failed.
  // It runs on a context of its own (at most 150 s); `ctx` is not used. A download already running makes
  // it fail at once with InternalErrors::ErrAlreadyInProgress.
  virtual platform::Result<platform::List<std::string>> RefreshDatabase(const platform::Context& ctx) = 0;

  // ---- pushes: each is one call that reaches the cloud within its deadline or fails, reported ----
  //
  // One changed record for the other cash registers, on the exchange call; `editType` ("updateTab",
  // "deleteTable", "issuedBill", ...) names its command type. Success means the cloud accepted it.
  virtual platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                                     std::string_view editType) = 0;
  // Archived (removed or closed) open bills, in one call.
  virtual platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                                     const platform::List<DataStructures::DeletedOrderBill>& bills) = 0;
  // A print job for a printer of another cash register, which the cloud relays to that register.
  virtual platform::Result<void> SendPrintRequest(const platform::Context& ctx,
                                                  const DataStructures::PrintRequest& request) = 0;

  // ---- journals ----
  // One sending pass over the pending events of the cash-register journal, or of the fuel-station
  // journal (JournalSync, with the link's call of SendJournalEvents or SendGasStationJournalEvents). Events
  // the cloud has not confirmed stay pending; while the link cannot send, every event does.
  virtual platform::Result<void> SyncJournalEvents(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) = 0;

  // ---- the card terminal that the cloud drives ----
  // One call each with the link's metadata and the method's deadline; the reply as it comes, unjudged.
  // Without a client of the cloud service each fails with ErrNoConnection (the absent link: not
  // available); a failed call is returned unreported (the caller reports).
  virtual platform::Result<TarnoEndpointAPI_gRPC::Confirmation> TestPosIntegrationConfig(
      const platform::Context& ctx) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationPayment(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest& request) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRefund(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest& request) = 0;
  virtual platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRevert(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest& request) = 0;

  // ---- issued bills changed by the cloud ----
  // Asks the cloud to put the buyer on the issued bill; answers the changed bill, which the link has
  // stored. The cloud's refusal fails with its message.
  virtual platform::Result<DataStructures::IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx,
                                                                       const std::string& issuedBillUuid,
                                                                       const platform::ObjectId& buyerId) = 0;

  // ---- table reservations ----
  // The tables the reservation service holds reserved for this business unit, as the cloud answers them;
  // a failed call is returned (reported by the link).
  virtual platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx) = 0;

  // ---- buyers and notices ----
  // One call each; a failed call is reported by the link and returned (gRPC code 14 when the cloud can't
  // be reached). Buyers come back converted, marked as sent and not edited.
  virtual CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) = 0;
  virtual platform::Result<DataStructures::Buyer> UpdateBuyerGrpc(const platform::Context& ctx,
                                                                  const DataStructures::Buyer& buyer) = 0;
  // The buyers changed since `changedSince` (the cloud's edit stamp), one page at a time.
  virtual platform::Result<BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx,
                                                                   std::int64_t changedSince,
                                                                   const std::string& pageToken) = 0;
  // The cloud's complete notice list.
  virtual platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) = 0;

  // ---- employee time ----
  // Sends one time event logged at this register; sent only while connected, a failure reported by the
  // link and returned.
  virtual platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                                      const DataStructures::TimeEvent& event) = 0;

  // ---- daily cash-ups ----
  // One call each; nothing is stored here, the business logic keeps the store.
  //
  // The cash-up saved at this register, as the cloud message, in the cloud's store. A failed call is
  // returned unreported (the caller reports).
  virtual platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit) = 0;
  // The minute exchange: sends `today` (this register's cash-ups of the business day) and answers the
  // cloud's cash-ups of the day (possibly none). A failed call is reported and returned.
  virtual platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsArrayGrpc(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& today) = 0;
  // ---- the periodic pass and the interval scheduler ----
  //
  // A fresh stop signal for the interval scheduler, replacing the last: a context that is done once
  // DisableIntervalSyncing runs.
  virtual platform::Context NewIntervalSyncingSignal() = 0;
  // Downloads the issued bills the other cash registers made since the stored last sync time (storing now
  // first when none is stored). The answer is the read of that time; the download reports its own failures.
  virtual platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context& ctx) = 0;
  // Pushes what changed here since the last sync (archived bills, removed lines, changed issued bills),
  // exchanges every open bill, table and split payment of this register for the cloud's picture, and
  // exchanges employee time events. Nothing is merged here; an error means the answer is not to be used.
  virtual platform::Result<ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) = 0;
  // Merges the cloud's open bills and tables into the store; the caller holds the sync lock.
  virtual platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(const platform::Context& ctx,
                                                                const platform::List<DataStructures::OrderBill>& bills,
                                                                const platform::List<DataStructures::OpenTable>& tables) = 0;

  // ---- issued bills to and from the cloud ----
  //
  // Sends an issued bill for fiscal signing.
  virtual SentIssuedBill SendIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) = 0;
  // Sends an own-consumption bill; answers the cloud's version of it. A refusal fails with the cloud's text.
  virtual platform::Result<DataStructures::IssuedBill> SendBillOwnConsumption(const platform::Context& ctx,
                                                                              const DataStructures::IssuedBill& bill) = 0;
  // The cloud's issued bills of one bill code; nothing is stored.
  virtual platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByCodeFromCloud(
      const platform::Context& ctx, const std::string& billCode) = 0;
  // The open bill an issued bill was made from, as the cloud keeps it (`issuedBillUuid` names the issued
  // bill); nothing is stored. A failed call or an answer that does not convert is returned.
  virtual platform::Result<DataStructures::OrderBill> GetBillByUUID(const platform::Context& ctx,
                                                                    const std::string& issuedBillUuid) = 0;

  // ---- buyers by tax number and returnable packaging ----
  // One call each; a failed call is reported by the link and returned.
  //
  // The cloud's buyer under `taxNumber`, not stored; the empty buyer (empty tax number) and no error
  // when the cloud holds none.
  virtual platform::Result<DataStructures::Buyer> GetBuyerData(const platform::Context& ctx,
                                                               const std::string& taxNumber) = 0;
  // Sends one stored packaging movement and, once the cloud took it, marks the stored record sent.
  virtual platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                        const DataStructures::ReturnablePackagingOnBill& packaging) = 0;
  // The cloud's packaging reports, nothing stored: by business unit ...
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>>
  GetReturnablePackagingStatistics(const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  // (the payment types that packaging may be paid with)
  virtual platform::Result<platform::List<DataStructures::PaymentTypeOnBill>> GetReturnablePackagingPaymentTypes(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) = 0;
  // ... and by cash register.
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx,
                                                const platform::ObjectId& cashRegisterId) = 0;
  virtual platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx,
                                               const platform::ObjectId& cashRegisterId) = 0;
  // Sends one packaging bill (CreateReturnablePackagingIssuedBill); nothing is marked here. A bill that does
  // not convert is returned unreported.
  virtual platform::Result<void> CreateReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                                     const DataStructures::IssuedBill& bill) = 0;

  // ---- delivery platform and reservations ----
  // One call each. A failed call is reported by the link and returned with its gRPC status (14 when the
  // cloud can't be reached); a record result is then absent. Times go out as Unix seconds, the zero time
  // as -62135596800.
  //
  // The platform's menu with each item's mapping to local products; nothing is stored.
  virtual platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx) = 0;
  // Switch menu items (off until a time) and option values on or off; an empty list is sent too.
  virtual platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                                     const platform::List<DataStructures::WoltMenuChangeItem>& items) = 0;
  virtual platform::Result<void> UpdateWoltMenuOptions(
      const platform::Context& ctx, const platform::List<DataStructures::WoltMenuChangeOption>& options) = 0;
  // The order operations, each by the platform's order id. The cloud's answer is the order as it now
  // stands, which the link stores under its platform id (replacing the stored one) before handing it back;
  // an answer that does not convert fails, unreported, and stores nothing; a failed write fails with the
  // store's error. Accept sends the pickup time; the self-delivery accept the delivery time instead.
  virtual platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) = 0;
  // Sends the code unchanged and, for the codes "ITEMS_UNAVAILABLE" and "VENUE_CLOSING_SOON" and the
  // reason "too-busy", the reason text configured for the platform in the catalogue set in use (also when
  // empty) instead of the given one. Without a readable configuration it fails (ErrNotFound when none is
  // stored) and sends nothing.
  virtual platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(
      const platform::Context& ctx, const DataStructures::WoltRejectOrder& reject) = 0;
  // The preparation time goes out as the duration's count unchanged.
  virtual platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                              const std::string& woltId,
                                                                              platform::Duration duration) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                               const std::string& woltId) = 0;
  virtual platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                                   const std::string& woltId) = 0;
  // Replaces every stored delivery order by the cloud's active ones in one write (none: all are deleted).
  // An answer with an order that does not convert fails, unreported, and leaves the stored orders as they
  // are.
  virtual platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx) = 0;
  // The orders since `since`, as the cloud answers them; nothing is stored. An order that does not
  // convert fails the whole answer, unreported.
  virtual platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrdersFromTimestamp(
      const platform::Context& ctx, platform::Time since) = 0;
  // The venue as the platform reports it (the cloud knows which venue); nothing is stored.
  virtual platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx) = 0;
  // Sets the venue online or offline until a time. Only the error tells the outcome: the status handed
  // back is always the empty one.
  virtual platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(
      const platform::Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) = 0;

  // ---- other remote operations and pushes ----
  //
  // One call each, nothing stored here. A failed call is returned with its gRPC status (code 14 when the
  // cloud can't be reached) and reported by the link unless said otherwise.
  //
  // The staff schedules of the week that holds `weekStart`, as the cloud's message; with the flag only
  // those of `requestingEmployeeId` (24 hex digits). While the link is not connected: ErrNoConnection at
  // once, nothing asked, nothing reported.
  virtual platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> GetEmployeesSchedules(
      const platform::Context& ctx, const std::string& weekStart, bool onlyCurrentEmployee,
      const std::string& requestingEmployeeId) = 0;
  // Charges a bill to a hotel room. Success only when the cloud confirms the charge; its refusal (any
  // non-zero code) fails, unreported, with the cloud's message as the error's text.
  virtual platform::Result<void> ChargeRoom(const platform::Context& ctx,
                                            const DataStructures::ChargeRequest& request) = 0;
  // The public-sector e-invoice recipients registered under a tax number, in the cloud's order.
  virtual platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipients(
      const platform::Context& ctx, const std::string& taxNumber) = 0;
  // The stock of the business unit's warehouse by group, as booked and in real time.
  virtual platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(
      const platform::Context& ctx) = 0;
  virtual platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context& ctx) = 0;
  // Every packaging record of bills (every packaging bill) not yet sent, in one push, also when there is
  // none; then each is marked sent in list order. A failed push marks nothing; a marking failure is
  // returned and leaves the later ones unsent, for the next push to carry again.
  virtual platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx) = 0;
  virtual platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx) = 0;
  // The fuel station's snapshot; the cloud's reply is not read, a failed call is returned unreported.
  virtual platform::Result<void> SendDomsGasStationState(
      const platform::Context& ctx, const CommonLib::DataStructures::DomsGasStationState& state) = 0;
};

// ---- printing and texts ----

// Every printout leaves through here (the dispatcher of package PrintRequest).
class PrintDispatcher {
 public:
  virtual ~PrintDispatcher() = default;
  // Prints `payload` (an encoded printer-service message) as local report type `reportType` on
  // `printerId`, locally or through the cloud.
  virtual platform::Result<void> Print(const platform::Context& ctx, const std::string& payload,
                                       std::int64_t reportType, const std::string& language,
                                       const platform::ObjectId& printerId) = 0;
};

class Localization {
 public:
  virtual ~Localization() = default;
  // The message under the dot-path `key` in `language`, else the Slovenian one, else "".
  virtual std::string GetLocale(std::string_view language, std::string_view key) = 0;
};

// ---- absent forms ----

// The cloud link while none is built: every call answers "cloud link: <operation>: not available", notices
// are dropped, hooks kept nowhere. Test doubles derive from it and override only what a test needs, so
// they keep compiling as the link's interface grows.
class AbsentCloud : public CloudLink {
 public:
  platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx) override;
  void NotifyFrontEnds(std::string_view type, std::string_view id) override;
  bool TimeLimitedPermissionEnabled() override;
  void SetHooks(CloudHooks hooks) override;
  platform::Result<std::string> SayHelloWorld(const platform::Context& ctx) override;
  platform::Result<void> EstablishConnection(const platform::Context& ctx) override;
  void ConnectGrpcStream() override;
  void DisableSyncing() override;
  void DisableIntervalSyncing() override;
  void ClearSyncingEnabled() override;
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) override;
  platform::Result<platform::List<std::string>> RefreshDatabase(const platform::Context& ctx) override;
  platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                             std::string_view editType) override;
  platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                             const platform::List<DataStructures::DeletedOrderBill>& bills) override;
  platform::Result<void> SendPrintRequest(const platform::Context& ctx,
                                          const DataStructures::PrintRequest& request) override;
  platform::Result<void> SyncJournalEvents(const platform::Context& ctx) override;
  platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) override;
  platform::Result<TarnoEndpointAPI_gRPC::Confirmation> TestPosIntegrationConfig(const platform::Context& ctx) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationPayment(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationPaymentRequest& request) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRefund(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRefundRequest& request) override;
  platform::Result<TarnoEndpointAPI_gRPC::PosData> HandlePosIntegrationRevert(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::PosIntegrationRevertRequest& request) override;
  platform::Result<DataStructures::IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx,
                                                               const std::string& issuedBillUuid,
                                                               const platform::ObjectId& buyerId) override;

  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx) override;
  CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  platform::Result<DataStructures::Buyer> UpdateBuyerGrpc(const platform::Context& ctx,
                                                          const DataStructures::Buyer& buyer) override;
  platform::Result<BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx, std::int64_t changedSince,
                                                           const std::string& pageToken) override;
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) override;

  platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                              const DataStructures::TimeEvent& event) override;

  platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context& ctx, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit) override;
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsArrayGrpc(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& today) override;  platform::Context NewIntervalSyncingSignal() override;
  platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context& ctx) override;
  platform::Result<ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) override;
  platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(const platform::Context& ctx,
                                                        const platform::List<DataStructures::OrderBill>& bills,
                                                        const platform::List<DataStructures::OpenTable>& tables) override;
  SentIssuedBill SendIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) override;
  platform::Result<DataStructures::IssuedBill> SendBillOwnConsumption(const platform::Context& ctx,
                                                                      const DataStructures::IssuedBill& bill) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByCodeFromCloud(
      const platform::Context& ctx, const std::string& billCode) override;
  platform::Result<DataStructures::OrderBill> GetBillByUUID(const platform::Context& ctx,
                                                            const std::string& issuedBillUuid) override;

  // ---- buyers by tax number and returnable packaging ----
  platform::Result<DataStructures::Buyer> GetBuyerData(const platform::Context& ctx,
                                                       const std::string& taxNumber) override;
  platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatistics>> GetReturnablePackagingStatistics(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingForBill>> GetReturnablePackagingsForBill(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::PaymentTypeOnBill>> GetReturnablePackagingPaymentTypes(
      const platform::Context& ctx, const platform::ObjectId& businessUnitId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingDetails>>
  GetReturnablePackagingDetailsByCashRegisterId(const platform::Context& ctx,
                                                const platform::ObjectId& cashRegisterId) override;
  platform::Result<platform::List<DataStructures::ReturnablePackagingTurnover>>
  GetReturnablePackagingByPaymentTypesTurnover(const platform::Context& ctx,
                                               const platform::ObjectId& cashRegisterId) override;
  platform::Result<void> CreateReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                             const DataStructures::IssuedBill& bill) override;

  // ---- delivery platform and reservations ----
  platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx) override;
  platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                             const platform::List<DataStructures::WoltMenuChangeItem>& items) override;
  platform::Result<void> UpdateWoltMenuOptions(
      const platform::Context& ctx, const platform::List<DataStructures::WoltMenuChangeOption>& options) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) override;
  platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltRejectOrder& reject) override;
  platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                      const std::string& woltId,
                                                                      platform::Duration duration) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                       const std::string& woltId) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                           const std::string& woltId) override;
  platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrdersFromTimestamp(
      const platform::Context& ctx, platform::Time since) override;
  platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx) override;
  platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(
      const platform::Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) override;

  // ---- other remote operations and pushes ----
  platform::Result<TarnoEndpointAPI_gRPC::EmployeesSchedules> GetEmployeesSchedules(
      const platform::Context& ctx, const std::string& weekStart, bool onlyCurrentEmployee,
      const std::string& requestingEmployeeId) override;
  platform::Result<void> ChargeRoom(const platform::Context& ctx, const DataStructures::ChargeRequest& request) override;
  platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipients(
      const platform::Context& ctx, const std::string& taxNumber) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(
      const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context& ctx) override;
  platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx) override;
  platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx) override;
  platform::Result<void> SendDomsGasStationState(
      const platform::Context& ctx, const CommonLib::DataStructures::DomsGasStationState& state) override;
};

std::shared_ptr<CloudLink> AbsentCloudLink();
std::shared_ptr<PrintDispatcher> AbsentPrintDispatcher();
// Answers each key itself, so a text shows at least what it is.
std::shared_ptr<Localization> AbsentLocalization();

}  // namespace Seams
