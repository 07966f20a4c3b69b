// The buyer register's synchronisation with the cloud (resend, delta, the swap for the cloud's record),
// the buyer journal events and the notice mirror, on a real store file with a scripted cloud.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "libs/platform/context/background.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/Logic/buyers_cloud_stand_in.h"
#include "onpremise-api/Logic/root_fixture.h"

namespace Logic {
namespace {

using DataStructures::Buyer;
using DataStructures::BuyerOnBill;
namespace rec = CommonLib::DataStructures;

// The same buyer is known by kLocal at the register and by kCloud in the cloud, so a swap shows up
// as one id disappearing and the other appearing.
const platform::ObjectId kLocal = Id("0000000000000000000000b1");
const platform::ObjectId kCloud = Id("0000000000000000000000c1");
const platform::ObjectId kDiscount = Id("0000000000000000000000d1");

// The defaults give a buyer the cloud already has, which a resend passes over. With `sent` false,
// `edited` chooses the call: false leads to a creation in the cloud, true to an update.
Buyer MakeBuyer(const platform::ObjectId& id, std::string name, std::string taxNumber, bool sent = true,
                bool edited = false) {
  Buyer b;
  b.Id = id;
  b.Name = std::move(name);
  b.TaxNumber = std::move(taxNumber);
  b.Country = "SI";
  b.Type = 1;
  b.SendToCloud = sent;
  b.Edited = edited;
  return b;
}

// Each test runs against its own Root, wired to the base fixture's store and to cloud_. A test
// scripts the cloud by assigning its create, update, pages or notices, calls the Backoffice area,
// then checks the store and the calls that cloud_ recorded.
class BuyersTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    logic_ = std::make_shared<Root>(std::move(with));
    // The lambda reads now_ at each call, so the core's clock stands still unless a test changes
    // now_. It captures the fixture, which therefore has to outlive logic_.
    logic_->Area<Clock>().SetClockForTesting([this] { return now_; });
  }
  void TearDown() override {
    // Background tasks may still use the Root and the store, so they are waited for before either
    // is torn down. Running past twenty seconds fails the test, but the teardown goes on.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    logic_.reset();
    RootTest::TearDown();
  }

  // Writes straight to the store, so the cloud is not called and the flags stay as given. A failed
  // ASSERT_TRUE here leaves just this helper; the calling test is marked failed but runs on.
  void Store(const Buyer& b) { ASSERT_TRUE(db_->CreateBuyer(ctx_, b)); }

  // A read that fails for whatever reason, a missing buyer included, comes back as nullopt.
  std::optional<Buyer> Stored(const platform::ObjectId& id) {
    auto b = db_->GetBuyerById(ctx_, id);
    if (!b) return std::nullopt;
    return *b;
  }

  // An issued bill not yet sent to the cloud, issued an hour ago.
  void StoreUnsentBill(const std::string& uuid, std::optional<BuyerOnBill> buyer) {
    DataStructures::IssuedBill bill;
    bill.UUId = uuid;
    bill.Buyer = std::move(buyer);
    // The hour is counted back from the machine's clock, not from now_.
    bill.Timestamp = platform::Time::Now().Add(-std::chrono::hours(1));
    ASSERT_TRUE(db_->CreateIssuedBill(ctx_, bill));
  }

  // A bill that cannot be read also gives nullopt, but fails the test as well, so it cannot pass
  // for a bill without a buyer.
  std::optional<BuyerOnBill> BuyerOf(const std::string& uuid) {
    auto bill = db_->GetIssuedBillById(ctx_, uuid);
    EXPECT_TRUE(bill);
    return bill ? bill->Buyer : std::nullopt;
  }

  std::shared_ptr<BuyersCloud> cloud_ = std::make_shared<BuyersCloud>();
  std::shared_ptr<Root> logic_;
};

// ---- resending unsent buyers ----

