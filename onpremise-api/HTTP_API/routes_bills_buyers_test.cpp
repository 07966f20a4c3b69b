// Buyers on open bills through the bill routes, the refresh of open bills after a buyer record changed,
// and the change of the buyer of an issued bill, over a real store.
#include <gtest/gtest.h>

#include <algorithm>

#include "libs/platform/kv/env.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/HTTP_API/bills_test_fixture.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"

namespace HTTP_API::routes_bills_buyers_test {
namespace {

namespace rec = CommonLib::DataStructures;
using DataStructures::BuyerOnBill;
using DataStructures::IssuedBill;
using DataStructures::OrderBill;
using test_support::Id;

// Keeps the front-end notices and answers the issued-bill buyer change as the cloud link does: the
// changed bill, stored.
class BuyersCloud : public RecordingCloud {
 public:
  // Locked because the reload notice can arrive from a background task while the test thread reads
  // the list; the refresh tests wait for those tasks before they count the notices.
  void NotifyFrontEnds(std::string_view type, std::string_view id) override {
    std::lock_guard lock(mu_);
    notices_.emplace_back(type, id);
  }
  // The call is noted before the handler runs, so Changes also holds attempts that the handler
  // then fails. The handler runs with mu_ held, and the mutex is not recursive: a handler that
  // called Notices, Changes or NotifyFrontEnds on this double would deadlock.
  platform::Result<IssuedBill> ChangeBuyerGrpc(const platform::Context& ctx, const std::string& issuedBillUuid,
                                               const platform::ObjectId& buyerId) override {
    std::lock_guard lock(mu_);
    changes_.emplace_back(issuedBillUuid, buyerId);
    return changeBuyer(ctx, issuedBillUuid, buyerId);
  }
  // Hands out a copy taken under the lock, so a test can compare the notices without holding up
  // later ones. The list is never emptied, so counts add up over a whole test.
  std::vector<std::pair<std::string, std::string>> Notices() {
    std::lock_guard lock(mu_);
    return notices_;
  }
  std::vector<std::pair<std::string, platform::ObjectId>> Changes() {
    std::lock_guard lock(mu_);
    return changes_;
  }

  // The answer to a buyer change, replaceable per test. It has to be set before the first change
  // arrives, since calling an empty std::function throws; SetUp fills it before Start.
  std::function<platform::Result<IssuedBill>(const platform::Context&, const std::string&, const platform::ObjectId&)>
      changeBuyer;

 private:
  // Guards both lists below, and is also held for the whole run of changeBuyer.
  std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> notices_;
  std::vector<std::pair<std::string, platform::ObjectId>> changes_;
};

// Seeds one product, two discounts and two buyers, and puts the recording cloud double in place of
// the base fixture's. Tests either go through the HTTP routes with Call or straight to the logic
// with a context from As.
class BuyersRoutesTest : public BillsRoutesTest {
 protected:
  // Both base pointers must name the same object: the logic talks to cloud_, while the recorded
  // pushes are read through recorder_. It is done in the constructor, so the double is already in
  // place when SetUp runs; cloudDouble_ itself is made by its member initializer before this body.
  BuyersRoutesTest() {
    recorder_ = cloudDouble_;
    cloud_ = cloudDouble_;
  }

