/*
 * Checks the register record, the status marks, the settings-sent flag and the notices, both
 * through the API and as raw stored text. Data of a set is expected to follow the set name, while
 * marks and flag are expected to stay put when the current set changes. Failures are checked
 * twice, by the returned error and by the count in reports_, which tells a real failure from an
 * ordinary empty answer. The last test runs readers on several threads beside a writer to show
 * that a replacement appears as a whole.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using DataStructures::CashRegisterDeleted;
using DataStructures::CashRegisterNotice;
using DataStructures::CashRegisterStatus;
using DataStructures::CashRegisterWithBusinessUnit;
using platform::ObjectId;
using platform::Time;
using test_support::At;
using test_support::Id;

// The creation time may carry any offset, which the ordering test uses. The title serves as the
// visible label by which tests tell notices apart.
CashRegisterNotice Notice(std::string_view id, std::string_view createdAt, std::string title = "") {
  CashRegisterNotice n;
  n.Id = Id(id);
  n.Title = std::move(title);
  n.ModificationInfo.CreatedAt = At(createdAt);
  return n;
}

std::vector<std::string> Titles(const platform::List<CashRegisterNotice>& notices) {
  std::vector<std::string> out;
  for (const auto& n : notices) out.push_back(n.Title);
  return out;
}

// Sets up no catalogue set, unlike the buyers' fixture class, so a test can look at the store
// before the first refresh and calls SetUpSet itself when it needs one.
class CashRegisterTest : public ConfigurationStoreTest {};

TEST_F(CashRegisterTest, MarksAndFlagReadEmptyUntilStored) {
  // Before the first refresh the root cash_register bucket does not even exist.
  for (bool setUp : {false, true}) {
    // The second pass repeats the checks with the buckets present but unfilled, which must read
    // the same as no bucket at all.
    if (setUp) SetUpSet();
    auto status = db_->GetCashRegisterStatus(ctx_);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, CashRegisterStatus{});
    EXPECT_TRUE(status->Timestamp.IsZero());
    auto deleted = db_->GetCashRegisterDeleted(ctx_);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, CashRegisterDeleted{});
    auto sent = db_->GetCashRegisterSettingsSent(ctx_);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(*sent);
  }
  // Reading something not yet stored is an ordinary answer, so nothing is reported.
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(CashRegisterTest, MarksAndFlagAreStoredInRootBucketsAndSurviveASwap) {
  SetUpSet("database_A");
  SetUpSet("database_B");
  CashRegisterWithBusinessUnit a, b;
  a.Id = Id("5f0000000000000000000001");
  b.Id = Id("5f0000000000000000000002");
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, "database_A", a));
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, "database_B", b));
  // The +01:00 offset is deliberate: the stored text is compared below, and a conversion to UTC
  // would show as 09:00:00Z.
  const CashRegisterStatus status{true, At("2024-03-01T10:00:00+01:00")};
  const CashRegisterDeleted deleted{true, At("2024-03-02T10:00:00Z")};
  ASSERT_TRUE(db_->UpdateCashRegisterStatus(ctx_, status));
  ASSERT_TRUE(db_->UpdateCashRegisterDeleted(ctx_, deleted));
  ASSERT_TRUE(db_->SetCashRegisterSettingsSent(ctx_, true));

  // Each pass makes another set current. The register read must change with it, from b to a, while
  // both marks and the flag must not.
  for (auto current : {"database_B", "database_A"}) {
    ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, current, "other"));
    auto sets = db_->GetDatabaseConfig(ctx_);
    auto cashRegister = db_->GetCashRegister(ctx_, sets->CurrentlyUsedDatabase);
    ASSERT_TRUE(cashRegister);
    EXPECT_EQ(cashRegister->Id, std::string(current) == "database_A" ? a.Id : b.Id);
    EXPECT_EQ(*db_->GetCashRegisterStatus(ctx_), status);
    EXPECT_EQ(*db_->GetCashRegisterDeleted(ctx_), deleted);
    EXPECT_TRUE(*db_->GetCashRegisterSettingsSent(ctx_));
  }

  // Compares the exact stored text, which pins the field names, their order and the untouched
  // offset.
  auto root = ReadRaw({kCashRegister});
  EXPECT_EQ(root->at("cash_register_status"), R"({"status":true,"timestamp":"2024-03-01T10:00:00+01:00"})");
  EXPECT_EQ(root->at("cash_register_deleted"), R"({"deleted":true,"timestamp":"2024-03-02T10:00:00Z"})");
  EXPECT_EQ(ReadRaw({kConfig})->at("pos_integration_configuration_sent"), "true");
  // Turning the flag off must overwrite the stored value, so the raw text is checked as well as
  // the answer.
  ASSERT_TRUE(db_->SetCashRegisterSettingsSent(ctx_, false));
  EXPECT_EQ(ReadRaw({kConfig})->at("pos_integration_configuration_sent"), "false");
  EXPECT_FALSE(*db_->GetCashRegisterSettingsSent(ctx_));
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(CashRegisterTest, MissingCashRegisterIsNotFoundAndReported) {
  auto beforeAnySet = db_->GetCashRegister(ctx_, kSet);
  ASSERT_FALSE(beforeAnySet);
  EXPECT_TRUE(IsNotFound(beforeAnySet.error()));
  // The set must exist beforehand; writing a register does not create it.
  auto write = db_->CreateCashRegister(ctx_, kSet, {});
  ASSERT_FALSE(write);
  EXPECT_TRUE(IsNotFound(write.error())) << "a write into a missing set stores nothing";
  SetUpSet();
  auto empty = db_->GetCashRegister(ctx_, kSet);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().Message(), "not found");
  // The read before any set, the refused write and the read from the unfilled set are reported
  // once each.
  EXPECT_EQ(reports_.Count(), 3u);
}

TEST_F(CashRegisterTest, UndecodableValuesFailTheirReader) {
  SetUpSet();
  // Three kinds of damage: an object that is cut off, a field of the wrong type and a bare word
  // that is not JSON. None may be read as an empty or false value.
  PutRaw({kSet, kCashRegister}, kCashRegister, "{");
  PutRaw({kCashRegister}, kCashRegisterStatusKey, R"({"status":"yes"})");
  PutRaw({kConfig}, kPosIntegrationConfigurationSentKey, "maybe");
  EXPECT_FALSE(db_->GetCashRegister(ctx_, kSet));
  EXPECT_FALSE(db_->GetCashRegisterStatus(ctx_));
  EXPECT_FALSE(db_->GetCashRegisterSettingsSent(ctx_));
  EXPECT_EQ(reports_.Count(), 3u);
}

TEST_F(CashRegisterTest, NoticesAreListedNewestFirst) {
  SetUpSet();
  // In UTC the notices were created at 10:00, 12:00 and 11:00, so neither the order of the list
  // nor the order of the written clock times gives the expected result.
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(
      ctx_,
      {Notice("5f0000000000000000000001", "2024-05-01T10:00:00Z", "ten"),
       Notice("5f0000000000000000000002", "2024-05-01T12:00:00Z", "twelve"),
       Notice("5f0000000000000000000003", "2024-05-01T13:00:00+02:00", "eleven")},
      kSet));
  auto notices = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(notices);
  EXPECT_EQ(Titles(*notices), (std::vector<std::string>{"twelve", "eleven", "ten"}));

  auto one = db_->GetCashRegisterNoticeById(ctx_, kSet, Id("5f0000000000000000000003"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Title, "eleven");
  auto absent = db_->GetCashRegisterNoticeById(ctx_, kSet, Id("5f0000000000000000000009"));
  EXPECT_TRUE(!absent && IsNotFound(absent.error()));
}

TEST_F(CashRegisterTest, ReplacingNoticesDropsTheOldOnesAndKeepsTheLastOfAnId) {
  SetUpSet();
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, {Notice("5f0000000000000000000001", "2024-05-01T10:00:00Z")},
                                              kSet));
  // Both notices have the same id, so one entry remains and it must be the later one. The notice
  // from the first call has to be gone too, which the size of 1 shows.
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(
      ctx_,
      {Notice("5f0000000000000000000002", "2024-05-01T10:00:00Z", "first"),
       Notice("5f0000000000000000000002", "2024-05-01T10:00:00Z", "second")},
      kSet));
  auto stored = ReadRaw({kSet, kCashRegisterNotices});
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_NE(stored->at("5f0000000000000000000002").find(R"("title":"second")"), std::string::npos);

  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, {}, kSet));
  // Compares with empty contents, so the bucket itself must still exist after an empty
  // replacement.
  EXPECT_EQ(ReadRaw({kSet, kCashRegisterNotices}), Contents{});
  auto none = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(none->IsNull()) << "an empty listing is answered as []";
}

// Reading and writing treat a missing set differently: the listing is simply empty, the
// replacement is refused.
TEST_F(CashRegisterTest, NoticesOfAMissingSet) {
  auto listing = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->empty());
  auto replaced = db_->ReplaceCashRegisterNotices(ctx_, {Notice("5f0000000000000000000001", "2024-05-01T10:00:00Z")},
                                                  kSet);
  ASSERT_FALSE(replaced);
  EXPECT_TRUE(IsNotFound(replaced.error()));
  EXPECT_FALSE(ReadRaw({kSet})) << "the set is not created by the failed replacement";
}

TEST_F(CashRegisterTest, UndecodableNoticeIsLeftOutOfTheListingButFailsItsOwnRead) {
  SetUpSet();
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, {Notice("5f0000000000000000000002", "2024-05-01T10:00:00Z", "ok")},
                                              kSet));
  // This key sorts before the good notice, so the listing has to go on past the damage to find
  // "ok".
  PutRaw({kSet, kCashRegisterNotices}, "5f0000000000000000000001", "not a notice");
  auto notices = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(notices);
  EXPECT_EQ(Titles(*notices), std::vector<std::string>{"ok"});
  auto bad = db_->GetCashRegisterNoticeById(ctx_, kSet, Id("5f0000000000000000000001"));
  ASSERT_FALSE(bad);
  // The entry exists, so its failure must stay distinguishable from an absent notice.
  EXPECT_FALSE(IsNotFound(bad.error()));
  // Only the read by id is reported; leaving the entry out of the listing is not.
  EXPECT_EQ(reports_.Count(), 1u);
}

// Readers running beside a writer that keeps replacing the notices see one generation whole: never a
// mix of two, never a partly written list.
TEST_F(CashRegisterTest, ConcurrentReadersSeeAWholeReplacement) {
  SetUpSet();
  constexpr int kNotices = 20;
  // Every generation uses the same ids and count and differs only in its titles, so a mix of two
  // shows up as differing titles even when the number of notices is right.
  auto generation = [&](const std::string& title) {
    platform::List<CashRegisterNotice> notices;
    for (int i = 0; i < kNotices; ++i) {
      // Holds 22 fixed characters, two digits and the terminator, 25 in all. The two digits
      // suffice for counts up to 100.
      char id[25];
      std::snprintf(id, sizeof id, "5f00000000000000000000%02d", i);
      notices.push_back(Notice(id, "2024-05-01T10:00:00Z", title));
    }
    return notices;
  };
  const auto oldNotices = generation("old"), newNotices = generation("new");
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, oldNotices, kSet));

  std::atomic<bool> done{false};
  std::atomic<int> mixed{0}, reads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&] {
      // A reader stops once the writer is done and all readers together have made 200 reads, so a
      // quick writer cannot leave the test with hardly any reads.
      while (!done || reads < 200) {
        auto notices = db_->GetCashRegisterNotices(ctx_, kSet);
        ++reads;
        // A failed read counts against the test as well, and the size check makes sure that
        // front() below has an element.
        if (!notices || notices->size() != kNotices) {
          ++mixed;
          continue;
        }
        // Adds one for each notice whose title differs from the first in the same listing.
        for (const auto& n : *notices) mixed += n.Title != notices->front().Title;
      }
    });
  }
  // The store starts with the old generation and i = 0 writes the new one, so each replacement
  // changes the titles.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, i % 2 ? oldNotices : newNotices, kSet));
  }
  // Must come before the joins, because the readers keep looping while it is false.
  done = true;
  for (auto& t : readers) t.join();
  // Checked after the joins, when no reader can still add to it.
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace BoltDB
