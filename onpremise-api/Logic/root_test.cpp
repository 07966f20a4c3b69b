/*
 * Tests the root through its areas, over the store file of the fixture. The provider tests put the
 * store into a chosen state, run the choice and recognise the provider by the message its
 * diagnosis fails with. The server-time tests build roots of their own, because they need a
 * particular cloud link and a connection status they can switch. The remaining tests cover the
 * clearing of orphaned tables and the table of stock types.
 */
#include <gtest/gtest.h>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/services/PaymentProvider/None/none.h"

namespace Logic::root_test {
namespace {

// A cloud whose clock reads a fixed instant.
class FixedClockCloud final : public Seams::AbsentCloud {
 public:
  // `millis` is Unix time in milliseconds. Every cloud call other than GetServerTime keeps the
  // answer of the absent cloud.
  explicit FixedClockCloud(std::int64_t millis) : millis_(millis) {}
  platform::Result<std::int64_t> GetServerTime(const platform::Context&) override { return millis_; }

 private:
  std::int64_t millis_;
};

// Brings the store to a given stage of installation and then looks at which provider the payments
// area has in use.
class ProviderChoiceTest : public RootTest {
 protected:
  // Each of the first two flags writes its mark only when true, so a stage left out stays as the
  // fresh store has it. The cash register is stored in every case, even when nothing was adopted.
  void Install(bool adopted, bool downloaded, bool disabled, std::string provider) {
    if (adopted) {
      ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token", false));
    }
    if (downloaded) {
      ASSERT_TRUE(db_->UpdateOnpremiseFirstDownload(ctx_, {}));
    }
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Disabled = disabled;
    // The settings are the same whatever the provider, so differences between the cases come from
    // the provider text and the three flags.
    cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {false, std::move(provider),
                                                                     platform::RawJSON(R"({"ip_address":"10.0.0.7"})")};
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // What the provider in use answers: "" when none is chosen.
  static std::string answerOf(const std::shared_ptr<PaymentProvider::PaymentProvider>& provider) {
    if (!provider) return "";
    // The diagnosis serves as a fingerprint: in these tests each provider fails it with a
    // different message, for example "not implemented" for None.
    auto r = provider->GetDiagnosis({});
    return r ? "ok" : r.error().Message();
  }
};

// The first three cases succeed without choosing anything: no error, and no provider afterwards.
// The last two fail and also leave none, since the text must match exactly, including its case.
TEST_F(ProviderChoiceTest, TheProviderTextAloneChoosesOnceAdoptedDownloadedAndEnabled) {
  struct Case {
    std::string name;
    bool adopted, downloaded, disabled;
    std::string provider;
    std::string error;  // of InitPaymentProvider
    std::string answer;  // of the provider in use afterwards
  } cases[] = {
      {"first run", false, false, false, "Besteron", "", ""},
      {"adopted, no download yet", true, false, false, "Besteron", "", ""},
      {"disabled register", true, true, true, "Besteron", "", ""},
      {"no terminal", true, true, false, "None", "", "not implemented"},
      // The flag "pos_integration" is off in every case: only the text counts.
      // The terminal on the network (no credential set here, so it sends nothing) and the one the cloud
      // drives (no cloud link here).
      {"local terminal", true, true, false, "Besteron", "", "card terminal credential is not set"},
      {"cloud terminal", true, true, false, "Tandrix", "", "no connection"},
      {"other case", true, true, false, "none", "unsupported pos integration provider - none", ""},
      {"empty", true, true, false, "", "unsupported pos integration provider - ", ""},
  };
  for (const auto& c : cases) {
    // Each case needs a new root as well as a new store: a failed choice keeps the provider in
    // use, so "other case" would otherwise still answer with the cloud terminal's "no connection".
    // The calls stay paired with the framework's own: eight cases make nine set-ups and nine
    // tear-downs.
    TearDown();
    SetUp();
    Install(c.adopted, c.downloaded, c.disabled, c.provider);
    auto chosen = payments().InitPaymentProvider(ctx_);
    EXPECT_EQ(chosen ? "" : chosen.error().Message(), c.error) << c.name;
    EXPECT_EQ(answerOf(payments().PoSIntegration()), c.answer) << c.name;
  }
}

TEST_F(ProviderChoiceTest, AFailedLaterChoiceKeepsTheProviderInUse) {
  Install(true, true, false, "None");
  ASSERT_TRUE(payments().InitPaymentProvider(ctx_));
  // Holding this pointer keeps the first provider alive, so a later one cannot get the same
  // address and the comparison at the end is meaningful.
  auto before = payments().PoSIntegration();
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration.Provider = "besteron";
  // Stores the register again with the changed text, which the next choice then reads.
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  EXPECT_FALSE(payments().InitPaymentProvider(ctx_));
  EXPECT_EQ(payments().PoSIntegration(), before);
  // A successful choice builds a new provider every time, so new settings take effect.
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration.Provider = "None";
  ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  ASSERT_TRUE(payments().InitPaymentProvider(ctx_));
  EXPECT_NE(payments().PoSIntegration(), before);
}

// Takes the text that InitPaymentProvider rejects in the table above through NewController, which
// must succeed with it.
TEST_F(ProviderChoiceTest, AtStartUpAnUnknownProviderIsReportedAndTheRegisterSellsWithoutTerminal) {
  Install(true, true, false, "none");
  Collaborators with;
  with.db = db_;
  auto c = NewController(ctx_, std::move(with));
  ASSERT_TRUE(c);
  EXPECT_EQ(answerOf((*c)->Area<Payments>().PoSIntegration()), "not implemented");
  // Asserted, not just expected, because the next line reads the first message and needs it to
  // exist.
  ASSERT_EQ(reports_.Count(), 1u);
  EXPECT_EQ(reports_.Messages()[0], "unsupported pos integration provider - none");
  // With no payment started, the type is the nil id written as 24 zeros and the status is -1.
  EXPECT_EQ((*c)->Area<Payments>().GetPaymentInProgress().Type, "000000000000000000000000");
  EXPECT_EQ((*c)->Area<Payments>().GetPaymentInProgress().Status, -1);
}

// GetServerTime returns how far the local clock is ahead of the server's, in milliseconds, not a
// time of day. The cloud's clock is set to now - 1500, so the measured value is now - (now - 1500)
// = 1500.
TEST_F(RootTest, ServerTimeIsMeasuredWhileConnectedAndRememberedOffline) {
  auto status = std::make_shared<MutexLock::SharedStatus>();
  Collaborators with;
  with.db = db_;
  with.mutexLock = status;
  with.grpc = std::make_shared<FixedClockCloud>(now_.UnixMilli() - 1500);
  Root c(std::move(with));
  // The root needs the same fixed `now_` from which the cloud's instant was computed; with a
  // running clock the result would not be exactly 1500.
  c.Area<Clock>().SetClockForTesting([this] { return now_; });

  // Offline on a store that never measured: 0 without an error.
  auto offline = c.Area<RegisterSettings>().GetServerTime(ctx_);
  ASSERT_TRUE(offline) << offline.error().Message();
  EXPECT_EQ(*offline, 0);

  // The test and the root share this status object, so the switch takes effect on a root already
  // built.
  status->SetConnectedStatus(true);
  auto measured = c.Area<RegisterSettings>().GetServerTime(ctx_);
  ASSERT_TRUE(measured) << measured.error().Message();
  EXPECT_EQ(*measured, 1500);

  // Offline again, but now the answer is 1500 and not the 0 from before: the measurement was kept.
  status->SetConnectedStatus(false);
  auto remembered = c.Area<RegisterSettings>().GetServerTime(ctx_);
  ASSERT_TRUE(remembered);
  EXPECT_EQ(*remembered, 1500);
}

// The status says connected while no cloud is given, so the call is attempted and its error comes
// back, instead of the 0 an offline register answers.
TEST_F(RootTest, AnAbsentCloudLinkCountsAsUnreachable) {
  auto status = std::make_shared<MutexLock::SharedStatus>();
  status->SetConnectedStatus(true);
  Collaborators with;
  with.db = db_;
  with.mutexLock = status;
  Root c(std::move(with));
  auto measured = c.Area<RegisterSettings>().GetServerTime(ctx_);
  ASSERT_FALSE(measured);
  EXPECT_EQ(measured.error().Message(), "cloud link: GetServerTime: not available");
  EXPECT_TRUE(Seams::CloudUnreachable(measured.error()));
}

// Three open tables are stored: one that the floor plan will have, one that it will lack, and one
// with the nil id.
TEST_F(RootTest, OrphanedTablesGoWhenTheFloorPlanNoLongerHasThem) {
  const auto kept = Id("0000000000000000000000b1"), gone = Id("0000000000000000000000b2");
  auto openTable = [](platform::ObjectId id) {
    DataStructures::OpenTable t;
    t.TableId = id;
    return t;
  };
  for (auto id : {kept, gone, platform::ObjectId()}) ASSERT_TRUE(db_->CreateTable(ctx_, openTable(id)));
  // The ids come in the store's order, not in that of creation: the nil id is stored last but
  // expected first.
  auto tableIds = [&] {
    std::vector<platform::ObjectId> ids;
    auto tables = db_->GetOpenTables(ctx_);
    EXPECT_TRUE(tables);
    if (tables) {
      for (const auto& t : *tables) ids.push_back(t.TableId);
    }
    return ids;
  };

  // An empty floor plan removes nothing.
  ASSERT_TRUE(tabs().DeleteOrphanedBillsAndTables(ctx_));
  EXPECT_EQ(tableIds().size(), 3u);

  // A floor plan of one room with the single table `kept`, stored under the catalogue set in use,
  // makes `gone` an orphan.
  DataStructures::Room room;
  room.Tables.push_back({});
  room.Tables.back().Id = kept;
  ASSERT_TRUE(db_->CreateWorkPremises(ctx_, platform::List<DataStructures::Room>{room}, kSet));
  ASSERT_TRUE(tabs().DeleteOrphanedBillsAndTables(ctx_));
  // The table without an id (bills without a table) always stays.
  EXPECT_EQ(tableIds(), (std::vector<platform::ObjectId>{platform::ObjectId(), kept}));
}

// The root holds its pieces over a store, so even a table that reads nothing is asked of a root with one.
TEST_F(RootTest, StockTypesAreFourteenUnitsWithThePieceShownInLowerCase) {
  const auto types = backoffice().GetStockTypes();
  EXPECT_EQ(types.size(), 14u);
  EXPECT_EQ(types.at("Kos"), (StockType{"", "kos", 100}));
  EXPECT_EQ(types.at("EUR").Factor, 1000000);
  // Keys are case-sensitive: "kos" is only the text shown for the key "Kos".
  EXPECT_FALSE(types.contains("kos"));
}

}  // namespace
}  // namespace Logic::root_test
