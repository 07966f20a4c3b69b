// CloudLink: the cloud link, the system's one client of the cloud service. It dials the cloud for an
// adopted installation, stamps every unary call with the installation's token, the version and a
// deadline per remote method, keeps the command stream open and applies the commands that other cash
// registers send down it, pushes local changes, and offers its operations to the business logic through
// the CloudLink seam.
//
// Start-up makes exactly one, calls Start (which dials and runs the first download for an adopted
// installation, then starts the stream keeper), wires the business logic's hooks with SetHooks right
// after, and hands over the WebSocket hub once the HTTP server runs. Until then a command that needs a
// hook finds none and a notice goes nowhere.
//
// Connection: "Not dialled" until EstablishConnection finds the installation adopted; each later dial
// replaces the client and its token as one unit, and a call keeps the client it started with. A remote
// operation while not dialled fails with gRPC status Unavailable ("the cloud link is not dialled").
// Transport: TLS verified against the system's trust store (GRPC_DEFAULT_SSL_ROOTS_FILE_PATH overrides
// it, as for any gRPC client), unless USE_TLS is present with a value other than exactly "true", which
// dials in plain text and says so on the console at each dial.
//
// Every unary call goes through one path (call, below): metadata "token" (as at the last dial),
// "version" (VERSION read at each call, "dev" only when absent) and "device_type" "0"; a deadline of
// the earlier of the caller's and now plus CustomTimeout's time for the method; a trace span. The call is
// cancelled (code Cancelled) when the caller's context is cancelled or, but for the calls that move money,
// its stop comes (platform/context/stop.h), also in flight. A call the
// cloud refuses with code 16 (Unauthenticated) marks the register deleted in the store and closes both
// stop signals, and still returns its error.
//
// Command stream: one keeper at a time (its running state covers the 5-s pause between attempts). An
// attempt sets IsSyncingEnabled first and clears it last; it opens the stream only for an adopted,
// downloaded, enabled register, with metadata "token" (read from the store at each opening) and
// "version", and no deadline. Commands are handled one at a time on the keeper's thread, each within
// 30 s, and each is answered. DisableSyncing half-closes the open stream; the keeper ends when the cloud
// then ends it (or after 10 s, when the stream is cancelled from here). The two named ends,
// ErrSyncingDisabled and ErrStreamCanceled, end the keeper; any other end of an attempt is followed by a
// new attempt 5 s later, without limit.
//
// Stop signals: the stream's is made for each attempt before the stream opens, so a DisableSyncing in
// between is not lost; the scheduler's is made by the scheduler (NewIntervalSyncingSignal). Replacing a
// signal and closing it happen under one lock; each closes once.
//
// Stop (the service's stop, after the HTTP server's): no keeper starts from then on; the command in hand
// ends its waits on peers (its context carries the link's stop, platform/context/stop.h), finishes and is
// answered; a command received from then on is answered "stopping" without touching the store; then the
// stream is cancelled and the keeper waited for, until the deadline. Failures of the commands from the
// stop on are not reported.
//
// Thread safety: every public operation may be called from any thread at any time. The destructor (for
// tests; the service never destroys its cloud link) stops the link as Stop does and waits for the keeper
// without a deadline.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/time/time.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/db.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/foundation/CustomTimeout/custom_timeout.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"

// The link names the client, its stream and these messages only by reference here; the units of this
// folder that build and read them include call_path.h, which brings the client and the generated protocol.
namespace grpc {
class ClientContext;
}  // namespace grpc

namespace TarnoEndpointAPI_gRPC {
class CommandRequest;
class Confirmation;
class DepositSpecification;
class EmployeesSchedules;
class PosData;
class PosIntegrationPaymentRequest;
class PosIntegrationRefundRequest;
class PosIntegrationRevertRequest;
}  // namespace TarnoEndpointAPI_gRPC

namespace Tarno_gRPC {
class ExchangeDataStream;
class TarnoEndpointAPIGRPCClient;
}  // namespace Tarno_gRPC

namespace gRPCLogic {

namespace pb = ::TarnoEndpointAPI_gRPC;

// The cloud's refusal of this cash register's token, as the connection probe returns it.
inline constexpr std::string_view kRefusedToken = "Blagajna nima veljavnega zetona";

// Hands one change notice {type, id} to the front ends (the WebSocket hub's broadcast).
using Broadcast = std::function<void(std::string type, std::string id)>;

class CloudLink final : public Seams::CloudLink {
 public:
  CloudLink(std::shared_ptr<DB::DB> db, std::shared_ptr<MutexLock::SharedStatus> mutexLock);
  ~CloudLink() override;
  CloudLink(const CloudLink&) = delete;
  CloudLink& operator=(const CloudLink&) = delete;