  void SetUp() override {
    BillsRoutesTest::SetUp();
    AddProduct(kCoffee, "Kava", 10000000);
    // Discounts are in hundredths of a percent: 1000 takes 10% off, so the coffee of 10000000
    // comes to 9000000, and 2000 takes 20% off, which leaves 8000000.
    ASSERT_TRUE(store_->CreatePredefinedDiscounts(
        ctx_, {DataStructures::PredefinedDiscount{kTen, "10", 1000}, DataStructures::PredefinedDiscount{kTwenty, "20", 2000}},
        CurrentSet()));
    StoreBuyer(kAcme, "Acme", kTen);
    StoreBuyer(kOrphan, "Sirota", Id("00000000000000000000dd99"));  // its discount is gone
    // The answered buyer carries only the id and this fixed name. The name differs from every name
    // in the local store, so a test can tell whether a value came from the cloud's answer or from
    // the local buyer record. The bill is read back after the update, so the caller gets what was
    // really stored.
    cloudDouble_->changeBuyer = [this](const platform::Context& ctx, const std::string& uuid,
                                       const platform::ObjectId& buyerId) -> platform::Result<IssuedBill> {
      BuyerOnBill buyer;
      buyer.Id = buyerId;
      buyer.Name = "from the cloud";
      if (auto stored = store_->UpdateIssuedBillBuyer(ctx, uuid, buyer); !stored) return platform::Fail(stored.error());
      return store_->GetIssuedBillById(ctx, uuid);
    };
    Start();
  }

  // Also used to change a buyer: a second call with the same id stores the new name or discount
  // under it. The record is returned because UpdateBuyerOnOpenBills takes the changed buyer as its
  // argument; the tests run that refresh themselves after storing.
  DataStructures::Buyer StoreBuyer(const platform::ObjectId& id, std::string name,
                                   const platform::ObjectId& discountId) {
    DataStructures::Buyer buyer;
    buyer.Id = id;
    buyer.Name = std::move(name);
    buyer.Address = "Glavna 1";
    buyer.Country = "SI";
    buyer.TaxNumber = "SI12345678";
    buyer.AdditionalInfo = "dostava";
    buyer.Type = 2;
    buyer.PredefinedDiscountId = discountId;
    EXPECT_TRUE(store_->CreateBuyer(ctx_, buyer));
    return buyer;
  }

  // A bill on `table` opened by `employee`, with one coffee (10.00).
  std::string BillWithCoffee(const platform::ObjectId& employee = {}, const platform::ObjectId& table = {}) {
    // A zero id stands for the default, so BillWithCoffee() is Ana's bill on kTable, and Bor's
    // bills need both arguments.
    const auto& who = employee.IsZero() ? kAna : employee;
    const auto& where = table.IsZero() ? kTable : table;
    auto opened = Call(http::verb::get, "/bills/" + where.Hex() + "/new", {}, who);
    EXPECT_EQ(opened.status, 200u) << opened.body;
    auto bills = store_->GetBillsForTableById(ctx_, where);
    EXPECT_TRUE(bills && !bills->empty());
    // Several tests open more than one bill on the same table, so this relies on the store listing
    // the newly opened bill last. With no bill found the uuid stays empty and the expectation
    // above reports it, instead of back() being called on an empty list.
    const std::string bill = bills && !bills->empty() ? bills->back().UUId : std::string();
    auto added = Call(http::verb::post, "/bills/" + bill + "/" + kCoffee.Hex(), "{}", who);
    EXPECT_EQ(added.status, 200u) << added.body;
    return bill;
  }

  // Returns the raw reply without checking it, so it serves accepted and refused changes alike.
  // Without an employee the request counts as Ana's, which the refusals on Bor's table depend on.
  Reply PutBuyer(const std::string& bill, const platform::ObjectId& buyer, const platform::ObjectId& employee = {}) {
    return Call(http::verb::post, "/bills/buyers/" + bill + "/" + buyer.Hex(), {}, employee);
  }

  // Reads the store anew on each call, so checks see what was persisted and not what the route
  // answered. A failed read is reported and yields an empty bill, which has no buyer; callers
  // therefore assert on Buyer before they dereference it.
  OrderBill Stored(const std::string& bill) {
    auto read = store_->GetBillById(ctx_, bill);
    EXPECT_TRUE(read) << bill;
    return read ? *read : OrderBill{};
  }

  // Logic called without a route has no request to take the employee from, so the id is put into
  // the context under the key for the current user.
  platform::Context As(const platform::ObjectId& employee) const {
    return ctx_.WithValue(usercontext::UserIdCtxKey, employee);
  }

