/*
 * Checks how the store keeps the settings of a set: records held once, printers and web settings,
 * logo sizes and reserved tables. The tests go through the store's calls and in several places
 * compare the raw bucket contents too, so that where and how a record is stored is pinned as well
 * as what is returned. A set must be set up before a write into it can succeed; without it the
 * calls tested here fail as not found. Where several records could answer, key order decides, so
 * those tests write their records out of that order.
 */
#include <gtest/gtest.h>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using namespace DataStructures;
using platform::ObjectId;
using platform::Result;

using test_support::Id;

// Variants of one logo share `logoId` and differ in `size`; `id` is the variant's own and must not
// be empty to be stored.
Logo LogoVariant(std::string id, std::string_view logoId, std::int64_t size) {
  Logo l;
  l.Id = std::move(id);
  l.LogoId = Id(logoId);
  l.Size = size;
  return l;
}

// Fields not set here keep their defaults, so a table read back can be compared whole with one
// built the same way.
ResvoReservedTable Reserved(std::string tableId, std::string color) {
  ResvoReservedTable t;
  t.TableId = std::move(tableId);
  t.Color = std::move(color);
  return t;
}

class ConfigurationTest : public ConfigurationStoreTest {
 protected:
  // A record held once per set: not found before it is written, written into `bucket` under `key`, and
  // replaced by a second write.
  template <class T, class Write, class Read>
  void CheckSingleton(std::string_view name, Write write, Read read, std::initializer_list<std::string_view> bucket,
                      std::string_view key, const T& first, const T& second) {
    // Names the record in failure output, since every call of this check fails at the same lines.
    SCOPED_TRACE(name);
    // The record must not exist yet, so a test can run this check only once for a given record in
    // a set.
    auto missing = (db_.get()->*read)(ctx_, kSet);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(IsNotFound(missing.error()));
    ASSERT_TRUE((db_.get()->*write)(ctx_, first, kSet));
    // `second` has to differ from `first`; with equal values, a write that kept the old record
    // would pass unnoticed.
    ASSERT_TRUE((db_.get()->*write)(ctx_, second, kSet));
    auto got = (db_.get()->*read)(ctx_, kSet);
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(*got, second);
    // Reading past the store pins the bucket path, the key and the exact encoding; a read through
    // the store would still pass if reader and writer moved together.
    EXPECT_EQ(ReadRaw(bucket)->at(std::string(key)), platform::json::Encode(second).value());
    auto otherSet = (db_.get()->*write)(ctx_, first, "database_B");
    EXPECT_TRUE(!otherSet && IsNotFound(otherSet.error())) << "a write into a missing set stores nothing";
  }
};

TEST_F(ConfigurationTest, RecordsHeldOncePerSet) {
  SetUpSet();
  CashRegisterConfig cashRegisterConfig;
  cashRegisterConfig.Id = ObjectId::New();
  // This record lies directly in the set's bucket, while the others below each have a bucket of
  // their own whose name is also the key.
  CheckSingleton("cash register", &DB::DB::CreateCashRegisterConfig, &DB::DB::GetCashRegisterConfig, {kSet},
                 kCashRegisterConfigKey, CashRegisterConfig{}, cashRegisterConfig);
  CheckSingleton("course menus", &DB::DB::CreateCourseMenuConfiguration, &DB::DB::GetCourseMenuConfiguration,
                 {kSet, kCourseMenuConfiguration}, kCourseMenuConfiguration, CourseMenuConfiguration{},
                 CourseMenuConfiguration{true, {}});
  DepositSpecificationConfig deposit;
  deposit.Enabled = true;
  CheckSingleton("deposit", &DB::DB::CreateDepositSpecificationConfiguration,
                 &DB::DB::GetDepositSpecificationConfiguration, {kSet, kDepositSpecificationConfiguration},
                 kDepositSpecificationConfiguration, DepositSpecificationConfig{}, deposit);
  CheckSingleton("integrations", &DB::DB::CreateIntegrationsConfig, &DB::DB::GetIntegrationsConfig,
                 {kSet, kIntegrationsConfig}, kIntegrationsConfig, IntegrationsConfig{}, IntegrationsConfig{true});
  TableColorConfig colors;
  colors.ColorType = "status";
  CheckSingleton("table colours", &DB::DB::CreateTableColorConfiguration, &DB::DB::GetTableColorConfiguration,
                 {kSet, kTableColorConfiguration}, kTableColorConfiguration, TableColorConfig{}, colors);
  TipsConfiguration tips;
  tips.Enabled = true;
  CheckSingleton("tips", &DB::DB::CreateTipConfiguration, &DB::DB::GetTipConfiguration, {kSet, kTipsConfiguration},
                 kTipsConfiguration, TipsConfiguration{}, tips);
  WoltConfig wolt;
  wolt.WoltApiKey = "api-key";
  wolt.WoltVenueId = "venue";
  CheckSingleton("wolt", &DB::DB::CreateWoltConfiguration, &DB::DB::GetWoltConfiguration, {kSet, kWoltConfiguration},
                 kWoltConfiguration, WoltConfig{}, wolt);
  CheckSingleton("resvo", &DB::DB::CreateResvoConfiguration, &DB::DB::GetResvoConfiguration,
                 {kSet, kResvoConfiguration}, kResvoConfiguration, ResvoConfiguration{}, ResvoConfiguration{true, 30});
  // The checks above provoke failures on purpose, a read before the first write and a write into a
  // missing set, and these may be reported only as not found. Any other message means that a call
  // failed in an unexpected way.
  for (const auto& report : reports_.Messages()) EXPECT_EQ(report, "not found");
}