  // ---- connection (cloud_link.cpp) ----

  // EstablishConnection (its result not examined), then ConnectGrpcStream.
  void Start(const platform::Context& ctx);
  // The stop of the command stream (see above); true when the keeper has ended by `deadline` (joined), false
  // when it is still at work then (it is left to the process's end). Later calls wait for the keeper again.
  bool Stop(std::chrono::steady_clock::time_point deadline);
  // Nothing unless the stored installation is adopted. Then dials the cloud (lazily: the transport
  // connects in the background) with the stored token, swaps the client in, and runs RefreshDatabase,
  // whose result is not examined. A store failure is returned; a dial that fails is reported and
  // returned, the old client staying.
  platform::Result<void> EstablishConnection(const platform::Context& ctx) override;
  // Sends "Hello"; the reply's text, or "error" without error for any failure but the token refusal
  // (status text exactly kRefusedToken), which fails with an error of exactly that text.
  platform::Result<std::string> SayHelloWorld(const platform::Context& ctx) override;
  // Close the current stop signal of the stream / of the scheduler; nothing before one exists.
  void DisableSyncing() override;
  void DisableIntervalSyncing() override;
  // A fresh stop signal for the interval scheduler, replacing the last: a context that is done once
  // DisableIntervalSyncing runs.
  platform::Context NewIntervalSyncingSignal() override;
  // True while a stream attempt runs.
  bool IsSyncingEnabled() const { return syncingEnabled_.load(); }
  void ClearSyncingEnabled() override { syncingEnabled_.store(false); }

  // The business logic's hooks; each wiring replaces the last.
  void SetHooks(Seams::CloudHooks hooks) override;
  // Where notices go from now on; until set they are dropped.
  void AddWebSocketHub(Broadcast hub);
  // Hands the notice to the hub, when one is set.
  void NotifyFrontEnds(std::string_view type, std::string_view id) override;
  // Whether some employee's "edit_ordered_products" right is limited in time; false until the
  // employees are downloaded.
  bool TimeLimitedPermissionEnabled() override { return timeLimitedPermissionEnabled_.load(); }

  // ---- command stream (stream.cpp) ----

  // Starts the keeper task unless one runs (in an attempt or in its pause); returns at once.
  void ConnectGrpcStream() override;

  // ---- pushes (pushes.cpp) ----
  //
  // A tab change's bytes are written by the business logic's tab pushes, which also decide when it goes,
  // also for the tables the merge opens (the pushOpenedTable hook).

  // One ExchangeMessage whose command type follows from `kind` ("updateTab" 0, "deleteTab" 1,
  // "updateTable" 2, "deleteTable" 3, "issuedBill" 4, "process_payment" 10, "update_buyer" 20,
  // "update_deposit_specification" 21, "update_issued_bill_invoice_note" 22, any other text 0). A failed
  // call is reported and returned; the reply is not read.
  platform::Result<void> SendDataForExchange(const platform::Context& ctx, const std::string& payload,
                                             std::string_view kind) override;
  // Archived open bills, one call with all of them; a failure is reported and returned.
  platform::Result<void> SyncDeletedBillData(const platform::Context& ctx,
                                             const platform::List<DataStructures::DeletedOrderBill>& bills) override;
  // Removed lines; a conversion or call failure is returned unreported.
  platform::Result<void> SendDeletedProductsData(const platform::Context& ctx,
                                                 const platform::List<DataStructures::DeletedProduct>& products);
  // A print job for a printer of another cash register; a failure is reported and returned, not retried.
  platform::Result<void> SendPrintRequest(const platform::Context& ctx,
                                          const DataStructures::PrintRequest& request) override;

  // ---- journals (journals.cpp) ----

  // One sending pass of each journal over the store, with this link's call of the remote method (its
  // metadata and deadline); without a dialled client the pass answers the link's error and keeps every
  // event.
  platform::Result<void> SyncJournalEvents(const platform::Context& ctx) override;
  platform::Result<void> SyncGasStationJournalEvents(const platform::Context& ctx) override;

