/*
 * Seeds the store with what the bill routes read and drives those routes over HTTP as a chosen
 * employee. SetUp runs the base fixture first, then stores the register, employees, room, price
 * list and configuration; tests add products and open bills on top of that. Whatever inspects
 * pushes or the journal first waits for background tasks, so that work still running after an
 * answer is counted.
 */
#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {

void BillsRoutesTest::SetUp() {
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
  // A failed assertion leaves SetUp at once; GoogleTest then skips the test body but still runs
  // TearDown.
  ASSERT_TRUE(store_->CreateWorkPremises(ctx_, {room}, set));
  DataStructures::PriceList list;
  // AddProduct writes its prices under this same id, so the two must change together.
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

void BillsRoutesTest::TearDown() {
  // Tasks still running could use what the base fixture tears down, so they are waited for first.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  ServiceTest::TearDown();
}

// The price goes into a separate price-list item tied to the product by ItemId; the returned
// product doesn't carry it.
DataStructures::Product BillsRoutesTest::AddProduct(const platform::ObjectId& id, std::string name,
                                                    std::int64_t price, const platform::ObjectId& category) {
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

// The uuid is read from the store, not from the reply, taking the table's last bill as the new
// one.
std::string BillsRoutesTest::OpenBill() {
  auto reply = Call(http::verb::get, "/bills/" + kTable.Hex() + "/new");
  EXPECT_EQ(reply.status, 200u) << reply.body;
  auto bills = store_->GetBillsForTableById(ctx_, kTable);
  EXPECT_TRUE(bills && !bills->empty());
  // The expectation above doesn't stop the test, so the check is repeated before back().
  return bills && !bills->empty() ? bills->back().UUId : std::string();
}

Reply BillsRoutesTest::Call(http::verb method, const std::string& path, std::string body,
                            const platform::ObjectId& employee) {
  const auto& who = employee.IsZero() ? kAna : employee;
  return Send(port_, method, std::string(kAPIPath) + path, {{"User", who.Hex()}}, std::move(body));
}

void BillsRoutesTest::ClearPushes() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  recorder_->Clear();
}

std::vector<RecordingCloud::Push> BillsRoutesTest::Pushes() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  return recorder_->Pushes();
}

platform::List<CommonLib::DataStructures::JournalEvent> BillsRoutesTest::Journal() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  auto read = store_->GetJournalEvents(ctx_);
  EXPECT_TRUE(read);
  // An empty list after a failed read can't pass for an empty journal, as the expectation has
  // already failed the test.
  return read ? read->Events : platform::List<CommonLib::DataStructures::JournalEvent>{};
}

}  // namespace HTTP_API
