// Issuing: turning a paid open bill into a numbered issued bill, and everything that follows from issued
// bills. It owns the issue pipeline (lines joined and taxed, payments turned into payment lines with tips
// and packaging shares, the number, the fiscal code, storing, closing the open bill, sending and
// printing), the confirmation with the tax authority, the receipt data and printouts, the slips, the
// informative invoice (the bill as it would be issued now), the queries and history of issued bills,
// their payment and invoice-note changes, retention, reversals and the issued bill's buyer change.
//
// Locks: issuing runs inside the core's sync lock its route takes until the bill is stored and its open
// bill closed, and gives the lock back before it sends and prints; the changes of issued bills run inside
// the lock for their whole route; the queries and printouts take none. Code that runs inside such a route
// must not take it again. A change of a bill whose first send is still running waits for that send (see
// FirstSends). Journal events, pushes and deposit prints run afterwards as background tasks.
//
// It takes what it uses in its constructor (IssuingUses): the store areas, the cloud link, the print
// dispatcher, the message bundle and the status object, the core's pieces it calls, tabs (closing the open
// bill, the order-number slip) and the forecourt (fuel lines). Built once by the root after them; lives
// until the process ends.
//
// Thread safety: every operation may be called from any number of threads at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/catalogue.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/staff.h"
#include "onpremise-api/DataStructures/wallet.h"
#include "onpremise-api/foundation/Seams/print_dispatcher.h"

namespace DB {
class Schema;
class Configuration;
class Catalogue;
class OpenBills;
class IssuedBills;
class Payments;
class ReportScans;
}  // namespace DB

namespace Seams {
class IssuedBillsCloud;
class Localization;
class PackagingCloud;
class PrintDispatcher;
}  // namespace Seams

namespace MutexLock {
class SharedStatus;
}

namespace google::protobuf {
class Message;
}

namespace PrintService {
class InformativeInvoice;
class PrintedOrder;
class PrintedOrderProduct;
class Receipt;
class WoltPrintedOrder;
}

namespace Logic {

class Forecourt;
class Tabs;

// What issuing answers: the new issued bill's uuid (empty before one was chosen) and the failure, if any.
struct IssueOutcome {
  std::string Uuid;
  platform::Error Err;
};

// The open bill's lines joined for issue, with the bill total, the total without VAT and without discount.
struct JoinedLines {
  std::int64_t Total = 0;
  std::int64_t TotalWithoutVat = 0;
  std::int64_t TotalWithoutDiscount = 0;
  platform::List<DataStructures::IssuedProduct> Products;
};

// An issued line and the key under which equal lines join.
struct CreatedIssuedProduct {
  DataStructures::IssuedProduct Product;
  std::string Key;
};

// The grouped deposit items of issued lines and their total D.
struct PackagingDeposit {
  platform::List<DataStructures::ReturnablePackagingItem> Items;
  std::int64_t Total = 0;
};

// Packaging brought back on an open bill: items for the packaging record, lines for the issued bill, total R.
struct ReturnedPackaging {
  platform::List<DataStructures::ReturnablePackagingItem> Items;
  platform::List<DataStructures::IssuedProduct> Lines;
  std::int64_t Total = 0;
};

// The payment lines of a changed issued bill with the deposit and returned entries split off them.
struct RecomputedPackaging {
  platform::List<DataStructures::PaymentTypeOnBill> PaymentTypes;
  platform::List<DataStructures::PaymentTypeOnBill> Deposits;
  platform::List<DataStructures::PaymentTypeOnBill> Returned;
};

// The split of the deposit D and the returned total R over the payment lines while a bill is issued.
// Share S = D x 100000000 / B of the bill total B with deposit and returns (100 % when B <= 0).
class PackagingSplit {
 public:
  PackagingSplit(std::int64_t deposit, std::int64_t returned, std::int64_t billTotal);
  // Takes the deposit share and R out of `line` (its total_price and tip_amount set) and records the
  // deposit and returned entries. `runningTotal` is B with the tip lines made so far; `tipDeduction` what
  // comes off the line's total before its share is taken (tip-included: the line's tip and the last tip
  // line's VAT; else 0).
  void Take(DataStructures::PaymentTypeOnBill& line, std::int64_t runningTotal, std::int64_t tipDeduction);
  // After the last payment: the deposit entries made to sum exactly to D.
  void Adjust();
  std::int64_t Share() const { return share_; }
  const platform::List<DataStructures::PaymentTypeOnBill>& Deposits() const { return deposits_; }
  const platform::List<DataStructures::PaymentTypeOnBill>& Returned() const { return returned_; }

