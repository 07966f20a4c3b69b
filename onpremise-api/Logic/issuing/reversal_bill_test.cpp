#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "libs/platform/context/background.h"
#include "onpremise-api/DataStructures/report.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/recording_printer.h"

namespace Logic {
namespace {

namespace rec = CommonLib::DataStructures;
using namespace std::chrono_literals;
using DataStructures::IssuedBill;
using DataStructures::IssuedProduct;
using DataStructures::PaymentTypeOnBill;

// The English texts of the two reasons that carry rights of their own.
class EnglishReasons : public Seams::Localization {
 public:
  std::string GetLocale(std::string_view, std::string_view key) override {
    if (key == "reversal_bills.change_buyer") return "Change buyer";
    if (key == "reversal_bills.change_payment_type") return "Change Payment Method";
    return "";
  }
};

class ReversalBillTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    Collaborators with;
    with.db = db_;
    with.printRequest = printer_;
    with.localization = std::make_shared<EnglishReasons>();
    root_ = std::make_shared<Root>(std::move(with));
    piece<Clock>().SetClockForTesting([this] { return now_; });
    StoreRegister(1, false);
    DataStructures::PrinterConfig printer;
    printer.Id = kPrinter;
    printer.PrinterHeader = "Gostilna pri mostu";
    printer.PrinterFooter = "Hvala";
    ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, printer, kSet));
    DataStructures::PaymentType cash;
    cash.Id = kCash;
    cash.Active = true;
    cash.Name = "Gotovina";
    DataStructures::PaymentType card = cash;
    card.Id = kCard;
    card.Name = "Kartica";
    card.PosIntegration = true;
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, {cash, card}, kSet));
    StoreCaller({"enabled", 0}, {"enabled", 0}, {"enabled", 0});
  }

  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    RootTest::TearDown();
  }

  void StoreRegister(std::int64_t country, bool korvalis, bool terminal = false) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000c1");
    cashRegister.CashRegisterId = "BL2";
    cashRegister.PrinterId = kPrinter;
    cashRegister.Country = country;
    cashRegister.BusinessUnit.LogoId = kLogo;
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration.PosIntegration = terminal;
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::IntegrationsConfig switches;
    switches.KorvalisIntegrationEnabled = korvalis;
    ASSERT_TRUE(db_->CreateIntegrationsConfig(ctx_, switches, kSet));
  }

  void StoreCaller(DataStructures::TimeLimitedPermission reversal, DataStructures::TimeLimitedPermission buyer,
                   DataStructures::TimeLimitedPermission payment) {
    DataStructures::Employee caller;
    caller.Id = kCaller;
    caller.Name = "Ana";
    caller.EmployeePermissionGroup.TimeLimitedPermissions.ReversalBills = std::move(reversal);
    caller.EmployeePermissionGroup.TimeLimitedPermissions.ChangeBuyer = std::move(buyer);
    caller.EmployeePermissionGroup.TimeLimitedPermissions.ChangePaymentType = std::move(payment);
    ASSERT_TRUE(db_->CreateEmployees(ctx_, platform::List<DataStructures::Employee>{caller}, kSet));
  }

  static IssuedProduct Line(const char* name, std::int64_t quantity, std::int64_t unit, std::int64_t tax) {
    IssuedProduct line;
    line.Name = name;
    line.Quantity = quantity;
    line.PricePerItem = line.PricePerItemWithoutDiscount = unit;
    line.TotalPrice = line.TotalPriceWithoutDiscount = quantity * unit / 100;
    line.PricePerItemWithoutVat = unit - tax;
    line.TotalPriceWithoutVat = quantity * (unit - tax) / 100;
    line.VATGroup.Percentage = 2200;
    line.VATGroup.TaxAmount = quantity * tax / 100;
    return line;
  }

  // Bill 7 of register BL1, issued `age` before now: 2 x 1.50 and 1 x 4.00 (with consumption tax), paid 7.00
  // in cash.
  IssuedBill StoreParent(const std::string& uuid, std::chrono::seconds age = 60s,
                         std::vector<PaymentTypeOnBill> payments = {}) {
    IssuedBill bill;
    bill.UUId = uuid;
    bill.OriginalUUId = "open-" + uuid;
    bill.BillIdentifier = 7;
    bill.BillCashRegisterId = "BL1";
    bill.BillBusinessUnitId = "PP1";
    bill.Employee.Id = kCaller;
    bill.Products = {Line("Kava", 200, 1500000, 270000), Line("Torta", 100, 4000000, 720000)};
    bill.Products[1].ConsumptionTaxGroup.emplace();
    bill.Products[1].ConsumptionTaxGroup->TaxAmount = 50000;
    bill.Products[1].Discount = 1000;
    bill.TotalPrice = bill.TotalPriceWithoutDiscount = 7000000;
    bill.TotalPriceWithoutVat = 5740000;
    bill.DiscountValue = 120000;
    bill.InvoiceNote = "PO 12";
    if (payments.empty()) {
      PaymentTypeOnBill cash;
      cash.PaymentTypeID = kCash;
      cash.Name = "Gotovina";
      cash.TotalPrice = 7000000;
      cash.TipAmount = 500000;
      cash.MyCardsIntegration = true;
      payments.push_back(cash);
    }
    bill.PaymentTypes = platform::List<PaymentTypeOnBill>(std::move(payments));
    bill.Timestamp = now_.Add(-std::chrono::duration_cast<platform::Duration>(age));
    bill.CopyNumber = 2;
    bill.SendToCloud = true;
    bill.FiscalizationConfirmed = true;
    bill.Fiscalization = DataStructures::FiscalizationData{"si", {{"eor", "parent-eor"}}};
    EXPECT_TRUE(db_->CreateIssuedBill(ctx_, bill));
    return bill;
  }

  IssueOutcome Reverse(const std::string& uuid, std::string reason = "Napaka") {
    IssuedBill request;
    request.UUId = uuid;
    request.ReversalBillReason = std::move(reason);
    request.Employee.Id = kCaller;
    request.Employee.Name = "Ana";
    request.Employee.AccessPIN = "1234";
    return issuing().CreateReversalBill(As(kCaller), request);
  }

  std::int64_t Stored() {
    auto count = db_->GetIssuedBillsCount(ctx_);
    EXPECT_TRUE(count);
    return count ? *count : -1;
  }

  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  const platform::ObjectId kPrinter = Id("0000000000000000000000f7");
  const platform::ObjectId kLogo = Id("0000000000000000000000f8");
  const platform::ObjectId kCaller = Id("0000000000000000000000e1");
  const platform::ObjectId kCash = Id("00000000000000000000fa01");
  const platform::ObjectId kCard = Id("00000000000000000000fa02");
};

