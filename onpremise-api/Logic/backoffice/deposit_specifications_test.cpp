#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "onpremise-api/Logic/deposit_specifications_fixture.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic::deposit_specifications_test {
namespace {

using DataStructures::DepositSpecification;
using DataStructures::DepositSpecificationConfig;
using DataStructures::DepositSpecificationFinalAmount;
using platform::ObjectId;
using Records = platform::List<DepositSpecification>;

const ObjectId kAna = Id("0000000000000000000000e1");
const ObjectId kBor = Id("0000000000000000000000e2");
const ObjectId kUnit = Id("0000000000000000000000b1");
using deposit_fixture::kCard;
using deposit_fixture::kCash;
using deposit_fixture::kEuro;
using deposit_fixture::kVoucher;

// The business day of the fixed clock (12:00 UTC) runs from 05:00 UTC to 05:00 the next day; the store
// reads its "today" from that clock too.
class DepositSpecificationTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    db_->SetClockForTesting([this] { return now_; });
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Timezone = "UTC";
    cashRegister.BusinessUnit.Id = kUnit;
    cashRegister.BusinessUnit.BusinessUnitCode = "PE1";
    cashRegister.BusinessUnit.ClosingTime = At("2000-01-01T05:00:00Z");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, deposit_fixture::PaymentTypes(), kSet));
  }

  void Configure(const ObjectId& drawer, std::vector<ObjectId> shown, bool enabled = true) {
    DepositSpecificationConfig config = DepositSpecificationConfig::GetEmpty();
    config.Enabled = enabled;
    config.DepositSpecificationPaymentType.PaymentTypeId = drawer;
    for (const auto& id : shown) config.PaymentTypesToShowAtClosing.push_back({id, "always"});
    ASSERT_TRUE(db_->CreateDepositSpecificationConfiguration(ctx_, config, kSet));
  }

  void Bill(const ObjectId& employee, const char* at, const std::vector<deposit_fixture::Payment>& payments,
            const std::string& unitCode = "PE1") {
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, deposit_fixture::PaidBill(++bills_, employee, At(at), payments, unitCode)));
  }

  static DepositSpecification CashUp(std::int64_t startEuros, std::vector<std::int64_t> expenseEuros,
                                     const ObjectId& unit = kUnit) {
    DepositSpecification deposit = DepositSpecification::GetNew(kAna);
    deposit.BusinessUnitId = unit;
    deposit.Data.StartAmount = startEuros * kEuro;
    for (auto euros : expenseEuros) deposit.Data.Expenses.push_back({"izdatek", euros * kEuro, {}});
    return deposit;
  }

  struct Expected {
    ObjectId id;
    std::string name;
    std::int64_t euros;
    std::int64_t countedEuros = 0;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Expected& e) {
      return os << e.id.Hex() << " " << e.name << " " << e.euros << " " << e.countedEuros;
    }
  };

  std::vector<Expected> Amounts(const DepositSpecification& deposit) {
    auto amounts = backoffice().calculateExpectedAmounts(ctx_, kSet, kAna, deposit);
    EXPECT_TRUE(amounts) << amounts.error().Message();
    std::vector<Expected> out;
    for (const auto& a : amounts.value_or(platform::List<DepositSpecificationFinalAmount>{})) {
      out.push_back({a.PaymentTypeId, a.PaymentTypeName, a.Amount / kEuro, a.CurrentActualAmount / kEuro});
    }
    return out;
  }

  std::int64_t bills_ = 0;
};