 private:
  std::int64_t deposit_;
  std::int64_t returned_total_;
  std::int64_t share_;
  platform::List<DataStructures::PaymentTypeOnBill> deposits_;
  platform::List<DataStructures::PaymentTypeOnBill> returned_;
};

// A protective code and its QR text.
struct FiscalCode {
  std::string Code;
  std::string QR;
};

// The register's standing with the tax authority, as the front ends ask for it.
struct FURSState {
  bool Valid = false;
  std::int64_t ValidUntil = 0;  // Unix seconds
};

class Clock;
class SyncLock;
class CatalogueSet;
class Staff;
class Permissions;
class RegisterSettings;
class Counters;
class BusinessDay;
class OneWrite;
class Journal;
class TabPushes;

// What Issuing uses; every reference outlives the area (the root builds the area after them).
struct IssuingUses {
  DB::Schema& schema;
  DB::Configuration& configuration;
  DB::Catalogue& catalogue;
  DB::OpenBills& openBills;
  DB::IssuedBills& issuedBills;
  DB::Payments& paymentRecords;
  DB::ReportScans& reportScans;
  Seams::IssuedBillsCloud& issuedBillsCloud;
  Seams::PackagingCloud& packagingCloud;
  Seams::PrintDispatcher& printer;
  Seams::Localization& localization;
  MutexLock::SharedStatus& status;
  const Clock& clock;
  SyncLock& syncLock;
  CatalogueSet& catalogueSet;
  Staff& staff;
  Permissions& permissions;
  RegisterSettings& registerSettings;
  Counters& counters;
  BusinessDay& businessDay;
  OneWrite& oneWrite;
  Journal& journal;
  TabPushes& tabPushes;
  Tabs& tabs;
  Forecourt& forecourt;
};

class Issuing : private IssuingUses {
 public:
  explicit Issuing(const IssuingUses& uses);
  Issuing(const Issuing&) = delete;
  Issuing& operator=(const Issuing&) = delete;

  // Prints the stored card-terminal slip `slipUuid` on the register's printer when slip printing is on
  // (right after a transaction, `isCopy` false, merchant copies must be on too; otherwise success without
  // printing). A missing slip is the store's not-found; a print failure is reported and answered with the
  // receipt printing text (slip_printouts.cpp).
  platform::Result<void> PrintSlip(const platform::Context& ctx, const std::string& slipUuid, bool isCopy,
                                   bool hasBill, bool cutPaper);
  // Prints the stored card-service slip `slipUuid` (read first); failures as PrintSlip's.
  platform::Result<void> PrintMojeKarteSlip(const platform::Context& ctx, const std::string& slipUuid,
                                            bool cutPaper);

  // ---- the buyer of an issued bill (issued_bill_buyer.cpp) ----

  // Changes the buyer of an issued bill while the acting employee's "change_buyer" right allows it for
  // the bill's age (ErrTimeLimitToChangeBuyerExceeded): through the cloud (ChangeBuyerGrpc), or with
  // `reissue` by issuing a copy with the new buyer (refused with ErrCantIssueBill for an employee barred
  // from issuing). Answers the bill the change produced and journals it.
  platform::Result<DataStructures::IssuedBill> ChangeBuyerOnIssuedBill(const platform::Context& ctx,
                                                                       const std::string& issuedBillUuid, bool reissue,
                                                                       const platform::ObjectId& buyerId);

  // ---- journal writer of the issued bill's buyer (journal_writers_issued_buyer.cpp) ----

  // ---- issuing (issue_bill.cpp, issued_lines.cpp, issue_packaging.cpp, issue_confirmation.cpp,
  //      fiscal_data.cpp, issuing.cpp) ----
  //
  // Issuing turns a paid open bill into a numbered issued bill: lines joined and taxed, payments turned
  // into payment lines with tips and packaging shares, the paid sum checked, a number drawn, the fiscal
  // code computed, the bill stored, the open bill closed, the bill sent to the cloud and printed. It runs
  // inside the sync lock its route takes until the write that stores and closes is queued; journal events,
  // pushes and deposit prints run afterwards as tasks.

