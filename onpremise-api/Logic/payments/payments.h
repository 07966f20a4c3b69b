// Payments: the payments recorded on open bills before they are issued, and the payment providers. It
// owns the process payments on bills, the card-terminal provider (chosen from the register's settings) and
// its payments, reversals and refunds, the card-scheme and cashless-wallet payments, their journal writers
// and the card payment in progress that the front ends poll.
//
// Locks: the payment routes take the core's sync lock where they change bills; the provider in use is
// replaced as one unit while requests read it, and the payment in progress has a lock of its own.
//
// It is built with what it uses (PaymentsUses): the store areas it reads and writes, the terminal seam of the
// cloud link (the cloud-driven terminal), the shared status object (whether the cloud is reachable), the
// core's clock, catalogue set, register settings, counters, journal and tab pushes, and issuing (slips and
// the payment types an employee may use). Built once by the root after them; lives until the process ends.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/wallet.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/payments/moje_karte_wire.h"
#include "onpremise-api/services/PaymentProvider/payment_provider.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class IssuedBills;
class Payments;
}  // namespace DB
namespace MutexLock {
class SharedStatus;
}
namespace Seams {
class TerminalsCloud;
}

namespace Logic {

class Clock;
class CatalogueSet;
class RegisterSettings;
class Counters;
class Journal;
struct JournalBill;
class TabPushes;
class Issuing;

// The choice of a card-terminal provider failed on the provider text; the error's text is
// "unsupported pos integration provider - <text>". (Its own text is empty so that the wrapper's is whole.)
inline const platform::Error ErrUnsupportedPosIntegrationProvider = platform::Error::New("");

// What Payments uses; every reference outlives the area (the root builds the area after them).
struct PaymentsUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::IssuedBills& issuedBills;
  DB::Payments& paymentRecords;
  Seams::TerminalsCloud& terminalsCloud;
  MutexLock::SharedStatus& status;
  const Clock& clock;
  CatalogueSet& catalogueSet;
  RegisterSettings& registerSettings;
  Counters& counters;
  Journal& journal;
  TabPushes& tabPushes;
  Issuing& issuing;
};

class Payments : private PaymentsUses {
 public:
  explicit Payments(const PaymentsUses& uses);
  Payments(const Payments&) = delete;
  Payments& operator=(const Payments&) = delete;

  // ---- the card-terminal provider (pos_integration.cpp) ----

  // Chooses the card-terminal provider from the stored cash register: nothing changes before the
  // installation is adopted with its first download done, nor for a disabled register; then "None",
  // "Tandrix" or "Besteron" (exact text) installs a new provider as one unit, any other text fails with
  // ErrUnsupportedPosIntegrationProvider and keeps the provider. Store errors are returned unchanged.
  platform::Result<void> InitPaymentProvider(const platform::Context& ctx);
  // The choice at start-up: a provider text that names no provider is reported and leaves the provider
  // None; any other failure of the choice is reported and returned.
  platform::Result<void> InitPaymentProviderAtStartUp(const platform::Context& ctx);
  // The provider in use; empty until a choice has succeeded.
  std::shared_ptr<PaymentProvider::PaymentProvider> PoSIntegration() const { return posIntegration.load(); }
  // ---- card terminal (card_terminal.cpp) ----
  //
  // The terminal operations on the provider in use, None until a choice has succeeded. A payment or
  // refund whose BillNumber is -1 takes the year's next "pos_integration_numbering" number for its stored
  // slip (the provider still gets -1). Once the terminal's answer is judged the payment in progress gets
  // status 3 (success) or 4 (failure), its type left alone; failures before the terminal (store, counter)
  // leave it as it was. Slips of approved transactions and of refused refunds are stored and printed
  // (the print's outcome is ignored). An approved transaction whose slip can't be stored still succeeds —
  // the money has moved — and the failure is reported, nothing printed.