TEST_F(DepositSpecificationTest, ExpectedAmountsOfTheEmployeesBusinessDay) {
  ASSERT_TRUE(db_->CreateDepositSpecificationConfiguration(ctx_, deposit_fixture::Settings(true), kSet));
  // No bills yet: the drawer expects what it started with less the expenses, the other types nothing.
  EXPECT_EQ(Amounts(CashUp(100, {20, 5})),
            (std::vector<Expected>{{kCash, "Gotovina", 75}, {kCard, "Kartica", 0}}));

  Bill(kAna, "2024-06-15T09:00:00Z", {{kCash, 300}, {kVoucher, 10}});
  Bill(kAna, "2024-06-15T11:00:00Z", {{kCard, 50, "Kartica (POS)"}});
  // Not counted: another employee, another business unit, the business day before.
  Bill(kBor, "2024-06-15T09:30:00Z", {{kCash, 1000}});
  Bill(kAna, "2024-06-15T10:00:00Z", {{kCash, 2000}}, "PE2");
  Bill(kAna, "2024-06-15T04:59:00Z", {{kCash, 4000}});

  // Cash then Card once each; the name on the bill wins over the catalogue's; Voucher is not shown.
  EXPECT_EQ(Amounts(CashUp(100, {20, 5})),
            (std::vector<Expected>{{kCash, "Gotovina", 375}, {kCard, "Kartica (POS)", 50}}));

  // A cash-up that names no business unit counts the employee's bills of every unit.
  EXPECT_EQ(Amounts(CashUp(100, {20, 5}, ObjectId())),
            (std::vector<Expected>{{kCash, "Gotovina", 2375}, {kCard, "Kartica (POS)", 50}}));

  // What the front end entered stays (name, counted amount, time); only the expected amount is
  // recomputed; types no longer shown are dropped.
  DepositSpecification entered = CashUp(100, {20, 5});
  const auto enteredAt = At("2024-06-15T11:30:00Z");
  entered.Data.FinalAmounts = {{kCard, "Moja kartica", 1 * kEuro, 49 * kEuro, enteredAt},
                               {kVoucher, "Bon", 10 * kEuro, 10 * kEuro, enteredAt}};
  auto amounts = backoffice().calculateExpectedAmounts(ctx_, kSet, kAna, entered);
  ASSERT_TRUE(amounts);
  ASSERT_EQ(amounts->size(), 2u);
  EXPECT_EQ((*amounts)[1], (DepositSpecificationFinalAmount{kCard, "Moja kartica", 50 * kEuro, 49 * kEuro, enteredAt}));
  EXPECT_EQ((*amounts)[0].Timestamp, now_);  // a new entry is stamped now
  EXPECT_EQ((*amounts)[0].CurrentActualAmount, 0);
}

// Three business days of bills of two employees in two business units, paid with three types whose names
// on the bills change from bill to bill (or are missing), reversals among them, some stamped in +02:00 so
// that the index's text order is not their time order. The expected amounts must be what summing the
// employee's bills of the day, newest first, gives.
TEST_F(DepositSpecificationTest, ExpectedAmountsAreTheSumsOfTheDaysBillsNewestNameFirst) {
  Configure(kVoucher, {kCash, kCard, kVoucher});
  const platform::Zone plusTwo = platform::Zone::Fixed(2 * 3600);
  const char* names[] = {"", "Gotovina", "Gotovina EUR", "Kartica", "", "Bon 2"};
  platform::List<DataStructures::IssuedBill> bills;
  for (int i = 0; i < 240; ++i) {
    std::vector<deposit_fixture::Payment> paid;
    for (const ObjectId& type : {kCash, kCard, kVoucher}) {
      if ((i + static_cast<int>(type.Bytes()[11])) % 4 == 0) continue;
      paid.push_back({type, (i % 9 == 4 ? -1 : 1) * (i % 13 + 1), names[(i * 7 + type.Bytes()[11]) % 6]});
    }
    const platform::Time at = At("2024-06-13T04:00:00Z").Add(std::chrono::minutes(17 * i + (i % 5) * 2));
    auto bill = deposit_fixture::PaidBill(1000 + i, i % 3 == 0 ? kBor : kAna, i % 4 == 1 ? at.In(plusTwo) : at, paid,
                                          i % 6 == 5 ? "PE2" : "PE1");
    bill.ReversalBill = i % 9 == 4;
    bills.push_back(bill);
  }
  ASSERT_TRUE(db_->CreateIssuedBills(ctx_, bills));
  auto catalogue = db_->GetPaymentTypes(ctx_, kSet);
  auto cashRegister = db_->GetCashRegister(ctx_, kSet);
  ASSERT_TRUE(catalogue && cashRegister);

  for (const char* day : {"2024-06-13T12:00:00Z", "2024-06-14T12:00:00Z", "2024-06-15T12:00:00Z"}) {
    now_ = At(day);
    for (const ObjectId& unit : {kUnit, ObjectId()}) {
      const auto [start, end] = piece<BusinessDay>().GetStartEndTime(*cashRegister);
      auto sorted = db_->GetIssuedBillsSortedInRange(ctx_, kAna, start, end);
      ASSERT_TRUE(sorted);
      std::map<ObjectId, std::int64_t> sums;
      std::map<ObjectId, std::string> named;
      for (const auto& bill : *sorted) {
        if (!unit.IsZero() && bill.BillBusinessUnitId != "PE1") continue;
        for (const auto& payment : bill.PaymentTypes) {
          sums[payment.PaymentTypeID] += payment.TotalPrice;
          if (auto& name = named[payment.PaymentTypeID]; name.empty()) name = payment.Name;
        }
      }
      for (const auto& type : *catalogue) {
        if (auto& name = named[type.Id]; name.empty()) name = type.Name;
      }
      std::vector<Expected> want;
      for (const ObjectId& id : {kVoucher, kCash, kCard}) {
        want.push_back({id, named[id], sums[id] / kEuro + (id == kVoucher ? 100 - 25 : 0)});
      }
      EXPECT_EQ(Amounts(CashUp(100, {20, 5}, unit)), want) << day << (unit.IsZero() ? " every unit" : "");
      EXPECT_GT(sorted->size(), 40u);
    }
  }
}