  // Issues the open bill `billUuid` for the employee `employeeId`. The uuid is the new issued bill's,
  // empty when the failure came before it was chosen; a print failure comes with the uuid of a bill that
  // is stored, closed and sent. Under a route that hands the sync lock over (OneWrite::RunHandingOverSyncLock)
  // the lock goes to the next waiter once the one write that stores the bill and closes its open bill is
  // queued, before the disk, the cloud and the printer are waited for.
  IssueOutcome CreateIssuedBill(const platform::Context& ctx, const std::string& billUuid,
                                const platform::ObjectId& employeeId);
  // A payment line of an issued bill with the fields it copies from its payment type; the amounts are the
  // caller's to fill.
  static DataStructures::PaymentTypeOnBill PaymentLineOfType(const DataStructures::PaymentType& type);

  // The issuing pipeline for a bill already complete (numbered, with a new uuid): fiscal codes when the
  // first new payment line is tax-certified, stored as a new issued bill, journalled, sent, drawer,
  // printed (not after a terminal payment unless `reissue`). Fills `bill` in place; any failure is returned.
  platform::Result<void> processAndSendBill(const platform::Context& ctx, const std::string& database,
                                            DataStructures::IssuedBill& bill,
                                            const platform::List<DataStructures::PaymentTypeOnBill>& paymentTypes,
                                            const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
                                            bool reissue);

  // -- joined lines and taxes (issued_lines.cpp) --

  // The open bill's lines joined into issued lines (options first, each at its first occurrence; fuel lines
  // never joined) with the bill's totals over every line that is not stock-only. The first failure to read
  // a product ends the join and is returned.
  platform::Result<JoinedLines> JoinProductsFromOpenTab(const platform::Context& ctx, const std::string& database,
                                                        const DataStructures::OrderBill& bill);
  // One issued line of the catalogue product (its totals left for calculateTaxesForIssuedProduct) and its
  // join key "%s_%d_%d_%s" (product id, unit price used, discount, name). A missing product: "not found".
  platform::Result<CreatedIssuedProduct> CreateIssuedProduct(
      const platform::Context& ctx, const std::string& database, const platform::ObjectId& productId,
      const std::string& productName, std::int64_t qty, std::int64_t originalPrice,
      bool ignoreOnReceiptButCountForStock, std::int64_t discount,
      const std::optional<DataStructures::ReturnablePackagingItem>& returnablePackaging,
      const DataStructures::FreeJSONObject& customData);
  // The line with its totals and both taxes taken from one net amount (truncating integer maths).
  static DataStructures::IssuedProduct calculateTaxesForIssuedProduct(DataStructures::IssuedProduct product);

  // -- returnable packaging and payment-type rules at issue (issue_packaging.cpp) --

  // The deposit of the issued lines: each line with packaging gets its quantity on its own item; the
  // items grouped per packaging and their total D (summed per line, truncated).
  static PackagingDeposit getReturnablePackagingItemsAndTotalPrice(
      platform::List<DataStructures::IssuedProduct>& products);
  // The packaging the customer brought back on the open bill: its items, its lines for the issued bill
  // and its total R (the sum of the lines' totals, negative).
  static ReturnedPackaging returnedPackagingOfOpenBill(const DataStructures::OrderBill& bill);
  // The deposit split over the new payment lines of an issued bill whose payments change (no adjustment).
  platform::Result<RecomputedPackaging> calculateReturnablePackagingData(
      const platform::Context& ctx, const DataStructures::IssuedBill& bill,
      const platform::List<DataStructures::PaymentTypeOnBill>& newPaymentTypes);
  // With code 110 in the employee's group, only the group's enabled payment types; without it, any.
  static bool employeeEnabledBillPaymentTypes(const DataStructures::Employee& employee,
                                              const platform::List<DataStructures::ProcessPaymentsFrontend>& payments);
  static bool employeeEnabledBillPaymentType(const DataStructures::Employee& employee,
                                             const platform::ObjectId& paymentTypeId);