TEST_F(ConfigurationTest, ResvoSettingsNeedTheirBucket) {
  SetUpSet();
  // The bucket is removed with the store closed, and the store is then opened on a file where the
  // set exists but this bucket does not.
  ASSERT_TRUE(db_->Close());
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kSet)->DeleteBucket(kResvoConfiguration); });
  Open();
  auto write = db_->CreateResvoConfiguration(ctx_, ResvoConfiguration{true, 30}, kSet);
  EXPECT_TRUE(!write && IsNotFound(write.error()));
  auto read = db_->GetResvoConfiguration(ctx_, kSet);
  EXPECT_TRUE(!read && IsNotFound(read.error()));
  // Neither opening the store nor the failed write has made the bucket again.
  EXPECT_FALSE(ReadRaw({kSet, kResvoConfiguration}));
}

TEST_F(ConfigurationTest, FirstEntryReadersTakeTheLowestId) {
  SetUpSet();
  // With the set in place but no entry in it, the first-entry readers answer not found, not a
  // default record.
  auto noPrinter = db_->GetPrinterConfig(ctx_, kSet);
  EXPECT_TRUE(!noPrinter && IsNotFound(noPrinter.error()));
  auto noWeb = db_->GetWebConfig(ctx_, kSet);
  EXPECT_TRUE(!noWeb && IsNotFound(noWeb.error()));

  PrinterConfig two, one;
  two.Id = Id("5f0000000000000000000002");
  two.Name = "bar";
  one.Id = Id("5f0000000000000000000001");
  one.Name = "kitchen";
  // The higher id is written first, so the expected "kitchen" (id ending in 1) cannot come from
  // taking the earliest write. The ids have equal length, so their text order is their numeric
  // order.
  ASSERT_TRUE(db_->CreatePrinterConfigs(ctx_, {two}, kSet));
  ASSERT_TRUE(db_->CreatePrinterConfig(ctx_, one, kSet));
  EXPECT_EQ(db_->GetPrinterConfig(ctx_, kSet)->Name, "kitchen");
  // The entry that is not first stays reachable by its id.
  EXPECT_EQ(db_->GetPrinterConfigById(ctx_, kSet, two.Id)->Name, "bar");
  auto absent = db_->GetPrinterConfigById(ctx_, kSet, Id("5f0000000000000000000003"));
  EXPECT_TRUE(!absent && IsNotFound(absent.error()));

  WebConfig webTwo, webOne;
  webTwo.Id = two.Id;
  webTwo.Theme = "dark";
  webOne.Id = one.Id;
  webOne.Theme = "light";
  ASSERT_TRUE(db_->CreateWebConfig(ctx_, webTwo, kSet));
  ASSERT_TRUE(db_->CreateWebConfig(ctx_, webOne, kSet));
  EXPECT_EQ(db_->GetWebConfig(ctx_, kSet)->Theme, "light");
}

