// FaultyStoreLinkTest: CloudLinkTest with the link over FaultyStore, the real store on the same file with
// faults that a test switches on. They stand for what a sound file cannot hold (a stored bill that does
// not convert for the cloud) or what would take a damaged file (reads, writes and deletions that fail);
// every other operation is the real store's. No fault is on until a test sets one.
//
// Thread safety: the faults are guarded; a test may set them while the link's threads use the store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "libs/platform/kv/env.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"

namespace gRPCLogic {

class FaultyStore final : public BoltDB::BoltDB {
 public:
  using BoltDB::BoltDB;

  // The error every switched-on failure answers with.
  static inline const platform::Error kFault = platform::Error::New("the store record is damaged");

  // GetAllOpenBills hands the bill of this UUID out with a first line whose custom data is no JSON.
  void SpoilBill(std::string uuid) { set(spoiledBill_, std::move(uuid)); }
  // GetOpenTableById / UpdateTable of this table fail.
  void FailTableRead(const platform::ObjectId& id) { set(unreadableTable_, id); }
  void FailTableWrite(const platform::ObjectId& id) { set(unwritableTable_, id); }
  // GetDeletedProductByUuid of this line fails.
  void FailRemovedLineLookup(std::string uuid) { set(unreadableRemovedLine_, std::move(uuid)); }
  // DeleteOpenTabBill of this bill fails.
  void FailBillDelete(std::string uuid) { set(undeletableBill_, std::move(uuid)); }
  // GetIssuedBillsByIdentifier of this identifier fails.
  void FailIssuedBillsRead(std::string identifier) { set(unreadableIdentifier_, std::move(identifier)); }
  // GetAllOpenBills fails.
  void FailOpenBillsRead() {
    std::lock_guard lock(mu_);
    openBillsUnreadable_ = true;
  }

  // Every fault off again.
  void Reset() {
    std::lock_guard lock(mu_);
    spoiledBill_.reset();
    unreadableTable_.reset();
    unwritableTable_.reset();
    unreadableRemovedLine_.reset();
    undeletableBill_.reset();
    unreadableIdentifier_.reset();
    openBillsUnreadable_ = false;
  }

  platform::Result<platform::List<DataStructures::OrderBill>> GetAllOpenBills(const platform::Context& ctx) override {
    if (get(openBillsUnreadable_)) return platform::Fail(kFault);
    auto bills = BoltDB::GetAllOpenBills(ctx);
    if (!bills) return bills;
    const auto spoiled = get(spoiledBill_);
    for (auto& bill : *bills) {
      if (spoiled && bill.UUId == *spoiled && !bill.Products.empty()) {
        bill.Products[0].CustomData["broken"] = platform::RawJSON("tru");
      }
    }
    return bills;
  }
  platform::Result<DataStructures::OpenTable> GetOpenTableById(const platform::Context& ctx,
                                                               const platform::ObjectId& id) override {
    if (get(unreadableTable_) == id) return platform::Fail(kFault);
    return BoltDB::GetOpenTableById(ctx, id);
  }
  platform::Result<void> UpdateTable(const platform::Context& ctx, const DataStructures::OpenTable& table) override {
    if (get(unwritableTable_) == table.TableId) return platform::Fail(kFault);
    return BoltDB::UpdateTable(ctx, table);
  }
  platform::Result<DataStructures::DeletedProduct> GetDeletedProductByUuid(const platform::Context& ctx,
                                                                           const std::string& uuid) override {
    if (get(unreadableRemovedLine_) == uuid) return platform::Fail(kFault);
    return BoltDB::GetDeletedProductByUuid(ctx, uuid);
  }
  platform::Result<void> DeleteOpenTabBill(const platform::Context& ctx, const std::string& uuid) override {
    if (get(undeletableBill_) == uuid) return platform::Fail(kFault);
    return BoltDB::DeleteOpenTabBill(ctx, uuid);
  }
  platform::Result<platform::List<DataStructures::IssuedBill>> GetIssuedBillsByIdentifier(
      const platform::Context& ctx, const std::string& identifier) override {
    if (get(unreadableIdentifier_) == identifier) return platform::Fail(kFault);
    return BoltDB::GetIssuedBillsByIdentifier(ctx, identifier);
  }

 private:
  template <class T>
  void set(std::optional<T>& field, T value) {
    std::lock_guard lock(mu_);
    field = std::move(value);
  }
  template <class T>
  T get(const T& field) {
    std::lock_guard lock(mu_);
    return field;
  }

  std::mutex mu_;
  std::optional<std::string> spoiledBill_;               // GUARDED_BY(mu_)
  std::optional<platform::ObjectId> unreadableTable_;    // GUARDED_BY(mu_)
  std::optional<platform::ObjectId> unwritableTable_;    // GUARDED_BY(mu_)
  std::optional<std::string> unreadableRemovedLine_;     // GUARDED_BY(mu_)
  std::optional<std::string> undeletableBill_;           // GUARDED_BY(mu_)
  std::optional<std::string> unreadableIdentifier_;      // GUARDED_BY(mu_)
  bool openBillsUnreadable_ = false;                     // GUARDED_BY(mu_)
};

class FaultyStoreLinkTest : public CloudLinkTest {
 protected:
  void SetUp() override {
    CloudLinkTest::SetUp();
    link_.reset();
    ASSERT_TRUE(db_->Close());
    auto env = platform::kv::Env::Open(path_);
    ASSERT_TRUE(env) << env.error().Message();
    store_ = std::make_shared<FaultyStore>(std::move(*env));
    db_ = store_;
    link_ = std::make_unique<CloudLink>(db_, status_);
    link_->AddWebSocketHub([this](std::string type, std::string id) {
      std::lock_guard lock(noticesMu_);
      notices_.push_back(type + " " + id);
    });
  }

  void TearDown() override {
    // Pushes and notices started by the link use it; they end before it goes.
    EXPECT_TRUE(platform::WaitForBackgroundTasks(10s));
    CloudLinkTest::TearDown();
  }

  std::shared_ptr<FaultyStore> store_;
};

}  // namespace gRPCLogic