  // ---- other remote operations (remote.cpp) ----

  // The cloud's view of whether this register is disabled; a failed call is returned unreported.
  platform::Result<DataStructures::CashRegisterStatus> GetCashRegisterStatus(const platform::Context& ctx) override;
  // The cloud's clock in Unix milliseconds; a failed call is returned unreported.
  platform::Result<std::int64_t> GetServerTime(const platform::Context& ctx) override;

  // ---- the card terminal that the cloud drives (terminal.cpp) ----

  // One call each, the reply unjudged; without a dialled client Seams::ErrNoConnection. A failed call is
  // returned unreported.
  platform::Result<pb::Confirmation> TestPosIntegrationConfig(const platform::Context& ctx) override;
  platform::Result<pb::PosData> HandlePosIntegrationPayment(const platform::Context& ctx,
                                                            const pb::PosIntegrationPaymentRequest& request) override;
  platform::Result<pb::PosData> HandlePosIntegrationRefund(const platform::Context& ctx,
                                                           const pb::PosIntegrationRefundRequest& request) override;
  platform::Result<pb::PosData> HandlePosIntegrationRevert(const platform::Context& ctx,
                                                           const pb::PosIntegrationRevertRequest& request) override;

  // ---- issued bills changed by the cloud (remote_buyers.cpp) ----

  // The cloud's bill with the buyer on it, stored (merged) before it is returned. A failed call, a
  // refusal (any non-zero code: an error of exactly the cloud's message), or a bill that does not convert
  // is reported and returned, nothing stored; a store failure is returned.
  platform::Result<DataStructures::IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx,
                                                               const std::string& issuedBillUuid,
                                                               const platform::ObjectId& buyerId) override;

  // ---- table reservations (remote_delivery.cpp) ----

  // The cloud's reserved tables, converted; nothing is stored. A failed call is reported and returned.
  platform::Result<platform::List<DataStructures::ResvoReservedTable>> GetResvoReservedTables(
      const platform::Context& ctx) override;

  // ---- buyers (remote_buyers.cpp, the delta page in loaders.cpp) and notices (remote_packaging.cpp) ----

  // A failed call is reported and returned with the empty buyer. Code 0: accepted, the empty buyer and no
  // error. Code 1: the cloud's buyer (converted, synced) with an unreported error of exactly the cloud's
  // message, or, when that buyer does not convert, the empty buyer with the reported conversion error.
  // Any other code: a refusal, the empty buyer with an unreported error of exactly the cloud's message.
  Seams::CreatedBuyer CreateBuyerGrpc(const platform::Context& ctx, const DataStructures::Buyer& buyer) override;
  // The cloud's buyer, synced. A failed call or a reply that does not convert (an empty one included) is
  // reported and returned.
  platform::Result<DataStructures::Buyer> UpdateBuyerGrpc(const platform::Context& ctx,
                                                          const DataStructures::Buyer& buyer) override;
  platform::Result<Seams::BuyersDeltaPage> GetBuyersDeltaPageGrpc(const platform::Context& ctx,
                                                                  std::int64_t changedSince,
                                                                  const std::string& pageToken) override;
  // The cloud's notices in its order; a failed call is reported and returned, a conversion failure
  // returned.
  platform::Result<platform::List<DataStructures::CashRegisterNotice>> GetCashRegisterNoticesArrayGrpc(
      const platform::Context& ctx) override;

  // ---- employee time (remote_other.cpp) ----

  // One logged time event for the cloud, sent only while the cloud-connected flag is set (otherwise
  // success, nothing sent). A failed call is reported and returned.
  platform::Result<void> LogEmployeeTimeEvent(const platform::Context& ctx,
                                              const DataStructures::TimeEvent& event) override;

  // ---- cash-ups (remote_packaging.cpp) ----

  // The cash-up in the cloud's store; a failed call is returned unreported.
  platform::Result<void> CreateOrUpdateDepositSpecification(const platform::Context& ctx,
                                                            const pb::DepositSpecification& deposit) override;
  // Sends `today` (also when empty) and answers the cloud's cash-ups of the day, all converted; nothing
  // is stored. A failed call is reported and returned; a reply that does not convert is returned.
  platform::Result<platform::List<DataStructures::DepositSpecification>> GetDepositSpecificationsArrayGrpc(
      const platform::Context& ctx, const platform::List<DataStructures::DepositSpecification>& today) override;