TEST_F(BuyersTest, ResendCreatesNewBuyersUpdatesEditedOnesAndMarksBothSent) {
  // One buyer for each case: unsent and never edited, unsent with an edit, and already sent. The
  // third must reach neither cloud call, which is why both call counts below are 1.
  Store(MakeBuyer(Id("0000000000000000000000a1"), "Nova", "SI1", false, false));
  Store(MakeBuyer(Id("0000000000000000000000a2"), "Urejena", "SI2", false, true));
  Store(MakeBuyer(Id("0000000000000000000000a3"), "Poslana", "SI3"));
  cloud_->create = [](const Buyer&) { return Seams::CreatedBuyer{}; };
  cloud_->update = [](const Buyer& b) -> platform::Result<Buyer> {
    Buyer fromCloud = b;
    // The cloud's answer differs from what it was sent in the address, so finding that address in
    // the store later proves that the answer itself was saved, not just the flags changed.
    fromCloud.Address = "Iz oblaka 1";
    return fromCloud;
  };

  ASSERT_TRUE(logic_->Area<Backoffice>().CheckForUnsentBuyers(ctx_));

  ASSERT_EQ(cloud_->Created().size(), 1u);
  EXPECT_EQ(cloud_->Created()[0].Name, "Nova");
  ASSERT_EQ(cloud_->Updated().size(), 1u);
  EXPECT_EQ(cloud_->Updated()[0].Name, "Urejena");
  auto unsent = db_->GetUnsyncedBuyers(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(unsent->empty());
  auto edited = Stored(Id("0000000000000000000000a2"));
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->Address, "Iz oblaka 1");
  EXPECT_TRUE(edited->SendToCloud);
  EXPECT_FALSE(edited->Edited);
}

TEST_F(BuyersTest, ARefusalWithoutTheCloudsRecordKeepsTheLocalBuyerUnsent) {
  Store(MakeBuyer(kLocal, "Lokalna", "SI123", false, false));
  cloud_->create = [](const Buyer&) {
    // The message is the one that leads to the swap when a record comes with it, but here the
    // buyer is empty and its id nil. Swapping would replace the local buyer with a blank one.
    return Seams::CreatedBuyer{Buyer{}, platform::Error::New("Buyer already exists")};
  };

  auto resent = logic_->Area<Backoffice>().CheckForUnsentBuyers(ctx_);

  ASSERT_FALSE(resent);
  auto kept = Stored(kLocal);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Name, "Lokalna");
  EXPECT_FALSE(kept->SendToCloud);
  // Nothing may be stored under the nil id of the empty record either.
  EXPECT_FALSE(Stored(platform::ObjectId()));
}

