// The buyer routes through the real server on a real store, with a scripted cloud: a cloud that has the
// buyer already, one that can't be reached, one that refuses; edits kept offline; the search.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "libs/platform/context/background.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/Logic/buyers_cloud_stand_in.h"
#include "testing/support/values.h"

namespace HTTP_API {
namespace {

using DataStructures::Buyer;
using Logic::BuyersCloud;
using test_support::Id;

// The id under which tests place a buyer in the local store; kCloud is the id on the cloud's own
// copy, kept different so that a test can tell which record survived.
const platform::ObjectId kStored = Id("0000000000000000000000b1");
const platform::ObjectId kCloud = Id("0000000000000000000000c1");

// By default a company-like buyer of type 1 in SI that is already marked as sent; a test about an
// unsent buyer must clear SendToCloud itself. Type 3 is used below for a person, who is matched by
// other rules.
Buyer MakeBuyer(const platform::ObjectId& id, std::string name, std::string taxNumber, std::string country = "SI",
                std::int64_t type = 1) {
  Buyer b;
  b.Id = id;
  b.Name = std::move(name);
  b.TaxNumber = std::move(taxNumber);
  b.Country = std::move(country);
  b.Type = type;
  b.SendToCloud = true;
  return b;
}

std::string Json(const Buyer& b) { return *platform::json::Encode(b); }

// Runs the real server against a cloud whose answers each test scripts through buyersCloud_. The
// functions create and update decide what the cloud says, while Created, Updated and
// FrontEndNotices tell afterwards what it was asked.
class BuyerRegisterRoutesTest : public ServiceTest {
 protected:
  BuyerRegisterRoutesTest() { cloud_ = buyersCloud_; }
  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("0000000000000000000000aa");
    StoreCashRegister(cashRegister);
    Start();
  }
  void TearDown() override {
    // Waits before the base takes the fixture down, so that no background task outlives what it
    // uses. As an expectation rather than an assertion, it lets the base clean up even after a
    // timeout.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    ServiceTest::TearDown();
  }

  Reply Call(http::verb method, const std::string& path, std::string body = {}) {
    return Send(port_, method, std::string(kAPIPath) + path, {}, std::move(body));
  }

  // Reads the register through its route, which takes no sync lock and so answers even while a
  // change is waiting. An answer that can't be decoded is recorded as a failure and gives an empty
  // vector.
  std::vector<Buyer> Listed() {
    auto reply = Call(http::verb::get, "/accounts/buyers");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    auto buyers = platform::json::Decode<platform::List<Buyer>>(reply.body);
    EXPECT_TRUE(buyers) << reply.body;
    return buyers ? std::vector<Buyer>(buyers->begin(), buyers->end()) : std::vector<Buyer>{};
  }

  // Writes straight to the store, so neither the cloud nor the sync lock is involved. The
  // assertion leaves just this helper; the calling test goes on.
  void Store(const Buyer& b) { ASSERT_TRUE(store_->CreateBuyer(ctx_, b)); }

