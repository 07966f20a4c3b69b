// The client's requests against the simulator over JSON: what goes on the wire for each, and what each
// reply reads back as.
#include <gtest/gtest.h>

#include <functional>

#include "libs/DOMS/loopback_fixture.h"

namespace DOMS {
namespace {

using namespace loopback;

// Runs each client call once against a single station and compares the request the listener
// recorded: name, sub-code, and body as exact text. The calls share one client and run in table
// order, so what an earlier case does to the station is still in force for the later ones.
TEST(JPLRequests, EachRequestCarriesItsNameSubCodeAndBody) {
  Fixture f;
  // Puts a finished fuelling in the buffer of pump "01" before the client connects; the collect,
  // unlock and clear cases below name transaction "1" of that pump.
  f.station->StartFuelling("01", "01", "1000", "1599");
  f.station->FinishFuelling("01", "1599");
  Config c = f.config();
  c.PosID = "7";
  // The access code is built from the config, so the station gets the one for the changed PosID
  // before the client logs on with it. The value "7" then has to turn up as PosId in the bodies
  // that carry one.
  f.station->SetAccessCode(buildAccessCode(withDefaults(c)));
  auto client = New(c);
  ASSERT_TRUE(client->Connect(ctx()));
  // Two price groups by one grade: each inner list is the row of one group, so "1650" belongs to
  // group "01" and "1600" to group "02". The set's own user differs from the "u9" passed to
  // ChangeFcPriceSet, and the expected body shows that the argument is what gets sent.
  const PriceSet set{"02", "20240301060000", {"01", "02"}, {"01"}, {{"1650"}, {"1600"}}, "own user"};
  // The calls drop their results, because only the outgoing request matters here and a refusal by
  // the station does not fail a case. Several rows fix a choice the client makes: reading the
  // status of all pumps sends FpId "00"; a money preset wins over a volume preset, so {"1000",
  // "500"} goes out as type "02H" with the volume "0"; a volume alone gives "01H"; no preset at
  // all changes the sub-code from "01H" to "00H"; and an empty reference list leaves
  // PaymentParameters out of the body.
  struct Case {
    std::string label;
    std::function<void(Client&)> call;
    std::string name;
    std::string subCode;
    std::string body;
  } cases[] = {
      {"ReadFpStatus", [](Client& c) { (void)c.ReadFpStatus(ctx(), "02"); }, "FpStatus_req", "03H", R"({"FpId":"02"})"},
      {"ReadAllFpStatus", [](Client& c) { (void)c.ReadAllFpStatus(ctx()); }, "FpStatus_req", "03H", R"({"FpId":"00"})"},
      {"OpenFp", [](Client& c) { (void)c.OpenFp(ctx(), "01"); }, "open_Fp_req", "00H",
       R"({"FpId":"01","FpOperationModeNo":0,"PosId":"7"})"},
      {"CloseFp", [](Client& c) { (void)c.CloseFp(ctx(), "02"); }, "close_Fp_req", "00H", R"({"FpId":"02"})"},
      {"AuthorizeFp without preset", [](Client& c) { (void)c.AuthorizeFp(ctx(), "01", {}); }, "authorize_Fp_req",
       "00H", R"({"FpId":"01","PosId":"7"})"},
      {"AuthorizeFp with money and volume", [](Client& c) { (void)c.AuthorizeFp(ctx(), "01", {"1000", "500"}); },
       "authorize_Fp_req", "01H",
       R"({"FloorPresetLimit":"0","FpId":"01","MoneyPresetLimit":"1000","PosId":"7","PresetType":"02H","VoidPresetLimit":"0","VolumePresetLimit":"0"})"},
      {"AuthorizeFp with volume", [](Client& c) { (void)c.AuthorizeFp(ctx(), "01", {"", "500"}); },
       "authorize_Fp_req", "01H",
       R"({"FloorPresetLimit":"0","FpId":"01","MoneyPresetLimit":"0","PosId":"7","PresetType":"01H","VoidPresetLimit":"0","VolumePresetLimit":"500"})"},
      {"CancelFpAuth", [](Client& c) { (void)c.CancelFpAuth(ctx(), "01"); }, "cancel_FpAuth_req", "00H",
       R"({"FpId":"01","PosId":"7"})"},
      {"ReadFpError", [](Client& c) { (void)c.ReadFpError(ctx(), "01"); }, "FpErrorMsg_req", "00H", R"({"FpId":"01"})"},
      {"ClearFpError", [](Client& c) { (void)c.ClearFpError(ctx(), "01", "05"); }, "clear_FpError_req", "00H",
       R"({"FpErrorCode":"05","FpId":"01"})"},
      {"ReadTgError", [](Client& c) { (void)c.ReadTgError(ctx(), "03"); }, "TgErrorMsg_req", "00H", R"({"TgId":"03"})"},
      {"ClearTgError", [](Client& c) { (void)c.ClearTgError(ctx(), "03", "11"); }, "clear_TgError_req", "00H",
       R"({"TgErrorCode":"11","TgId":"03"})"},
      {"ReadGrades", [](Client& c) { (void)c.ReadGrades(ctx()); }, "FcParameterSet_req", "00H",
       R"({"GroupId":4,"Index":0,"ParamId":1})"},
      {"ReadPriceStatus", [](Client& c) { (void)c.ReadPriceStatus(ctx()); }, "FcPriceSetStatus_req", "00H", "{}"},
      {"ReadPriceSet", [](Client& c) { (void)c.ReadPriceSet(ctx()); }, "FcPriceSet_req", "03H",
       R"({"PriceSetType":"00H"})"},
      {"ChangeFcPriceSet", [&](Client& c) { (void)c.ChangeFcPriceSet(ctx(), set, "u9"); }, "change_FcPriceSet_req",
       "03H",
       R"({"FcGradeId":["01"],"FcPriceGroupId":["01","02"],"FcPriceGroups":[["1650"],["1600"]],"FcPriceSetId":"02","PriceSetActivationDateAndTime":"20240301060000","UserId":"u9"})"},
      {"ReadFcStatus", [](Client& c) { (void)c.ReadFcStatus(ctx()); }, "FcStatus_req", "02H", "{}"},
      {"ReadFpGradeTotals", [](Client& c) { (void)c.ReadFpGradeTotals(ctx(), "02"); }, "FpGradeTotals_req", "01H",
       R"({"FpId":"02"})"},
      {"ReadTransactionBuffer", [](Client& c) { (void)c.ReadTransactionBuffer(ctx(), "01"); },
       "FpSupTransBufStatus_req", "03H", R"({"FpId":"01"})"},
      {"CollectTransaction", [](Client& c) { (void)c.CollectTransaction(ctx(), "01", "1"); }, "FpSupTrans_req", "00H",
       R"({"FpId":"01","PosId":"7","TransParId":["65","66","64","51","73","74","63","71","72"],"TransSeqNo":"1"})"},
      {"UnlockTransaction", [](Client& c) { (void)c.UnlockTransaction(ctx(), "01", "1"); }, "unlock_FpSupTrans_req",
       "00H", R"({"FpId":"01","PosId":"7","TransSeqNo":"1"})"},
      {"ClearTransaction with references", [](Client& c) { (void)c.ClearTransaction(ctx(), "01", "1", "10", "20", {7, 9}); },
       "clear_FpSupTrans_req", "04H",
       R"({"FpId":"01","Money_e":"20","PaymentParameters":{"ReferenceNo":[7,9]},"PosId":"7","TransSeqNo":"1","Vol_e":"10"})"},
      {"ClearTransaction without references", [](Client& c) { (void)c.ClearTransaction(ctx(), "01", "1", "10", "20", {}); },
       "clear_FpSupTrans_req", "04H", R"({"FpId":"01","Money_e":"20","PosId":"7","TransSeqNo":"1","Vol_e":"10"})"},
      {"ReadFuellingData", [](Client& c) { (void)c.ReadFuellingData(ctx(), "02"); }, "FpFuellingData_req", "01H",
       R"({"FpId":"02"})"},
  };
  for (const auto& k : cases) {
    const std::size_t before = f.listener->Requests().size();
    k.call(*client);
    auto after = f.listener->Requests();
    // One call must add exactly one request. The assertion stops the test here, since otherwise
    // back() could be the request of the previous case and the checks below would compare the
    // wrong one.
    ASSERT_EQ(after.size(), before + 1) << k.label;
    const auto& r = after.back();
    EXPECT_EQ(r.Name, k.name) << k.label;
    EXPECT_EQ(r.SubCode, k.subCode) << k.label;
    // Compared as text and not as parsed JSON, so a different key order or a number written as a
    // string fails too.
    EXPECT_EQ(r.Data, k.body) << k.label;
    // The body goes out as written, in ascending key order, inside the envelope.
    EXPECT_NE(r.Raw.find("\"data\":" + k.body), std::string::npos) << k.label << ": " << r.Raw;
  }
  client->Close();
}

// One long scenario on one station: the steps build on each other, so moving one changes what the
// later ones find. Replies are checked at once, while cached values that follow a command are
// polled with eventually, because announcements arrive on the transport's reading task.
TEST(JPLRequests, RepliesReadBackThroughTheClientInterface) {
  Fixture f;
  // The station is filled before Connect, so the cache loaded at connection already holds these
  // grades and the running fuelling.
  f.station->SetGrades({{"01", "95"}, {"02", "Diesel"}, {"03", "100"}});
  f.station->SetTotals("02", "123456", "654321", {{"01", {"100", "200"}}, {"02", {"300", "400"}}});
  f.station->SetPumpError("01", fake_forecourt::PumpError{"05", "Lost", "20240115101500", "E7"});
  f.station->SetTankError("03", fake_forecourt::TankError{"11", "LowLevel", "20240115090000", "tank low"});
  // Pump "02" delivers grade "03" with volume 1234 and money 5678, all raw; the same numbers come
  // back from ReadFuellingData, the cached pump and, once finished, the transaction buffer.
  f.station->StartFuelling("02", "03", "1234", "5678");
  Config c = f.config();
  c.MaintainState = true;
  auto client = New(c);
  // The interface reference and the client pointer name the same object, so a command sent through
  // one shows in the cache read through the other.
  DOMSClient& api = *client;
  ASSERT_TRUE(api.Connect(ctx()));
  EXPECT_TRUE(api.IsConnected());
  EXPECT_EQ(api.Version(), client->Version());
  EXPECT_EQ(api.Config().Port, f.listener->Port());
  // The order is price, volume, money. With these decimals the raw price "4600" used below reads
  // 4.600, volume "1234" reads 12.34 and money "5678" reads 56.78.
  EXPECT_EQ(api.Decimals(), (Decimals{3, 2, 2}));

  auto fc = api.ReadFcStatus(ctx());
  ASSERT_TRUE(fc) << fc.error().Message();
  EXPECT_EQ(fc->CurrencyCode, "EUR");
  EXPECT_TRUE(fc->Flags.PumpTotalsReady && fc->Flags.InstallationDataReceived && fc->Flags.CurrencyIsEuro);
  EXPECT_TRUE(fc->Flags.BackOfficeRecordExists);
  EXPECT_FALSE(fc->Flags.FallbackMode);

  auto totals = api.ReadFpGradeTotals(ctx(), "02");
  ASSERT_TRUE(totals) << totals.error().Message();
  EXPECT_EQ(totals->FpID, "02");
  EXPECT_EQ(totals->GrandVolumeRaw, "123456");
  EXPECT_EQ(totals->GrandMoneyRaw, "654321");
  // Asserted, not just expected, because the next lines index the second entry.
  ASSERT_EQ(totals->Grades.size(), 2u);
  EXPECT_EQ(totals->Grades[1].GradeOptionNo, 2);
  EXPECT_EQ(totals->Grades[1].GradeID, "02");
  EXPECT_EQ(totals->Grades[1].VolumeRaw, "300");
  EXPECT_EQ(totals->Grades[1].MoneyRaw, "400");

  auto fpErr = api.ReadFpError(ctx(), "01");
  ASSERT_TRUE(fpErr) << fpErr.error().Message();
  EXPECT_EQ(fpErr->Code, "05");
  EXPECT_EQ(fpErr->CodeName, "Lost");
  EXPECT_EQ(fpErr->DateAndTime, "20240115101500");
  EXPECT_EQ(fpErr->PumpErrorCode, "E7");
  EXPECT_EQ(fpErr->PumpProtocolID, "01");
  ASSERT_TRUE(api.ClearFpError(ctx(), "01", "05"));
  // The station has dropped the error by the time the reply is back, so this needs no wait; the
  // client's cached InError flag follows later with the announcement, hence the polling on the
  // next line.
  EXPECT_FALSE(f.station->PumpById("01")->Error);
  EXPECT_TRUE(eventually([&] { return !client->Pump("01").first.SubStates.InError; }));

  auto tgErr = client->ReadTgError(ctx(), "03");
  ASSERT_TRUE(tgErr) << tgErr.error().Message();
  EXPECT_EQ(tgErr->TgID, "03");
  EXPECT_EQ(tgErr->Code, "11");
  EXPECT_EQ(tgErr->CodeName, "LowLevel");
  EXPECT_EQ(tgErr->DateAndTime, "20240115090000");
  EXPECT_EQ(tgErr->MessageText, "tank low");
  // The tank's standing error is "11", so clearing "12" is refused and the error stays, which lets
  // the correct clear after it succeed.
  auto wrongCode = client->ClearTgError(ctx(), "03", "12");
  ASSERT_FALSE(wrongCode);
  EXPECT_EQ(wrongCode.error().Message(), "doms: request rejected: syntax_error Wrong error code");
  ASSERT_TRUE(client->ClearTgError(ctx(), "03", "11"));
  EXPECT_FALSE(f.station->TankErrorById("03"));
  // Reading a tank without an error is no failure: the reply succeeds and names the code
  // "NoError".
  auto cleared = client->ReadTgError(ctx(), "03");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->CodeName, "NoError");

