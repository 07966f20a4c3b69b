#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB::deposit_specifications_test {
namespace {

using DataStructures::CashRegisterWithBusinessUnit;
using DataStructures::DepositSpecification;
using platform::Time;
using platform::Zone;
using test_support::Id;
using Records = platform::List<DepositSpecification>;

const platform::ObjectId kAna = Id("0000000000000000000000e1");
const platform::ObjectId kBor = Id("0000000000000000000000e2");
const platform::ObjectId kCene = Id("0000000000000000000000e3");
const platform::ObjectId kUnit = Id("0000000000000000000000b1");

// The store keys "today" by the machine's clock, so the tests put the register in a fixed-offset zone
// where the present hour is the one a case needs; with a closing time of 05:00 no case lies within an
// hour of a day's edge, and an hour that passes during a test changes nothing.
class DepositSpecificationStoreTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }

  // Stores a cash register whose zone reads `hour` now and whose business day begins at 05:00.
  void RegisterWhereItIs(int hour) {
    const int utcHour = Time::Now().UTC().Civil().hour;
    int offset = ((hour - utcHour) % 24 + 24) % 24;
    if (offset > 11) offset -= 24;
    // The names of the Etc zones carry the sign of the offset inverted.
    const std::string name =
        offset == 0 ? "Etc/GMT" : (offset > 0 ? "Etc/GMT-" : "Etc/GMT+") + std::to_string(std::abs(offset));
    auto loaded = Zone::Load(name);
    ASSERT_TRUE(loaded) << name;
    zone_ = *loaded;
    CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Timezone = name;
    cashRegister.BusinessUnit.ClosingTime = Time::Date(2000, 1, 1, 5, 0, 0, 0, Zone());
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // Today's calendar date in the register's zone at `hour`:`minute`, `daysBack` days earlier.
  Time TodayAt(int hour, int minute = 0, int daysBack = 0) const {
    const auto today = Time::Now().In(zone_).Civil();
    return Time::Date(today.year, today.month, today.day - daysBack, hour, minute, 0, 0, zone_);
  }
  static std::string DateOf(const Time& t) { return t.Format().substr(0, 10); }

  static DepositSpecification CashUp(const platform::ObjectId& employee, const Time& createdAt,
                                     std::int64_t startAmount = 0, const platform::ObjectId& unit = kUnit) {
    DepositSpecification record = DepositSpecification::GetNew(employee);
    record.Id = platform::ObjectId::New();
    record.BusinessUnitId = unit;
    record.ModificationInfo.CreatedAt = createdAt;
    record.Data.StartAmount = startAmount;
    return record;
  }

  static std::string KeyOf(const std::string& day, const platform::ObjectId& employee,
                           const platform::ObjectId& unit = kUnit) {
    return day + "_" + employee.Hex() + "_" + unit.Hex();
  }

  void Save(const DepositSpecification& record) {
    auto saved = db_->CreateOrUpdateDepositSpecification(ctx_, kSet, record);
    ASSERT_TRUE(saved) << saved.error().Message();
  }

  std::vector<std::string> StoredKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : ReadRaw({kSet, kDepositSpecification}).value_or(Contents{})) keys.push_back(key);
    return keys;
  }

  std::vector<platform::ObjectId> TodayCreators() {
    std::vector<platform::ObjectId> creators;
    auto today = db_->GetDepositSpecificationsForToday(ctx_, kSet);
    EXPECT_TRUE(today) << today.error().Message();
    for (const auto& record : today.value_or(Records{})) creators.push_back(record.ModificationInfo.CreatedBy);
    return creators;
  }

  Zone zone_;
};

TEST_F(DepositSpecificationStoreTest, BeforeTheClosingTimeTheCashUpBelongsToTheDayBefore) {
  // 02:xx with closing at 05:00: the business day began yesterday, and a cash-up begun at 02:00 is
  // yesterday's, stored under yesterday's date and found as today's.
  RegisterWhereItIs(2);
  const DepositSpecification night = CashUp(kAna, TodayAt(2), 100000000);
  Save(night);
  const std::string yesterday = DateOf(TodayAt(12, 0, 1));
  EXPECT_EQ(StoredKeys(), std::vector<std::string>{KeyOf(yesterday, kAna)});
  auto found = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_TRUE(found) << found.error().Message();
  EXPECT_EQ(found->Id, night.Id);
  EXPECT_EQ(TodayCreators(), std::vector<platform::ObjectId>{kAna});
}