  // -- sending, confirming and printing (issue_confirmation.cpp) --

  // Sends the stored bill to the cloud and marks it by the reply (see the marks table of the issuing
  // design); starts the "issuedBill" push unless `pushToRegisters` is off (a delivery order's bill: the
  // other registers learn of it with the order). A failed call never fails it; only a failed fiscal merge
  // does.
  platform::Result<void> handleIssuedBillConfirmation(const platform::Context& ctx,
                                                      const DataStructures::IssuedBill& bill,
                                                      bool pushToRegisters = true);
  // The receipt, and a second one for a room charge or delivery note; each failure is reported and
  // answered with its fixed message ("Prišlo je do napake pri tiskanju računa" / "... drugega računa"),
  // one the stop caused only answered so (Seams::PrintFailure).
  platform::Result<void> printBillAndCopies(const platform::Context& ctx, const DataStructures::IssuedBill& bill,
                                            bool hasSlip);
  // The hotel room charge of the bill for the client `clientId`.
  static DataStructures::ChargeRequest getChargeRequest(const DataStructures::IssuedBill& bill,
                                                        const platform::ObjectId& clientId);
  // "order_paid" (any other action: "issued_bill_payment_updated") of the open bill `billUuid` for the
  // issued bill as its trigger stored it, with its payment lines before the change (empty for
  // "order_paid"); the business unit is that of the register the trigger took (Journal::journalTrigger).
  void createJournalIssuedBillPaymentChanged(const platform::Context& ctx, const std::string& billUuid,
                                             const platform::Time& at, std::string_view action,
                                             const DataStructures::IssuedBill& bill,
                                             const platform::List<DataStructures::PaymentTypeOnBill>& before);

  // -- fiscal codes (fiscal_data.cpp) --

  // The bill's fiscal data for the register's country: 1 Slovenia, 2 Croatia, none for any other (no
  // error). A failure of the code is reported and returned; the caller then stores nothing.
  platform::Result<std::optional<DataStructures::FiscalizationData>> generateFiscalizationData(
      const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
      const platform::Time& issueTime, const DataStructures::IssuedBill& bill,
      const DataStructures::FURSCertificate& certificate);
  platform::Result<FiscalCode> generateFiscalizationDataCroatia(
      const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
      const platform::Time& issueTime, const DataStructures::IssuedBill& bill,
      const DataStructures::FURSCertificate& certificate);
  // Whether the register's business unit is confirmed with the tax authority, and its certificate's expiry
  // in Unix seconds. No certificate: the store's not-found, unreported.
  platform::Result<FURSState> FURSConfirmation(const platform::Context& ctx);

  // -- single-document printouts (issued_printouts.cpp) --

  // The receipt of the issued bill `billUuid`, then its card-service and card-terminal slips, then (a copy)
  // the copy counted and pushed, then (a fresh payment) the order-number slip. The first failure ends it; a
  // receipt that can't be printed is reported and answered with ErrPrintingFailed.
  platform::Result<void> PrintPrintoutBill(const platform::Context& ctx, const std::string& billUuid, bool isCopy,
                                           bool hasSlip, bool isFreshPayment);
  // The deposit receipt of a packaging record with the bill total and the returned total: items of
  // packaging no longer configured are left out of the lines and the totals; pieces are whole.
  platform::Result<void> PrintReturnablePackaging(const platform::Context& ctx,
                                                  const DataStructures::ReturnablePackagingOnBill& packaging,
                                                  std::int64_t billTotal, std::int64_t returnedTotal);
  // The register's printer beeps as the delivery-platform settings say (their not-found when none).
  platform::Result<void> PrinterBeep(const platform::Context& ctx);

  // Steps of CreateIssuedBill after the fuel lock, whose release wraps them (issue_bill.cpp).
  IssueOutcome issueBill(const platform::Context& ctx, const std::string& database,
                         const DataStructures::OrderBill& bill, const platform::ObjectId& employeeId);

  // ---- receipt data of issued bills (receipt_data.cpp) ----