  // The pair is volume first, then money.
  auto running = client->ReadFuellingData(ctx(), "02");
  ASSERT_TRUE(running) << running.error().Message();
  EXPECT_EQ(running->first, "1234");
  EXPECT_EQ(running->second, "5678");
  // The station has only two pumps, so "09" is refused. IsRejectError tells this refusal by the
  // controller from a lost connection.
  auto noPump = client->ReadFuellingData(ctx(), "09");
  ASSERT_FALSE(noPump);
  EXPECT_TRUE(IsRejectError(noPump.error()));

  auto priceStatus = client->ReadPriceStatus(ctx());
  ASSERT_TRUE(priceStatus);
  EXPECT_EQ(priceStatus->PriceSetID, "01");
  EXPECT_EQ(priceStatus->DateAndTime, "20240101000000");

  // The cache filled at connection, read through the interface.
  ASSERT_EQ(api.Grades().size(), 3u);
  EXPECT_EQ(api.Grades()[2].Name, "100");
  // Three grades are set up but the price set lists two: its grade ids are its own and do not
  // follow the grade list.
  EXPECT_EQ(api.Prices().GradeIDs, (std::vector<std::string>{"01", "02"}));
  auto pumps = api.Pumps();
  // Pumps come sorted by id, so index 1 is pump "02", the one with the running fuelling.
  ASSERT_EQ(pumps.size(), 2u);
  ASSERT_TRUE(pumps[1].Fuelling);
  EXPECT_EQ(pumps[1].Fuelling->GradeID, "03");
  EXPECT_EQ(pumps[1].Fuelling->VolumeRaw, "1234");
  EXPECT_TRUE(api.Snapshot().Connected);