  // The events of `action`, in the order they were written.
  std::vector<rec::JournalEvent> Events(std::string_view action) {
    std::vector<rec::JournalEvent> out;
    for (auto& event : Journal()) {
      if (event.Action == action) out.push_back(std::move(event));
    }
    return out;
  }

  // The journal keeps only these five fields of a buyer; discount, type and additional info are
  // left out. The values are positional and the order differs from BuyerOnBill: here the tax
  // number comes before the address and the country.
  static rec::JournalBuyerData Reference(const DataStructures::Buyer& buyer) {
    return {buyer.Id, buyer.Name, buyer.TaxNumber, buyer.Address, buyer.Country};
  }

  // The same object as recorder_ and cloud_, kept under its own type so that tests can reach
  // Notices, Changes and changeBuyer.
  std::shared_ptr<BuyersCloud> cloudDouble_ = std::make_shared<BuyersCloud>();
  const platform::ObjectId kCoffee = Id("00000000000000000000aa01");
  const platform::ObjectId kTen = Id("00000000000000000000dd10");
  const platform::ObjectId kTwenty = Id("00000000000000000000dd20");
  const platform::ObjectId kAcme = Id("00000000000000000000ee01");
  const platform::ObjectId kOrphan = Id("00000000000000000000ee02");
};

// The same expected buyer is checked in four places: the reply, the stored bill, the push and, for
// replacements, the journal. A change that updates only some of them fails here.
TEST_F(BuyersRoutesTest, ABuyerOnABillCarriesItsDataAndItsDiscountAsTheCatalogueHasIt) {
  struct Case {
    platform::ObjectId buyer;
    std::string name;
    std::int64_t discount;
    std::int64_t total;
  } cases[] = {
      {kAcme, "Acme", 1000, 9000000},
      // A predefined discount the catalogue no longer has counts as none.
      {kOrphan, "Sirota", 0, 10000000},
  };
  for (const auto& c : cases) {
    const std::string bill = BillWithCoffee();
    // Opening the bill and adding the coffee may push too; clearing here leaves just the push of
    // the buyer change to be counted.
    ClearPushes();
    auto reply = PutBuyer(bill, c.buyer);
    ASSERT_EQ(reply.status, 200u) << reply.body;
    auto answered = Decode<OrderBill>(reply.body);
    ASSERT_TRUE(answered.Buyer) << c.name;
    // The orphan's discount id stays on the bill although its discount counts as 0, so the
    // reference to the missing discount is kept rather than blanked.
    const BuyerOnBill want{c.buyer, c.name, "Glavna 1", "SI", "SI12345678", c.discount,
                           c.buyer == kAcme ? kTen : Id("00000000000000000000dd99"), "dostava", 2};
    EXPECT_EQ(*answered.Buyer, want) << c.name;
    EXPECT_EQ(answered.TotalPrice, c.total) << c.name;
    EXPECT_EQ(Stored(bill).Buyer, want) << c.name;
    EXPECT_EQ(Stored(bill).TotalPrice, c.total) << c.name;
    auto pushes = Pushes();
    ASSERT_EQ(pushes.size(), 1u) << c.name;
    EXPECT_EQ(pushes[0].editType, "updateTab");
    EXPECT_EQ(Decode<OrderBill>(pushes[0].payload).Buyer, want) << c.name;
  }

  // Replacing the buyer journals the one before and the one after; a bill without one had an empty buyer.
  const std::string bill = BillWithCoffee();
  ASSERT_EQ(PutBuyer(bill, kAcme).status, 200u);
  ASSERT_EQ(PutBuyer(bill, kOrphan).status, 200u);
  std::vector<rec::JournalOrderBuyerUpdatedData> payloads;
  // The loop above journalled buyer changes on its own bills, so only the events of this bill are
  // taken. That leaves two, in the order the buyers were set.
  for (const auto& event : Events(rec::Journal::OrderBuyerUpdated)) {
    if (event.OpenTabUUID == bill) payloads.push_back(std::get<rec::JournalOrderBuyerUpdatedData>(event.Data));
  }
  auto acme = store_->GetBuyerById(ctx_, kAcme);
  auto orphan = store_->GetBuyerById(ctx_, kOrphan);
  ASSERT_TRUE(acme && orphan);
  ASSERT_EQ(payloads.size(), 2u);
  // The missing earlier buyer is journalled as an empty record, not as an absent value. Removing a
  // buyer differs: there the new value is nullopt.
  EXPECT_EQ(payloads[0], (rec::JournalOrderBuyerUpdatedData{rec::JournalBuyerData{}, Reference(*acme)}));
  EXPECT_EQ(payloads[1], (rec::JournalOrderBuyerUpdatedData{Reference(*acme), Reference(*orphan)}));
}

TEST_F(BuyersRoutesTest, AddingABuyerIsRefusedForUnknownBuyersAndBillsAndOthersTables) {
  const std::string bill = BillWithCoffee();
  // An unknown bill gets the same text as an unknown buyer, even though kAcme exists. The last
  // path has 23 hex digits instead of 24, so it fails as an id with 400 before any lookup could
  // give 422.
  struct Case {
    std::string path;
    platform::ObjectId employee;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/bills/buyers/" + bill + "/" + Id("00000000000000000000ee99").Hex(), {}, 422,
       R"({"error":"Kupec ne obstaja"})"},
      {"/bills/buyers/no-such-bill/" + kAcme.Hex(), {}, 422, R"({"error":"Kupec ne obstaja"})"},
      {"/bills/buyers/" + bill + "/00000000000000000000ee0", {}, 400,
       R"({"error":"the provided hex string is not a valid ObjectID"})"},
  };
  for (const auto& c : cases) {
    auto reply = Call(http::verb::post, c.path, {}, c.employee);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
  EXPECT_FALSE(Stored(bill).Buyer);

  // Ana may not edit the table Bor opened (she lacks the right to edit every table); the refresh after a
  // buyer changed skips that check and still reaches Bor's bill.
  const std::string bors = BillWithCoffee(kBor, kTable2);
  auto refused = PutBuyer(bors, kAcme);
  EXPECT_EQ(refused.status, 422u);
  EXPECT_EQ(refused.body, R"({"error":"user does not have permissions to edit this table"})");
  EXPECT_FALSE(Stored(bors).Buyer);
  // The same request succeeds for Bor, which shows that the refusal above was due to the employee
  // and not to the bill or the buyer.
  ASSERT_EQ(PutBuyer(bors, kAcme, kBor).status, 200u);
  auto renamed = StoreBuyer(kAcme, "Acme d.o.o.", kTen);
  // Ana, who was just refused on this bill, is the one running the refresh.
  ASSERT_TRUE(logic_->Area<Logic::Tabs>().UpdateBuyerOnOpenBills(As(kAna), renamed));
  ASSERT_TRUE(Stored(bors).Buyer);
  EXPECT_EQ(Stored(bors).Buyer->Name, "Acme d.o.o.");
}

TEST_F(BuyersRoutesTest, RemovingTheBuyerRepricesJournalsAndPushes) {
  const std::string bill = BillWithCoffee();
  // Removing is not idempotent: a bill that has no buyer answers 422 instead of an unchanged bill.
  auto missing = Call(http::verb::delete_, "/bills/buyers/" + bill);
  EXPECT_EQ(missing.status, 422u);
  EXPECT_EQ(missing.body, R"({"error":"Buyer is missing"})");

  ASSERT_EQ(PutBuyer(bill, kAcme).status, 200u);
  EXPECT_EQ(Stored(bill).TotalPrice, 9000000);
  ClearPushes();
  auto reply = Call(http::verb::delete_, "/bills/buyers/" + bill);
  ASSERT_EQ(reply.status, 200u) << reply.body;
  auto answered = Decode<OrderBill>(reply.body);
  EXPECT_FALSE(answered.Buyer);
  // Taking off the 10% buyer brings the total back from 9000000 to the full 10000000, so the
  // removal has to reprice and not just drop the buyer.
  EXPECT_EQ(answered.TotalPrice, 10000000);
  EXPECT_FALSE(Stored(bill).Buyer);
  EXPECT_EQ(Stored(bill).TotalPrice, 10000000);
  auto pushes = Pushes();
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].editType, "updateTab");
  EXPECT_FALSE(Decode<OrderBill>(pushes[0].payload).Buyer);
  auto deleted = Events(rec::Journal::OrderBuyerDeleted);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].OpenTabUUID, bill);
  auto acme = store_->GetBuyerById(ctx_, kAcme);
  ASSERT_TRUE(acme);
  // The old value is the buyer as it was on the bill and the new one is absent, which sets a
  // removal apart from a change to an empty buyer.
  EXPECT_EQ(std::get<rec::JournalOrderBuyerUpdatedData>(deleted[0].Data),
            (rec::JournalOrderBuyerUpdatedData{Reference(*acme), std::nullopt}));

  // Nor may Ana take the buyer off a bill of Bor's table.
  const std::string bors = BillWithCoffee(kBor, kTable2);
  ASSERT_EQ(PutBuyer(bors, kAcme, kBor).status, 200u);
  auto refused = Call(http::verb::delete_, "/bills/buyers/" + bors);
  EXPECT_EQ(refused.status, 422u);
  EXPECT_EQ(refused.body, R"({"error":"user does not have permissions to edit this table"})");
  EXPECT_TRUE(Stored(bors).Buyer);
}