TEST_F(BuyersTest, ResendThatFindsTheBuyerInTheCloudSwitchesUnsentBillsAndKeepsTheCloudsRecord) {
  // The cloud's buyer carries just the id of a predefined discount. The 500 expected on the
  // switched bill has to be looked up from this stored record.
  ASSERT_TRUE(db_->CreatePredefinedDiscounts(ctx_, {{kDiscount, "Stalna stranka", 500}}, kSet));
  Store(MakeBuyer(kLocal, "Lokalna", "SI123", false, false));
  Buyer cloudBuyer = MakeBuyer(kCloud, "Oblak d.o.o.", "SI123");
  cloudBuyer.Address = "Oblakova 3";
  cloudBuyer.Type = 2;
  cloudBuyer.PredefinedDiscountId = kDiscount;
  cloud_->create = [&](const Buyer&) {
    return Seams::CreatedBuyer{cloudBuyer, platform::Error::New("Buyer already exists")};
  };
  // This buyer matches the local one in both id and tax number, while `other` below differs in
  // both. Of the three bills, one is therefore due to be switched.
  BuyerOnBill old{kLocal, "Lokalna", "", "SI", "SI123", 0, {}, "", 1};
  BuyerOnBill other{Id("0000000000000000000000e1"), "Druga", "", "SI", "SI999", 0, {}, "", 1};
  StoreUnsentBill("bill-same-tax", old);
  StoreUnsentBill("bill-no-buyer", std::nullopt);
  StoreUnsentBill("bill-other-tax", other);

  auto resent = logic_->Area<Backoffice>().CheckForUnsentBuyers(ctx_);

  // The resend answers with the cloud's refusal even though the swap was carried out, so a failure
  // here does not mean that the store is unchanged.
  ASSERT_FALSE(resent);
  EXPECT_EQ(resent.error().Message(), "Buyer already exists");
  // The whole buyer on the bill is replaced, not just its id: the name, address and type 2 come
  // from the cloud's record, and the discount goes from 0 to 500 with kDiscount as its id.
  EXPECT_EQ(BuyerOf("bill-same-tax"),
            (BuyerOnBill{kCloud, "Oblak d.o.o.", "Oblakova 3", "SI", "SI123", 500, kDiscount, "", 2}));
  EXPECT_EQ(BuyerOf("bill-no-buyer"), std::nullopt);
  EXPECT_EQ(BuyerOf("bill-other-tax"), other);
  EXPECT_FALSE(Stored(kLocal));
  auto kept = Stored(kCloud);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->SendToCloud);
  EXPECT_EQ(kept->Name, "Oblak d.o.o.");

  // The swap leaves one migration record, read here from its raw bucket. It holds the buyer before
  // and after and the bills that were switched, so the two bills left alone must not be listed.
  auto migrations = ReadRaw({BoltDB::kBuyerMigrations});
  ASSERT_TRUE(migrations);
  ASSERT_EQ(migrations->size(), 1u);
  auto migration = platform::json::Decode<DataStructures::BuyerMigration>(migrations->begin()->second);
  ASSERT_TRUE(migration);
  EXPECT_EQ(migration->OldBuyer.Id, kLocal);
  EXPECT_EQ(migration->NewBuyer.Id, kCloud);
  EXPECT_EQ(migration->SwapIssuedBillUUIDs, (platform::List<std::string>{"bill-same-tax"}));
}

TEST_F(BuyersTest, ResendAnswersTheFirstFailureAndStillSendsTheBuyersAfterIt) {
  Store(MakeBuyer(Id("0000000000000000000000a1"), "Urejena", "SI1", false, true));
  Store(MakeBuyer(Id("0000000000000000000000a2"), "Nova", "SI2", false, false));
  cloud_->update = [](const Buyer&) -> platform::Result<Buyer> {
    return platform::Fail(platform::Error::New("update refused"));
  };
  cloud_->create = [](const Buyer&) { return Seams::CreatedBuyer{}; };

  auto resent = logic_->Area<Backoffice>().CheckForUnsentBuyers(ctx_);

  // The refused update is the answer, yet the new buyer was still sent and marked: of the two
  // unsent buyers just the edited one remains.
  ASSERT_FALSE(resent);
  EXPECT_EQ(resent.error().Message(), "update refused");
  auto unsent = db_->GetUnsyncedBuyers(ctx_);
  ASSERT_TRUE(unsent);
  ASSERT_EQ(unsent->size(), 1u);
  EXPECT_EQ((*unsent)[0].Name, "Urejena");
}

// Unlike a refused update, a creation refused for a reason other than an existing buyer ends the
// run. The cloud sees one creation out of two, and both buyers stay unsent for a later resend.
TEST_F(BuyersTest, ResendStopsAtACreationTheCloudRefusesForAnotherReason) {
  Store(MakeBuyer(Id("0000000000000000000000a1"), "Prva", "SI1", false, false));
  Store(MakeBuyer(Id("0000000000000000000000a2"), "Druga", "SI2", false, false));
  cloud_->create = [](const Buyer&) { return Seams::CreatedBuyer{{}, platform::Error::New("invalid tax number")}; };

  auto resent = logic_->Area<Backoffice>().CheckForUnsentBuyers(ctx_);

  ASSERT_FALSE(resent);
  EXPECT_EQ(resent.error().Message(), "invalid tax number");
  EXPECT_EQ(cloud_->Created().size(), 1u);
  auto unsent = db_->GetUnsyncedBuyers(ctx_);
  ASSERT_TRUE(unsent);
  EXPECT_EQ(unsent->size(), 2u);
}