TEST_F(ReversalBillTest, TheReversalIsTheNegatedCopyUnderItsOwnNumberJournalledAndPrinted) {
  const auto parent = StoreParent("parent-1");
  auto outcome = Reverse("parent-1");
  ASSERT_TRUE(outcome.Err.Empty()) << outcome.Err.Message();
  ASSERT_FALSE(outcome.Uuid.empty());
  EXPECT_NE(outcome.Uuid, "parent-1");

  auto reversal = db_->GetIssuedBillById(ctx_, outcome.Uuid);
  ASSERT_TRUE(reversal);
  EXPECT_TRUE(reversal->ReversalBill);
  EXPECT_EQ(reversal->ParentId, "parent-1");
  EXPECT_EQ(reversal->ReversalBillReason, "Napaka");
  EXPECT_EQ(reversal->Employee.Name, "Ana");
  EXPECT_TRUE(reversal->Employee.AccessPIN.empty());
  EXPECT_FALSE(reversal->Id.IsZero());
  EXPECT_EQ(reversal->BillIdentifier, 1);
  EXPECT_EQ(reversal->BillCashRegisterId, "BL2");
  EXPECT_EQ(reversal->PrinterHeader, "Gostilna pri mostu");
  EXPECT_EQ(reversal->PrinterFooter, "Hvala");
  EXPECT_EQ(reversal->LogoId, kLogo);
  EXPECT_EQ(reversal->Timestamp, now_);
  EXPECT_EQ(reversal->CopyNumber, 0);
  EXPECT_FALSE(reversal->SendToCloud);
  EXPECT_FALSE(reversal->FiscalizationConfirmed);
  EXPECT_FALSE(reversal->Fiscalization);
  // What a reversal does not change stays the parent's.
  EXPECT_EQ(reversal->OriginalUUId, parent.OriginalUUId);
  EXPECT_EQ(reversal->BillBusinessUnitId, "PP1");
  EXPECT_EQ(reversal->InvoiceNote, "PO 12");

  EXPECT_EQ(reversal->TotalPrice, -7000000);
  EXPECT_EQ(reversal->TotalPriceWithoutDiscount, -7000000);
  EXPECT_EQ(reversal->TotalPriceWithoutVat, -5740000);
  EXPECT_EQ(reversal->DiscountValue, -120000);
  ASSERT_EQ(reversal->Products.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& was = parent.Products[i];
    const auto& line = reversal->Products[i];
    EXPECT_EQ(line.Quantity, -was.Quantity);
    EXPECT_EQ(line.PricePerItem, -was.PricePerItem);
    EXPECT_EQ(line.TotalPrice, -was.TotalPrice);
    EXPECT_EQ(line.PricePerItemWithoutVat, -was.PricePerItemWithoutVat);
    EXPECT_EQ(line.TotalPriceWithoutVat, -was.TotalPriceWithoutVat);
    EXPECT_EQ(line.PricePerItemWithoutDiscount, -was.PricePerItemWithoutDiscount);
    EXPECT_EQ(line.TotalPriceWithoutDiscount, -was.TotalPriceWithoutDiscount);
    EXPECT_EQ(line.VATGroup.TaxAmount, -was.VATGroup.TaxAmount);
    EXPECT_EQ(line.Discount, was.Discount);
  }
  EXPECT_EQ(reversal->Products[0].Quantity, -200);
  EXPECT_EQ(reversal->Products[0].PricePerItem, -1500000);
  EXPECT_EQ(reversal->Products[0].TotalPrice, -3000000);
  EXPECT_EQ(reversal->Products[1].TotalPrice, -4000000);
  ASSERT_TRUE(reversal->Products[1].ConsumptionTaxGroup);
  EXPECT_EQ(reversal->Products[1].ConsumptionTaxGroup->TaxAmount, -50000);
  EXPECT_FALSE(reversal->Products[0].ConsumptionTaxGroup);

  ASSERT_EQ(reversal->PaymentTypes.size(), 1u);
  EXPECT_EQ(reversal->PaymentTypes[0].TotalPrice, -7000000);
  EXPECT_EQ(reversal->PaymentTypes[0].TipAmount, -500000);
  // Nothing was in progress for the parent.
  EXPECT_EQ(reversal->PaymentTypes[0].PaymentUuid, "doesnt-exists");
  EXPECT_FALSE(reversal->PaymentTypes[0].MyCardsIntegration);

  // The parent stays as it was; the reversal is counted and listed unsent.
  auto after = db_->GetIssuedBillById(ctx_, "parent-1");
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, parent);
  EXPECT_EQ(Stored(), 2);
  auto reversals = db_->GetReversalBillsCount(ctx_);
  ASSERT_TRUE(reversals);
  EXPECT_EQ(*reversals, 1);
  auto unsent = db_->GetUnsentIssuedBillsForFURS(ctx_, platform::Duration(0));
  ASSERT_TRUE(unsent);
  ASSERT_EQ(unsent->size(), 1u);
  EXPECT_EQ(unsent->front().UUId, outcome.Uuid);

  ASSERT_TRUE(platform::WaitForBackgroundTasks(10s));
  auto journal = db_->GetJournalEvents(ctx_);
  ASSERT_TRUE(journal);
  ASSERT_EQ(journal->Events.size(), 1u);
  const auto& event = journal->Events.front();
  EXPECT_EQ(event.Action, rec::Journal::IssuedBillReversed);
  EXPECT_EQ(event.OpenTabUUID, parent.OriginalUUId);
  const auto* data = std::get_if<rec::JournalIssuedBillReversedData>(&event.Data);
  ASSERT_NE(data, nullptr);
  // The cloud's naming: "reversed" is the new reversal, "new" the bill it cancels.
  EXPECT_EQ(data->ReversedIssuedBillUUID, outcome.Uuid);
  EXPECT_EQ(data->NewIssuedBillUUID, "parent-1");
  EXPECT_EQ(data->ReversalReason, "Napaka");

  EXPECT_EQ(printer_->Types(), std::vector<std::int64_t>{DataStructures::InvoiceConst});
}