  // The content of the receipt of a stored issued bill, for the printer service to lay out: the line,
  // tax-summary and payment cells as texts, the printed number and title, and the bill's and business
  // unit's print settings. `businessUnit` is the calling register's; `isTaxPayer` its tax-payer flag
  // (labels and consumption-tax columns only for tax payers); `isCopy` and `hasSlip` go onto the receipt
  // as they are. Reads the bill's tax summary from the store (its errors, not-found included, are
  // returned) and, for a reversal, the bill it reverses: a parent missing from the store leaves the
  // parent reference empty, any other read failure is returned. A failure to encode the fiscal codes is
  // reported and returned.
  platform::Result<PrintService::Receipt> GetIssuedBillData(const platform::Context& ctx,
                                                            const DataStructures::IssuedBill& bill,
                                                            const DataStructures::BusinessUnit& businessUnit,
                                                            bool isTaxPayer, bool isCopy, bool hasSlip);
  // GetIssuedBillData with the bill's tax summary given (`taxes`) instead of read from the store.
  platform::Result<PrintService::Receipt> GetIssuedBillData(const platform::Context& ctx,
                                                            const DataStructures::IssuedBill& bill,
                                                            const DataStructures::BusinessUnit& businessUnit,
                                                            bool isTaxPayer, bool isCopy, bool hasSlip,
                                                            const platform::List<DataStructures::Tax>& taxes);

  // ---- informative invoice (informative_invoice.cpp) ----
  //
  // A pro-forma printout of an open bill for the guest to check before paying: nothing is issued or
  // numbered. The route holds no lock; only the move to the business unit's transfer table takes the
  // sync lock, as every other move of open bills does.

  // Prints the open bill `billUuid` on this register's printer (report type 15) as the joined lines
  // would be issued now, dated now, for the request's employee, then moves it (transferInformativeInvoiceBill).
  // Store reads fail it before anything prints; an encoding failure is reported and returned. The
  // "order_info_receipt_printed" event is queued before printing, so it is written whatever the printer
  // answers; a print failure is reported and answered with ErrPrintingFailed, and the bill stays put.
  platform::Result<void> PrintInformativeInvoice(const platform::Context& ctx, const std::string& billUuid);

  // ---- issued-bill queries and history (issued_bill_queries.cpp) ----