TEST_F(DepositSpecificationStoreTest, FromTheClosingTimeOnTheSameEmployeeStartsAfresh) {
  // 05:xx: a new business day has begun; the cash-up of 02:00 belongs to the one before.
  RegisterWhereItIs(5);
  Save(CashUp(kAna, TodayAt(2)));
  auto found = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_FALSE(found);
  EXPECT_TRUE(IsNotFound(found.error()));
  EXPECT_TRUE(TodayCreators().empty());

  // A cash-up begun now is a second record, under today's date.
  Save(CashUp(kAna, Time::Now()));
  EXPECT_EQ(StoredKeys(), (std::vector<std::string>{KeyOf(DateOf(TodayAt(12, 0, 1)), kAna),
                                                    KeyOf(DateOf(TodayAt(12)), kAna)}));
  EXPECT_TRUE(db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit));
}

TEST_F(DepositSpecificationStoreTest, EarlierDaysAreReachedOnlyById) {
  RegisterWhereItIs(12);
  const DepositSpecification old = CashUp(kAna, TodayAt(12, 0, 3));
  Save(old);
  Save(CashUp(kBor, TodayAt(9)));

  EXPECT_FALSE(db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit));
  EXPECT_EQ(TodayCreators(), std::vector<platform::ObjectId>{kBor});
  auto byId = db_->GetDepositSpecificationById(ctx_, kSet, old.Id);
  ASSERT_TRUE(byId) << byId.error().Message();
  EXPECT_EQ(byId->ModificationInfo.CreatedBy, kAna);
  auto unknown = db_->GetDepositSpecificationById(ctx_, kSet, platform::ObjectId::New());
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(IsNotFound(unknown.error()));

  // The deletes of today leave the old day alone.
  ASSERT_TRUE(db_->DeleteDepositSpecification(ctx_, kSet, kAna, kUnit));
  ASSERT_TRUE(db_->DeleteDepositSpecificationsForToday(ctx_, kSet));
  auto gone = db_->GetAndDeleteDepositSpecificationsForToday(ctx_, kSet);
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->empty());
  EXPECT_EQ(StoredKeys(), std::vector<std::string>{KeyOf(DateOf(old.ModificationInfo.CreatedAt), kAna)});
}

TEST_F(DepositSpecificationStoreTest, ARecordKeyedTodayButBegunOnAnotherDayIsNotTheEmployees) {
  // Left behind by another closing time or zone: under today's key, created the day before.
  RegisterWhereItIs(12);
  auto stale = platform::json::Encode(CashUp(kAna, TodayAt(12, 0, 1)));
  ASSERT_TRUE(stale);
  PutRaw({kSet, kDepositSpecification}, KeyOf(DateOf(TodayAt(12)), kAna), *stale);
  auto found = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_FALSE(found);
  EXPECT_TRUE(IsNotFound(found.error()));
  EXPECT_EQ(TodayCreators(), std::vector<platform::ObjectId>{kAna});  // still one of today's keys
}

TEST_F(DepositSpecificationStoreTest, WithoutACashRegisterKeysAreCalendarDatesInTheTimesOwnOffset) {
  const Time lateEvening = *Time::Parse("2024-03-09T23:30:00-02:00");  // 01:30 on the 10th in UTC
  Save(CashUp(kAna, lateEvening));
  EXPECT_EQ(StoredKeys(), std::vector<std::string>{KeyOf("2024-03-09", kAna)});
  EXPECT_FALSE(reports_.Messages().empty());  // the register read reported its absence
}

TEST_F(DepositSpecificationStoreTest, OneKeyPerEmployeeUnitAndBusinessDay) {
  RegisterWhereItIs(12);
  Save(CashUp(kAna, TodayAt(6), 1));
  Save(CashUp(kAna, TodayAt(11), 2));                      // same day: replaces
  Save(CashUp(kAna, TodayAt(4), 3));                       // 04:00 is still the day before
  Save(CashUp(kAna, TodayAt(7), 4, Id("0000000000000000000000b2")));  // another unit
  auto found = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Data.StartAmount, 2);
  EXPECT_EQ(StoredKeys().size(), 3u);
  EXPECT_EQ(TodayCreators().size(), 2u);
}

TEST_F(DepositSpecificationStoreTest, SavingStampsTheStoredCopyOnly) {
  RegisterWhereItIs(12);
  DepositSpecification record = CashUp(kAna, TodayAt(8));
  record.ModificationInfo.LastEditedAt = TodayAt(8);
  const Time before = Time::Now();
  Save(record);
  EXPECT_EQ(record.ModificationInfo.LastEditedAt, TodayAt(8));
  auto stored = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->ModificationInfo.LastEditedAt.Before(before));
  EXPECT_EQ(stored->ModificationInfo.CreatedAt, TodayAt(8));
}