  // ---- the periodic pass (sync.cpp) and the open-bill merge (merge.cpp) ----
  //
  // The caller's pass runs them in this order: GetBillsFromOtherCashRegistersSync, SyncWithCloud, then,
  // under the business logic's sync lock, its deletions and JoinOpenTabsAndTablesLocalGrpc.

  platform::Result<void> GetBillsFromOtherCashRegistersSync(const platform::Context& ctx) override;
  platform::Result<Seams::ReceivedOpenTabs> SyncWithCloud(const platform::Context& ctx, bool sendToAll) override;
  // Every open table, open bill and split payment of this register for the cloud's picture; every failure
  // is returned unreported. An open bill that does not convert is reported, left out of the request and
  // named in UnsentBillUuids, so that the round's deletion spares it.
  platform::Result<Seams::ReceivedOpenTabs> SendUpdatedOpenTabsAndProcessPayments(const platform::Context& ctx,
                                                                                 bool sendToAll);
  // The time events since the stored watermark for the cloud's; the reply's events and watermark stored.
  platform::Result<void> SyncEmployeeTimeEvents(const platform::Context& ctx);
  // A table it opens for a bill on a table not open here goes to the pushOpenedTable hook (not pushed
  // while the hook is unwired).
  platform::Result<void> JoinOpenTabsAndTablesLocalGrpc(const platform::Context& ctx,
                                                        const platform::List<DataStructures::OrderBill>& bills,
                                                        const platform::List<DataStructures::OpenTable>& tables) override;

  // ---- issued bills to and from the cloud (bill_operations.cpp) ----

  //
  // Failed calls and conversion failures of received or pushed bill lists are reported and returned (the
  // lookup by code leaves its conversion failure to the converter's own report); store failures and the
  // conversion failure of one outgoing bill are returned unreported.