// Two bills name the changed buyer, one names another buyer and one names none, so both missed and
// needlessly touched bills show up.
TEST_F(BuyersRoutesTest, AChangedBuyerReachesEveryOpenBillNamingItAndTheFrontEndsReloadOnce) {
  const std::string first = BillWithCoffee();
  const std::string second = BillWithCoffee();
  const std::string other = BillWithCoffee();
  const std::string none = BillWithCoffee();
  ASSERT_EQ(PutBuyer(first, kAcme).status, 200u);
  ASSERT_EQ(PutBuyer(second, kAcme).status, 200u);
  ASSERT_EQ(PutBuyer(other, kOrphan).status, 200u);
  Journal();
  ClearPushes();

  // Name and discount change together: with 20% off, each bill's total must go from 9000000 to
  // 8000000.
  auto renamed = StoreBuyer(kAcme, "Acme d.o.o.", kTwenty);
  ASSERT_TRUE(logic_->Area<Logic::Tabs>().UpdateBuyerOnOpenBills(As(kAna), renamed));
  for (const auto& bill : {first, second}) {
    auto stored = Stored(bill);
    ASSERT_TRUE(stored.Buyer) << bill;
    EXPECT_EQ(stored.Buyer->Name, "Acme d.o.o.");
    EXPECT_EQ(stored.Buyer->PredefinedDiscount, 2000);
    EXPECT_EQ(stored.TotalPrice, 8000000);
  }
  ASSERT_TRUE(Stored(other).Buyer);
  EXPECT_EQ(Stored(other).Buyer->Name, "Sirota");
  EXPECT_FALSE(Stored(none).Buyer);
  // One push for each of the two changed bills; the bill with the other buyer and the one without
  // a buyer send none.
  EXPECT_EQ(Pushes().size(), 2u);
  std::vector<std::string> journalled;
  for (const auto& event : Events(rec::Journal::OrderBuyerUpdated)) {
    auto payload = std::get<rec::JournalOrderBuyerUpdatedData>(event.Data);
    // PutBuyer journalled the same action earlier, with the old name as its new value. Filtering
    // on the new name leaves just the events of the refresh.
    if (payload.NewValue && payload.NewValue->BuyerName == "Acme d.o.o.") journalled.push_back(event.OpenTabUUID);
  }
  // Both sides are sorted because the order in which the refresh visits the bills is not part of
  // what is checked.
  std::sort(journalled.begin(), journalled.end());
  std::vector<std::string> want{first, second};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(journalled, want);
  // One notice for the whole refresh and not one per bill. Its id is empty, as it concerns no
  // single record.
  EXPECT_EQ(cloudDouble_->Notices(), (std::vector<std::pair<std::string, std::string>>{{"refreshAll", ""}}));

  // A buyer no open bill names still makes the front ends reload.
  auto unused = StoreBuyer(Id("00000000000000000000ee03"), "Nihče", {});
  ASSERT_TRUE(logic_->Area<Logic::Tabs>().UpdateBuyerOnOpenBills(As(kAna), unused));
  // The notice is sent in the background, so it has to be waited for. The count is 2 because the
  // one from the first refresh is still in the list.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  EXPECT_EQ(cloudDouble_->Notices().size(), 2u);
}