TEST_F(DepositSpecificationStoreTest, TheCloudsListIsStoredWholeOrNotAtAll) {
  RegisterWhereItIs(12);
  DepositSpecification fromCloud = CashUp(kAna, TodayAt(8));
  fromCloud.ModificationInfo.LastEditedAt = TodayAt(9);
  DepositSpecification unwritable = CashUp(kBor, TodayAt(8));
  unwritable.Data.Expenses.push_back({"Kruh", 1, Time::Date(10000, 1, 1, 0, 0, 0, 0, Zone())});
  EXPECT_FALSE(db_->CreateDepositSpecifications(ctx_, Records{fromCloud, unwritable}, kSet));
  EXPECT_TRUE(StoredKeys().empty());

  ASSERT_TRUE(db_->CreateDepositSpecifications(ctx_, Records{fromCloud}, kSet));
  auto stored = db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kAna, kUnit);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ModificationInfo.LastEditedAt, TodayAt(9));  // as received
}

TEST_F(DepositSpecificationStoreTest, UndecodableAndMissing) {
  RegisterWhereItIs(12);
  Save(CashUp(kAna, TodayAt(8)));
  const std::string broken = KeyOf(DateOf(TodayAt(12)), kBor);
  PutRaw({kSet, kDepositSpecification}, broken, "{not json");

  EXPECT_EQ(TodayCreators(), std::vector<platform::ObjectId>{kAna});
  auto taken = db_->GetAndDeleteDepositSpecificationsForToday(ctx_, kSet);
  ASSERT_TRUE(taken);
  ASSERT_EQ(taken->size(), 1u);
  EXPECT_EQ(StoredKeys(), std::vector<std::string>{broken});  // the undecodable one stays
  EXPECT_FALSE(db_->GetDepositSpecificationByEmployeeId(ctx_, kSet, kBor, kUnit));
  ASSERT_TRUE(db_->DeleteDepositSpecificationsForToday(ctx_, kSet));
  EXPECT_TRUE(StoredKeys().empty());  // deleted with the rest

  ASSERT_TRUE(db_->DeleteDepositSpecification(ctx_, kSet, kCene, kUnit));  // nothing there: no error

  // A set without the bucket: empty lists, nothing to delete.
  auto none = db_->GetDepositSpecificationsForToday(ctx_, "database_B");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(none->IsNull());
  auto noneTaken = db_->GetAndDeleteDepositSpecificationsForToday(ctx_, "database_B");
  ASSERT_TRUE(noneTaken);
  EXPECT_TRUE(noneTaken->empty());
  EXPECT_TRUE(db_->DeleteDepositSpecificationsForToday(ctx_, "database_B"));
}

TEST_F(DepositSpecificationStoreTest, TheExchangeKeepsWhatWasSavedDuringTheCall) {
  RegisterWhereItIs(12);
  Save(CashUp(kAna, TodayAt(8), 1));
  Save(CashUp(kBor, TodayAt(8), 1));
  const DepositSpecification old = CashUp(kCene, TodayAt(12, 0, 2), 1);
  Save(old);
  PutRaw({kSet, kDepositSpecification}, KeyOf(DateOf(TodayAt(12)), Id("0000000000000000000000e9")), "{not json");
  auto sent = db_->GetDepositSpecificationsForToday(ctx_, kSet);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->size(), 2u);

  // While the cloud answers, Ana saves again and Cene begins today's cash-up.
  DepositSpecification anaAgain = (*sent)[0];
  anaAgain.Data.StartAmount = 2;
  Save(anaAgain);
  Save(CashUp(kCene, TodayAt(10), 2));

  Records received;
  for (const auto& employee : {kAna, kBor, kCene}) received.push_back(CashUp(employee, TodayAt(8), 3));
  auto replaced = db_->ReplaceDepositSpecificationsForToday(ctx_, kSet, *sent, received);
  ASSERT_TRUE(replaced) << replaced.error().Message();

  auto today = db_->GetDepositSpecificationsForToday(ctx_, kSet);
  ASSERT_TRUE(today);
  std::map<std::string, std::int64_t> startAmounts;
  for (const auto& record : *today) startAmounts[record.ModificationInfo.CreatedBy.Hex()] = record.Data.StartAmount;
  EXPECT_EQ(startAmounts, (std::map<std::string, std::int64_t>{{kAna.Hex(), 2}, {kBor.Hex(), 3}, {kCene.Hex(), 2}}));
  // The undecodable record went with the day's others; the earlier day stays.
  EXPECT_EQ(StoredKeys().size(), 4u);
  EXPECT_TRUE(db_->GetDepositSpecificationById(ctx_, kSet, old.Id));
}

}  // namespace
}  // namespace BoltDB::deposit_specifications_test