// A bill that keeps the old buyer must fail the switch even when a later bill switches, or the resend
// would delete the buyer that bill still names.
TEST_F(BuyersTest, SwitchingBillsAnswersTheFirstFailureNotTheLastBill) {
  BuyerOnBill old{kLocal, "Lokalna", "", "SI", "SI123", 0, {}, "", 1};
  // This bill is passed to the switch but never stored, so saving it fails with ErrNotFound.
  DataStructures::IssuedBill missing;
  missing.UUId = "bill-not-stored";
  missing.Buyer = old;
  StoreUnsentBill("bill-stored", old);
  auto stored = db_->GetIssuedBillById(ctx_, "bill-stored");
  ASSERT_TRUE(stored);

  // The failing bill comes first and the one that succeeds last. A result overwritten on each bill
  // would end as a success and hide the failure.
  auto switched =
      logic_->Area<Backoffice>().GetIssuedBillsWithBuyerId(
          ctx_, kSet, {missing, *stored}, MakeBuyer(kCloud, "Oblak", "SI123"));

  ASSERT_FALSE(switched);
  EXPECT_TRUE(switched.error().Is(InternalErrors::ErrNotFound));
  // The failure does not stop the loop: the bill after it has been switched to the cloud's buyer.
  ASSERT_TRUE(BuyerOf("bill-stored"));
  EXPECT_EQ(BuyerOf("bill-stored")->Id, kCloud);
}

// ---- the cloud's delta ----

class BuyersDeltaTest : public BuyersTest {
 protected:
  // Starts from a watermark of 3 and an open bill whose copy of kLocal has an old name and
  // address. The buyer kLocal itself is not in the register until a test stores it or a delta
  // brings it.
  void SetUp() override {
    BuyersTest::SetUp();
    ASSERT_TRUE(db_->SetBuyersSyncWatermark(ctx_, 3));
    DataStructures::OrderBill bill;
    bill.UUId = "open-bill";
    bill.Buyer = BuyerOnBill{kLocal, "Staro ime", "Stari naslov", "SI", "SI1", 0, {}, "", 1};
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    // Read back from the store, so that a later comparison shows whether the bill was written
    // again.
    billEditedAt_ = db_->GetBillById(ctx_, "open-bill")->LastEditTimestamp;
  }

  // A non-empty `next` is the token with which the following page is asked for; an empty one ends
  // the delta.
  static Seams::BuyersDeltaPage Page(std::vector<Buyer> buyers, std::string next) {
    return {platform::List<Buyer>(std::move(buyers)), std::move(next)};
  }
  // The stamp also makes the tax number: a stamp of 5 gives "SI5".
  static Buyer Changed(const platform::ObjectId& id, std::string name, std::int64_t stamp, bool deleted = false) {
    Buyer b = MakeBuyer(id, std::move(name), "SI" + std::to_string(stamp));
    b.LastEditTimestamp = stamp;
    b.Deleted = deleted;
    return b;
  }
  std::int64_t Watermark() { return *db_->GetBuyersSyncWatermark(ctx_); }
  std::optional<BuyerOnBill> OpenBillBuyer() { return db_->GetBillById(ctx_, "open-bill")->Buyer; }

  platform::Time billEditedAt_;
};

TEST_F(BuyersDeltaTest, PagesAreAppliedWithDeletionsOpenBillsRefreshedAndTheWatermarkMovedToTheLargestStamp) {
  const auto gone = Id("0000000000000000000000a9");
  Store(MakeBuyer(gone, "Izbrisana", "SI9"));
  Buyer renamed = Changed(kLocal, "Novo ime", 5);
  renamed.Address = "Nov naslov";
  // The stamps arrive as 5 and 9 on the first page and 7 on the second. The watermark must end at
  // 9, the largest of all pages, and not at 7, the last one seen.
  cloud_->pages = {Page({renamed, Changed(gone, "", 9, true)}, "p2"),
                   Page({Changed(Id("0000000000000000000000a7"), "Nova", 7)}, "")};

  ASSERT_TRUE(logic_->Area<Backoffice>().SyncBuyers(ctx_));

  // Both requests carry the old watermark 3 and differ in the token alone, so the watermark does
  // not move between pages.
  EXPECT_EQ(cloud_->DeltaCalls(), (std::vector<std::pair<std::int64_t, std::string>>{{3, ""}, {3, "p2"}}));
  EXPECT_FALSE(Stored(gone));
  ASSERT_TRUE(Stored(Id("0000000000000000000000a7")));
  // kLocal was not stored beforehand, so a changed buyer the register does not know is added.
  EXPECT_EQ(Stored(kLocal)->Name, "Novo ime");
  EXPECT_EQ(OpenBillBuyer()->Name, "Novo ime");
  EXPECT_EQ(OpenBillBuyer()->Address, "Nov naslov");
  EXPECT_EQ(Watermark(), 9);
}