  // Shared with the base's cloud_, so a test can change the script while the server is running.
  std::shared_ptr<BuyersCloud> buyersCloud_ = std::make_shared<BuyersCloud>();
};

// An unreachable cloud does not show in the answer: the front end gets 200 and an empty body, and
// the buyer waits in the store marked unsent.
TEST_F(BuyerRegisterRoutesTest, ANewBuyerIsStoredUnderANewIdAndStaysUnsentWhileTheCloudCantBeReached) {
  struct Case {
    std::string name;
    std::function<Seams::CreatedBuyer(const Buyer&)> cloud;  // empty: the absent link
  };
  const Case cases[] = {
      {"absent link", {}},
      {"status 14",
       [](const Buyer&) {
         return Seams::CreatedBuyer{{}, BuyersCloud::Unreachable()};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases use one store, so the buyer of the previous case is removed first. The loop walks
    // a copy, which the deletes don't touch.
    for (const auto& b : Listed()) ASSERT_TRUE(store_->DeleteBuyer(ctx_, b.Id));
    buyersCloud_->create = c.cloud;
    Buyer sent = MakeBuyer(kStored, "Nova d.o.o.", "SI123");  // id and sent mark are the front end's, ignored

    auto reply = Call(http::verb::post, "/accounts/buyer", Json(sent));

    EXPECT_EQ(reply.status, 200u) << reply.body;
    EXPECT_EQ(reply.body, "");
    auto listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed[0].Id, kStored);
    EXPECT_FALSE(listed[0].Id.IsZero());
    EXPECT_EQ(listed[0].Name, "Nova d.o.o.");
    EXPECT_FALSE(listed[0].SendToCloud);
    // Not marked as edited, because the cloud has yet to receive the buyer as a new one.
    EXPECT_FALSE(listed[0].Edited);
  }
}

TEST_F(BuyerRegisterRoutesTest, ABuyerTheCloudHasAlreadyIsReplacedByTheCloudsRecord) {
  Buyer cloudBuyer = MakeBuyer(kCloud, "Oblak d.o.o.", "SI123");
  buyersCloud_->create = [&](const Buyer&) {
    // Both halves are filled: the error says the buyer exists, and the record beside it is what
    // must replace the local one.
    return Seams::CreatedBuyer{cloudBuyer, platform::Error::New("Buyer already exists")};
  };

  auto reply = Call(http::verb::post, "/accounts/buyer", Json(MakeBuyer({}, "Lokalna", "SI123")));

  // Answered as an error although the register did change; the message tells the front end that
  // the buyer was updated from the cloud.
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"Stranka je bila posodobljena iz oblaka"})");
  auto listed = Listed();
  // A single entry shows that the local buyer was replaced and does not stay beside the cloud's
  // record.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Id, kCloud);
  EXPECT_EQ(listed[0].Name, "Oblak d.o.o.");
  EXPECT_TRUE(listed[0].SendToCloud);
}

// Unlike an unreachable cloud, which gives 200, a refusal comes back as 500 with the cloud's own
// message. In both cases the buyer remains in the store, unsent.
TEST_F(BuyerRegisterRoutesTest, ARefusedBuyerIsAnsweredWithTheRefusalAndStaysStoredUnsent) {
  buyersCloud_->create = [](const Buyer&) {
    return Seams::CreatedBuyer{{}, platform::Error::New("invalid tax number")};
  };

  auto reply = Call(http::verb::post, "/accounts/buyer", Json(MakeBuyer({}, "Napačna", "XX")));

  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"invalid tax number"})");
  auto listed = Listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].SendToCloud);
}

TEST_F(BuyerRegisterRoutesTest, AnAcceptedBuyerIsMarkedSent) {
  // A default CreatedBuyer carries no error, which counts as acceptance.
  buyersCloud_->create = [](const Buyer&) { return Seams::CreatedBuyer{}; };
  ASSERT_EQ(Call(http::verb::post, "/accounts/buyer", Json(MakeBuyer({}, "Nova", "SI1"))).status, 200u);
  auto listed = Listed();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].SendToCloud);
}

// No update is scripted here, so the edit is applied locally. The stored record is found by id, by
// tax number with country, or, for a person, by name with tax number; it keeps its own id and
// identity fields.
TEST_F(BuyerRegisterRoutesTest, AnEditTheCloudCantTakeKeepsOnlyTheNameAndAddressOfTheMatchingRecord) {
  struct Case {
    std::string name;
    Buyer stored;
    Buyer edit;  // a new tax number where the identity allows it, which is dropped
  };
  Buyer person = MakeBuyer(kStored, "Ana Novak", "12345678", "HR", 3);
  // Differs from the stored person in id, country, letter case and spacing; "  ANA   novak " and
  // "Ana Novak" must still give the same name key.
  Buyer personEdit = MakeBuyer(Id("0000000000000000000000f9"), "  ANA   novak ", "12345678", "SI", 3);
  Buyer company = MakeBuyer(kStored, "Podjetje", "SI1");
  Buyer companyById = MakeBuyer(kStored, "Podjetje", "SI2");
  const Case cases[] = {
      {"same id", company, companyById},
      {"same tax number and country", company, MakeBuyer(Id("0000000000000000000000f9"), "Podjetje", "SI1")},
      {"person by name key and tax number, any country", person, personEdit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.stored);
    Buyer edit = c.edit;
    // A person's name is part of the match, so it is left as it is; the companies are found by
    // other fields and can take a new name.
    edit.Name = edit.Type == 3 ? edit.Name : "Novo ime";
    edit.Address = "Nov naslov 5";
    edit.AdditionalInfo = "dropped";

    auto reply = Call(http::verb::put, "/accounts/buyer", Json(edit));

    EXPECT_EQ(reply.status, 200u) << reply.body;
    // Looked up under the stored id even where the edit came with another one, since the edit must
    // land in the existing record.
    auto kept = store_->GetBuyerById(ctx_, kStored);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Name, edit.Name);
    EXPECT_EQ(kept->Address, "Nov naslov 5");
    // In the "same id" case the edit carries SI2, and the record must still hold SI1.
    EXPECT_EQ(kept->TaxNumber, c.stored.TaxNumber);
    EXPECT_EQ(kept->Country, c.stored.Country);
    EXPECT_EQ(kept->AdditionalInfo, "");
    EXPECT_FALSE(kept->SendToCloud);
    // Unsent and edited together mean that the cloud still has to receive this as an update.
    EXPECT_TRUE(kept->Edited);
    // The next case stores its buyer under the same id.
    ASSERT_TRUE(store_->DeleteBuyer(ctx_, kStored));
  }
}

