/*
 * Checks how employees of a set are stored and then found by id, by PIN or as a whole list.
 * Searches follow the byte order of the ids, so the sample ids differ in their last digit and
 * decide which employee is met first. Some tests plant undecodable entries with PutRaw to show
 * which reads they stop. The set is not part of the fixture's own setup: each test calls SetUpSet
 * itself, and one first runs without it.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::Employee;
using platform::ObjectId;

using test_support::Id;

// `id` takes 24 hex digits; the last one sets the place in the walk.
Employee Person(std::string_view id, std::string name, std::string pin) {
  Employee e;
  e.Id = Id(id);
  e.Name = std::move(name);
  e.AccessPIN = std::move(pin);
  return e;
}

std::vector<std::string> Names(const platform::List<Employee>& employees) {
  std::vector<std::string> out;
  for (const auto& e : employees) out.push_back(e.Name);
  return out;
}

class EmployeesTest : public ConfigurationStoreTest {};

TEST_F(EmployeesTest, PinMatchesWholeTextsOnlyAndTheLowestIdWins) {
  SetUpSet();
  // Given out of key order, so that the answer shows the walk order rather than the order of storing.
  ASSERT_TRUE(db_->CreateEmployees(ctx_,
                                   {Person("5f0000000000000000000002", "second", "1234"),
                                    Person("5f0000000000000000000001", "first", "1234"),
                                    Person("5f0000000000000000000003", "letters", "Abc"),
                                    Person("5f0000000000000000000004", "no pin", "")},
                                   kSet));
  // Two employees share "1234", and the one with the lower id is expected. The empty PIN must find
  // nobody although "no pin" is stored with an empty one.
  const struct {
    std::string pin;
    std::string want;  // empty: nobody
  } cases[] = {
      {"1234", "first"}, {"Abc", "letters"}, {"abc", ""}, {"1234 ", ""}, {" 1234", ""},
      {"123", ""},       {"12345", ""},      {"", ""},    {"9999", ""},
  };
  for (const auto& c : cases) {
    auto found = db_->GetEmployeeFromPin(ctx_, kSet, c.pin);
    if (c.want.empty()) {
      ASSERT_FALSE(found) << "pin '" << c.pin << "'";
      EXPECT_TRUE(IsNotFound(found.error())) << "pin '" << c.pin << "'";
    } else {
      ASSERT_TRUE(found) << "pin '" << c.pin << "'";
      EXPECT_EQ(found->Name, c.want);
    }
  }
  for (const auto& report : reports_.Messages()) EXPECT_EQ(report, "not found") << "no PIN reaches a report";
}

TEST_F(EmployeesTest, UndecodableEntryStopsThePinSearchOnlyWhenReachedBeforeTheMatch) {
  SetUpSet();
  ASSERT_TRUE(db_->CreateEmployees(ctx_, {Person("5f0000000000000000000002", "anna", "42")}, kSet));
  // Sorts after anna, so the search returns her before it gets to this entry.
  PutRaw({kSet, kEmployees}, "5f0000000000000000000003", "[1,2]");
  auto before = db_->GetEmployeeFromPin(ctx_, kSet, "42");
  ASSERT_TRUE(before) << before.error().Message();
  EXPECT_EQ(before->Name, "anna");

  // Sorts before anna, so the same search now meets the broken entry first and fails.
  PutRaw({kSet, kEmployees}, "5f0000000000000000000001", "[1,2]");
  auto after = db_->GetEmployeeFromPin(ctx_, kSet, "42");
  ASSERT_FALSE(after);
  // The failure must be distinguishable from a PIN that nobody has.
  EXPECT_FALSE(IsNotFound(after.error()));
  // The full list decodes every entry, so one broken record fails it, while a read by id is
  // affected only by its own record.
  EXPECT_FALSE(db_->GetEmployees(ctx_, kSet));
  EXPECT_FALSE(db_->GetEmployeeById(ctx_, kSet, Id("5f0000000000000000000001")));
  EXPECT_TRUE(db_->GetEmployeeById(ctx_, kSet, Id("5f0000000000000000000002")));
}

TEST_F(EmployeesTest, CreateEmployeesAddsWithoutClearing) {
  SetUpSet();
  ASSERT_TRUE(db_->CreateEmployees(ctx_, {Person("5f0000000000000000000001", "a", "1")}, kSet));
  // An empty list succeeds and leaves the stored employees alone.
  ASSERT_TRUE(db_->CreateEmployees(ctx_, {}, kSet));
  // The same id twice in one call: the later one replaces the earlier, leaving "b again" with PIN
  // "3".
  ASSERT_TRUE(db_->CreateEmployees(ctx_,
                                   {Person("5f0000000000000000000002", "b", "2"),
                                    Person("5f0000000000000000000002", "b again", "3")},
                                   kSet));
  auto all = db_->GetEmployees(ctx_, kSet);
  ASSERT_TRUE(all);
  EXPECT_EQ(Names(*all), (std::vector<std::string>{"a", "b again"}));
  auto byId = db_->GetEmployeeById(ctx_, kSet, Id("5f0000000000000000000002"));
  ASSERT_TRUE(byId);
  EXPECT_EQ(byId->AccessPIN, "3");
}

TEST_F(EmployeesTest, EmptyAndMissingSets) {
  // The round without a set has to come first, since the set stays once it is made. Both rounds
  // expect the same answers.
  for (bool setUp : {false, true}) {
    if (setUp) SetUpSet();
    auto all = db_->GetEmployees(ctx_, kSet);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
    EXPECT_FALSE(all->IsNull());
    auto byId = db_->GetEmployeeById(ctx_, kSet, Id("5f0000000000000000000001"));
    EXPECT_TRUE(!byId && IsNotFound(byId.error()));
    auto byPin = db_->GetEmployeeFromPin(ctx_, kSet, "1");
    EXPECT_TRUE(!byPin && IsNotFound(byPin.error()));
  }
  // Two failed lookups, by id and by PIN, in each of two rounds make four; the empty lists report
  // nothing.
  EXPECT_EQ(reports_.Count(), 4u) << "not found is reported by these operations";
  reports_.Clear();
  ASSERT_TRUE(db_->DropDatabase(ctx_, kSet));
  auto write = db_->CreateEmployees(ctx_, {Person("5f0000000000000000000001", "a", "1")}, kSet);
  EXPECT_TRUE(!write && IsNotFound(write.error()));
  // The refused write must not have brought the dropped set back.
  EXPECT_FALSE(ReadRaw({kSet}));
}

}  // namespace
}  // namespace BoltDB