// A stored bill whose own uuid is not the key it is filed under is listed among the open bills but can't
// be read back by its uuid; it stands for a bill the refresh fails on.
TEST_F(BuyersRoutesTest, ARefreshTriesEveryBillAndAnswersTheFirstFailure) {
  const std::string good = BillWithCoffee();
  ASSERT_EQ(PutBuyer(good, kAcme).status, 200u);
  // A copy of the good bill, so it names Acme too and the refresh picks it up. Its uuid "ghost"
  // matches no key in the bucket, hence the later read fails.
  OrderBill ghost = Stored(good);
  ghost.UUId = "ghost";
  auto ghostJson = platform::json::Encode(ghost);
  ASSERT_TRUE(ghostJson);
  // The order matters: background work ends first, then the HTTP side lets go, and only then is
  // the store closed, so that nothing uses it while the database file is opened directly.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  http_.reset();
  ASSERT_TRUE(store_->Close());
  {
    // The inner scope releases the environment before BoltDB::New opens the same file again.
    auto env = platform::kv::Env::Open(dir_.File("bolt.db"));
    ASSERT_TRUE(env);
    // "0" sorts before every uuid, so the failing bill comes first in the store's order.
    ASSERT_TRUE((*env)->Update([&](platform::kv::Txn& tx) -> platform::Result<void> {
      auto tabs = tx.GetBucket(BoltDB::kOpenTabs);
      if (!tabs) return platform::Fail(InternalErrors::ErrNotFound);
      return tabs->Put("0", *ghostJson);
    }));
  }
  auto reopened = BoltDB::BoltDB::New();
  ASSERT_TRUE(reopened);
  // Stored and StoreBuyer go through store_, so it must point to the reopened store before either
  // is used again.
  store_ = *reopened;
  // The refresh needs a controller built on the reopened store, so this one is used in place of
  // logic_. It shares the fixture's cloud, so its notices still land in cloudDouble_.
  Logic::Collaborators with;
  with.db = store_;
  with.mutexLock = mutexLock_;
  with.grpc = cloud_;
  auto logic = Logic::NewController(ctx_, std::move(with));
  ASSERT_TRUE(logic);

  auto renamed = StoreBuyer(kAcme, "Acme d.o.o.", kTen);
  auto refreshed = (*logic)->Area<Logic::Tabs>().UpdateBuyerOnOpenBills(As(kAna), renamed);
  ASSERT_FALSE(refreshed);
  EXPECT_TRUE(refreshed.error().Is(InternalErrors::ErrNotFound));
  // The failing bill came first, yet the good one has the new name: an error is kept for the
  // answer and does not end the loop.
  ASSERT_TRUE(Stored(good).Buyer);
  EXPECT_EQ(Stored(good).Buyer->Name, "Acme d.o.o.");
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  // The front ends are told to reload once even though the refresh answers an error, as some bills
  // did change.
  EXPECT_EQ(cloudDouble_->Notices().size(), 1u);
}