TEST_F(ReversalBillTest, ABillIsReversedOnceAndRefusalsBeforeTheNumberStoreNothing) {
  StoreParent("parent-1");
  auto first = Reverse("parent-1");
  ASSERT_TRUE(first.Err.Empty()) << first.Err.Message();

  auto second = Reverse("parent-1");
  EXPECT_TRUE(second.Err.Is(InternalErrors::ErrAlreadyReversed));
  EXPECT_EQ(second.Err.Message(), "already-reversed");
  EXPECT_TRUE(second.Uuid.empty());
  // A missing bill is not "already reversed".
  auto missing = Reverse("no-such-bill");
  EXPECT_TRUE(missing.Err.Is(InternalErrors::ErrNotFound)) << missing.Err.Message();
  EXPECT_TRUE(missing.Uuid.empty());
  // A bill without payments has neither a number source nor a fiscal decision.
  auto unpaid = StoreParent("unpaid");
  unpaid.PaymentTypes.clear();
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, unpaid));
  auto refused = Reverse("unpaid");
  EXPECT_TRUE(refused.Err.Is(InternalErrors::ErrIssueWithoutPayments)) << refused.Err.Message();
  EXPECT_FALSE(refused.Uuid.empty());
  // Another employee's bill, for a caller who sees only his own: the look-up's refusal, not "already".
  auto others = StoreParent("others");
  others.Employee.Id = Id("0000000000000000000000e9");
  ASSERT_TRUE(db_->CreateIssuedBill(ctx_, others));
  auto hidden = Reverse("others");
  EXPECT_TRUE(hidden.Err.Is(InternalErrors::ErrNoPermissionForViewBill)) << hidden.Err.Message();
  EXPECT_EQ(Stored(), 4);

  // None of the refusals used up a number.
  StoreParent("parent-2");
  auto next = Reverse("parent-2");
  ASSERT_TRUE(next.Err.Empty()) << next.Err.Message();
  auto reversal = db_->GetIssuedBillById(ctx_, next.Uuid);
  ASSERT_TRUE(reversal);
  EXPECT_EQ(reversal->BillIdentifier, 2);
}

