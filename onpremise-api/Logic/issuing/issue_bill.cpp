// Issuing a paid open bill. The steps run in a fixed order because the order is what keeps a failure
// cheap: every refusal comes before the number is drawn, nothing is stored before the fiscal code is
// computed, and what follows the store write (closing the open bill, sending, printing) never undoes it.
// The route's sync lock is given back once the open bill is closed: sending and printing wait for peers.

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/CommonLib/pkg/PaymentIntegrations/payment_integrations.h"
#include "libs/platform/context/background.h"
#include "libs/platform/ids/uuid.h"
#include "libs/platform/json/codec.h"
#include "libs/platform/json/writer.h"
#include "libs/platform/sentry/client.h"
#include "libs/platform/context/money_calls.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/issued_bills.h"
#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/DB/payments.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/DataStructures/permission_codes.h"
#include "onpremise-api/Logic/core/archived_bills.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/counters.h"
#include "onpremise-api/Logic/core/journal.h"
#include "onpremise-api/Logic/core/one_write.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/Logic/issuing/issuing.h"
#include "onpremise-api/Logic/tabs/tabs.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace Logic {

using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::OrderBill;
using DataStructures::PaymentType;
using DataStructures::PaymentTypeOnBill;
using DataStructures::ProcessPaymentsFrontend;
using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

constexpr std::int64_t kBuyerTypeWithoutTaxNumber = 3;
constexpr std::int64_t kCashDrawerDelay = 100;
// The cloud link bounds the push itself; this only keeps a stuck task from living for ever.
constexpr platform::Duration kPackagingPushDeadline = std::chrono::minutes(10);

std::string customValue(const platform::Map<std::string>& data, const std::string& key) {
  auto it = data.find(key);
  return it == data.end() ? std::string() : it->second;
}

// A payment on the card terminal counts only while the register's terminal is switched on and the front
// end did not mark the payment as taken elsewhere ("skip").
bool isCardTerminalLine(const PaymentTypeOnBill& line, bool terminalOn) {
  return line.PosIntegration && terminalOn && customValue(line.CustomData, "skip") != "true";
}

// The front end's tip of a payment, a decimal integer in its custom data.
Result<std::int64_t> frontEndTip(const platform::Map<std::string>& customData) {
  auto it = customData.find("tip_amount");
  if (it == customData.end()) return std::int64_t{0};
  std::int64_t value = 0;
  const std::string& text = it->second;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    return Fail(platform::Error::New("strconv.ParseInt: parsing \"" + text + "\": value out of range"));
  }
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    return Fail(platform::Error::New("strconv.ParseInt: parsing \"" + text + "\": invalid syntax"));
  }
  return value;
}

}  // namespace

PaymentTypeOnBill Issuing::PaymentLineOfType(const PaymentType& type) {
  PaymentTypeOnBill line;
  line.PaymentTypeID = type.Id;
  line.Name = type.Name;
  line.UseCustomNumbering = type.UseCustomNumbering;
  line.CustomNumberingKey = type.CustomNumberingKey;
  line.TaxCertification = type.TaxCertification;
  line.PaymentType = type.PaymentType;
  line.TypeOfPayment = type.TypeOfPayment;
  line.OwnConsumptionDifferentPrice = type.OwnConsumptionDifferentPrice;
  line.OpenCashDrawer = type.OpenCashDrawer;
  line.PosIntegration = type.PosIntegration;
  line.DontIncludeInTurnover = type.DontIncludeInTurnover;
  return line;
}