TEST_F(BuyersDeltaTest, ADeltaOfDeletionsOnlyStillRefreshesBillsAndMovesTheWatermark) {
  // The register already has the new name while the bill has the old one, and kLocal is not in the
  // delta. The bill's new name can therefore come just from the register's own record.
  Store(MakeBuyer(kLocal, "Novo ime", "SI1"));
  const auto gone = Id("0000000000000000000000a9");
  Store(MakeBuyer(gone, "Izbrisana", "SI9"));
  cloud_->pages = {Page({Changed(gone, "", 6, true)}, "")};

  ASSERT_TRUE(logic_->Area<Backoffice>().SyncBuyers(ctx_));

  EXPECT_FALSE(Stored(gone));
  EXPECT_EQ(OpenBillBuyer()->Name, "Novo ime");
  EXPECT_EQ(Watermark(), 6);
}

TEST_F(BuyersDeltaTest, AnEmptyDeltaLeavesTheWatermarkAndTheOpenBillsAlone) {
  Store(MakeBuyer(kLocal, "Novo ime", "SI1"));
  cloud_->pages = {Page({}, "")};

  ASSERT_TRUE(logic_->Area<Backoffice>().SyncBuyers(ctx_));

  // The bill is as outdated as in the test before, but without changes in the delta nothing is
  // refreshed. The unchanged edit stamp shows that the bill was not even rewritten with the same
  // content.
  EXPECT_EQ(Watermark(), 3);
  EXPECT_EQ(OpenBillBuyer()->Name, "Staro ime");
  EXPECT_EQ(db_->GetBillById(ctx_, "open-bill")->LastEditTimestamp, billEditedAt_);
}

TEST_F(BuyersDeltaTest, AFailedPageKeepsWhatWasAppliedButNotTheWatermark) {
  cloud_->pages = {Page({Changed(Id("0000000000000000000000a7"), "Nova", 7)}, "p2"),
                   platform::Fail(BuyersCloud::Unreachable())};

  auto synced = logic_->Area<Backoffice>().SyncBuyers(ctx_);

  ASSERT_FALSE(synced);
  EXPECT_TRUE(Seams::CloudUnreachable(synced.error()));
  EXPECT_TRUE(Stored(Id("0000000000000000000000a7")));
  // The first page's buyer with stamp 7 is stored, but the watermark stays at 3. The next
  // synchronisation thus asks from 3 again and does not miss what the failed page held.
  EXPECT_EQ(Watermark(), 3);
}

// ---- journal events ----

std::vector<rec::JournalEvent> JournalOf(DB::DB& db, const platform::Context& ctx, std::string_view action) {
  // Keeps the journal's order. A failed read fails the test and gives an empty list, so callers
  // assert the size before they index into it.
  std::vector<rec::JournalEvent> found;
  auto read = db.GetJournalEvents(ctx);
  EXPECT_TRUE(read);
  if (!read) return found;
  for (const auto& event : read->Events) {
    if (event.Action == action) found.push_back(event);
  }
  return found;
}