  // The provider's diagnosis.
  platform::Result<void> GetPosDiagnosis(const platform::Context& ctx);
  // The provider's reconciliation of `reconciliationType` (the configuration is not read); the reports'
  // reconciliation printout and preview ask it.
  platform::Result<DataStructures::ReconciliationPOIResponse> GetPosReconciliation(
      const platform::Context& ctx, const DataStructures::PosIntegrationConfiguration& configuration,
      const std::string& reconciliationType);
  // A card payment: success is a slip of status 3; a provider error is returned as it is, any other
  // refusal as PAYMENT_FAILED. Store reads fail as they come; a counter failure is PAYMENT_FAILED.
  platform::Result<DataStructures::PosPaymentData> SendPaymentToPos(const platform::Context& ctx,
                                                                    const DataStructures::CardPaymentRequest& request);
  // A refund: success is a slip of status 3. A refused refund keeps and prints its slip and answers its
  // card-terminal data with PAYMENT_FAILED (Err); other failures answer no data.
  struct PosRefund {
    std::optional<DataStructures::PosPaymentData> Data;
    platform::Error Err;
  };
  PosRefund SendSaleRefundToPos(const platform::Context& ctx, const DataStructures::CardPaymentRequest& request);
  // Reverses the payment `paymentUuid` whose terminal transaction is `transactionId`: success is a slip of
  // status 6, stored under the request's BillNumber; any failure is PAYMENT_FAILED.
  platform::Result<void> SendReversalToPos(const platform::Context& ctx, const std::string& transactionId,
                                           DataStructures::CardPaymentRequest request, const std::string& paymentUuid);
  // Does nothing; the front ends still call it.
  platform::Result<void> RemoveLastPayment(const platform::Context& ctx);
  // The payment in progress as it stands.
  platform::Result<DataStructures::PaymentInProgress> CheckPaymentStatus(const platform::Context& ctx);

  // ---- payment types and process payments on bills (process_payments.cpp) ----
  //
  // The split payments of an open bill, one record per payment type, each change pushed to the cloud in
  // the background as a process-payment message ("process_payment") and additions and single deletions
  // journalled. Adding, deleting and replacing records of the acting employee are refused with
  // ErrCantIssueBill (code 122) or ErrDisabledPaymentTypesOnBill (code 110, a type outside the group's).
  // Record changes are serialised within the process, so two first amounts of one type on one bill made
  // at once end as one record holding both.