  // The cloud's confirmation of the bill: its code, message and fiscal data, with no error whatever the
  // code. A bill that does not convert, a failed call or fiscal data that are not a JSON object of texts
  // give ConfirmationIssuedBill::Failed() (code -1) beside the error.
  Seams::SentIssuedBill SendIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill) override;
  // The cloud's version of the bill; a refusal (non-zero code) fails, unreported, with the cloud's message
  // as the error's text.
  platform::Result<DataStructures::IssuedBill> SendBillOwnConsumption(const platform::Context& ctx,
                                                                      const DataStructures::IssuedBill& bill) override;
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByCodeFromCloud(
      const platform::Context& ctx, const std::string& billCode) override;
  // The cloud's open bill behind an issued bill; a failed call or a reply that does not convert is
  // reported and returned.
  platform::Result<DataStructures::OrderBill> GetBillByUUID(const platform::Context& ctx,
                                                            const std::string& issuedBillUuid) override;
  // The other registers' issued bills since `since`, page by page (a page of exactly 1000 means another
  // follows, asked from the page's timestamp), each page merged into the store before the next is asked
  // for. Each page's timestamp becomes the stored last sync time only once its bills are merged; an empty
  // page writes nothing. A full page whose timestamp is not past the one asked from stops the download
  // with a reported error. A failure on a later page keeps what the earlier pages stored.
  platform::Result<void> GetBillsFromOtherCashRegisters(const platform::Context& ctx, platform::Time since);
  // The same after the issued bill `lastId` (the zero id: from the start), each page asked after the last
  // bill of the one before. Once a page is merged its last bill's id becomes the stored last sync id and
  // its last edit (the zero time, for a bill from the cloud) the stored last sync time. A full page whose
  // last id is not past the one asked after stops the download with a reported error.
  platform::Result<void> GetBillsFromOtherCashRegistersById(const platform::Context& ctx,
                                                            const platform::ObjectId& lastId);
  // The issued bills changed between `since` and now, in one push (also when there are none).
  platform::Result<void> SendUpdatedBills(const platform::Context& ctx, platform::Time since);
  // Every issued bill the cloud holds, merged into the store.
  platform::Result<void> GetBillsFromCloud(const platform::Context& ctx);

  // ---- buyers by tax number and returnable packaging ----
  // (remote_buyers.cpp, remote_packaging.cpp) Each is one call; a failed call is reported and returned.

  // The cloud's buyer under `taxNumber`; the empty buyer and no error when it holds none (a non-zero code
  // or no buyer in the reply). A buyer that does not convert is reported and returned.
  platform::Result<DataStructures::Buyer> GetBuyerData(const platform::Context& ctx,
                                                       const std::string& taxNumber) override;
  // Sends the movement; once the cloud took it, marks the stored record sent (a record the store does not
  // hold gives the store's ErrNotFound, after the call).
  platform::Result<void> AddReturnablePackaging(const platform::Context& ctx,
                                                const DataStructures::ReturnablePackagingOnBill& packaging) override;
  // The cloud's packaging reports, converted in its order (an empty reply: an empty list); a reply that
  // does not convert is returned unreported. The first four are asked by business unit, the last two by
  // cash register.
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
  // Sends one packaging bill; a bill that does not convert is returned before any call, unreported.
  platform::Result<void> CreateReturnablePackagingIssuedBill(const platform::Context& ctx,
                                                             const DataStructures::IssuedBill& bill) override;

  // ---- delivery platform and reservations ----
  //
  // In remote_delivery.cpp, as the seam says. Each runs under a span named after it; none has a deadline
  // of its own (30 s). A failed call is reported and returned unwrapped. Order answers are converted and
  // written with UpdateWoltOrderBill before they are returned; a conversion failure is returned
  // unreported with nothing written, a failed write is returned as the store gives it.

  platform::Result<DataStructures::WoltMenuFrontend> GetWoltMenu(const platform::Context& ctx) override;
  platform::Result<void> UpdateWoltMenuItems(const platform::Context& ctx,
                                             const platform::List<DataStructures::WoltMenuChangeItem>& items) override;
  platform::Result<void> UpdateWoltMenuOptions(
      const platform::Context& ctx, const platform::List<DataStructures::WoltMenuChangeOption>& options) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltAcceptOrder& accept) override;
  platform::Result<DataStructures::WoltOrderBill> AcceptWoltOrderSelfDelivery(
      const platform::Context& ctx, const DataStructures::WoltAcceptOrder& accept) override;
  // Reads the stored database configuration and the platform configuration of the set in use first; a
  // failed read is returned unreported and nothing is sent.
  platform::Result<DataStructures::WoltOrderBill> RejectWoltOrder(const platform::Context& ctx,
                                                                  const DataStructures::WoltRejectOrder& reject) override;
  platform::Result<DataStructures::WoltOrderBill> ConfirmWoltPreorder(const platform::Context& ctx,
                                                                      const std::string& woltId,
                                                                      platform::Duration duration) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsReady(const platform::Context& ctx,
                                                                       const std::string& woltId) override;
  platform::Result<DataStructures::WoltOrderBill> MarkWoltOrderAsDelivered(const platform::Context& ctx,
                                                                           const std::string& woltId) override;
  // ReplaceWoltOrderBills with the converted answer; its error is returned.
  platform::Result<void> GetActiveWoltOrders(const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::WoltOrderBill>> GetWoltOrdersFromTimestamp(
      const platform::Context& ctx, platform::Time since) override;
  // Remote method GetVenueStatus, with the venue id left empty.
  platform::Result<DataStructures::WoltVenueData> GetWoltVenueData(const platform::Context& ctx) override;
  // Remote method UpdateVenueOnline, with the venue id left empty; the cloud's answer is not read.
  platform::Result<DataStructures::WoltVenueOpeningStatus> UpdateWoltVenueOpeningStatus(
      const platform::Context& ctx, const DataStructures::WoltVenueOpeningStatus& status) override;

  // ---- other remote operations and pushes ----
  //
  // remote_other.cpp: one call each, nothing stored; a failed call is reported and returned unless said
  // otherwise.
  //
  // ErrNoConnection without a call while the cloud-connected flag is clear; the reply unconverted.
  platform::Result<pb::EmployeesSchedules> GetEmployeesSchedules(const platform::Context& ctx,
                                                                 const std::string& weekStart,
                                                                 bool onlyCurrentEmployee,
                                                                 const std::string& requestingEmployeeId) override;
  // A reply with a non-zero `error` is a refusal: it fails, unreported, with the reply's Message as text.
  platform::Result<void> ChargeRoom(const platform::Context& ctx, const DataStructures::ChargeRequest& request) override;
  platform::Result<platform::List<DataStructures::UjpRecipient>> GetUjpRecipients(const platform::Context& ctx,
                                                                                  const std::string& taxNumber) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(
      const platform::Context& ctx) override;
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context& ctx) override;
  // The forecourt's snapshot, sent whatever the cloud-connected flag says (the next minute's replaces one
  // that misses); a failed call is returned unreported.
  platform::Result<void> SendDomsGasStationState(
      const platform::Context& ctx, const CommonLib::DataStructures::DomsGasStationState& state) override;
  //
  // packaging_pushes.cpp: the unsent records in one request (also when none; a failed request reported,
  // nothing marked), then each marked sent in list order; read, conversion and marking failures returned
  // unreported, the first marking failure leaving the later records unsent.
  platform::Result<void> SyncReturnablePackaging(const platform::Context& ctx) override;
  platform::Result<void> SyncReturnablePackagingIssuedBills(const platform::Context& ctx) override;
  // Exchanges split payments with the cloud: the cloud's entries converted, none (a null list) for an
  // empty reply. Conversion and call failures are reported and returned.
  platform::Result<platform::List<DataStructures::ProcessPayments>> SyncProcessPayments(
      const platform::Context& ctx, const platform::List<DataStructures::ProcessPayments>& payments);

  // ---- full refresh (refresh.cpp) ----
  //
  // One refresh at a time (the shared refresh lock, tried without waiting: ErrAlreadyInProgress). It runs
  // on a fresh background context of at most 150 s (`ctx` is not used): drops and lays out the spare
  // catalogue set, fetches the cash register, stops when the cloud's status fails or says disabled, then
  // runs every data-set loader at once into the spare set and waits for them all. The answer lists the
  // labels of the steps and data sets that failed ("CashRegister", "BusinessUnit", "PrinterConfig",
  // "WorkPremises", "Modificators", "PredefinedDiscounts", "Products", "Employees", "PaymentTypes",
  // "VATGroups", "PriceLists", "PriceListItems", "BillsFromCloud"); any label but "BusinessUnit" keeps
  // the current set (before the first download the list is recorded as the installation's errors).
  // Otherwise the sets swap in one write. The first download marks itself, starts the interval hook and
  // the command stream in tasks of their own; a later one gives the open bills new identities when the
  // business unit's EnableSync changed. Then every start-up hook runs; the first error is returned.
  // Takes no sync lock: the route that starts it holds it.
  platform::Result<platform::List<std::string>> RefreshDatabase(const platform::Context& ctx) override;

  // ---- data-set loaders (loaders.cpp) ----
  //
  // Each fetches one data set with one remote call and writes it with one store operation into the
  // catalogue set `database` (counters and buyers: into the shared buckets). A failed call is reported
  // and returned, nothing written; a conversion failure writes nothing. Empty replies: ErrEmptyDocument
  // for work premises, warehouses, employees, payment types, quick payment types (also when switched
  // off), tax rates, products, display groups, price lists and price-list items; ErrNotFound for printer
  // configurations; success with nothing written for modificators, predefined discounts and supergroups.

  // Stores the cash register (and tags error reports with it); its PrinterId.
  platform::Result<platform::ObjectId> GetCashRegisterGrpc(const platform::Context& ctx, const std::string& database);
  // The same record, tagged, not stored.
  platform::Result<DataStructures::CashRegisterWithBusinessUnit> GetCashRegisterFullDataGrpc(
      const platform::Context& ctx);
  platform::Result<void> GetWorkPremisesGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetHotelRoomsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetWarehousesGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetTableColorConfiguration(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetModificatorsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetReturnablePackagingConfiguration(const platform::Context& ctx,
                                                             const std::string& database);
  platform::Result<void> GetPrinterConfigsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetLogos(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetCashRegisterConfig(const platform::Context& ctx, const std::string& database);
  // Then recomputes TimeLimitedPermissionEnabled from the set's employees.
  platform::Result<void> GetEmployeesGrpc(const platform::Context& ctx, const std::string& database);
  // SortIndex is each payment type's position in the reply.
  platform::Result<void> GetPaymentTypesGrpc(const platform::Context& ctx, const std::string& database);
  // Its payment types in SortIndex order, equal indexes in the reply's order.
  platform::Result<void> GetQuickPaymentTypesGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetPredefinedDiscountsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetVATGroupsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetProductsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetCertificate(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetSupergroupDisplayGroupsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetProductDisplayGroupsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetPriceListsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetPriceListItemsGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetTipsConfiguration(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetCourseMenuConfiguration(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetWoltConfiguration(const platform::Context& ctx, const std::string& database);
  // Every page from changed-since 0; deleted buyers are not written (nor removed). Then the stored buyers'
  // names and addresses onto the open bills. `database` is not used.
  platform::Result<void> GetBuyersGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetIntegrationsConfig(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetDepositSpecificationConfigurationGrpc(const platform::Context& ctx,
                                                                  const std::string& database);
  // Today's cash-ups as the cloud holds them.
  platform::Result<void> GetDepositSpecificationGrpc(const platform::Context& ctx, const std::string& database);
  // Replaces the set's notices, by none when the cloud has none.
  platform::Result<void> GetCashRegisterNoticesGrpc(const platform::Context& ctx, const std::string& database);
  platform::Result<void> GetResvoConfiguration(const platform::Context& ctx, const std::string& database);
  // Each pulled counter raises the stored one of its type, key and year to the higher value.
  platform::Result<void> GetCounters(const platform::Context& ctx);
  // Not part of the refresh.
  platform::Result<void> GetWebConfigGrpc(const platform::Context& ctx, const std::string& database);

  // TimeLimitedPermissionEnabled from the employees of `database`: set when some employee's group limits
  // "edit_ordered_products" in time ("enabled_for_limited_time"), under the shared lock of that flag. A
  // failed read is returned and leaves the flag as it was.
  platform::Result<void> setTimeLimitedPermissionEnabledGlobalVariable(const platform::Context& ctx,
                                                                      const std::string& database);

 private:
  static constexpr std::string_view kSpanType = "gRPCLogic";

  // The client of the last dial with the token it was dialled with.
  struct Link {
    std::shared_ptr<Tarno_gRPC::TarnoEndpointAPIGRPCClient> client;
    std::string token;
  };

  // What a command handler produced: its answer data and its notice (none when a part is empty).
  struct CommandResult {
    std::string data;
    std::string noticeType;
    std::string noticeId;
  };

  // ---- the unary call path (cloud_link.cpp) ----

  // Calls `op` (a unary operation of the client) for the remote method `method` as the header says.
  template <class Reply, class Request>
  platform::Result<Reply> call(const platform::Context& ctx, std::string_view method,
                               platform::Result<Reply> (Tarno_gRPC::TarnoEndpointAPIGRPCClient::*op)(
                                   grpc::ClientContext&, const Request&),
                               const Request& request);  // call_path.h
  // Metadata and deadline of one unary call, and its span.
  platform::tracing::ActiveSpan stampCall(const platform::Context& ctx, std::string_view method,
                                          const std::string& token, grpc::ClientContext& context);
  // The reaction to code 16.
  void afterFailedCall(const platform::Context& ctx, const platform::Error& err);
  static platform::Error notDialled();
  // Whether the caller's stop ends a call of `method` in flight: not for the calls that move money at the
  // peer (a card payment at the terminal, a hotel room charge), whose effect can't be taken back or sent
  // again once they are out; they keep to their deadline.
  static bool endsAtTheStop(std::string_view method);

  // ---- the stream (stream.cpp) ----

  void keep();
  // Whether Stop has run.
  bool stopping();
  // One attempt; always ends with an error (the plain end of the stream included).
  platform::Result<void> StartGrpcStream(const platform::Context& ctx);
  platform::Result<void> receiveDataFromSync(Tarno_gRPC::ExchangeDataStream& stream, const std::atomic<bool>& cancelled);
  // A fresh stop signal for the stream, replacing the last: done once DisableSyncing runs.
  platform::Context newStreamStopSignal();

  // ---- commands (dispatch.cpp, bill_commands.cpp) ----
  //
  // Every handler takes the command's context and payload and returns its answer data and notice, or
  // its failure, whose text the answer carries; a step that the command may skip on purpose (a hook not
  // wired, a lookup whose miss is no failure) is a success.

  // Handles one command and answers it on `stream`.
  void handleReceivedData(const pb::CommandRequest& command, Tarno_gRPC::ExchangeDataStream& stream);
  platform::Result<CommandResult> dispatch(const platform::Context& ctx, const pb::CommandRequest& command);
  platform::Result<CommandResult> updateTab(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> deleteTab(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> updateTable(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> deleteTable(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> issueBill(const platform::Context& ctx, const std::string& payload);
  // These two read no payload; they take it to share the handlers' shape.
  platform::Result<CommandResult> refreshAll(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> updateDataOnCashRegister(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> processPayment(const platform::Context& ctx, const std::string& payload);
  // ---- print, lookup and record commands ----
  //
  // (print_command.cpp, record_commands.cpp) Each ends at its first failure, without a notice.
  // Payloads that do not decode are reported here; store and converter failures by their own code.

  // Prints a job relayed by the cloud on a printer of this installation, at most once per job uuid (the
  // process-wide print-request cache, waited on up to 3 s): data "OK" after printing, "\"OK\"" (the JSON
  // text) for a job printed before, none otherwise. The cache entry is unlocked before this returns, and
  // confirmed only after the printer service accepted the job.
  platform::Result<CommandResult> printCommand(const platform::Context& ctx, const std::string& payload);
  // A JSON array of issued-bill uuids; data: IssuedBillEorArray of the stored Slovenian ones, in order.
  platform::Result<CommandResult> requestEorForUuids(const platform::Context& ctx, const std::string& payload);
  // The latest issued bill of the identifier (upper-cased) as an IssuedBill message; none when none.
  platform::Result<CommandResult> requestBillDataByIdentifier(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> logEmployeeTimeEvent(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> deleteEmployeeTimeEvent(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> woltOrderCreated(const platform::Context& ctx, const std::string& payload);
  // Stores the order; a confirmed pre-order that goes from acknowledged or received into production is
  // printed through the printWoltOrder hook (skipped while the hook is unwired).
  platform::Result<CommandResult> woltOrderUpdated(const platform::Context& ctx, const std::string& payload);
  // Stores the buyer and puts it on the open bills; sends its own notice "refreshAll" with an empty id.
  platform::Result<CommandResult> updateBuyer(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> updateDepositSpecification(const platform::Context& ctx, const std::string& payload);
  platform::Result<CommandResult> handleUpdateIssuedBillInvoiceNote(const platform::Context& ctx,
                                                                    const std::string& payload);

  // Keeps the lines whose removal here came before their last edit.
  platform::List<DataStructures::OrderProducts> withoutRemovedLines(const platform::Context& ctx,
                                                                   platform::List<DataStructures::OrderProducts> lines);

  // ---- the full refresh (refresh.cpp, loaders.cpp) ----

  // The refresh's steps from the fetch of the cash register on, with the refresh lock held.
  platform::Result<platform::List<std::string>> refreshLocked(const platform::Context& ctx);
  // Calls `method` with an empty request; a failure is reported and returned.
  template <class Reply, class Request>
  platform::Result<Reply> fetch(const platform::Context& ctx, std::string_view method,
                                platform::Result<Reply> (Tarno_gRPC::TarnoEndpointAPIGRPCClient::*op)(
                                    grpc::ClientContext&, const Request&));

  const std::shared_ptr<DB::DB> db_;
  const std::shared_ptr<MutexLock::SharedStatus> mutexLock_;
  std::atomic<std::shared_ptr<const Link>> link_;
  std::atomic<std::shared_ptr<const Seams::CloudHooks>> hooks_;
  std::atomic<std::shared_ptr<const Broadcast>> hub_;
  std::atomic<bool> syncingEnabled_{false};
  std::atomic<bool> timeLimitedPermissionEnabled_{false};

  std::mutex signalsMu_;
  platform::CancelFunc disableSyncing_;          // GUARDED_BY(signalsMu_); empty until a stream attempt made one
  platform::CancelFunc disableIntervalSyncing_;  // GUARDED_BY(signalsMu_); empty until the scheduler made one

  // The link's stop as the commands' contexts carry it; done once Stop runs.
  const std::pair<platform::Context, platform::CancelFunc> stopSignal_ = platform::Context::Background().WithCancel();

  std::mutex keeperMu_;
  std::condition_variable keeperWake_;  // the keeper's pause, its end and the end of a command
  bool keeperRunning_ = false;  // GUARDED_BY(keeperMu_)
  bool stopping_ = false;       // GUARDED_BY(keeperMu_); set by Stop
  bool handling_ = false;       // GUARDED_BY(keeperMu_); a command is being handled
  std::thread keeper_;          // GUARDED_BY(keeperMu_)
  std::shared_ptr<Tarno_gRPC::ExchangeDataStream> stream_;  // GUARDED_BY(keeperMu_); the open stream
};

}  // namespace gRPCLogic