TEST_F(BuyersTest, ACreatedBuyerIsJournalledBeforeTheCloudAnswersEvenWhenTheCloudHadIt) {
  Buyer cloudBuyer = MakeBuyer(kCloud, "Oblak", "SI123");
  cloud_->create = [&](const Buyer&) {
    return Seams::CreatedBuyer{cloudBuyer, platform::Error::New("Buyer already exists")};
  };
  Buyer sent = MakeBuyer({}, "Lokalna", "SI123");
  sent.Address = "Cesta 1";

  auto created = logic_->Area<Backoffice>().CreateBuyer(As(Id("0000000000000000000000e7")), sent);
  // Background work has to finish before the journal is read, or the event could still be on its
  // way.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));

  ASSERT_FALSE(created);
  EXPECT_TRUE(created.error().Is(InternalErrors::ErrBuyerUpdatedFromCloud));
  // The event describes the buyer as entered at the register, "Lokalna", not the cloud's "Oblak",
  // and has no old value. Its buyer id is the one the cloud was sent, although `sent` was passed
  // in without an id.
  auto events = JournalOf(*db_, ctx_, rec::Journal::BuyerCreated);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].OpenTabUUID, "");
  EXPECT_EQ(events[0].Timestamp, now_);
  auto payload = std::get<rec::JournalOrderBuyerUpdatedData>(events[0].Data);
  EXPECT_FALSE(payload.OldValue);
  ASSERT_TRUE(payload.NewValue);
  EXPECT_EQ(payload.NewValue->BuyerName, "Lokalna");
  EXPECT_EQ(payload.NewValue->BuyerAddress, "Cesta 1");
  EXPECT_EQ(payload.NewValue->BuyerId, cloud_->Created()[0].Id);
}

TEST_F(BuyersTest, AnEditIsJournalledOnlyWhenItMatchedAStoredBuyer) {
  Store(MakeBuyer(kLocal, "Staro", "SI1"));
  Buyer edit = MakeBuyer(kLocal, "Novo", "SI1");
  ASSERT_TRUE(logic_->Area<Backoffice>().UpdateBuyer(ctx_, edit));  // offline: kept as an unsent edit
  cloud_->update = [](const Buyer& b) -> platform::Result<Buyer> { return b; };
  // No buyer is stored under this id. The cloud accepts the update and the call succeeds, yet it
  // must add no event, so two successful edits leave one entry in the journal.
  ASSERT_TRUE(logic_->Area<Backoffice>().UpdateBuyer(
      ctx_, MakeBuyer(Id("0000000000000000000000f9"), "Neznana", "SI77")));
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));

  auto events = JournalOf(*db_, ctx_, rec::Journal::BuyerUpdated);
  ASSERT_EQ(events.size(), 1u);
  auto payload = std::get<rec::JournalOrderBuyerUpdatedData>(events[0].Data);
  ASSERT_TRUE(payload.OldValue && payload.NewValue);
  EXPECT_EQ(payload.OldValue->BuyerName, "Staro");
  EXPECT_EQ(payload.NewValue->BuyerName, "Novo");
}

// ---- notices ----

TEST_F(BuyersTest, NoticesAreReplacedWholeAndKeptWhenTheCloudFails) {
  DataStructures::CashRegisterNotice old;
  old.Id = Id("0000000000000000000000f1");
  old.Title = "Stara";
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, {old}, kSet));

  // The failing synchronisation runs first, while the old notice is the one stored, to show that
  // the mirror is not emptied before the cloud has answered.
  cloud_->notices = platform::Fail(BuyersCloud::Unreachable());
  EXPECT_FALSE(logic_->Area<Backoffice>().SyncCashRegisterNotices(ctx_));
  auto kept = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ((*kept)[0].Title, "Stara");

  DataStructures::CashRegisterNotice fresh;
  fresh.Id = Id("0000000000000000000000f2");
  fresh.Title = "Nova";
  // The new notice has another id than the old one. A merge by id would leave two notices, so the
  // single one found afterwards shows that the list was replaced.
  cloud_->notices = platform::List<DataStructures::CashRegisterNotice>{fresh};
  ASSERT_TRUE(logic_->Area<Backoffice>().SyncCashRegisterNotices(ctx_));
  auto replaced = db_->GetCashRegisterNotices(ctx_, kSet);
  ASSERT_TRUE(replaced);
  ASSERT_EQ(replaced->size(), 1u);
  EXPECT_EQ((*replaced)[0].Title, "Nova");
}

}  // namespace
}  // namespace Logic