// Calls the issuing logic directly on issued bills put into the store, with an employee whose
// rights each case sets anew.
class IssuedBuyerTest : public BuyersRoutesTest {
 protected:
  // An issued bill of the open bill "open-1", issued `age` ago, with the buyer Acme.
  IssuedBill StoreIssued(std::string uuid, std::chrono::seconds age, bool withPayment = true) {
    IssuedBill bill;
    bill.UUId = std::move(uuid);
    bill.OriginalUUId = "open-1";
    bill.BillIdentifier = 7;
    bill.BillCashRegisterId = "B1";
    // The time limit is measured against this timestamp, so `age` decides whether a limited right
    // still holds.
    bill.Timestamp = platform::Time::Now().Add(-age);
    // Only id and name are set; the journal test therefore expects empty tax number, address and
    // country for the earlier buyer.
    bill.Buyer.emplace();
    bill.Buyer->Id = kAcme;
    bill.Buyer->Name = "Acme";
    if (withPayment) {
      DataStructures::PaymentTypeOnBill cash;
      cash.PaymentTypeID = Id("00000000000000000000fa01");
      cash.Name = "Gotovina";
      cash.TotalPrice = 10000000;
      bill.PaymentTypes = {cash};
    }
    EXPECT_TRUE(store_->CreateIssuedBill(ctx_, bill));
    return bill;
  }