TEST_F(BuyerRegisterRoutesTest, AnOfflineEditOfAnUnmatchedBuyerIsNotFound) {
  Store(MakeBuyer(kStored, "Podjetje", "SI1"));
  // The id is unknown, and the tax number SI1 matches but the country is HR where the stored buyer
  // has SI. For a company both must agree, so nothing is found.
  auto reply =
      Call(http::verb::put, "/accounts/buyer", Json(MakeBuyer(Id("0000000000000000000000f9"), "Drugo", "SI1", "HR")));
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"not found"})");
}

// A buyer the cloud never had must reach it as a creation, or the resend would update a buyer the cloud
// does not know and the buyer would never arrive.
TEST_F(BuyerRegisterRoutesTest, AnOfflineEditOfABuyerNotYetSentStaysACreation) {
  Buyer unsent = MakeBuyer(kStored, "Nova", "SI1");
  unsent.SendToCloud = false;
  Store(unsent);
  Buyer edit = unsent;
  edit.Name = "Nova popravljena";

  ASSERT_EQ(Call(http::verb::put, "/accounts/buyer", Json(edit)).status, 200u);
  auto kept = store_->GetBuyerById(ctx_, kStored);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Name, "Nova popravljena");
  // Marking it as edited would turn the later resend into an update.
  EXPECT_FALSE(kept->Edited);

  buyersCloud_->create = [](const Buyer&) { return Seams::CreatedBuyer{}; };
  // Runs the resend directly, now that the cloud accepts creations. It must send the corrected
  // name, once.
  ASSERT_TRUE(logic_->Area<Logic::Backoffice>().CheckForUnsentBuyers(ctx_));
  ASSERT_EQ(buyersCloud_->Created().size(), 1u);
  EXPECT_EQ(buyersCloud_->Created()[0].Name, "Nova popravljena");
  EXPECT_EQ(buyersCloud_->Updated().size(), 1u);  // the edit's own attempt only
}

TEST_F(BuyerRegisterRoutesTest, AnEditTheCloudTakesIsStoredAsTheCloudReturnsItAndReachesTheOpenBills) {
  Store(MakeBuyer(kStored, "Staro", "SI1"));
  DataStructures::OrderBill bill;
  bill.UUId = "open-bill";
  // The bill holds its own copy of the buyer with the old name and no address, so it changes only
  // if the edit is carried over to it.
  bill.Buyer = DataStructures::BuyerOnBill{kStored, "Staro", "", "SI", "SI1", 0, {}, "", 1};
  ASSERT_TRUE(store_->CreateBill(ctx_, bill));
  // Returns the edit with another address and a timestamp of 42, values the front end never sent,
  // so finding them in the store proves that the cloud's reply was kept and not the request.
  buyersCloud_->update = [](const Buyer& b) -> platform::Result<Buyer> {
    Buyer fromCloud = b;
    fromCloud.Address = "Naslov iz oblaka";
    fromCloud.LastEditTimestamp = 42;
    return fromCloud;
  };
  Buyer edit = MakeBuyer(kStored, "Novo", "SI1");
  // Sent as unsent on purpose: the stored mark must end up true because the cloud took the edit.
  edit.SendToCloud = false;

  ASSERT_EQ(Call(http::verb::put, "/accounts/buyer", Json(edit)).status, 200u);

  auto kept = store_->GetBuyerById(ctx_, kStored);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Name, "Novo");
  EXPECT_EQ(kept->Address, "Naslov iz oblaka");
  EXPECT_EQ(kept->LastEditTimestamp, 42);
  EXPECT_TRUE(kept->SendToCloud);
  auto onBill = store_->GetBillById(ctx_, "open-bill");
  ASSERT_TRUE(onBill && onBill->Buyer);
  EXPECT_EQ(onBill->Buyer->Name, "Novo");
  EXPECT_EQ(onBill->Buyer->Address, "Naslov iz oblaka");
  // The notice goes out in the background once the bills are updated.
  ASSERT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  EXPECT_EQ(buyersCloud_->FrontEndNotices(), (std::vector<std::pair<std::string, std::string>>{{"refreshAll", ""}}));
}