IssueOutcome Issuing::CreateIssuedBill(const Context& outer, const std::string& billUuid,
                                       const platform::ObjectId& employeeId) {
  auto span = platform::tracing::StartSpan(outer, "CreateIssuedBill", kSpanType);
  const Context& ctx = span.Ctx();
  // The route may hold the sync lock behind other requests' writes that are still on their way to disk
  // (OneWrite::RunHandingOverSyncLock): what is read here outside the one write waits for those that change
  // this bill or its table. The table is named as changed by this issue's write too, since closing the
  // bill may close the table or open a new bill on it.
  oneWrite.awaitHandedOverWritesOn(OneWrite::syncKeyOfBill(billUuid));
  auto bill = openBills.GetBillById(ctx, billUuid);
  if (!bill) return {"", bill.error()};
  if (!bill->TableId.IsZero()) {
    oneWrite.awaitHandedOverWritesOn(OneWrite::syncKeyOfTable(bill->TableId));
    OneWrite::handedOverWriteChanges(OneWrite::syncKeyOfTable(bill->TableId));
  }
  // The route's permission check read the set in use under the sync lock, and an issue changes no set.
  std::string database;
  if (const auto* acting = usercontext::GetActingEmployee(ctx)) {
    database = acting->database;
  } else {
    auto config = schema.GetDatabaseConfig(ctx);
    if (!config) return {"", config.error()};
    database = std::move(config->CurrentlyUsedDatabase);
  }
  if (auto locked = forecourt.lockFuelPumpTransactionForBill(ctx, *bill); !locked) return {"", locked.error()};
  IssueOutcome outcome = issueBill(ctx, database, *bill, employeeId);
  // The release must run even for a request that is being cancelled, and must not outlive it.
  auto [releaseCtx, cancel] = ctx.Detached().WithCancel();
  (void)forecourt.unlockFuelPumpTransactionIfPresent(releaseCtx, *bill);
  cancel();
  return outcome;
}