  // Cid, allowed to change buyers as `type` says (within an hour when limited), holding `codes`.
  platform::ObjectId Cid(const std::string& type, platform::List<std::int64_t> codes = {}) {
    // Each call stores the employee under the same id, so the latest type and codes replace the
    // earlier ones. The limit is 3600 seconds: a bill 10 minutes old (600) is within it, one 2
    // hours old (7200) is not. The id is returned so the call can be nested in As.
    DataStructures::Employee cid;
    cid.Id = kCid;
    cid.Name = "Cid";
    cid.EmployeePermissionGroup.Permissions = std::move(codes);
    cid.EmployeePermissionGroup.TimeLimitedPermissions.ChangeBuyer = {type, 3600};
    StoreEmployee(cid);
    return kCid;
  }

  const platform::ObjectId kCid = Id("0000000000000000000000e3");
};

TEST_F(IssuedBuyerTest, TheBuyerOfAnIssuedBillChangesOnlyWithinTheRightsTime) {
  using std::chrono::hours;
  using std::chrono::minutes;
  // The disabled right is refused after only a minute, and the unlimited one still works after a
  // year, so neither looks at the age. Both refusals carry the same time limit error.
  struct Case {
    std::string type;
    std::chrono::seconds age;
    bool allowed;
  } cases[] = {
      {"disabled", minutes(1), false},
      {"enabled_for_limited_time", minutes(10), true},
      {"enabled_for_limited_time", hours(2), false},
      {"enabled", hours(24 * 365), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives every case its own uuid, so a change made in one case cannot affect the
    // next.
    const auto issued = StoreIssued("issued-" + std::to_string(n++), c.age);
    auto changed = logic_->Area<Logic::Issuing>().ChangeBuyerOnIssuedBill(As(Cid(c.type)), issued.UUId, false, kOrphan);
    if (!c.allowed) {
      ASSERT_FALSE(changed) << c.type;
      EXPECT_TRUE(changed.error().Is(InternalErrors::ErrTimeLimitToChangeBuyerExceeded)) << c.type;
      EXPECT_EQ(changed.error().Message(), "time limit to change buyer exceeded");
      continue;
    }
    ASSERT_TRUE(changed) << c.type << ": " << changed.error().Message();
    ASSERT_TRUE(changed->Buyer);
    EXPECT_EQ(changed->Buyer->Id, kOrphan);
  }
  auto unknown = logic_->Area<Logic::Issuing>().ChangeBuyerOnIssuedBill(
      As(Cid("enabled")), "no-such-bill", false, kOrphan);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().Is(InternalErrors::ErrNotFound));
  // Of the five attempts, only the two allowed ones reached the cloud; refusals for time and for
  // an unknown bill are decided before the call.
  EXPECT_EQ(cloudDouble_->Changes().size(), 2u);
}