  // The reversal of the issued bill `parentUuid` as a list of one, empty when it was never reversed. The
  // parent's read failure is returned; a parent the caller may not view answers ErrNoPermissionForViewBill.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetReversalBillByParentId(
      const platform::Context& ctx, const std::string& parentUuid);
  // The bills of one printed number ("<unit>-<register>-<number>", any case): the store's, else the
  // cloud's while the link is up, else none. Staff limited to their own bills are refused the number
  // when it holds another's bill (ErrNoPermissionForViewBill).
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& identifier);
  // The stored bill; the store's "not found", or ErrNoPermissionForViewBill for a bill the caller may not view.
  platform::Result<DataStructures::IssuedBill> GetIssuedBillById(const platform::Context& ctx,
                                                                 const std::string& billUuid);
  // The stored bill as a payment change sees it: its total with the deposits charged added and the
  // packaging taken back subtracted. A packaging read failure comes with the bill as stored.
  platform::Result<DataStructures::IssuedBill> GetIssuedBillForUpdatePaymentTypesById(const platform::Context& ctx,
                                                                                      const std::string& billUuid);
  // The other half of the bill's reversal pair as a list of one: a reversal's parent, a reversed bill's
  // reversal. A bill never reversed is "not found"; one the caller may not view ErrNoPermissionForViewBill.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillHistory(const platform::Context& ctx,
                                                                                    const std::string& billUuid);
  // The stored bills of the filter's business days that pass it, newest first. Without
  // PermissionViewHistory only the current business day is searched; a range that starts more than 90
  // days back is ErrIssuedBillsRetention (confirmed bills are kept no longer). Staff limited to their own
  // bills get ErrNoPermissionForViewBill when a bill of another would be answered.
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByFilter(
      const platform::Context& ctx, const DataStructures::Filter& filter);
  // GetIssuedBillsByFilter's answer encoded as the HTTP API answers its list, byte for byte (secrets
  // blanked, answer_secrets.h), with the same failures; each bill is encoded as the walk passes it and
  // dropped, so the day's bills are never held decoded.
  platform::Result<platform::EncodedJSON> GetIssuedBillsByFilterEncoded(const platform::Context& ctx,
                                                                         const DataStructures::Filter& filter);
  // The store's counters of issued bills, reversal bills and bills the cloud has not confirmed yet.
  platform::Result<std::int64_t> GetIssuedBillsCount(const platform::Context& ctx);
  platform::Result<std::int64_t> GetReversalBillsCount(const platform::Context& ctx);
  platform::Result<std::int64_t> GetUnsyncedBillsCount(const platform::Context& ctx);
  // The bills of `bills` that pass `filter`, in their order: employee and payment type (the nil id: any),
  // table (absent: any; the nil id: none), reversal (0 all, 1 reversals, else no reversals), and the total
  // written with two decimals containing the filter's text, commas read as points.
  static platform::List<DataStructures::IssuedBill> applyFilter(const platform::List<DataStructures::IssuedBill>& bills,
                                                                const DataStructures::Filter& filter);

  // ---- reversal bills (reversal_bill.cpp) ----
  //
  // A reversal cancels an issued bill with a second, negated bill that points back to it (parent_id). It
  // runs inside the sync lock its route takes: the already-reversed check relies on no other reversal
  // running beside it. Its journal event runs afterwards as a task.

  // Reverses the stored issued bill `request.UUId` with the request's reason and employee. Refusals (an
  // existing reversal: ErrAlreadyReversed; a parent without payments; the caller's time-limited rights)
  // come before the number is drawn and store nothing. The uuid is the reversal's once it was chosen
  // (empty before). A failure after storing leaves the reversal stored: not yet sent when a payment in
  // progress could not be removed (the resend of unsent bills sends it), neither journalled nor printed
  // when the cloud's answer could not be recorded, and only unprinted when printing failed.
  IssueOutcome CreateReversalBill(const platform::Context& ctx, const DataStructures::IssuedBill& request);

  // ---- payment and invoice-note changes on issued bills (issued_bill_changes.cpp) ----
  //
  // Both run inside the sync lock their routes take; journal events and the note's cloud push run
  // afterwards as tasks. Only the bill's issuer, or staff who see every bill, may change a bill.

  // Replaces the payment lines of the issued bill `modified.UUId` with `modified.PaymentTypes` (its other
  // fields are not read), the packaging deposit and returns shared over them anew. Refusals, before
  // anything is written: ErrNoPermissionForUpdateBill (not the caller's bill), ErrDisabledPaymentTypesOnBill
  // (a type the caller's group does not enable), and under the strict regime (a Croatian register or the
  // integration switch) ErrCantIssueBill for staff barred from issuing and ErrIssuedBillWithoutPaymentTypes
  // for an empty list. In place the bill keeps its uuid and number, its packaging records are rewritten,
  // sent, the bill pushed and printed again; a failure after the payments were stored is returned while
  // the change stays. Under the strict regime the parent is left as it is and a new bill (new id and
  // uuid, next number of the first payment's numbering, copy 0, unconfirmed, no fiscal data of the
  // parent's) is issued with the new payments; the number drawn is spent even when a later step fails.
  platform::Result<void> UpdatePaymentIssuedBills(const platform::Context& ctx,
                                                  const DataStructures::IssuedBill& modified);
  // Stores the new invoice note of the issued bill `billUuid`, stamped with now as its last edit, and
  // answers the bill so changed. The store's not-found for an unknown bill; ErrNoPermissionForUpdateBill
  // for a bill the caller may not change. The journal and the cloud push (when connected) only report.
  platform::Result<DataStructures::IssuedBill> UpdateInvoiceNoteOnIssuedBill(const platform::Context& ctx,
                                                                             const std::string& billUuid,
                                                                             const std::string& invoiceNote);

  // ---- retention purge, future-bill removal and resending (issued_bill_retention.cpp) ----
  //
  // Issued bills stay in the store until the cloud has taken them and they are past retention. None of
  // these takes a lock of its own: the store serialises their writes, and the future-bill removal runs
  // under the sync lock its route takes. The scheduler runs the purge and the resend every three minutes;
  // a resend of the "/sync/" route may run beside the scheduler's, so a bill may be sent twice, and
  // marking it sent twice changes nothing.

  // How long, in calendar days of the machine's zone, a bill the cloud has taken stays in the store, and
  // how many bills one purge deletes at most (a larger backlog goes in the following runs).
  static constexpr int issuedBillRetentionDays = 90;
  static constexpr std::int64_t issuedBillPurgeBatchSize = 2500;

  // Deletes, oldest first and issuedBillPurgeBatchSize at most, the bills the cloud has taken whose time
  // lies more than issuedBillRetentionDays back; unsent bills stay and do not use up the batch. The
  // store's error is returned.
  platform::Result<void> DeleteSyncedBillsOlderThanRetention(const platform::Context& ctx);
  // Sends again every unsent bill whose time lies more than `age` in the past. Any answer of the cloud,
  // whatever its code, marks the bill sent and, for a tax-certified first payment line, merges the
  // cloud's fiscal codes as the first send does; a failed call leaves the bill listed for the next
  // resend. Only a failure to list the unsent bills is returned.
  platform::Result<void> CheckForUnsentIssuedBills(const platform::Context& ctx, platform::Duration age);
  // Removes the bills dated 24 hours or more after now (a wrong clock's), with their index entries and
  // counts. A bill the cloud has not taken yet is kept, listed and counted: it exists nowhere else.
  // The store's error is returned.
  platform::Result<void> DeleteAllFutureBills(const platform::Context& ctx);

 private:
  // handleIssuedBillConfirmation, answering the bill as stored once marked (the bill as given when the
  // marks could not be written and no fiscal merge was due), for the caller that prints it next.
  platform::Result<DataStructures::IssuedBill> confirmIssuedBill(const platform::Context& ctx,
                                                                 const DataStructures::IssuedBill& bill,
                                                                 bool pushToRegisters);
  // printBillAndCopies for the bill as stored and the register as the caller read them; without the
  // register (nullptr) both are read from the store. `known` is what else the caller read for the
  // dispatcher (Seams::PrintFacts); its register, when set, is `cashRegister`.
  platform::Result<void> printBillAndCopies(const platform::Context& ctx, const DataStructures::IssuedBill& bill,
                                            bool hasSlip,
                                            const DataStructures::CashRegisterWithBusinessUnit* cashRegister,
                                            const Seams::PrintFacts& known = {});
  // GetIssuedBillData's receipt from the tax summary `taxes`.
  platform::Result<PrintService::Receipt> receiptData(const platform::Context& ctx,
                                                      const DataStructures::IssuedBill& bill,
                                                      const DataStructures::BusinessUnit& businessUnit,
                                                      bool isTaxPayer, bool isCopy, bool hasSlip,
                                                      const platform::List<DataStructures::Tax>& taxes);
  // PrintPrintoutBill for the bill as stored and the register as the caller read them, handing the
  // dispatcher what the caller read (`known`). The tax summary is made from the lines of the bill in hand,
  // which are the stored ones.
  platform::Result<void> printReceipt(const platform::Context& ctx, const DataStructures::IssuedBill& bill,
                                      const DataStructures::CashRegisterWithBusinessUnit& cashRegister, bool isCopy,
                                      bool hasSlip, bool isFreshPayment, const Seams::PrintFacts& known = {});
  // The checks and the walk of the filter search: keep(bill) for each bill of the filter's days that
  // passes it, in the store's order, or in its reverse after reserve(bytes) when `reserve` is given
  // (DB::ReportScans::VisitIssuedBillsBackward). The walk's failure, then ErrNoPermissionForViewBill for
  // a bill the caller may not view, fail it after keep has seen the bills.
  platform::Result<void> visitFilteredBills(const platform::Context& ctx, const DataStructures::Filter& filter,
                                            const std::function<void(std::size_t)>* reserve,
                                            const std::function<void(DataStructures::IssuedBill&&)>& keep);
  // Issues a copy of the issued bill numbered by its first payment type (ErrIssuedBillWithoutPaymentTypes
  // when it has none), under a new uuid, dated now, as this cash register's, with the buyer `buyerId`
  // (none for the nil id), through the issuing pipeline as a reissue. The source bill stays as it is.
  platform::Result<DataStructures::IssuedBill> duplicateIssuedBill(
      const platform::Context& ctx, const std::string& database, const std::string& issuedBillUuid,
      const platform::ObjectId& buyerId, const DataStructures::CashRegisterWithBusinessUnit& cashRegister);

  // "issued_bill_buyer_updated" on the open bill `bill` came from, through createJournalEventWithIssuedBillPassedIn.
  void createJournalIssuedBillBuyerUpdated(const platform::Context& ctx, const DataStructures::IssuedBill& bill,
                                           const platform::Time& at,
                                           const std::optional<DataStructures::BuyerOnBill>& before,
                                           const std::optional<DataStructures::BuyerOnBill>& after);
  // One item per packaging id: the first item's uuid and unit price, summed quantity, its total; no name.
  static platform::List<DataStructures::ReturnablePackagingItem> GroupReturnablePackagingItems(
      const platform::List<DataStructures::ReturnablePackagingItem>& items);
  platform::Result<FiscalCode> generateFiscalizationDataSlovenia(
      const platform::Context& ctx, const DataStructures::CashRegisterWithBusinessUnit& cashRegister,
      const platform::Time& issueTime, const DataStructures::IssuedBill& bill,
      const DataStructures::FURSCertificate& certificate);
  // Encodes `message` (a failure reported and returned) and prints it on `printerId` in the request's
  // locale; the dispatcher's answer is returned as it is.
  platform::Result<void> printDocument(const platform::Context& ctx, const google::protobuf::Message& message,
                                       std::int64_t reportType, const platform::ObjectId& printerId);
  // The printer-service encoding of `message`; a failure is reported and returned.
  platform::Result<std::string> encodeDocument(const platform::Context& ctx, const google::protobuf::Message& message);
  // When the business unit says "print_and_transfer" and its transfer table is a table of the premises:
  // the bill's unprinted lines count as printed (skipped by the user) and the bill moves to that table
  // under a new uuid. Any other setting, or a table the premises lack, leaves the bill and succeeds.
  platform::Result<void> transferInformativeInvoiceBill(
      const platform::Context& ctx, const std::string& billUuid,
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister);
  // The printer-service message of the informative invoice of `bill`, its lines joined as `joined`.
  static PrintService::InformativeInvoice buildInformativeInvoice(
      const DataStructures::OrderBill& bill, const JoinedLines& joined, const std::string& served,
      const DataStructures::CashRegisterWithBusinessUnit& cashRegister, const platform::Time& printedAt);
  // "issued_bill_reversed" of the stored reversal bill `reversal`, on its open bill's uuid. The payload
  // keeps the cloud's historical naming: reversed_issued_bill_uuid is the reversal's own uuid and
  // new_issued_bill_uuid the uuid of the bill it reverses.
  void createJournalIssuedBillReversed(const platform::Context& ctx, const platform::Time& at,
                                       const DataStructures::IssuedBill& reversal);
  // "order_invoice_notes_updated" of the issued bill's open bill, with the note before and after.
  void createJournalIssuedBillInvoiceNoteUpdated(const platform::Context& ctx, const DataStructures::IssuedBill& bill,
                                                 const platform::Time& at, const std::string& before,
                                                 const std::string& after);
  // Whether the acting employee may change `bill`: staff who see every bill, or the bill's issuer;
  // ErrNoPermissionForUpdateBill otherwise, the store's error when the scope can't be read.
  platform::Result<void> mayChangeIssuedBill(const platform::Context& ctx, const DataStructures::IssuedBill& bill);

  // The issued bills whose first send to the cloud, with the packaging records stored after it, runs
  // after their issue gave the sync lock back. The cloud must take a bill before any change of it, and
  // neither the marks of its first answer nor its packaging records may be written over by a change that
  // read the bill before them: so the changes of issued bills (reversal, payments, buyer, invoice note)
  // wait for a pending first send of their bill, and the resend leaves such a bill to its first send.
  class FirstSends {
   public:
    void Begin(const std::string& uuid);
    void End(const std::string& uuid);
    // Returns once no first send of `uuid` is pending; at once when none is.
    void Await(const std::string& uuid);
    bool Pending(const std::string& uuid);

   private:
    std::mutex mu;
    std::condition_variable ended;
    std::multiset<std::string> uuids;  // GUARDED_BY(mu)
  };

  FirstSends firstSends;
};

}  // namespace Logic