IssueOutcome Issuing::issueBill(const Context& ctx, const std::string& database, const OrderBill& bill,
                                const platform::ObjectId& employeeId) {
  auto fail = [](const platform::Error& err, std::string uuid = {}) { return IssueOutcome{std::move(uuid), err}; };

  auto joined = JoinProductsFromOpenTab(ctx, database, bill);
  if (!joined) return fail(joined.error());
  const std::int64_t discountValue =
      joined->TotalWithoutDiscount != 0 ? joined->TotalWithoutDiscount - joined->Total : 0;

  // An issue in the caller's own name was checked against the caller's record in this request already;
  // nothing of the issue changes an employee.
  const auto* acting = usercontext::GetActingEmployee(ctx);
  auto employee = acting != nullptr && acting->database == database && acting->employee.Id == employeeId
                      ? Result<DataStructures::Employee>(acting->employee)
                      : configuration.GetEmployeeById(ctx, database, employeeId);
  if (!employee) return fail(employee.error());
  if (DataStructures::HoldsPermission(employee->EmployeePermissionGroup, DataStructures::PermissionNoIssuing)) {
    return fail(InternalErrors::ErrCantIssueBill);
  }

  std::optional<DataStructures::OpenTable> table;
  if (!bill.TableId.IsZero()) {
    auto read = openBills.GetOpenTableById(ctx, bill.TableId);
    if (!read) {
      CustomSentry::CaptureError(ctx, read.error());
      return fail(read.error());
    }
    table = std::move(*read);
  }

  auto payments = paymentRecords.GetProcessPaymentsFrontend(ctx, database, bill.UUId);
  if (!payments) return fail(payments.error());
  // Refusals that give the payments back keep the ones already charged at a terminal, card service or
  // wallet: deleting those would lose the record of money that has moved.
  auto dropPayments = [&] {
    for (const auto& p : *payments) {
      const auto& type = p.PaymentType;
      const bool charged = p.ProcessPayments.AlreadyProcessed && (type.PosIntegration || type.IsCardServiceIntegration());
      if (charged) continue;
      auto dropped = paymentRecords.DeleteProcessPayment(ctx, p.ProcessPayments.PaymentTypeId, bill.UUId);
      if (!dropped) CustomSentry::CaptureError(ctx, dropped.error());
    }
  };
  if (!employeeEnabledBillPaymentTypes(*employee, *payments)) {
    dropPayments();
    return fail(InternalErrors::ErrDisabledPaymentTypesOnBill);
  }
  // Every later step reads the first payment line; a bill nobody paid has none.
  if (payments->empty()) return fail(InternalErrors::ErrIssueWithoutPayments);

  auto tips = configuration.GetTipConfiguration(ctx, database);
  if (!tips) return fail(tips.error());
  // The register the request's values came from, while no catalogue write has come since it was read.
  const auto* kept = usercontext::GetRequestRegister(ctx);
  auto cashRegister = kept != nullptr && kept->cashRegister && kept->catalogueVersion == catalogue.GetCatalogueVersion()
                          ? Result<DataStructures::CashRegisterWithBusinessUnit>(*kept->cashRegister)
                          : configuration.GetCashRegister(ctx, database);
  if (!cashRegister) return fail(cashRegister.error());
  const bool terminalOn = cashRegister->CashRegisterSettings.PosIntegrationConfiguration.PosIntegration;

  platform::List<IssuedProduct> products = std::move(joined->Products);
  auto deposit = getReturnablePackagingItemsAndTotalPrice(products);
  auto returned = returnedPackagingOfOpenBill(bill);
  std::int64_t billTotal = joined->Total + deposit.Total + returned.Total;
  std::int64_t totalWithoutVat = joined->TotalWithoutVat;
  PackagingSplit split(deposit.Total, returned.Total, billTotal);

  platform::List<PaymentTypeOnBill> lines;
  platform::List<IssuedProduct> tipLines;
  std::int64_t paid = 0;
  bool tipIncluded = false;
  std::int64_t lastTipVat = 0;
  // The payment types as the catalogue set holds them: the payments' read joined each from the set, and the
  // numbering takes the first.
  std::map<platform::ObjectId, PaymentType> catalogueTypes;
  for (const ProcessPaymentsFrontend& p : *payments) {
    const auto& payment = p.ProcessPayments;
    const auto& type = p.PaymentType;
    catalogueTypes.insert_or_assign(payment.PaymentTypeId, type);

    const bool unprocessed =
        ((type.PosIntegration && terminalOn && customValue(payment.CustomData, "skip") != "true") ||
         type.IsCardServiceIntegration()) &&
        !payment.AlreadyProcessed;
    if (unprocessed) {
      auto scope = platform::sentry::CurrentScope();
      auto crumb = [&](std::string category, std::string message) {
        scope.AddBreadcrumb({"info", std::move(category), std::move(message), platform::Time::Now()});
      };
      crumb("Bill UUID", bill.UUId);
      auto info = platform::json::Encode(p);
      crumb("Payment Info",
            info ? CustomSentry::RedactSecrets(platform::json::Indent(*info, "  ")) : "Error marshalling payment");
      crumb("Time", platform::Time::Now().Format());
      platform::sentry::CaptureException(InternalErrors::ErrPaymentUnprocessed, scope);
      CustomSentry::CaptureError(ctx, InternalErrors::ErrPaymentUnprocessed);
      return fail(InternalErrors::ErrPaymentUnprocessed);
    }

    auto frontTip = frontEndTip(payment.CustomData);
    if (!frontTip) return fail(frontTip.error());
    const std::int64_t terminalTip = payment.GetPosData() ? payment.GetPosData()->Slip.PosSlipAmounts.TipAmount : 0;
    std::int64_t tip = *frontTip + terminalTip;

    if (tip > 0 && tips->TipIncludedAsProduct && bill.Buyer) {
      if (!tips->VATGroup) return fail(InternalErrors::ErrTipVatGroupMissing);
      const auto& vat = *tips->VATGroup;
      const std::int64_t net = static_cast<std::int64_t>(static_cast<__int128>(tip) * 10000 / (10000 + vat.Percentage));
      const std::int64_t tax = tip - net;
      auto uuid = platform::NewUUID();
      if (!uuid) return fail(uuid.error());
      IssuedProduct line;
      line.ProductUUId = std::move(*uuid);
      line.Name = tips->Name;
      line.Quantity = 100;
      line.VATGroup.Id = vat.Id;
      line.VATGroup.Name = vat.Name;
      line.VATGroup.Percentage = vat.Percentage;
      line.VATGroup.TaxAmount = tax;
      line.TotalPrice = line.PricePerItem = line.TotalPriceWithoutDiscount = line.PricePerItemWithoutDiscount = tip;
      line.TotalPriceWithoutVat = line.PricePerItemWithoutVat = net;
      tipLines.push_back(std::move(line));
      billTotal += tip;
      totalWithoutVat += net;
      tip -= tax;
      lastTipVat = tax;
      tipIncluded = true;
    }

    if (tip > 0 && tips->AutomaticTips) {
      auto automatic = catalogue.GetPaymentTypeById(ctx, database, tips->AutomaticPaymentTypeId);
      if (!automatic) return fail(automatic.error());
      auto firstUuid = platform::NewUUID();
      if (!firstUuid) return fail(firstUuid.error());
      auto secondUuid = platform::NewUUID();
      if (!secondUuid) return fail(secondUuid.error());
      PaymentTypeOnBill paidTip = PaymentLineOfType(type);
      paidTip.IntegrationData = payment.IntegrationData;
      paidTip.CustomData = payment.CustomData;
      paidTip.TotalPrice = tip;
      paidTip.Hidden = true;
      paidTip.PaymentUuid = std::move(*firstUuid);
      PaymentTypeOnBill tipOut = PaymentLineOfType(*automatic);
      tipOut.FiscalizationData = automatic->FiscalizationData;
      tipOut.CustomData = payment.CustomData;
      tipOut.TotalPrice = -tip;
      tipOut.Hidden = true;
      tipOut.PaymentUuid = std::move(*secondUuid);
      lines.push_back(std::move(paidTip));
      lines.push_back(std::move(tipOut));
    }

    PaymentTypeOnBill line = PaymentLineOfType(type);
    line.MyCardsIntegration = type.MyCardsIntegration;
    line.IntegrationType = type.IntegrationType;
    line.MyCardsConfig = type.MyCardsConfig;
    line.CustomData = payment.CustomData;
    line.Hidden = payment.Hidden;
    line.PaymentUuid = payment.PaymentUuid;
    line.IntegrationData = payment.IntegrationData;
    line.FiscalizationData = type.FiscalizationData;
    line.TipAmount = tip;
    line.TotalPrice = (tipIncluded ? payment.Amount + tip : payment.Amount) - *frontTip;
    paid += tipIncluded ? payment.Amount + terminalTip : payment.Amount - *frontTip;
    split.Take(line, billTotal, tipIncluded ? line.TipAmount + lastTipVat : 0);
    lines.push_back(std::move(line));
  }
  split.Adjust();

  if (NumberRounding::Round(paid) != NumberRounding::Round(billTotal)) {
    dropPayments();
    return fail(InternalErrors::ErrPaidAmountMismatch);
  }
  std::optional<DataStructures::BuyerOnBill> buyer = bill.Buyer;
  if (lines.front().PaymentType == DataStructures::PaymentKindDeliveryNote && (!buyer || buyer->TaxNumber.empty())) {
    dropPayments();
    return fail(InternalErrors::ErrBuyerMissing);
  }
  if (buyer && buyer->TaxNumber.empty() && buyer->Type != kBuyerTypeWithoutTaxNumber) buyer.reset();
  const std::int64_t issuedTotal = billTotal - deposit.Total - returned.Total;

  // The issued bill and its packaging records travel to the cloud and every front end: the PIN stays home.
  DataStructures::Employee issuer = *employee;
  issuer.AccessPIN.clear();

  auto printer = configuration.GetPrinterConfigById(ctx, database, cashRegister->PrinterId);
  if (!printer) return fail(printer.error());
  const platform::Time issuedAt = clock.now();
  auto newUuid = platform::NewUUID();
  if (!newUuid) return fail(newUuid.error());
  const std::string uuid = std::move(*newUuid);
  DataStructures::ReturnablePackagingOnBill issuedPackaging, returnedPackaging;
  for (auto [record, type, items, entries, total] :
       {std::tuple{&issuedPackaging, "issued_returnable_packaging", &deposit.Items, &split.Deposits(), deposit.Total},
        std::tuple{&returnedPackaging, "returned_returnable_packaging", &returned.Items, &split.Returned(),
                   -returned.Total}}) {
    auto recordUuid = platform::NewUUID();
    if (!recordUuid) return fail(recordUuid.error());
    record->UUId = std::move(*recordUuid);
    record->BillUUId = uuid;
    record->Type = type;
    record->Employee = issuer;
    record->ReturnablePackaging = *items;
    record->PaymentType = *entries;
    record->TotalPrice = total;
    record->Timestamp = record->LastEditTimestamp = issuedAt;
  }

  // A number that goes out with the bill before it is stored (to the hotel with a room charge, to the
  // cloud for own-consumption prices) is taken at once; otherwise it is taken in the write that stores
  // the bill, so that numbering and storing cost one durable write.
  bool chargesRoom = false;
  for (const auto& line : lines) chargesRoom = chargesRoom || line.PaymentType == DataStructures::PaymentKindRoomCharge;
  // A room charge once out holds the stop until the bill is stored and answered. Refused at the stop, before
  // its number is taken, it leaves the bill, its payments and the numbering as they were.
  platform::MoneyCallHold roomCharge;
  if (chargesRoom) {
    auto out = platform::BeginMoneyCall(ctx, "room charge for bill " + bill.UUId,
                                        "in the hotel's system whether the room was charged before issuing the bill "
                                        "again");
    if (!out) return fail(out.error(), uuid);
    roomCharge = std::move(*out);
  }
  const bool numberLeavesFirst = chargesRoom || lines.front().PaymentType == DataStructures::PaymentKindOwnConsumption;
  auto numbering = catalogueTypes.find(lines.front().PaymentTypeID);
  auto counter = numbering != catalogueTypes.end()
                     ? Result<Counters::CounterIdentity>(counters.invoiceCounter(numbering->second))
                     : counters.invoiceCounter(ctx, database, lines.front().PaymentTypeID);
  if (!counter) return fail(counter.error(), uuid);
  std::int64_t number = 0;
  if (numberLeavesFirst) {
    auto taken = counters.GetCounterForYear(ctx, counter->Year, counter->Type, counter->Key);
    if (!taken) return fail(taken.error(), uuid);
    number = *taken;
  }

  IssuedBill issued;
  issued.UUId = uuid;
  issued.OriginalUUId = bill.UUId;
  issued.BillIdentifier = number;
  issued.BillBusinessUnitId = cashRegister->BusinessUnit.BusinessUnitCode;
  issued.BillCashRegisterId = cashRegister->CashRegisterId;
  issued.Table = std::move(table);
  issued.Buyer = std::move(buyer);
  issued.Employee = issuer;
  issued.Products = std::move(products);
  for (auto& line : tipLines) issued.Products.push_back(std::move(line));
  issued.TotalPrice = issuedTotal;
  issued.TotalPriceWithoutVat = totalWithoutVat;
  issued.TotalPriceWithoutDiscount = joined->TotalWithoutDiscount;
  issued.DiscountValue = discountValue;
  issued.PaymentTypes = std::move(lines);
  issued.Notes = bill.Notes;
  issued.InvoiceNote = bill.InvoiceNote;
  issued.OrderNumber = bill.OrderNumber;
  issued.BillNote = bill.BillNote;
  issued.Timestamp = issuedAt;
  if (issued.PaymentTypes.front().PaymentType == DataStructures::PaymentKindRoomCharge) {
    const auto& first = payments->front().ProcessPayments.CustomData;
    issued.RoomInfo =
        DataStructures::IssuedBillRoomInfo{customValue(first, "room_name"), customValue(first, "account_id")};
  }
  issued.PrinterHeader = printer->PrinterHeader;
  issued.PrinterFooter = printer->PrinterFooter;
  issued.LogoId = cashRegister->BusinessUnit.LogoId;
  issued.TipIncludedAsProduct = tips->TipIncludedAsProduct;
  issued.ReturnablePackagingItems = std::move(returned.Lines);
  if (cashRegister->BusinessUnit.ForeignCompanyInvoiceConfig.Enabled) {
    issued.ForeignCompanyInvoiceConfig = cashRegister->BusinessUnit.ForeignCompanyInvoiceConfig;
  }
  for (const auto& line : issued.PaymentTypes) {
    if (line.UseCustomNumbering) {
      issued.CustomNumberingId = line.CustomNumberingKey;
      break;
    }
  }

  bool cardTerminal = false;
  bool cardService = false;
  for (const auto& line : issued.PaymentTypes) {
    if (line.PaymentType == DataStructures::PaymentKindRoomCharge) {
      auto charged = issuedBillsCloud.ChargeRoom(ctx, getChargeRequest(issued, cashRegister->ClientId));
      if (!charged) {
        auto dropped = paymentRecords.DeleteProcessPayment(ctx, line.PaymentTypeID, bill.UUId);
        if (!dropped) CustomSentry::CaptureError(ctx, dropped.error());
        const bool unreachable =
            Seams::CloudUnreachable(charged.error()) || charged.error().Is(Seams::ErrNoConnection);
        return fail(unreachable ? InternalErrors::ErrConnectionFailed : charged.error(), uuid);
      }
    }
    cardTerminal = cardTerminal || isCardTerminalLine(line, terminalOn);
    cardService = cardService || line.IsCardServiceIntegration();
  }

  const auto& first = issued.PaymentTypes.front();
  if (first.PaymentType == DataStructures::PaymentKindOwnConsumption) {
    if (issued.Buyer) {
      dropPayments();
      return fail(InternalErrors::ErrOwnConsumptionWithBuyer, uuid);
    }
    if (first.OwnConsumptionDifferentPrice) {
      auto repriced = issuedBillsCloud.SendBillOwnConsumption(ctx, issued);
      if (!repriced) {
        dropPayments();
        return fail(InternalErrors::ErrOwnConsumptionPrices, uuid);
      }
      issued = std::move(*repriced);
    }
  }

  std::optional<DataStructures::FURSCertificate> certificate;
  if (issued.PaymentTypes.front().TaxCertification) {
    auto read = configuration.GetCertificate(ctx, database);
    if (!read) return fail(read.error(), uuid);
    issued.CertificateId = read->Id;
    certificate = std::move(*read);
  }
  // The fiscal code is signed over the bill's number, so it is made once the number is known.
  auto signedBill = [&](IssuedBill numbered) -> Result<IssuedBill> {
    if (!certificate) return numbered;
    auto fiscal = generateFiscalizationData(ctx, *cashRegister, issuedAt, numbered, *certificate);
    if (!fiscal) {
      CustomSentry::CaptureError(ctx, fiscal.error());
      return Fail(fiscal.error());
    }
    numbered.Fiscalization = std::move(*fiscal);
    return numbered;
  };
  // The settlement records, the numbered and signed bill and the open bill's close are one write of the
  // store: one durable commit, queued under the sync lock (the route hands the lock over then), and all
  // of it or nothing (a failure leaves the open bill as it was and uses up no number). The work may run
  // again when the file grows, so it starts from the unnumbered bill each time; its journal events and
  // pushes start once it is on disk.
  const IssuedBill unnumbered = issued;
  // Begun before the write is queued: a change of this bill that takes the lock next waits for its first
  // send even when it gets in before this thread is back from the disk.
  firstSends.Begin(uuid);
  struct FirstSendEnded {
    FirstSends& sends;
    const std::string& uuid;
    bool ended = false;
    void End() {
      if (!ended) sends.End(uuid);
      ended = true;
    }
    ~FirstSendEnded() { End(); }
  } firstSendEnded{firstSends, uuid};
  auto written = oneWrite.inOneWrite(ctx, [&](const Context& wctx) -> Result<void> {
    if (auto recorded = forecourt.recordFuelSettlement(wctx, bill, uuid); !recorded) return recorded;
    if (numberLeavesFirst) {
      auto complete = signedBill(unnumbered);
      if (!complete) return Fail(complete.error());
      if (auto stored = issuedBills.CreateIssuedBill(wctx, *complete); !stored) return stored;
      issued = std::move(*complete);
    } else {
      auto stored = issuedBills.CreateNumberedIssuedBill(wctx, counter->Year, counter->Type, counter->Key,
                                                 [&](std::int64_t drawn) {
                                                   IssuedBill numbered = unnumbered;
                                                   numbered.BillIdentifier = drawn;
                                                   return signedBill(std::move(numbered));
                                                 });
      if (!stored) return Fail(stored.error());
      issued = std::move(*stored);
    }
    journal.startJournalWriter(
        wctx,
        [this, openUuid = bill.UUId, issued = issued](const Context& task, const platform::Time& at) {
          createJournalIssuedBillPaymentChanged(task, openUuid, at, CommonLib::DataStructures::Journal::OrderPaid,
                                                issued, {});
        },
        {.database = &database, .cashRegister = &*cashRegister, .employee = &*employee});
    return tabs.deleteOpenTabBillWithRemoveType(wctx, bill, database, true, kRemovedByEmployee);
  });
  if (!written) return fail(written.error(), uuid);
  // The root hears of the sale only once the bill is on disk; a failed clear is the retry's.
  if (auto cleared = forecourt.clearFuelPumpTransactionIfPresent(ctx, bill); !cleared) return fail(cleared.error(), uuid);

  // The bill is stored and its open bill closed: what another waiter of the sync lock may do from here
  // touches neither, except a change of this very bill, which waits for its first send and the packaging
  // records stored after it (FirstSends). So the lock went to the next waiter before the cloud and the
  // printer are waited for.
  auto confirmed = confirmIssuedBill(ctx, issued, true);
  if (!confirmed) return fail(confirmed.error(), uuid);

  for (auto [record, returnedTotal] :
       {std::pair{&issuedPackaging, returned.Total}, std::pair{&returnedPackaging, std::int64_t{0}}}) {
    if (record->ReturnablePackaging.empty()) continue;
    if (auto stored = paymentRecords.AddReturnablePackaging(ctx, *record); !stored) return fail(stored.error(), uuid);
    // Refused (reported): the record stays unsent, and the scheduler's packaging push sends it.
    (void)platform::RunInBackground(ctx, "push returnable packaging", kPackagingPushDeadline,
                                    [this, copy = *record](const Context& task) {
                                      (void)packagingCloud.AddReturnablePackaging(task, copy);
                                    });
    // Refused (reported): the slip goes unprinted, as after a failed print; staff reprint it.
    (void)platform::RunInBackground(ctx, "print returnable packaging", kPackagingPushDeadline,
                                    [this, ctx, copy = *record, issuedTotal, returnedTotal](const Context&) {
                                      (void)PrintReturnablePackaging(ctx, copy, issuedTotal, returnedTotal);
                                    });
  }
  firstSendEnded.End();

  for (const auto& line : issued.PaymentTypes) {
    if (line.OpenCashDrawer) {
      (void)registerSettings.OpenCashDrawer(ctx, kCashDrawerDelay);
      break;
    }
  }

  if (cardTerminal) return {uuid, {}};
  // The receipt shows the bill as stored with the cloud's answer (its fiscal codes).
  // The dispatcher is handed what was read here: the set, the issuer (the acting employee when the issue is
  // in the caller's own name), the register and its printer.
  const Seams::PrintFacts known{&database, &*employee, &*cashRegister, &*printer};
  auto printed = printBillAndCopies(ctx, *confirmed, cardService, &*cashRegister, known);
  tabs.PrintOrderNumberSlipForPaidBill(ctx, *confirmed);
  if (!printed) return fail(printed.error(), uuid);
  return {uuid, {}};
}

}  // namespace Logic