  // Commands change the pumps, and the controller's announcements reach the cache.
  ASSERT_TRUE(api.CloseFp(ctx(), "01"));
  EXPECT_EQ(f.station->PumpById("01")->MainState, "01H");
  EXPECT_TRUE(eventually([&] { return client->Pump("01").first.MainStateName == "Closed"; }));
  ASSERT_TRUE(api.OpenFp(ctx(), "01"));
  EXPECT_TRUE(eventually([&] { return client->Pump("01").first.MainStateName == "Idle"; }));
  ASSERT_TRUE(client->AuthorizeFp(ctx(), "01", {}));
  EXPECT_TRUE(eventually([&] { return client->Pump("01").first.MainStateName == "PreAuthorized"; }));
  ASSERT_TRUE(client->CancelFpAuth(ctx(), "01"));
  // Waiting for "PreAuthorized" first is what gives this check its meaning: without it, the "Idle"
  // left from OpenFp could satisfy it before the cancellation arrived.
  EXPECT_TRUE(eventually([&] { return client->Pump("01").first.MainStateName == "Idle"; }));

  // A finished fuelling: buffered, collected (locked), unlocked, collected again and cleared.
  f.station->FinishFuelling("02", "4600");
  // The buffer entry reaches the cache by announcement, so it is awaited before it is read.
  EXPECT_TRUE(eventually([&] { return api.Transactions("02").size() == 1; }));
  const auto entry = api.Transactions("02")[0];
  EXPECT_EQ(entry.TransSeqNo, "1");
  EXPECT_EQ(entry.MoneyDueRaw, "5678");
  auto buffer = client->ReadTransactionBuffer(ctx(), "02");
  ASSERT_TRUE(buffer);
  // The buffer read over the wire must equal the announced one in every field of every entry.
  EXPECT_EQ(*buffer, api.Transactions("02"));
  auto collected = api.CollectTransaction(ctx(), "02", "1");
  ASSERT_TRUE(collected) << collected.error().Message();
  EXPECT_EQ(collected->PriceRaw, "4600");
  EXPECT_EQ(collected->GradeID, "03");
  EXPECT_EQ(collected->FinishDate, "20240115");
  // The collected transaction carries its own decimals, so its raw values can be scaled without
  // asking the client.
  EXPECT_EQ(collected->Decimals, api.Decimals());
  EXPECT_EQ(f.station->PumpById("02")->Buffer[0].LockedBy, "1");
  // Unlocking gives up the lock but leaves the entry in the buffer, so the second collect finds
  // the same transaction.
  ASSERT_TRUE(api.UnlockTransaction(ctx(), "02", "1"));
  EXPECT_EQ(f.station->PumpById("02")->Buffer[0].LockedBy, "");
  ASSERT_TRUE(api.CollectTransaction(ctx(), "02", "1"));
  // Clearing sends back the volume and money that were collected, along with the sequence number.
  ASSERT_TRUE(api.ClearTransaction(ctx(), "02", "1", collected->VolumeRaw, collected->MoneyRaw, {}));
  EXPECT_TRUE(f.station->PumpById("02")->Buffer.empty());
  EXPECT_TRUE(eventually([&] { return api.Transactions("02").empty(); }));