TEST_F(ReversalBillTest, TheReversalRightIsMeasuredFromTheParentsIssueTime) {
  struct Case {
    const char* type;
    std::int64_t limit;
    std::chrono::seconds age;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"disabled", 0, 1s, false},
      {"disabled", 999999, 1s, false},
      {"enabled", 0, 24h * 400, true},
      {"enabled_for_limited_time", 3600, 3599s, true},
      {"enabled_for_limited_time", 3600, 3600s, false},
      {"anything else", 3600, 0s, true},
      {"enabled_for_limited_time", 3600, -5s, false},  // a parent dated in the future
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.limit) + " " + std::to_string(c.age.count()));
    StoreCaller({c.type, c.limit}, {"disabled", 0}, {"disabled", 0});
    const std::string uuid = "parent-" + std::to_string(++n);
    StoreParent(uuid, c.age);
    const auto before = Stored();
    auto outcome = Reverse(uuid);
    if (c.allowed) {
      EXPECT_TRUE(outcome.Err.Empty()) << outcome.Err.Message();
      EXPECT_EQ(Stored(), before + 1);
    } else {
      EXPECT_TRUE(outcome.Err.Is(InternalErrors::ErrTimeLimitForReversalExceeded)) << outcome.Err.Message();
      EXPECT_EQ(outcome.Err.Message(), "time limit for reversal exceeded");
      EXPECT_FALSE(outcome.Uuid.empty());
      EXPECT_EQ(Stored(), before);
    }
  }
}

TEST_F(ReversalBillTest, BuyerAndPaymentChangesHaveTheirOwnRightsOnlyInTheStrictRegime) {
  struct Case {
    std::int64_t country;
    bool korvalis;
    const char* reason;
    const char* refusal;  // nullptr: allowed
  };
  // The ordinary right is disabled throughout: only the reason's own right (or none) decides.
  const std::vector<Case> cases = {
      {2, false, "Change buyer", "time limit to change buyer exceeded"},
      {1, true, "Change buyer", "time limit to change buyer exceeded"},
      {2, false, "Change Payment Method", "time limit to change payment type exceeded"},
      {1, false, "Change buyer", nullptr},
      {1, false, "Change Payment Method", nullptr},
      {2, false, "change buyer", "time limit for reversal exceeded"},  // compared byte for byte
      {2, false, "", "time limit for reversal exceeded"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.country) + (c.korvalis ? " korvalis " : " ") + c.reason);
    StoreRegister(c.country, c.korvalis);
    StoreCaller({"disabled", 0}, {"disabled", 0}, {"disabled", 0});
    const std::string uuid = "parent-" + std::to_string(++n);
    StoreParent(uuid);
    auto outcome = Reverse(uuid, c.reason);
    if (c.refusal) {
      EXPECT_EQ(outcome.Err.Message(), c.refusal);
    } else {
      EXPECT_TRUE(outcome.Err.Empty()) << outcome.Err.Message();
    }
  }
  // With the right enabled, the strict buyer change goes through.
  StoreRegister(2, false);
  StoreCaller({"disabled", 0}, {"enabled", 0}, {"disabled", 0});
  StoreParent("parent-last");
  auto allowed = Reverse("parent-last", "Change buyer");
  EXPECT_TRUE(allowed.Err.Empty()) << allowed.Err.Message();
}

