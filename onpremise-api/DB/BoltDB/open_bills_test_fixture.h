// OpenBillsTest: the fixture of the open-bill store tests. A store file initialised as at start-up, with
// one catalogue set set up (so that every root bucket exists), and small builders of bills and lines.
//
// Thread safety: one test thread (the store itself may be called from many).
#pragma once

#include <memory>
#include <string>

#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "onpremise-api/DB/BoltDB/test_store.h"
#include "onpremise-api/DataStructures/open_bill.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "testing/support/values.h"

namespace BoltDB {

class OpenBillsTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto db = BoltDB::New();
    ASSERT_TRUE(db) << db.error().Message();
    ASSERT_TRUE((*db)->Init());
    ASSERT_TRUE((*db)->SetUpSchema(ctx_, "database_A"));
    db_ = *db;
  }
  void TearDown() override {
    if (db_) (void)db_->Close();
    StoreTest::TearDown();
  }

  // Closes the store so that the fixture can read or write the file directly; Reopen brings it back.
  void CloseStore() { ASSERT_TRUE(db_->Close()); }
  void Reopen() {
    auto db = BoltDB::New();
    ASSERT_TRUE(db);
    db_ = *db;
  }

  static DataStructures::OrderProducts Line(std::string uuid, std::int64_t quantity = 100) {
    DataStructures::OrderProducts line;
    line.ProductUUId = std::move(uuid);
    line.Quantity = quantity;
    line.Product.Id = test_support::Id("65e1a0000000000000000001");
    line.Product.Name = "Kava";
    line.OriginalPrice = 2000000;
    line.Price = 2000000;
    line.TotalPrice = 2000000 * quantity / 100;
    return line;
  }

  static DataStructures::OrderBill Bill(std::string uuid, platform::ObjectId table = {},
                                        platform::List<DataStructures::OrderProducts> lines = {}) {
    DataStructures::OrderBill bill;
    bill.UUId = std::move(uuid);
    bill.TableId = table;
    bill.Products = std::move(lines);
    for (const auto& line : bill.Products) bill.TotalPrice += line.TotalPrice;
    return bill;
  }

  DataStructures::OrderBill Stored(const std::string& uuid) {
    auto bill = db_->GetBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid << ": " << bill.error().Message();
    return bill ? *bill : DataStructures::OrderBill{};
  }

  // The raw JSON text stored for the bill.
  std::string RawBill(const std::string& uuid) {
    CloseStore();
    auto tabs = Read({kOpenTabs});
    Reopen();
    return tabs && tabs->contains(uuid) ? tabs->at(uuid) : std::string();
  }

  // The entries of a table's group of the table index; nothing when the group is missing.
  std::optional<Contents> Group(const platform::ObjectId& table) {
    CloseStore();
    auto group = Read({kIndexes, kOpenTabsByTableIdIndex, table.Hex()});
    Reopen();
    return group;
  }

  platform::Context ctx_;
  std::shared_ptr<BoltDB> db_;

  const platform::ObjectId t1_ = test_support::Id("65e1a00000000000000000a1");
  const platform::ObjectId t2_ = test_support::Id("65e1a00000000000000000a2");
};

}  // namespace BoltDB