  ASSERT_TRUE(api.Close());
  EXPECT_FALSE(api.IsConnected());
}

// Two fuellings finish on one pump whose next number is 9999: the first takes "9999" and the
// second "1", so neither "0" nor "10000" is used.
TEST(JPLRequests, SequenceNumbersWrapAfter9999) {
  Fixture f;
  f.station->SetNextSeqNo("01", 9999);
  // The differing money amounts show which entry is which: "200" must belong to the wrapped
  // number.
  for (const char* money : {"100", "200"}) {
    f.station->StartFuelling("01", "01", "10", money);
    f.station->FinishFuelling("01", "1599");
  }
  auto client = New(f.config());
  ASSERT_TRUE(client->Connect(ctx()));
  auto buffer = client->ReadTransactionBuffer(ctx(), "01");
  ASSERT_TRUE(buffer) << buffer.error().Message();
  ASSERT_EQ(buffer->size(), 2u);
  EXPECT_EQ((*buffer)[0].TransSeqNo, "9999");
  EXPECT_EQ((*buffer)[1].TransSeqNo, "1");
  EXPECT_EQ((*buffer)[1].MoneyDueRaw, "200");
  // "2" would be the next number and no transaction has it yet, so the station refuses it.
  auto unknown = client->CollectTransaction(ctx(), "01", "2");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().Message(), "doms: request rejected: access_error No such transaction");
  client->Close();
}

}  // namespace
}  // namespace DOMS