TEST_F(BuyerRegisterRoutesTest, BodiesThatDoNotDecodeAre400AndChangeNothing) {
  struct Case {
    http::verb method;
    std::string path;
    std::string body;
  };
  // Covers an empty body, a cut-off object, an array in place of an object and a number in place
  // of a string.
  const Case cases[] = {
      {http::verb::post, "/accounts/buyer", ""},     {http::verb::post, "/accounts/buyer", "{\"name\":"},
      {http::verb::put, "/accounts/buyer", "[1,2]"}, {http::verb::post, "/buyers/search", "{\"search_string\":5}"},
      {http::verb::post, "/buyers/search", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.body);
    auto reply = Call(c.method, c.path, c.body);
    EXPECT_EQ(reply.status, 400u);
    EXPECT_NE(reply.body.find("\"error\""), std::string::npos);
  }
  EXPECT_TRUE(Listed().empty());
  EXPECT_TRUE(buyersCloud_->Created().empty());
  EXPECT_TRUE(buyersCloud_->Updated().empty());
}

TEST_F(BuyerRegisterRoutesTest, TheSearchMatchesTaxNumberOrNameWithoutRegardToCase) {
  // The capital Č has to match the small one in the search "čevap", so folding case for ASCII
  // letters alone would not be enough.
  Store(MakeBuyer(Id("0000000000000000000000a1"), "ČEVAPČIČI d.o.o.", "SI111"));
  Store(MakeBuyer(Id("0000000000000000000000a2"), "Pekarna", "HRab12"));
  Store(MakeBuyer(Id("0000000000000000000000a3"), "ab trgovina", "SIab99"));
  struct Case {
    std::string search;
    std::string answer;  // the names listed, or null
  };
  // The answers also fix the order of the results. An empty search matches every buyer, while a
  // search without a match gives null and not an empty list.
  const Case cases[] = {
      {"čevap", R"(["ČEVAPČIČI d.o.o."])"},
      {"HRAB", R"(["Pekarna"])"},
      {"ab", R"(["Pekarna","ab trgovina"])"},  // the third matches on both, listed once
      {"", R"(["ČEVAPČIČI d.o.o.","Pekarna","ab trgovina"])"},
      {"zzz", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    DataStructures::BuyerSearch search{c.search};
    auto reply = Call(http::verb::post, "/buyers/search", *platform::json::Encode(search));
    ASSERT_EQ(reply.status, 200u) << reply.body;
    if (c.answer == "null") {
      EXPECT_EQ(reply.body, "null");
      continue;
    }
    auto buyers = platform::json::Decode<platform::List<Buyer>>(reply.body);
    ASSERT_TRUE(buyers);
    std::string names = "[";
    // The text is longer than the opening bracket from the second name on, which is when a comma
    // goes in front.
    for (const auto& b : *buyers) names += (names.size() > 1 ? ",\"" : "\"") + b.Name + "\"";
    EXPECT_EQ(names + "]", c.answer);
  }
}

// The test holds the sync lock itself, so the request must hang until the lock is released and
// then succeed.
TEST_F(BuyerRegisterRoutesTest, ABuyerChangeWaitsForTheSyncLock) {
  logic_->Area<Logic::SyncLock>().Lock();
  // Sent from another thread because the call returns only once the server answers. The future's
  // destructor waits for that thread, so leaving the test before Unlock would block for as long as
  // the request does; the checks in between are therefore expectations, not assertions.
  auto pending = std::async(std::launch::async, [&] {
    return Call(http::verb::post, "/accounts/buyer", Json(MakeBuyer({}, "Nova", "SI1")));
  });
  // Still having no answer after 300 milliseconds is taken as proof that the change is waiting.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_TRUE(Listed().empty());  // the unlocked list answers meanwhile
  logic_->Area<Logic::SyncLock>().Unlock();
  EXPECT_EQ(pending.get().status, 200u);
  EXPECT_EQ(Listed().size(), 1u);
}

}  // namespace
}  // namespace HTTP_API
