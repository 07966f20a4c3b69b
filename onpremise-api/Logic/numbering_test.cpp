/*
 * Checks that invoice numbers run in separate sequences, picked by year, tax certification, kind
 * and custom key. SetUp stores one payment type per case in the catalogue set kSet. The tests then
 * set the fixture's clock, ask Counters for numbers and compare the answers, and in the first test
 * also the counters left in the store. A payment type that can't be found must fail the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {
namespace {

using DataStructures::PaymentType;

const platform::ObjectId kCash = Id("64d000000000000000000001");
const platform::ObjectId kCard = Id("64d000000000000000000002");
const platform::ObjectId kTransfer = Id("64d000000000000000000003");
const platform::ObjectId kVoucher = Id("64d000000000000000000004");
const platform::ObjectId kDeliveryNote = Id("64d000000000000000000005");
const platform::ObjectId kShop = Id("64d000000000000000000006");
const platform::ObjectId kEmptyKey = Id("64d000000000000000000007");
const platform::ObjectId kKeyOff = Id("64d000000000000000000008");
// SetUp stores no payment type under this id, so a look-up of it has to fail.
const platform::ObjectId kUnknown = Id("64d0000000000000000000ff");

// The defaults give a type without custom numbering; a key can be passed with the switch off,
// which is how the ignored-key case is built.
PaymentType paymentType(const platform::ObjectId& id, std::string name, std::int64_t kind, bool taxCertified,
                        bool customNumbering = false, std::string key = "") {
  PaymentType t;
  t.Id = id;
  t.Name = std::move(name);
  t.Active = true;
  t.PaymentType = kind;
  t.TaxCertification = taxCertified;
  t.UseCustomNumbering = customNumbering;
  t.CustomNumberingKey = std::move(key);
  return t;
}

class IssueNumberingTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    // The rows differ only in what picks a sequence: Cash and Card are certified, Delivery note
    // alone has kind 2, and the last three vary the custom key and its switch. A failed write here
    // keeps the test body from running.
    ASSERT_TRUE(db_->CreatePaymentTypes(
        ctx_,
        {paymentType(kCash, "Cash", 0, true), paymentType(kCard, "Card", 0, true, true, "BAR"),
         paymentType(kTransfer, "Transfer", 0, false), paymentType(kVoucher, "Voucher", 0, false),
         paymentType(kDeliveryNote, "Delivery note", 2, false), paymentType(kShop, "Shop", 0, false, true, "shop"),
         paymentType(kEmptyKey, "Empty key", 0, false, true, ""),
         paymentType(kKeyOff, "Key off", 0, false, false, "zzz")},
        kSet));
  }
};

TEST_F(IssueNumberingTest, SequencesFollowThePaymentTypeAndRestartEveryYear) {
  const struct {
    const char* now;
    platform::ObjectId type;
    std::int64_t want;
    const char* why;
  } steps[] = {
      {"2024-06-15T12:00:00Z", kCash, 1, "a sequence starts at 1"},
      {"2024-06-15T12:00:00Z", kCard, 2, "tax-certified types share one sequence, custom key or not"},
      {"2024-06-15T12:00:00Z", kCash, 3, ""},
      {"2024-06-15T12:00:00Z", kTransfer, 1, "an uncertified kind numbers apart"},
      {"2024-06-15T12:00:00Z", kVoucher, 2, "and two types of that kind share it"},
      {"2024-06-15T12:00:00Z", kDeliveryNote, 1, "another kind has its own"},
      {"2024-06-15T12:00:00Z", kShop, 1, "a custom key has its own"},
      {"2024-06-15T12:00:00Z", kEmptyKey, 3, "an empty custom key is the kind's default"},
      {"2024-06-15T12:00:00Z", kKeyOff, 4, "a key with custom numbering off is ignored"},
      {"2024-06-15T12:00:00Z", kShop, 2, ""},
      {"2025-01-02T12:00:00Z", kCash, 1, "a new year starts every sequence again"},
      {"2025-01-02T12:00:00Z", kTransfer, 1, ""},
      {"2025-01-02T12:00:00Z", kCard, 2, ""},
      {"2024-12-30T12:00:00Z", kCash, 4, "the old year's sequence was kept"},
  };
  // All steps share one store, so their order matters: each expected number counts the earlier
  // calls on the same sequence in the same year.
  for (const auto& s : steps) {
    // The year comes from this clock, not from the order of calls: the last step goes back to 2024
    // after three numbers of 2025 and continues at 4.
    now_ = At(s.now);
    auto number = piece<Counters>().GetInvoiceNumber(ctx_, kSet, s.type);
    ASSERT_TRUE(number) << s.now << ": " << number.error().Message();
    EXPECT_EQ(*number, s.want) << s.now << " " << s.type.Hex() << ": " << s.why;
  }
  // A counter holds the next number to give out, not the last one given: four certified numbers in
  // 2024 leave 5, and two shop numbers leave 3.
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", Counters::CounterTypeInvoice, "default")->Value, 5);
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", 0, "default")->Value, 5);
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", 0, "shop")->Value, 3);
  EXPECT_EQ(db_->GetCounter(ctx_, "2024", 2, "default")->Value, 2);
  // An ignored key must not create a counter: "BAR" belongs to the certified Card type, "zzz" to
  // the type with custom numbering off.
  EXPECT_FALSE(db_->GetCounter(ctx_, "2024", -1, "BAR"));
  EXPECT_FALSE(db_->GetCounter(ctx_, "2024", 0, "zzz"));
}

TEST_F(IssueNumberingTest, UnknownPaymentTypeTakesNoNumber) {
  auto missing = piece<Counters>().GetInvoiceNumber(ctx_, kSet, kUnknown);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(InternalErrors::ErrNotFound)) << missing.error().Message();
  // The failed call must not have used up a number, so the first cash invoice still gets 1.
  auto first = piece<Counters>().GetInvoiceNumber(ctx_, kSet, kCash);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 1);

  auto otherSet = piece<Counters>().GetInvoiceNumber(ctx_, "database_B", kCash);
  EXPECT_FALSE(otherSet) << "the payment type is read from the catalogue set given";
}

}  // namespace
}  // namespace Logic