TEST_F(DepositSpecificationTest, SettingsDecideWhatIsComputed) {
  // No settings stored: the read answers the defaults, the computation refuses.
  auto defaults = backoffice().GetDepositSpecificationConfiguration(ctx_);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(*defaults, DepositSpecificationConfig::GetEmpty());
  auto missing = backoffice().calculateExpectedAmounts(ctx_, kSet, kAna, CashUp(1, {}));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound));

  // Disabled: the cash-up's own amounts, untouched.
  Configure(kCash, {kCard}, false);
  DepositSpecification own = CashUp(100, {});
  own.Data.FinalAmounts = {{kVoucher, "Bon", 7, 8, At("2024-06-15T08:00:00Z")}};
  auto amounts = backoffice().calculateExpectedAmounts(ctx_, kSet, kAna, own);
  ASSERT_TRUE(amounts);
  EXPECT_EQ(*amounts, own.Data.FinalAmounts);

  // No drawer type: only the listed types, none with the start amount.
  Configure(ObjectId(), {kCard});
  EXPECT_EQ(Amounts(CashUp(100, {})), (std::vector<Expected>{{kCard, "Kartica", 0}}));
}

// A cloud link whose exchange answers as the test says and keeps what it was sent; while it answers, a
// cash-up may be saved, as a front end would during the call.
class ExchangeCloud final : public Seams::AbsentCloud {
 public:
  platform::Result<Records> GetDepositSpecificationsArrayGrpc(const platform::Context&, const Records& today) override {
    sent = today;
    if (duringCall) duringCall();
    return answer;
  }
  platform::Result<Records> answer = platform::Fail(platform::Error::New("unavailable"));
  std::function<void()> duringCall;
  Records sent;
};

TEST_F(DepositSpecificationTest, TheExchangeSwapsTodaysCashUpsButKeepsOneSavedDuringTheCall) {
  auto cloud = std::make_shared<ExchangeCloud>();
  Collaborators with;
  with.db = db_;
  with.grpc = cloud;
  Root linked(std::move(with));
  linked.Area<Clock>().SetClockForTesting([this] { return now_; });

  // Cash-ups begun today, by the fixed clock.
  auto stored = [&](const ObjectId& employee, std::int64_t start) {
    DepositSpecification deposit = DepositSpecification::GetNew(employee);
    deposit.ModificationInfo.CreatedAt = now_;
    deposit.ModificationInfo.LastEditedAt = now_;
    deposit.BusinessUnitId = kUnit;
    deposit.Data.StartAmount = start;
    return deposit;
  };
  ASSERT_TRUE(db_->CreateOrUpdateDepositSpecification(ctx_, kSet, stored(kAna, 1)));
  ASSERT_TRUE(db_->CreateOrUpdateDepositSpecification(ctx_, kSet, stored(kBor, 1)));
  const auto startAmounts = [&] {
    std::map<std::string, std::int64_t> amounts;
    for (const auto& d : db_->GetDepositSpecificationsForToday(ctx_, kSet).value_or(Records{})) {
      amounts[d.ModificationInfo.CreatedBy.Hex()] = d.Data.StartAmount;
    }
    return amounts;
  };

  // A failed call keeps today's cash-ups as they are.
  auto failed = linked.Area<Backoffice>().SyncDepositSpecifications(ctx_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(cloud->sent.size(), 2u);
  EXPECT_EQ(startAmounts(), (std::map<std::string, std::int64_t>{{kAna.Hex(), 1}, {kBor.Hex(), 1}}));

  // Ana saves while the cloud answers with its own versions of both.
  cloud->answer = Records{stored(kAna, 3), stored(kBor, 3)};
  cloud->duringCall = [&] {
    auto ana = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
    ASSERT_TRUE(ana);
    ana->Data.StartAmount = 2;
    ASSERT_TRUE(db_->CreateOrUpdateDepositSpecification(ctx_, kSet, *ana));
  };
  auto exchanged = linked.Area<Backoffice>().SyncDepositSpecifications(ctx_);
  ASSERT_TRUE(exchanged) << exchanged.error().Message();
  EXPECT_EQ(startAmounts(), (std::map<std::string, std::int64_t>{{kAna.Hex(), 2}, {kBor.Hex(), 3}}));

  // An empty answer leaves none of today's, as the exchange always did.
  cloud->duringCall = nullptr;
  cloud->answer = Records::Empty();
  ASSERT_TRUE(linked.Area<Backoffice>().SyncDepositSpecifications(ctx_));
  EXPECT_TRUE(startAmounts().empty());
}

}  // namespace
}  // namespace Logic::deposit_specifications_test
