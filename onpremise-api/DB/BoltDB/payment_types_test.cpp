/*
 * Stores the small reference lists of a catalogue set through the public calls and reads them
 * back, checking order, duplicate ids and the exact stored form. A table of calls then covers the
 * not-found outcomes, each of which must be returned and also reported once. Listings of an
 * unknown set are the exception: they answer empty and report nothing. The fixture supplies the
 * store, the set kSet and the collected reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/catalogue_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using catalogue_testing::Names;
using DataStructures::PaymentType;
using DataStructures::PredefinedDiscount;
using DataStructures::QuickPaymentTypesConfig;
using DataStructures::VATGroup;
using DataStructures::Warehouse;
using platform::List;
using platform::ObjectId;
using test_support::Id;

// The id and the sort index are given separately, so that a test can make id order and button
// order disagree.
PaymentType Payment(std::string_view id, std::string name, std::int64_t sortIndex, bool active = true) {
  PaymentType p;
  p.Id = Id(id);
  p.Name = std::move(name);
  p.SortIndex = sortIndex;
  p.Active = active;
  return p;
}

class PaymentTypesTest : public CatalogueStoreTest {
 protected:
  // The three possible orders all differ: as given it is card, cash, voucher; by id cash, voucher,
  // card; by SortIndex card, voucher, cash. A result in the wrong order therefore cannot match by
  // chance.
  const List<PaymentType> payments_ = {Payment("0b0000000000000000000003", "card", 1),
                                       Payment("0b0000000000000000000001", "cash", 3, false),
                                       Payment("0b0000000000000000000002", "voucher", 2)};
};

TEST_F(PaymentTypesTest, PaymentTypesInIdOrderQuickOnesBySortIndex) {
  ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, payments_, kSet));
  auto all = db_->GetPaymentTypes(ctx_, kSet);
  ASSERT_TRUE(all);
  EXPECT_EQ(Names(*all), (std::vector<std::string>{"cash", "voucher", "card"}));
  auto cash = db_->GetPaymentTypeById(ctx_, kSet, Id("0b0000000000000000000001"));
  ASSERT_TRUE(cash);
  // Comparing the encoded forms covers every encoded field at once, not just the name.
  EXPECT_EQ(platform::json::Encode(*cash), platform::json::Encode(payments_[1]));  // inactive ones are served too

  // The quick configuration holds its own copies, stored in the order given.
  ASSERT_TRUE(db_->CreateQuickPaymentTypes(
      ctx_, QuickPaymentTypesConfig{.Enabled = true, .PaymentTypes = {payments_[1], payments_[0], payments_[2]}},
      kSet));
  auto quick = db_->GetQuickPaymentTypes(ctx_, kSet);
  ASSERT_TRUE(quick);
  EXPECT_TRUE(quick->Enabled);
  // Stored as cash, card, voucher with sort indexes 3, 1, 2, so this order can only come from
  // sorting on read.
  EXPECT_EQ(Names(quick->PaymentTypes), (std::vector<std::string>{"card", "voucher", "cash"}));
  // One record holds the whole configuration, not one per payment type.
  EXPECT_EQ(ReadRaw({kSet, kQuickPaymentTypes})->size(), 1u);
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(PaymentTypesTest, ReferenceListsRoundTripInIdOrder) {
  // The id ending in 2 appears twice, first with 5000 and then with 3000. Two records remain, and
  // the second value is the one expected below.
  ASSERT_TRUE(
      db_->CreatePredefinedDiscounts(ctx_,
                                     {{.Id = Id("0c0000000000000000000002"), .Name = "staff", .Discount = 5000},
                                      {.Id = Id("0c0000000000000000000001"), .Name = "happy", .Discount = 1000},
                                      {.Id = Id("0c0000000000000000000002"), .Name = "staff", .Discount = 3000}},
                                     kSet));
  ASSERT_TRUE(db_->CreateVATGroups(ctx_,
                                   {{.Id = Id("0d0000000000000000000002"), .Name = "reduced", .Percentage = 950},
                                    {.Id = Id("0d0000000000000000000001"), .Name = "general", .Percentage = 2200}},
                                   kSet));
  ASSERT_TRUE(db_->CreateWarehouses(
      ctx_,
      {{.Id = Id("0e0000000000000000000002"), .Name = "cellar"}, {.Id = Id("0e0000000000000000000001"), .Name = "bar"}},
      kSet));
  // Storing an empty list must succeed without clearing the set; both warehouses are still
  // expected below.
  ASSERT_TRUE(db_->CreateWarehouses(ctx_, {}, kSet));

  auto discounts = db_->GetPredefinedDiscounts(ctx_, kSet);
  ASSERT_TRUE(discounts);
  EXPECT_EQ(Names(*discounts), (std::vector<std::string>{"happy", "staff"}));
  EXPECT_EQ((*discounts)[1].Discount, 3000);  // the later record of one id wins
  EXPECT_EQ(db_->GetPredefinedDiscountById(ctx_, kSet, Id("0c0000000000000000000001"))->Discount, 1000);
  auto vat = db_->GetVATGroups(ctx_, kSet);
  ASSERT_TRUE(vat);
  EXPECT_EQ(Names(*vat), (std::vector<std::string>{"general", "reduced"}));
  EXPECT_EQ((*vat)[0].Percentage, 2200);
  auto warehouses = db_->GetWarehouses(ctx_, kSet);
  ASSERT_TRUE(warehouses);
  EXPECT_EQ(Names(*warehouses), (std::vector<std::string>{"bar", "cellar"}));
  // Pins the stored form: the key is the id in hexadecimal and the value is JSON with exactly
  // these fields in this order. A change to the encoding shows up here even if reading back still
  // works.
  EXPECT_EQ(ReadRaw({kSet, kWarehouses})->at("0e0000000000000000000001"),
            R"({"id":"0e0000000000000000000001","name":"bar"})");
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(PaymentTypesTest, NotFoundOutcomesAreReported) {
  ASSERT_TRUE(db_->CreatePaymentTypes(ctx_, payments_, kSet));
  ASSERT_TRUE(db_->CreatePredefinedDiscounts(
      ctx_, {{.Id = Id("0c0000000000000000000001"), .Name = "happy", .Discount = 0}}, kSet));
  // Never created, so it stands for an unknown set in the cases below.
  const std::string none = "database_B";
  struct Case {
    std::string name;
    std::function<platform::Result<void>()> call;
  };
  // Drops the value and keeps the error, so that calls answering different types fit the one
  // signature in the table.
  auto discarded = [](auto result) -> platform::Result<void> {
    if (!result) return platform::Fail(result.error());
    return {};
  };
  // The first two cases use ids that do exist, but in the other list's bucket. They would succeed
  // if the lists shared a bucket or the lookup ignored which list was asked for.
  const std::vector<Case> cases = {
      {"payment type by a discount's id",
       [&] { return discarded(db_->GetPaymentTypeById(ctx_, kSet, Id("0c0000000000000000000001"))); }},
      {"discount by a payment type's id",
       [&] { return discarded(db_->GetPredefinedDiscountById(ctx_, kSet, Id("0b0000000000000000000001"))); }},
      {"quick payment types never stored", [&] { return discarded(db_->GetQuickPaymentTypes(ctx_, kSet)); }},
      {"payment type without a set",
       [&] { return discarded(db_->GetPaymentTypeById(ctx_, none, Id("0b0000000000000000000001"))); }},
      {"quick payment types without a set", [&] { return discarded(db_->GetQuickPaymentTypes(ctx_, none)); }},
      {"writing without a set", [&] { return db_->CreateVATGroups(ctx_, {VATGroup{}}, none); }},
      {"writing quick payment types without a set",
       [&] { return db_->CreateQuickPaymentTypes(ctx_, QuickPaymentTypesConfig{}, none); }},
  };
  for (const Case& c : cases) {
    // Cleared before each call, so the check below sees this case's reports alone and fails on a
    // second report as well as on none.
    reports_.Clear();
    auto r = c.call();
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(IsNotFound(r.error())) << c.name;
    EXPECT_EQ(reports_.Messages(), std::vector<std::string>{"not found"}) << c.name;
  }
  reports_.Clear();
  // The same unknown set that fails the single reads and the writes above gives empty lists here,
  // and the count at the end shows that none of these reads was reported.
  EXPECT_TRUE(db_->GetPaymentTypes(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetPredefinedDiscounts(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetVATGroups(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetWarehouses(ctx_, none)->empty());
  EXPECT_EQ(reports_.Count(), 0u);
}

}  // namespace
}  // namespace BoltDB