TEST_F(IssuedBuyerTest, AChangeThroughTheCloudIsJournalledOnTheOpenBillTheIssuedOneCameFrom) {
  const auto issued = StoreIssued("issued-1", std::chrono::minutes(1));
  // Barred from issuing, Cid may still have the cloud change the buyer: nothing is issued here.
  auto changed =
      logic_->Area<Logic::Issuing>().ChangeBuyerOnIssuedBill(
          As(Cid("enabled", {DataStructures::PermissionNoIssuing})), issued.UUId,
                                      false, kOrphan);
  ASSERT_TRUE(changed) << changed.error().Message();
  EXPECT_EQ(cloudDouble_->Changes(), (std::vector<std::pair<std::string, platform::ObjectId>>{{"issued-1", kOrphan}}));
  auto events = Events(rec::Journal::IssuedBillBuyerUpdated);
  ASSERT_EQ(events.size(), 1u);
  // The event is filed under the issued bill's OriginalUUId, while the issued bill's own uuid
  // travels in the payload.
  EXPECT_EQ(events[0].OpenTabUUID, "open-1");
  EXPECT_EQ(events[0].EmployeeId, kCid);
  // The new value has the name from the cloud's answer and not "Sirota" from the local record, so
  // the journal describes the bill as it came back.
  EXPECT_EQ(std::get<rec::JournalIssuedBillBuyerUpdatedData>(events[0].Data),
            (rec::JournalIssuedBillBuyerUpdatedData{"issued-1", rec::JournalBuyerData{kAcme, "Acme", "", "", ""},
                                                    rec::JournalBuyerData{kOrphan, "from the cloud", "", "", ""}}));
}

TEST_F(IssuedBuyerTest, AReissueIsRefusedToStaffBarredFromIssuingAndForABillWithoutPaymentTypes) {
  const auto paid = StoreIssued("issued-1", std::chrono::minutes(1));
  const auto unpaid = StoreIssued("issued-2", std::chrono::minutes(1), false);
  struct Case {
    std::string bill;
    platform::List<std::int64_t> codes;
    platform::Error want;
  } cases[] = {
      {paid.UUId, {DataStructures::PermissionNoIssuing}, InternalErrors::ErrCantIssueBill},
      {unpaid.UUId, {}, InternalErrors::ErrIssuedBillWithoutPaymentTypes},
      // The copy reaches numbering, which reads the bill's payment type: this store holds none.
      {paid.UUId, {}, InternalErrors::ErrNotFound},
  };
  for (const auto& c : cases) {
    // The third argument asks for a reissue, which is handled locally. The same barred employee
    // passes with false, as the test above shows.
    auto changed = logic_->Area<Logic::Issuing>().ChangeBuyerOnIssuedBill(
        As(Cid("enabled", c.codes)), c.bill, true, kOrphan);
    ASSERT_FALSE(changed) << c.want.Message();
    EXPECT_TRUE(changed.error().Is(c.want)) << changed.error().Message();
  }
  // No reissue turns to the cloud, not even after a refusal, and the source bill must keep its
  // buyer and its number 7 when the copy fails.
  EXPECT_TRUE(cloudDouble_->Changes().empty());
  auto source = store_->GetIssuedBillById(ctx_, paid.UUId);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Buyer, paid.Buyer);
  EXPECT_EQ(source->BillIdentifier, 7);
  EXPECT_TRUE(Events(rec::Journal::IssuedBillBuyerUpdated).empty());
}

}  // namespace
}  // namespace HTTP_API::routes_bills_buyers_test
