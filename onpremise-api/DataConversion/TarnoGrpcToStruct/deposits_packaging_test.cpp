/*
 * Checks the cash-up and packaging converters by filling protobuf messages, running one converter
 * on them and comparing the resulting record or error. Messages start out valid, or nearly empty,
 * and are then spoiled in a chosen place, so that a failure can be traced to that place. Where
 * reporting is part of the contract, a ReportCollector is created before the call and its count is
 * compared afterwards. The list tests put a bad entry between good ones, which shows whether a
 * converter skips it, stops there or cuts the list.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/deposits_packaging.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::deposits_packaging_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// Errors are compared by their text, and the same wording is expected for an empty id and for a
// malformed one such as "bu" or "22%".
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
// Valid ids of 24 hex digits that differ only in the last one, so a field filled from the wrong
// source shows up in a comparison.
const std::string kA = "65f000000000000000000a01";
const std::string kB = "65f000000000000000000a02";
const std::string kC = "65f000000000000000000a03";

// Sets just the two ids the data rule requires; the current data and each history version need
// them alike.
void stamp(msg::DepositSpecificationData* d) {
  d->set_created_by(kA);
  d->set_last_edited_by(kB);
}

// The smallest cash-up that converts. The business unit stays unset on purpose, because
// EmptyBusinessUnitIsTheZeroId relies on that.
msg::DepositSpecification validCashUp() {
  msg::DepositSpecification s;
  s.set_id(kC);
  s.set_created_by(kA);
  s.set_last_edited_by(kB);
  stamp(s.mutable_data());
  return s;
}

// Each case breaks one required id, at the top level or inside the data. Clearing the data belongs
// here too, since protobuf then hands out a default message whose creator is empty.
TEST(ConvertDepositSpecification, RequiredIdsFailAndAreReportedPlainly) {
  struct Case {
    const char* name;
    std::function<void(msg::DepositSpecification&)> spoil;
  } cases[] = {
      {"empty id", [](auto& s) { s.set_id(""); }},
      {"empty creator", [](auto& s) { s.set_created_by(""); }},
      {"empty last editor", [](auto& s) { s.set_last_edited_by(""); }},
      {"malformed business unit", [](auto& s) { s.set_business_unit_id("bu"); }},
      {"empty creator in data", [](auto& s) { s.mutable_data()->set_created_by(""); }},
      {"empty last editor in data", [](auto& s) { s.mutable_data()->set_last_edited_by(""); }},
      {"no data", [](auto& s) { s.clear_data(); }},
  };
  for (const auto& c : cases) {
    // A fresh message for each case keeps one case's damage out of the next.
    auto s = validCashUp();
    c.spoil(s);
    test_support::ReportCollector reports;
    auto got = ConvertDepositSpecification(platform::Context(), s);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Message(), kInvalidId) << c.name;
    // One report, not two: when the data rule fails it has already reported, and the outer
    // converter must only pass the error on.
    EXPECT_EQ(reports.Count(), 1u) << c.name;
  }
}

// Empty and malformed differ for this field: "bu" fails in the table above, while an unset unit is
// accepted.
TEST(ConvertDepositSpecification, EmptyBusinessUnitIsTheZeroId) {
  auto got = ConvertDepositSpecification(platform::Context(), validCashUp());
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->BusinessUnitId.IsZero());
}

TEST(ConvertDepositSpecification, AFailingVersionOrFinalAmountIsReportedAndLeftOut) {
  auto s = validCashUp();
  // The versions are numbered 0, 1 and 2 so the survivors can be told apart. Version 1 loses its
  // creator below, hence 0 and 2 are expected, in that order.
  for (int i = 0; i < 3; ++i) {
    auto* v = s.add_data_history();
    stamp(v);
    v->set_changed_index(i);
  }
  s.mutable_data_history(1)->set_created_by("");
  auto* d = s.mutable_data();
  // "cash" is no hex id and stands between two good ones, which proves that the amount after a
  // skipped one is still converted.
  for (const auto& id : {kA, std::string("cash"), kB}) {
    auto* a = d->add_final_amounts();
    a->set_payment_type_id(id);
    a->set_payment_type_name("type " + id);
  }
  auto* e = d->add_expenses();
  e->set_uuid("ignored");
  e->set_name("Kava");
  // A wholly empty expense is kept, because no expense field is required. Its unset time reads as
  // 0 milliseconds.
  d->add_expenses();

  test_support::ReportCollector reports;
  auto got = ConvertDepositSpecification(platform::Context(), s);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(reports.Count(), 2u) << "the bad version and the bad final amount";
  ASSERT_EQ(got->DataHistory.size(), 2u);
  EXPECT_EQ(got->DataHistory[0].ChangedIndex, 0);
  EXPECT_EQ(got->DataHistory[1].ChangedIndex, 2);
  ASSERT_EQ(got->Data.FinalAmounts.size(), 2u);
  EXPECT_EQ(got->Data.FinalAmounts[0].PaymentTypeId, Id(kA));
  EXPECT_EQ(got->Data.FinalAmounts[1].PaymentTypeId, Id(kB));
  ASSERT_EQ(got->Data.Expenses.size(), 2u);
  EXPECT_EQ(got->Data.Expenses[0].Name, "Kava");
  EXPECT_EQ(got->Data.Expenses[1].Timestamp, platform::Time::Unix(0)) << "an empty expense is dated at the epoch";
}

TEST(ConvertDepositSpecifications, TheFirstFailureStopsTheList) {
  DataConversion::Repeated<msg::DepositSpecification> list;
  *list.Add() = validCashUp();
  // The entry added here has no id and fails at index 1, with a convertible cash-up behind it.
  list.Add();
  *list.Add() = validCashUp();
  test_support::ReportCollector reports;
  auto got = ConvertDepositSpecifications(platform::Context(), list);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The list keeps its full length of three. Index 2 holds a default record although its message
  // is valid, so conversion really ended at index 1.
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Id, Id(kC));
  EXPECT_EQ(got.Value[2], DataStructures::DepositSpecification{});
  EXPECT_EQ(reports.Count(), 1u);
}

TEST(ConvertReturnablePackagingConfiguration, TheFirstBadTypeGivesTheEmptyConfiguration) {
  msg::ReturnablePackagingConfig m;
  m.set_returnable_packaging_enabled(true);
  // This packaging gets no tax group, so the expected record below ends in nullopt and not in an
  // empty group.
  auto* first = m.add_returnable_packagings();
  first->set_id(kA);
  first->set_packaging_type_code("KEG");
  first->set_name("Sod");
  first->set_price(30000000);
  first->set_color("#123456");
  auto* second = m.add_returnable_packagings();
  second->set_id(kB);
  // "22%" makes the tax group's id unreadable, while the packaging's own id stays good.
  second->mutable_vat_group()->set_id("22%");
  {
    test_support::ReportCollector reports;
    auto got = ConvertReturnablePackagingConfiguration(&m);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Message(), kInvalidId);
    EXPECT_EQ(reports.Count(), 1u) << "only the tax-group converter reports";
  }
  // The same message is repaired in place: mutable_vat_group returns the group that already
  // exists, so its bad id is overwritten.
  second->mutable_vat_group()->set_id(kC);
  second->mutable_vat_group()->set_percentage(950);
  auto got = ConvertReturnablePackagingConfiguration(&m);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ReturnablePackagingEnabled);
  ASSERT_EQ(got->ReturnablePackagings.size(), 2u);
  EXPECT_EQ(got->ReturnablePackagings[0],
            (DataStructures::ReturnablePackagingType{Id(kA), "KEG", "Sod", 30000000, "#123456", std::nullopt}));
  EXPECT_EQ(got->ReturnablePackagings[1].VatGroup, (DataStructures::VATGroup{Id(kC), "", 950}));

  // A null pointer stands for an absent configuration and must succeed with the defaults, unlike a
  // configuration holding a bad type.
  auto absent = ConvertReturnablePackagingConfiguration(nullptr);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->ReturnablePackagingEnabled);
  EXPECT_TRUE(absent->ReturnablePackagings.empty());
}

// A null list and an empty one are different values here. Each converter must return a list that
// is not null, so checking only for emptiness would not be enough.
TEST(PackagingReports, AbsentMessagesGiveEmptyLists) {
  EXPECT_TRUE(ConvertReturnablePackagingStatuses(nullptr).Ok());
  EXPECT_FALSE(ConvertReturnablePackagingStatuses(nullptr).Value.IsNull());
  EXPECT_FALSE(ConvertReturnablePackagingStatistics(nullptr).IsNull());
  EXPECT_FALSE(ConvertReturnablePackagingDetails(nullptr).IsNull());
  EXPECT_FALSE(ConvertReturnablePackagingTurnover(nullptr).IsNull());
  EXPECT_TRUE(ConvertReturnablePackagingsForBill(nullptr).Ok());
  EXPECT_FALSE(ConvertReturnablePackagingsForBill(nullptr).Value.IsNull());
}

TEST(PackagingReports, TurnoverDropsTheEntryPriceAndStatisticsWidenTheAvailability) {
  msg::ReturnablePackagingTurnovers turnovers;
  auto* t = turnovers.add_returnable_packaging_turnover();
  t->set_name("Zaboj");
  t->set_price(1000000);
  auto* entry = t->add_packaging();
  entry->set_name("Gotovina");
  entry->set_issued_qty(300);
  entry->set_total_issued_price(3000000);
  // Set to 500 so that the 0 expected as the second value below proves the price was dropped and
  // was not merely missing.
  entry->set_price(500);
  const auto got = ConvertReturnablePackagingTurnover(&turnovers);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].Name, "Zaboj");
  EXPECT_EQ(got[0].Price, 1000000);
  EXPECT_EQ(got[0].Packaging, (platform::List<DataStructures::ReturnablePackagingByPaymentType>{
                                  {"Gotovina", 0, 3000000, 300}}));

  msg::ReturnablePackagingStatistics statistics;
  auto* s = statistics.add_statistics();
  s->set_packaging_type_code("KEG");
  s->set_name("Sod");
  s->set_total_number_of_returnable_packaging(10);
  s->set_total_number_of_issued_returnable_packaging(4);
  s->set_total_number_of_returned_returnable_packaging(3);
  // 2.5 has an exact binary form, so the widened value equals the double 2.5. A value such as 0.1f
  // would not equal 0.1 after widening.
  s->set_available_returnable_packaging(2.5f);
  s->set_returnable_packaging_to_clean(1);
  const auto stats = ConvertReturnablePackagingStatistics(&statistics);
  ASSERT_EQ(stats.size(), 1u);
  // Only the fields the message carries are filled in. Comparing whole records then also checks
  // that the remaining ones kept their defaults.
  DataStructures::ReturnablePackagingStatistics want;
  want.PackagingTypeCode = "KEG";
  want.Name = "Sod";
  want.TotalNumberOfReturnablePackaging = 10;
  want.TotalNumberOfIssuedReturnablePackaging = 4;
  want.TotalNumberOfReturnedReturnablePackaging = 3;
  want.AvailableReturnablePackaging = 2.5;
  want.ReturnablePackagingToClean = 1;
  EXPECT_EQ(stats[0], want) << "product id, price per item and tax group stay empty";

  msg::ReturnablePackagingDetails details;
  auto* d = details.add_details();
  d->set_name("Zaboj");
  d->set_price(1000000);
  auto* pt = d->add_payment_types();
  pt->set_name("Kartica");
  // Five different numbers, one of them negative, so that two swapped fields or a lost sign would
  // break the comparison.
  pt->set_issued(1);
  pt->set_returned(2);
  pt->set_total_issued(3);
  pt->set_total_returned(4);
  pt->set_difference(-1);
  const auto gotDetails = ConvertReturnablePackagingDetails(&details);
  ASSERT_EQ(gotDetails.size(), 1u);
  EXPECT_EQ(gotDetails[0], (DataStructures::ReturnablePackagingDetails{
                               "Zaboj", 1000000, {{"Kartica", 1, 2, 3, 4, -1}}}));
}

TEST(PackagingReports, StatusesAndForBillNeedTheirIds) {
  msg::ReturnablePackagingStatuses statuses;
  auto* good = statuses.add_statuses();
  good->set_id(kA);
  good->set_cash_register("Blagajna 1");
  good->set_cash_register_status(true);
  good->set_issued(5);
  good->set_returned(2);
  // An entry without an id, followed by a copy of the good one. The pointer to the first entry
  // stays valid while entries are added, because a repeated message field keeps its elements in
  // place.
  statuses.add_statuses();
  *statuses.add_statuses() = *good;
  auto gotStatuses = ConvertReturnablePackagingStatuses(&statuses);
  EXPECT_EQ(gotStatuses.Err.Message(), kInvalidId);
  ASSERT_EQ(gotStatuses.Value.size(), 3u) << "one place per entry";
  EXPECT_EQ(gotStatuses.Value[0], (DataStructures::ReturnablePackagingStatus{Id(kA), "Blagajna 1", true, 5, 2}));

  msg::ReturnablePackagingsForBill forBill;
  auto* first = forBill.add_returnable_packagings_for_bill();
  first->set_packaging_type_code("KEG");
  first->set_name("Sod");
  first->set_price_per_item(30000000);
  first->set_returnable_packaging_id(kB);
  first->set_total_number_of_issued_returnable_packaging(2);
  first->set_total_number_of_returned_returnable_packaging(1);
  forBill.add_returnable_packagings_for_bill();
  *forBill.add_returnable_packagings_for_bill() = *first;
  auto gotForBill = ConvertReturnablePackagingsForBill(&forBill);
  EXPECT_EQ(gotForBill.Err.Message(), kInvalidId);
  // The input has the same shape as the statuses above, good, bad, good, but the result has one
  // entry instead of three: this list grows as entries succeed.
  ASSERT_EQ(gotForBill.Value.size(), 1u) << "the entries before the failing one";
  EXPECT_EQ(gotForBill.Value[0], (DataStructures::ReturnablePackagingForBill{"KEG", "Sod", 30000000, Id(kB), 2, 1}));
}

}  // namespace
}  // namespace TarnoGrpcToStruct::deposits_packaging_test
