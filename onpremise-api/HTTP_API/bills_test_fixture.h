// BillsRoutesTest: the bill routes through the real server over a real store, with a seeded catalogue
// (a cash register, employees, a room with two tables, products with prices) and a cloud link double that
// records every push. Requests go as the employee kAna unless a test names another.
//
// Thread safety: one test thread; the double is called from push tasks and locks its record.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "libs/platform/context/background.h"
#include "libs/platform/json/codec.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "testing/support/values.h"

namespace HTTP_API {

// The answer of adding a product to a bill: the bill (null when it is not open) and the line's uuid.
struct Added {
  std::optional<DataStructures::OrderBill> bill;
  std::string item_uuid;
  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&Added::bill>("bill"), Field<&Added::item_uuid>("item_uuid"));
  }
};

// A cloud link that keeps what it is handed.
class RecordingCloud : public Seams::AbsentCloud {
 public:
  struct Push {
    std::string editType;
    std::string payload;
  };
  platform::Result<void> SendDataForExchange(const platform::Context&, const std::string& payload,
                                             std::string_view editType) override {
    std::lock_guard lock(mu_);
    pushes_.push_back({std::string(editType), payload});
    return {};
  }
  platform::Result<void> SyncDeletedBillData(const platform::Context&,
                                             const platform::List<DataStructures::DeletedOrderBill>& bills) override {
    std::lock_guard lock(mu_);
    archives_.push_back(bills);
    return {};
  }
  bool TimeLimitedPermissionEnabled() override { return timeLimited_; }

  std::vector<Push> Pushes() {
    std::lock_guard lock(mu_);
    return pushes_;
  }
  std::vector<platform::List<DataStructures::DeletedOrderBill>> Archives() {
    std::lock_guard lock(mu_);
    return archives_;
  }
  void Clear() {
    std::lock_guard lock(mu_);
    pushes_.clear();
    archives_.clear();
  }
  std::atomic<bool> timeLimited_ = false;

 private:
  std::mutex mu_;
  std::vector<Push> pushes_;
  std::vector<platform::List<DataStructures::DeletedOrderBill>> archives_;
};

class BillsRoutesTest : public ServiceTest {
 protected:
  BillsRoutesTest() { cloud_ = recorder_; }

  void SetUp() override {
    ServiceTest::SetUp();
    const std::string set = CurrentSet();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    StoreCashRegister(cashRegister);
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    StoreEmployee(ana);
    DataStructures::Employee bor;
    bor.Id = kBor;
    bor.Name = "Bor";
    StoreEmployee(bor);
    DataStructures::Room room;
    room.Id = kRoom;
    room.Name = "Terasa";
    DataStructures::Table one;
    one.Id = kTable;
    one.Name = "T1";
    DataStructures::Table two;
    two.Id = kTable2;
    two.Name = "T2";
    two.Hidden = true;
    room.Tables = {one, two};
    ASSERT_TRUE(store_->CreateWorkPremises(ctx_, {room}, set));
    DataStructures::PriceList list;
    list.Id = test_support::Id("00000000000000000000f001");
    list.Active = true;
    list.ValidConditions.Interval = "daily";
    list.ValidConditions.ValidInfinite = true;
    list.ValidConditions.IsWholeDay = true;
    ASSERT_TRUE(store_->CreatePriceLists(ctx_, {list}, set));
    DataStructures::CashRegisterConfig config;
    config.ProductCategoriesToNotJoin = {kNotJoined.Hex()};
    ASSERT_TRUE(store_->CreateCashRegisterConfig(ctx_, config, set));
    mutexLock_->SetConnectedStatus(true);
  }

  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    ServiceTest::TearDown();
  }

  // A product of the catalogue with its price-list price.
  DataStructures::Product AddProduct(const platform::ObjectId& id, std::string name, std::int64_t price,
                                     const platform::ObjectId& category = {}) {
    DataStructures::Product product;
    product.Id = id;
    product.Name = std::move(name);
    product.ProductCategory.Id = category;
    EXPECT_TRUE(store_->CreateProducts(ctx_, {product}, CurrentSet()));
    DataStructures::PriceListItem item;
    item.Id = platform::ObjectId::New();
    item.ItemId = id;
    item.Price = price;
    item.PriceListId = test_support::Id("00000000000000000000f001");
    EXPECT_TRUE(store_->CreatePriceListItems(ctx_, {item}, CurrentSet()));
    return product;
  }

  // A new bill on kTable; its uuid.
  std::string OpenBill() {
    auto reply = Call(http::verb::get, "/bills/" + kTable.Hex() + "/new");
    EXPECT_EQ(reply.status, 200u) << reply.body;
    auto bills = store_->GetBillsForTableById(ctx_, kTable);
    EXPECT_TRUE(bills && !bills->empty());
    return bills && !bills->empty() ? bills->back().UUId : std::string();
  }

  Reply Call(http::verb method, const std::string& path, std::string body = {},
             const platform::ObjectId& employee = {}) {
    const auto& who = employee.IsZero() ? kAna : employee;
    return Send(port_, method, std::string(kAPIPath) + path, {{"User", who.Hex()}}, std::move(body));
  }

  // Forgets the pushes made so far, once the background tasks that make them have ended (a push of an
  // earlier request could otherwise land after the forgetting).
  void ClearPushes() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    recorder_->Clear();
  }

  // Waits for the background tasks and answers the pushes made so far.
  std::vector<RecordingCloud::Push> Pushes() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    return recorder_->Pushes();
  }

  platform::List<CommonLib::DataStructures::JournalEvent> Journal() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    auto read = store_->GetJournalEvents(ctx_);
    EXPECT_TRUE(read);
    return read ? read->Events : platform::List<CommonLib::DataStructures::JournalEvent>{};
  }

  template <class T>
  static T Decode(const std::string& json) {
    T value;
    auto decoded = platform::json::DecodeInto(json, value);
    EXPECT_TRUE(decoded) << json;
    return value;
  }

  std::shared_ptr<RecordingCloud> recorder_ = std::make_shared<RecordingCloud>();
  const platform::ObjectId kRegister = test_support::Id("0000000000000000000000c1");
  const platform::ObjectId kAna = test_support::Id("0000000000000000000000e1");
  const platform::ObjectId kBor = test_support::Id("0000000000000000000000e2");
  const platform::ObjectId kRoom = test_support::Id("0000000000000000000000d1");
  const platform::ObjectId kTable = test_support::Id("0000000000000000000000b1");
  const platform::ObjectId kTable2 = test_support::Id("0000000000000000000000b2");
  const platform::ObjectId kNotJoined = test_support::Id("0000000000000000000000a9");
};

}  // namespace HTTP_API
