/*
 * Runs the cash-up routes end to end: requests go over HTTP to a started service with a real test
 * store, and only the cloud link is replaced by a recording double. Each test stores the cash-up
 * settings it needs through Configure, may add issued bills, then saves and reads back as the
 * employee Ana. The checks cover the answer's exact JSON, the stored versions and what reached the
 * cloud. The fixture stores the register and payment types before it starts the service, while
 * Configure and Bill write to the store of a service already running.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/Logic/deposit_specifications_fixture.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace HTTP_API::routes_deposit_specification_test {
namespace {

using DataStructures::DepositSpecification;
using platform::ObjectId;

// Ana sends every request here and is also the employee on the issued bills, so those bills count
// towards her own cash-up.
const ObjectId kAna = *ObjectId::FromHex("0000000000000000000000e1");
const ObjectId kUnit = *ObjectId::FromHex("0000000000000000000000b1");
// Kept as text because it is pasted into JSON bodies and paths. Saves that share this id make new
// versions of one cash-up.
const std::string kCashUpId = "66000000000000000000d001";
using deposit_fixture::kCard;
using deposit_fixture::kCash;
using deposit_fixture::kEuro;
using deposit_fixture::kVoucher;

// A cloud link that takes or refuses the cash-ups sent to it, as the test says, and keeps them.
class DepositCloud final : public Seams::AbsentCloud {
 public:
  // Records the cash-up before answering, so Stored() also holds those the cloud refused; an empty
  // list means that no attempt was made.
  platform::Result<void> CreateOrUpdateDepositSpecification(
      const platform::Context&, const TarnoEndpointAPI_gRPC::DepositSpecification& deposit) override {
    std::lock_guard lock(mu_);
    stored_.push_back(deposit);
    return createAnswer;
  }
  // Keeps the edit type first and the payload second. A failing push is recorded too, which is why
  // the "push fails" case still counts one.
  platform::Result<void> SendDataForExchange(const platform::Context&, const std::string& payload,
                                             std::string_view editType) override {
    std::lock_guard lock(mu_);
    pushes_.emplace_back(editType, payload);
    return pushAnswer;
  }
  // Returns a copy made under the lock, so a test can look through it while the service may still
  // be adding entries.
  std::vector<TarnoEndpointAPI_gRPC::DepositSpecification> Stored() {
    std::lock_guard lock(mu_);
    return stored_;
  }
  std::vector<std::pair<std::string, std::string>> Pushes() {
    std::lock_guard lock(mu_);
    return pushes_;
  }

  // Both answers start as success, being default-made results. Set them between requests only,
  // since the tests write them without taking the lock.
  platform::Result<void> createAnswer;
  platform::Result<void> pushAnswer;

 private:
  std::mutex mu_;
  std::vector<TarnoEndpointAPI_gRPC::DepositSpecification> stored_;
  std::vector<std::pair<std::string, std::string>> pushes_;
};

// The register's business day is put half a day either side of the present moment, since the store
// keys cash-ups by the machine's clock.
class DepositSpecificationRoutesTest : public ServiceTest {
 protected:
  // The cloud link has to be in place before SetUp calls Start. The member's own initializer has
  // already run when this body assigns it.
  DepositSpecificationRoutesTest() { cloud_ = depositCloud_; }

  void SetUp() override {
    ServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Timezone = "UTC";
    cashRegister.BusinessUnit.Id = kUnit;
    cashRegister.BusinessUnit.BusinessUnitCode = "PE1";
    // Puts closing time about twelve hours from now, so no test crosses into another business day.
    // At 15:40 UTC the hour is (15 + 12) % 24 = 3, which leaves the last closing 12 h 40 min
    // behind and the next 11 h 20 min ahead. The register's time zone must stay UTC for this to
    // hold.
    const int closingHour = (platform::Time::Now().UTC().Civil().hour + 12) % 24;
    cashRegister.BusinessUnit.ClosingTime = platform::Time::Date(2000, 1, 1, closingHour, 0, 0, 0, platform::Zone());
    StoreCashRegister(cashRegister);
    ASSERT_TRUE(store_->CreatePaymentTypes(ctx_, deposit_fixture::PaymentTypes(), CurrentSet()));
    Start();
  }

  // With lockSubmitted a cash-up that was saved as "closed" can't be edited any more.
  void Configure(bool enabled, bool lockSubmitted = false) {
    ASSERT_TRUE(store_->CreateDepositSpecificationConfiguration(
        ctx_, deposit_fixture::Settings(enabled, lockSubmitted), CurrentSet()));
  }

  // An issued bill of Ana's from a minute ago.
  void Bill(const std::vector<deposit_fixture::Payment>& payments) {
    // A minute back is in the past yet well inside the current business day, given the closing
    // time chosen in SetUp.
    const auto aMinuteAgo = platform::Time::Now().Add(-std::chrono::minutes(1));
    ASSERT_TRUE(store_->CreateIssuedBill(ctx_, deposit_fixture::PaidBill(++bills_, kAna, aMinuteAgo, payments)));
  }

  Reply get(const std::string& path) {
    return Get(port_, std::string(kAPIPath) + path, {{"User", kAna.Hex()}});
  }
  Reply save(std::string body) {
    return Send(port_, http::verb::post, std::string(kAPIPath) + "/deposit_specification/", {{"User", kAna.Hex()}},
                std::move(body));
  }
  // The cash-up the answer holds.
  static DepositSpecification decoded(const Reply& reply) {
    // A body that doesn't decode fails the test here and yields an empty cash-up, so the caller's
    // later checks run on without reading a missing value.
    auto deposit = platform::json::Decode<DepositSpecification>(reply.body);
    EXPECT_TRUE(deposit) << reply.body;
    return deposit.value_or(DepositSpecification{});
  }
  // A body with the start amount and expenses in euros.
  static std::string body(const std::string& status, std::int64_t start, const std::string& extra = "") {
    // The start is given in whole euros and scaled by kEuro, while the two expenses are written
    // out already scaled, as 20 and 5 euros. Text in extra lands inside "data" after the expenses,
    // so it must begin with a comma.
    return R"({"id":")" + kCashUpId + R"(","status":")" + status + R"(","data":{"start_amount":)" +
           std::to_string(start * kEuro) +
           R"(,"expenses":[{"name":"Kruh","amount":20000000},{"name":"Mleko","amount":5000000}])" + extra + "}}";
  }

  std::shared_ptr<DepositCloud> depositCloud_ = std::make_shared<DepositCloud>();
  std::int64_t bills_ = 0;
};

TEST_F(DepositSpecificationRoutesTest, SettingsAndTheFirstReading) {
  // With no settings stored the route answers zero-valued ones instead of an error.
  EXPECT_EQ(get("/configs/deposit_specification").body,
            R"({"enabled":false,"deposit_specification_payment_type":{"payment_type_id":"000000000000000000000000",)"
            R"("show_difference":"never"},"payment_types_to_show_at_closing":[],)"
            R"("disable_editing_submitted_deposit_specification":false})");
  // Without settings a save fails, while the reading still offers a new cash-up.
  auto refused = save(body("open", 100));
  EXPECT_EQ(refused.status, 500u);
  EXPECT_EQ(refused.body, R"({"error":"not found"})");

  Configure(true);
  auto fresh = get("/deposit_specification/");
  ASSERT_EQ(fresh.status, 200u) << fresh.body;
  const DepositSpecification offered = decoded(fresh);
  EXPECT_EQ(offered.Status, "open");
  EXPECT_EQ(offered.BusinessUnitId, kUnit);
  EXPECT_EQ(offered.ModificationInfo.CreatedBy, kAna);
  // Empty lists must be written as [] in a reading; the answer to a save, by contrast, shows a
  // history that was not sent as null.
  EXPECT_NE(fresh.body.find(R"("final_amounts":[])"), std::string::npos) << fresh.body;
  EXPECT_NE(fresh.body.find(R"("data_history":[])"), std::string::npos) << fresh.body;

  // The first id is too short and the second has the right length but ends in "g", which is no hex
  // digit. The third is well formed but not stored, so it gets the route's general 500 and not a
  // 404.
  const struct {
    std::string id;
    unsigned status;
    std::string answer;
  } byId[] = {
      {"123", 400, R"({"error":"Invalid ID format"})"},
      {"66000000000000000000d00g", 400, R"({"error":"Invalid ID format"})"},
      {kCashUpId, 500, R"({"error":"not found"})"},
  };
  for (const auto& c : byId) {
    auto reply = get("/deposit_specification/" + c.id);
    EXPECT_EQ(reply.status, c.status) << c.id;
    EXPECT_EQ(reply.body, c.answer) << c.id;
  }
}

TEST_F(DepositSpecificationRoutesTest, TwoSavesAndTheExpectedAmounts) {
  Configure(true);
  // The voucher payment is there to show that it adds nothing to the cash amount and gets no final
  // amount of its own.
  Bill({{kCash, 300}, {kVoucher, 10}});
  Bill({{kCard, 50}});

  // The answer is the body as it came, untyped: keys in order, numbers as doubles, "sync_failed" added.
  auto first = save(R"({"status":"open","id":")" + kCashUpId +
                    R"(","data":{"start_amount":100000000,"expenses":[{"name":"Kruh","amount":20000000},)"
                    R"({"name":"Mleko","amount":5000000}],"final_amounts":[{"payment_type_id":")" + kCard.Hex() +
                    R"(","current_actual_amount":49000000}],"changed_index":12345678901234567}})");
  ASSERT_EQ(first.status, 200u) << first.body;
  const std::string zero = R"("0001-01-01T00:00:00Z")";
  const std::string nobody = R"("000000000000000000000000")";
  const std::string unstamped =
      R"("created_at":)" + zero + R"(,"created_by":)" + nobody + R"(,)";
  const std::string unedited = R"("last_edited_at":)" + zero + R"(,"last_edited_by":)" + nobody + R"(,)";
  // Fields the request left out appear with zero values because the body is decoded and encoded
  // again before the save. The index 12345678901234567 lies above 2^53, where doubles of this size
  // are 2 apart, so it comes back as 12345678901234568.
  EXPECT_EQ(first.body,
            R"({"business_unit_id":)" + nobody + "," + unstamped + R"("data":{"changed_index":12345678901234568,)" +
                unstamped + R"("expenses":[{"amount":20000000,"name":"Kruh","timestamp":)" + zero + R"(},)" +
                R"({"amount":5000000,"name":"Mleko","timestamp":)" + zero + R"(}],)" +
                R"("final_amounts":[{"amount":0,"current_actual_amount":49000000,"payment_type_id":")" + kCard.Hex() +
                R"(","payment_type_name":"","timestamp":)" + zero + R"(}],"finalization_index":0,)" + unedited +
                R"("start_amount":100000000,"start_amount_entered":false},"data_history":null,"id":")" + kCashUpId +
                R"(",)" + unedited + R"("status":"open","sync_failed":false})");

  // Stored: first version, the amounts of the business day, the counted card amount kept.
  auto reading = get("/deposit_specification/");
  ASSERT_EQ(reading.status, 200u) << reading.body;
  const DepositSpecification saved = decoded(reading);
  // The index sent with the body is ignored: the first stored version is 1.
  EXPECT_EQ(saved.Data.ChangedIndex, 1);
  EXPECT_TRUE(saved.DataHistory.empty());
  EXPECT_TRUE(saved.Data.StartAmountEntered);
  ASSERT_EQ(saved.Data.FinalAmounts.size(), 2u);
  EXPECT_EQ(saved.Data.FinalAmounts[0].PaymentTypeId, kCash);
  EXPECT_EQ(saved.Data.FinalAmounts[0].Amount, 375 * kEuro);  // 100 + 300 - 20 - 5
  EXPECT_EQ(saved.Data.FinalAmounts[0].PaymentTypeName, "Gotovina");
  EXPECT_EQ(saved.Data.FinalAmounts[1].PaymentTypeId, kCard);
  EXPECT_EQ(saved.Data.FinalAmounts[1].Amount, 50 * kEuro);
  // The counted 49 euros stand beside the 50 worked out from the bills; neither replaces the
  // other.
  EXPECT_EQ(saved.Data.FinalAmounts[1].CurrentActualAmount, 49 * kEuro);

  // The second save, submitting it: a second version, the first one's data first in the history.
  auto second = save(body("closed", 80));
  ASSERT_EQ(second.status, 200u) << second.body;
  auto byId = get("/deposit_specification/" + kCashUpId);
  ASSERT_EQ(byId.status, 200u) << byId.body;
  const DepositSpecification submitted = decoded(byId);
  EXPECT_EQ(submitted.Status, "closed");
  EXPECT_EQ(submitted.Data.ChangedIndex, 2);
  EXPECT_EQ(submitted.Data.FinalizationIndex, 1);
  ASSERT_EQ(submitted.DataHistory.size(), 1u);
  EXPECT_EQ(submitted.DataHistory[0].StartAmount, 100 * kEuro);
  // Worked out again from the new start amount: 80 + 300 - 20 - 5 = 355.
  EXPECT_EQ(submitted.Data.FinalAmounts[0].Amount, 355 * kEuro);
  EXPECT_EQ(submitted.ModificationInfo.CreatedAt, saved.ModificationInfo.CreatedAt);
  EXPECT_EQ(submitted.BusinessUnitId, kUnit);

  // Each save reached the cloud and then the other registers.
  ASSERT_EQ(depositCloud_->Stored().size(), 2u);
  EXPECT_EQ(depositCloud_->Stored()[1].data().changed_index(), 2);
  const auto pushes = depositCloud_->Pushes();
  ASSERT_EQ(pushes.size(), 2u);
  EXPECT_EQ(pushes[1].first, "update_deposit_specification");
  TarnoEndpointAPI_gRPC::DepositSpecification pushed;
  // The pushed payload is the serialized cash-up message, and it carries the history along with
  // the current data.
  ASSERT_TRUE(pushed.ParseFromString(pushes[1].second));
  EXPECT_EQ(pushed.id(), kCashUpId);
  EXPECT_EQ(pushed.data_history_size(), 1);
}

TEST_F(DepositSpecificationRoutesTest, RefusedSaves) {
  Configure(true, true);
  // The order matters, as all the saves use one id: a start of 0 is accepted, the next save
  // submits the cash-up, and only then is an edit refused. The cut-off body gets 400 because it
  // never decodes into a cash-up.
  const struct {
    std::string body;
    unsigned status;
    std::string answerPart;
  } saves[] = {
      {R"({"id":")" + kCashUpId + R"(","data":{"start_amount":-10000}})", 500,
       R"({"error":"cash-up start amount cannot be negative"})"},
      {body("open", 0), 200, R"("sync_failed":false)"},
      {body("closed", 10), 200, R"("sync_failed":false)"},
      {body("open", 20), 500, R"({"error":"editing of a submitted cash-up is disabled"})"},
      {"{\"status\":", 400, "unexpected end of JSON input"},
  };
  for (const auto& c : saves) {
    auto reply = save(c.body);
    EXPECT_EQ(reply.status, c.status) << c.body << " -> " << reply.body;
    EXPECT_NE(reply.body.find(c.answerPart), std::string::npos) << c.body << " -> " << reply.body;
  }
  // The refused edit to 20 euros left no trace: the submitted 10 euros and the single finalization
  // remain.
  auto kept = decoded(get("/deposit_specification/" + kCashUpId));
  EXPECT_EQ(kept.Data.StartAmount, 10 * kEuro);
  EXPECT_EQ(kept.Data.FinalizationIndex, 1);
}

TEST_F(DepositSpecificationRoutesTest, DisabledCashUpsStoreNothing) {
  Configure(false);
  auto reply = save(body("open", 100));
  ASSERT_EQ(reply.status, 200u) << reply.body;
  // The closing brace can be part of the search because "sync_failed" sorts last among the
  // top-level keys.
  EXPECT_NE(reply.body.find(R"("sync_failed":false})"), std::string::npos) << reply.body;
  EXPECT_EQ(get("/deposit_specification/" + kCashUpId).status, 500u);
  EXPECT_TRUE(depositCloud_->Stored().empty());
}

TEST_F(DepositSpecificationRoutesTest, SyncFailedWhenTheCloudMissesTheSave) {
  Configure(true);
  const platform::Error down = platform::Error::New("the cloud is down");
  // The cloud is asked first and the push follows only if it accepts, so a refusal means no push.
  // Either failure sets "sync_failed", yet the save itself still answers 200.
  const struct {
    std::string name;
    platform::Result<void> create, push;
    bool syncFailed;
    std::size_t pushes;
  } cases[] = {
      {"both taken", {}, {}, false, 1},
      {"cloud refuses: no push", platform::Fail(down), {}, true, 0},
      {"push fails", {}, platform::Fail(down), true, 1},
  };
  for (const auto& c : cases) {
    depositCloud_->createAnswer = c.create;
    depositCloud_->pushAnswer = c.push;
    // The double keeps its records across the cases, so each one compares the growth and not the
    // total.
    const auto pushesBefore = depositCloud_->Pushes().size();
    auto reply = save(body("open", 100));
    ASSERT_EQ(reply.status, 200u) << c.name << ": " << reply.body;
    EXPECT_NE(reply.body.find(c.syncFailed ? R"("sync_failed":true})" : R"("sync_failed":false})"),
              std::string::npos)
        << c.name << ": " << reply.body;
    EXPECT_EQ(depositCloud_->Pushes().size() - pushesBefore, c.pushes) << c.name;
  }
  // Stored every time all the same.
  EXPECT_EQ(decoded(get("/deposit_specification/" + kCashUpId)).Data.ChangedIndex, 3);
}

}  // namespace
}  // namespace HTTP_API::routes_deposit_specification_test