TEST_F(ConfigurationTest, LogosByIdAndSize) {
  SetUpSet();
  const auto logo = "5f00000000000000000000aa";
  // Two variants share size 700, and "b-dup" is given before "a-dup"; the look-up must still give
  // "a-dup", the lower id, whatever the order in the call.
  ASSERT_TRUE(db_->CreateLogos(ctx_, kSet,
                               {LogoVariant("v500", logo, 500), LogoVariant("v300", logo, 300),
                                LogoVariant("b-dup", logo, 700), LogoVariant("a-dup", logo, 700)}));
  const struct {
    // Size 400 lies between two stored sizes and must find nothing: the match is exact, with no
    // fallback to the nearest one.
    std::int64_t size;
    std::string want;  // empty: not found
  } cases[] = {{300, "v300"}, {500, "v500"}, {400, ""}, {700, "a-dup"}};
  for (const auto& c : cases) {
    auto found = db_->GetLogoByIdAndSize(ctx_, kSet, Id(logo), c.size);
    if (c.want.empty()) {
      EXPECT_TRUE(!found && IsNotFound(found.error())) << c.size;
    } else {
      ASSERT_TRUE(found) << c.size;
      EXPECT_EQ(found->Id, c.want);
    }
  }
  // Size 300 exists, but under another logo id, so both parts of the look-up have to match.
  auto otherLogo = db_->GetLogoByIdAndSize(ctx_, kSet, Id("5f00000000000000000000bb"), 300);
  EXPECT_TRUE(!otherLogo && IsNotFound(otherLogo.error()));

  // The first logo is valid and the second has no id. The call fails as a whole, so the count
  // below stays at the four stored earlier instead of becoming five.
  auto withEmptyId = db_->CreateLogos(ctx_, kSet, {LogoVariant("new", logo, 900), LogoVariant("", logo, 900)});
  EXPECT_FALSE(withEmptyId);
  EXPECT_EQ(ReadRaw({kSet, kLogos})->size(), 4u) << "none of the failed call's logos is stored";
}

TEST_F(ConfigurationTest, ReservedTablesAreReplacedWhole) {
  // The set is deliberately not set up yet. Both calls must answer not found, and the replace must
  // not create the set as a side effect.
  auto noSet = db_->GetResvoReservedTables(ctx_, kSet);
  EXPECT_TRUE(!noSet && IsNotFound(noSet.error()));
  auto replaceNoSet = db_->ReplaceResvoReservedTables(ctx_, kSet, {Reserved("t1", "red")});
  EXPECT_TRUE(!replaceNoSet && IsNotFound(replaceNoSet.error()));
  EXPECT_FALSE(ReadRaw({kSet}));

  SetUpSet();
  // Once the set exists, having no reservations is a success with an empty list, unlike the
  // missing set above.
  auto empty = db_->GetResvoReservedTables(ctx_, kSet);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Table "t2" is given twice and the later entry holds, so it ends up green. The list comes back
  // in table id order, "t1" before "t2", not in the order given.
  ASSERT_TRUE(db_->ReplaceResvoReservedTables(ctx_, kSet,
                                              {Reserved("t2", "red"), Reserved("t1", "blue"), Reserved("t2", "green")}));
  auto tables = db_->GetResvoReservedTables(ctx_, kSet);
  ASSERT_TRUE(tables);
  EXPECT_EQ(*tables, (platform::List<ResvoReservedTable>{Reserved("t1", "blue"), Reserved("t2", "green")}));

  // A reservation without a table cannot be stored: the call fails and the earlier list stays exactly.
  const auto before = ReadRaw({kSet, kResvoReservedTables});
  EXPECT_FALSE(db_->ReplaceResvoReservedTables(ctx_, kSet, {Reserved("t9", "red"), Reserved("", "red")}));
  EXPECT_EQ(ReadRaw({kSet, kResvoReservedTables}), before);

  // Replacing with an empty list removes the entries but keeps the bucket: the raw read gives
  // empty contents, not a missing bucket.
  ASSERT_TRUE(db_->ReplaceResvoReservedTables(ctx_, kSet, {}));
  EXPECT_EQ(ReadRaw({kSet, kResvoReservedTables}), Contents{});
  auto none = db_->GetResvoReservedTables(ctx_, kSet);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // One entry that is not valid JSON fails the whole read; it is not skipped to return a shorter
  // list.
  PutRaw({kSet, kResvoReservedTables}, "t1", "[");
  EXPECT_FALSE(db_->GetResvoReservedTables(ctx_, kSet));
}

}  // namespace
}  // namespace BoltDB