// A message bundle without the two texts.
class NoTexts : public Seams::Localization {
 public:
  std::string GetLocale(std::string_view, std::string_view) override { return ""; }
};

TEST_F(ReversalBillTest, AnEmptyReasonIsOrdinaryWhenTheBundleLacksTheTexts) {
  Collaborators with;
  with.db = db_;
  with.printRequest = printer_;
  with.localization = std::make_shared<NoTexts>();
  root_ = std::make_shared<Root>(std::move(with));
  StoreCaller({"disabled", 0}, {"enabled", 0}, {"enabled", 0});
  StoreParent("parent-1");
  // Outside the strict regime a buyer change would need no right at all.
  auto outcome = Reverse("parent-1", "");
  EXPECT_TRUE(outcome.Err.Is(InternalErrors::ErrTimeLimitForReversalExceeded)) << outcome.Err.Message();
  EXPECT_EQ(Stored(), 1);
}

TEST_F(ReversalBillTest, PaymentsInProgressAreTakenOverAndATerminalPaymentIsNotPrinted) {
  StoreRegister(1, false, true);
  PaymentTypeOnBill card;
  card.PaymentTypeID = kCard;
  card.Name = "Kartica";
  card.TotalPrice = 7000000;
  DataStructures::PosPaymentData terminal;
  terminal.Slip.PosSlipAmounts.PaidAmount = 7000000;
  terminal.Slip.PosSlipAmounts.TotalAmount = 7000000;
  terminal.Slip.PosSlipAmounts.TipAmount = 0;
  card.IntegrationData = DataStructures::PaymentIntegrationData{"pos", terminal};
  // The terminal's record of the reversal, kept with the payment in progress; the line keeps its own.
  DataStructures::PosPaymentData inProgress;
  inProgress.Slip.PosSlipAmounts.PaidAmount = 1;
  struct Case {
    const char* skip;   // the payment in progress's "skip" entry
    const char* reason;
    std::int64_t country;
    bool printed;
  };
  const std::vector<Case> cases = {
      {nullptr, "Napaka", 1, false},
      {"true", "Napaka", 1, true},
      {"false", "Napaka", 1, false},
      {nullptr, "Change buyer", 2, true},  // a strict buyer change re-issues: its receipt prints
      {nullptr, "Change buyer", 1, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.skip ? c.skip : "-") + " " + c.reason + " " + std::to_string(c.country));
    StoreRegister(c.country, false, true);
    const std::string uuid = "parent-" + std::to_string(++n);
    auto billed = card;
    StoreParent(uuid, 60s, {billed});
    DataStructures::ProcessPayments payment;
    payment.BillUuid = uuid;
    payment.PaymentTypeId = kCard;
    payment.Amount = 7000000;
    payment.PaymentUuid = "terminal-" + uuid;
    if (c.skip) payment.CustomData["skip"] = c.skip;
    payment.IntegrationData = DataStructures::PaymentIntegrationData{"pos", inProgress};
    ASSERT_TRUE(db_->CreateProcessPayment(ctx_, payment));
    const auto prints = printer_->All().size();

    auto outcome = Reverse(uuid, c.reason);
    ASSERT_TRUE(outcome.Err.Empty()) << outcome.Err.Message();
    EXPECT_EQ(printer_->All().size() - prints, c.printed ? 1u : 0u);
    auto reversal = db_->GetIssuedBillById(ctx_, outcome.Uuid);
    ASSERT_TRUE(reversal);
    const auto& line = reversal->PaymentTypes.front();
    EXPECT_EQ(line.PaymentUuid, "terminal-" + uuid);
    EXPECT_EQ(line.CustomData, payment.CustomData);
    ASSERT_NE(line.GetPosData(), nullptr);
    // The slip amounts above zero turn negative; zero stays.
    EXPECT_EQ(line.GetPosData()->Slip.PosSlipAmounts.PaidAmount, -7000000);
    EXPECT_EQ(line.GetPosData()->Slip.PosSlipAmounts.TotalAmount, -7000000);
    EXPECT_EQ(line.GetPosData()->Slip.PosSlipAmounts.TipAmount, 0);
    // The payment in progress is gone.
    auto left = db_->GetProcessPaymentsByUuid(ctx_, uuid);
    EXPECT_TRUE(!left || left->empty());
  }
}

}  // namespace
}  // namespace Logic