  // The payment types of the catalogue set in use.
  platform::Result<platform::List<DataStructures::PaymentType>> GetPaymentTypes(const platform::Context& ctx);
  // The quick-payment setting of the set in use; none stored is the empty, disabled setting.
  platform::Result<DataStructures::QuickPaymentTypesConfig> GetQuickPaymentTypes(const platform::Context& ctx);
  // The bill's records joined with their payment types.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> GetProcessPayments(
      const platform::Context& ctx, const std::string& billUuid);
  // Adds `amount` to the bill's record of the type (created on the first amount; `customData`, when
  // given, replaces the record's); the bill's records afterwards.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> CreateProcessPayment(
      const platform::Context& ctx, const std::string& billUuid, const platform::ObjectId& paymentTypeId,
      std::int64_t amount, const std::optional<platform::Map<std::string>>& customData);
  // Replaces the process payments of the issued bill `billUuid` with `paymentTypes` (each filed under
  // `billUuid`), which must add up to the bill's total; on any failure nothing changes.
  platform::Result<void> UpdatePaymentsOnBill(const platform::Context& ctx,
                                              platform::List<DataStructures::ProcessPayments> paymentTypes,
                                              const std::string& billUuid);
  // Removes the bill's record of the type (the store's not-found when it has none); the records left.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> DeleteProcessPayment(
      const platform::Context& ctx, const platform::ObjectId& paymentTypeId, const std::string& billUuid);
  // The integration payment in progress.
  DataStructures::PaymentInProgress GetPaymentStatus(const platform::Context& ctx);
  // Deletes the bill's record of every unprocessed entry of `processPayments` (read before a charge);
  // failures are ignored.
  void deleteUnprocessedPayments(const platform::Context& ctx, const std::string& billUuid,
                                 const platform::List<DataStructures::ProcessPayments>& processPayments);
  // Serialises this process's changes of process-payment records.
  std::mutex processPaymentsMu;

  // ---- card-scheme payments (moje_karte.cpp) ----

  // The card scheme's client. Each call opens a span named after itself and POSTs JSON to the settings'
  // URL (one trailing "/" cut) with a Basic credential of Username and Password, under Http::Call's
  // 30 s deadline (or the context's, when earlier). No settings: ErrMyCardsConfigNotFound, with nothing
  // sent. A transport failure, or a 200 reply that does not decode, is reported and returned; any other
  // status is ErrHttpRequestFailed and its body is not read. A decoded reply is returned whatever its
  // result code: reading that is the caller's business. Neither the credential nor the card code goes
  // into an error text. Safe from any thread; they touch no shared state.

  // The card's balance ("/APIPayment/Info").
  platform::Result<DataStructures::MojeKarteInfoResponse> GetMojeKarteBalance(
      const platform::Context& ctx, const std::string& ccNo,
      const std::optional<DataStructures::MyCardsConfig>& myCardsConfig);
  // A capture of `amount` (main currency units) with the reference `refId` ("/APIPayment/Capture").
  platform::Result<DataStructures::MojeKarteCaptureResponse> SendPaymentToMojeKarte(
      const platform::Context& ctx, const std::string& ccNo,
      const std::optional<DataStructures::MyCardsConfig>& myCardsConfig, double amount, const std::string& refId);
  // The same capture with `amount` negated: money back to the card.
  platform::Result<DataStructures::MojeKarteCaptureResponse> SendReversalToMojeKarte(
      const platform::Context& ctx, const std::string& ccNo,
      const std::optional<DataStructures::MyCardsConfig>& myCardsConfig, double amount, const std::string& refId);

  // Card-scheme payments on bills (moje_karte_payments.cpp). Each sets the payment in progress (type: the
  // payment type id) while it runs; the payment and the reversal leave it idle, the refund leaves its
  // outcome. None pushes to the cloud or journals: the open-bill sync carries the changed records. A card
  // the scheme refuses answers "MK INVALID CARD" (-12), "MK INSUFFICIENT FUNDS" (-6, payment only) or
  // PAYMENT_FAILED. Safe from any thread; the scheme calls are made without holding any lock of the business logic.

  // Charges the card with the bill's unprocessed record of the type and marks it processed, its
  // PaymentUuid the capture's reference (the key of the stored slip). A negative record is refused
  // (ErrNegativeSaleNotEnabled). Any failure removes the record; a refusal of the card (balance or
  // capture) removes the bill's other unprocessed records too. A charge the scheme took whose recording
  // then fails is given back at the scheme; the record is kept when that does not succeed.
  platform::Result<void> MojeKarteIntegrationPayment(const platform::Context& ctx, const std::string& billUuid,
                                                     const platform::ObjectId& paymentTypeId,
                                                     const std::string& cardCode);
  // Gives the bill's card-scheme record of the type back to the card and records the reversal on it. A
  // record already reversed is refused with REVERSAL_FAILED. A failure before the scheme took the
  // reversal removes the record of an issued bill and leaves an open bill's alone; once it took it, the
  // reversal is recorded even when the balance query fails (reported).
  platform::Result<void> MojeKarteIntegrationReversal(const platform::Context& ctx, const std::string& billUuid,
                                                      const platform::ObjectId& paymentTypeId,
                                                      const std::string& cardCode);
  // Puts `paymentType`'s Amount back on the card, stores and prints the slip. The scheme's settings come
  // from the stored payment type `paymentTypeId`, never from the record, and the acting employee must
  // be allowed to take payments of it. A print failure after the money moved: ErrPrintingFailed.
  platform::Result<void> MojeKarteIntegrationRefund(const platform::Context& ctx,
                                                    const platform::ObjectId& paymentTypeId,
                                                    const std::string& cardCode,
                                                    const DataStructures::ProcessPaymentsFrontend& paymentType);

  // ---- cashless wallet payments (kastrel_cashless.cpp) ----
  //
  // The wallet service's client. The base address is KASTREL_CASHLESS_API_BASE_URL when set and not empty,
  // else kKastrelCashlessDefaultBase; one trailing "/" is cut. Every call sends the device key in
  // "X-Device-Key" (never in a message or a report), goes through Http::Call (30 s deadline, transport
  // failures reported) and runs under a span named after it. An empty device key fails at once with
  // ErrKastrelCashlessConfigNotFound. A reply that is 200 but does not decode is reported and returned.
  // Amounts are money (6 implied decimals), sent as they are. Safe from any thread; no shared state.

  static constexpr std::string_view kKastrelCashlessDefaultBase =
      "https://cashless.tarno.cloud/api/cashless_integration/v1";
  // The base the calls use now (read from the environment on every call).
  static std::string KastrelCashlessBaseUrl();

  // The holder's balances per value type. An empty RFID: ErrKastrelCashlessRfidNotValid; 404:
  // ErrKastrelCashlessHolderNotFound; other non-200 statuses as mapKastrelCashlessError.
  platform::Result<DataStructures::KastrelCashlessBalancesResult> GetKastrelCashlessBalances(
      const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid);
  // Takes `amount` of `valueTypeCode` ("CASH" when empty) from the holder, the bill UUID as external id.
  // The service books one charge per idempotency key, however often it is sent.
  platform::Result<DataStructures::KastrelCashlessLedgerResult> ChargeKastrelCashless(
      const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid,
      const std::string& valueTypeCode, std::int64_t amount, const std::string& billUuid,
      const std::string& idempotencyKey);
  // Gives `amount` to the holder (a refund), `externalId` as external id.
  platform::Result<DataStructures::KastrelCashlessLedgerResult> FundKastrelCashless(
      const platform::Context& ctx, const std::string& deviceKey, const std::string& rfid,
      const std::string& valueTypeCode, std::int64_t amount, const std::string& externalId,
      const std::string& idempotencyKey);
  // Undoes the wallet transaction; its key is `transactionId` + ":reverse", so a retry never books twice.
  platform::Result<DataStructures::KastrelCashlessLedgerResult> ReverseKastrelCashless(
      const platform::Context& ctx, const std::string& deviceKey, const std::string& transactionId,
      const std::string& billUuid);
  // The error of a non-200 wallet reply: 401, 403, 404 and 422 with code 6 or 9 give their named errors;
  // anything else ErrKastrelCashlessPaymentFailed followed by ": " and the reply's message (none when the
  // body does not decode).
  static platform::Error mapKastrelCashlessError(std::string_view body, int status);

  // Wallet payments on bills (kastrel_cashless_payments.cpp). The three bill operations set the payment
  // in progress (Started, ReversalStarted, RefundInProgress with the payment type id) and fail with
  // ErrNoConnection, nothing else done, while the cloud link is down; none checks a permission except
  // the refund, pushes or journals. The payment and the reversal leave the status idle on the way out.
  // A charge or reversal the wallet accepted is never left without a record on the bill: when recording
  // it fails, the payment's charge is reversed at the wallet and the process payment deleted only once
  // that reversal succeeded (else kept, and the failure reported); an accepted reversal keeps its record.
  // A charge whose outcome is unknown (no answer, a reply that does not decode) keeps its process
  // payment, whose PaymentUuid is the charge's idempotency key, so a retry cannot book twice.

  // Pays the bill's process payment of `paymentTypeId` from the wallet of `rfid`; a negative amount is
  // refused (ErrNegativeSaleNotEnabled). On a refusal the bill's unprocessed process payments go.
  platform::Result<void> KastrelCashlessIntegrationPayment(const platform::Context& ctx, const std::string& billUuid,
                                                           const platform::ObjectId& paymentTypeId,
                                                           const std::string& rfid);
  // Reverses the wallet payment recorded on the bill's process payment of `paymentTypeId` (an open or an
  // issued bill). A payment already reversed is refused with ErrKastrelCashlessNotReversible.
  platform::Result<void> KastrelCashlessIntegrationReversal(const platform::Context& ctx, const std::string& billUuid,
                                                            const platform::ObjectId& paymentTypeId);
  // Gives the amount of `paymentType` back to the wallet of `rfid`. The payment type (and its device key)
  // is the stored one of `paymentTypeId`, never the body's; the caller must be allowed to take payments
  // of it (mayTakeProcessPayment). Only a slip is stored.
  platform::Result<void> KastrelCashlessIntegrationRefund(const platform::Context& ctx,
                                                          const platform::ObjectId& paymentTypeId,
                                                          const std::string& rfid,
                                                          const DataStructures::ProcessPaymentsFrontend& paymentType);
  // Removes every process payment of the bill after reversing its wallet charges, and pushes one delete
  // per removed record. A wallet record whose charge could not be reversed stays, and its failure is the
  // answer; a bill without process payments wipes fine.
  platform::Result<void> DeleteAllProcessPayments(const platform::Context& ctx, const std::string& billUuid);
  // What reversing a bill's wallet charges left: the payment types whose records must stay (their charge
  // still stands) and the first failure.
  struct CashlessWipe {
    std::vector<platform::ObjectId> Kept;
    platform::Error Err;
  };

  // ---- card-terminal payments on bills (terminal_payments.cpp) ----
  //
  // A bill's process payment of a payment type charged, reversed or refunded on the card terminal through
  // the terminal operations above; the payment in progress shows the work (started, reversal started,
  // refund in progress, then succeeded or failed) and is idle again on every way out. Outcomes are recorded
  // on the process payment only (the periodic sync carries them to the cloud); nothing is journalled.
  // Refunds and reversals apply CreateProcessPayment's checks to the acting employee before the terminal
  // is called. Payment types are always those of the store. Safe from any thread; two operations at once
  // overwrite each other's payment in progress.

  // Charges the bill's process payment of `paymentTypeId`; a negative amount is a sale refund of its
  // absolute value where the register allows negative bills (else ErrNegativeSaleNotEnabled). A refused
  // charge removes the process payment and every other unprocessed one of the bill. A charge the terminal
  // accepted but that cannot be recorded is reversed at the terminal; the process payment is removed only
  // once that reversal succeeded.
  platform::Result<void> PosIntegrationPayment(const platform::Context& ctx, const std::string& billUuid,
                                               const platform::ObjectId& paymentTypeId);
  // Reverses the terminal charge of an open bill's process payment (its amount plus the whole-number
  // custom-data "tip_amount"), falling back to a refund when the terminal refuses the reversal. A record
  // without terminal data, or a register without the terminal, succeeds untouched. A payment whose
  // PaymentUuid names an approved reversal or refund slip is refused with REVERSAL_FAILED.
  platform::Result<void> PosReversalPayment(const platform::Context& ctx, const std::string& billUuid,
                                            const platform::ObjectId& paymentTypeId);
  // The same for the issued bill `billUuid` (process payments rebuilt by CreateProcessPaymentsFromIssuedBill):
  // the amount adds the bill's packaging deposit and returned packaging when packaging is enabled, never
  // the tip; a "Tandrix" register's fallback refund leaves out the tip on the stored slip.
  platform::Result<void> PosReversalPaymentOnIssuedBill(const platform::Context& ctx, const std::string& billUuid,
                                                        const platform::ObjectId& paymentTypeId);
  // Rebuilds the process payments of the issued bill `billUuid` from its payment lines (hidden and
  // negative lines left out; lines of one type summed, tips added unless included as products), each
  // replacing the record of its type; the bill's records afterwards.
  platform::Result<platform::List<DataStructures::ProcessPaymentsFrontend>> CreateProcessPaymentsFromIssuedBill(
      const platform::Context& ctx, const std::string& billUuid);

  // ---- the card payment in progress (pos_integration.cpp) ----

  // The card payment in progress, as served to the front ends.
  DataStructures::PaymentInProgress GetPaymentInProgress();
  void SetPaymentInProgress(DataStructures::PaymentInProgress value);
  // Sets only the status; the type stays (both under the one lock).
  void SetPaymentStatus(std::int64_t status);

 private:
  // The employee acting in `ctx` may take payments of `paymentTypeId` (the nil id: only the 122 check);
  // answers that employee as read from `database`.
  platform::Result<DataStructures::Employee> mayTakeProcessPayment(const platform::Context& ctx,
                                                                   const std::string& database,
                                                                   const platform::ObjectId& paymentTypeId);
  // Journal writers of process payments ("order_process_payment_created" / "..._deleted") on the open bill
  // as the payment's trigger read it.
  void createJournalOrderProcessPaymentAdded(const platform::Context& ctx, const JournalBill& bill,
                                             const platform::Time& at, const platform::ObjectId& paymentTypeId,
                                             std::int64_t amount);
  void createJournalOrderProcessPaymentDeleted(const platform::Context& ctx, const JournalBill& bill,
                                               const platform::Time& at, const platform::ObjectId& paymentTypeId,
                                               std::int64_t amount);
  void createJournalOrderProcessPayment(const platform::Context& ctx, const JournalBill& bill, const platform::Time& at,
                                        std::string_view action, const platform::ObjectId& paymentTypeId,
                                        std::int64_t amount);
  // Tells the other registers in the background that the bill's record of the type is gone.
  void pushProcessPaymentDeleted(const std::string& billUuid, const platform::ObjectId& paymentTypeId);
  // Reverses the wallet charge of each of `payments` (the bill's records) that holds one, each failure
  // reported. Records already reversed, and records of other kinds, are left alone.
  CashlessWipe reverseChargedCashlessPayments(const platform::Context& ctx, const std::string& billUuid,
                                              const platform::List<DataStructures::ProcessPayments>& payments);

  std::mutex paymentInProgressMutex;
  DataStructures::PaymentInProgress paymentInProgress;
  // Replaced as one unit while requests read it.
  std::atomic<std::shared_ptr<PaymentProvider::PaymentProvider>> posIntegration;
};

}  // namespace Logic
