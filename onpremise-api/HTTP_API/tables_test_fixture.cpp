/*
 * Runs the table routes against a real store and a cloud link whose other end is a fake cloud.
 * SetUp connects the link, builds the business logic on it, fills the store and then starts the
 * server; TearDown takes these apart in an order that lets background work finish. Tests act
 * through HTTP requests and check the result in the store, the journal or the calls the fake cloud
 * recorded. Cloud calls come from background tasks, so the helpers that read them wait for those
 * tasks first.
 */
#include "onpremise-api/HTTP_API/tables_test_fixture.h"

#include <algorithm>
#include <chrono>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace HTTP_API {

void TablesRoutesTest::SetUp() {
  BillsRoutesTest::SetUp();
  // A fatal assertion inside the helper returns from the helper alone; the wrapper makes SetUp
  // stop too, before link_ is dereferenced below.
  ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  Logic::Collaborators with;
  with.db = store_;
  with.mutexLock = mutexLock_;
  with.grpc = link_;
  with.printRequest = printer_;
  auto logic = Logic::NewController(ctx_, std::move(with));
  ASSERT_TRUE(logic);
  // Takes the place of whatever controller the base set up, and must happen before Start() so that
  // the server works with the connected link and printer_.
  logic_ = *logic;

  const std::string set = CurrentSet();
  StoreEmployee(Staff(kAna, "Ana", "#ff0000", {}));
  StoreEmployee(Staff(kBor, "Bor", "#00ff00", {DataStructures::PermissionEditAllTables}));
  StoreEmployee(Staff(kCene, "Cene", "#ff0000", {}));
  DataStructures::Room bar;
  bar.Id = kBarRoom;
  bar.Name = "Bar";
  DataStructures::Table three;
  three.Id = kTable3;
  three.Name = "T3";
  bar.Tables = {three};
  ASSERT_TRUE(store_->CreateWorkPremises(ctx_, {bar}, set));
  AddProduct(kSoup, "Juha", 2000000);
  AddProduct(kBeer, "Pivo", 3000000);
  Start();
}

void TablesRoutesTest::TearDown() {
  http_.reset();
  // With the server gone no request can start further tasks, so this wait covers the last of them.
  // It is an EXPECT so that a timeout is reported and the rest is still released.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  logic_.reset();
  link_.reset();
  fakeCloud_.reset();
  BillsRoutesTest::TearDown();
}

DataStructures::Employee TablesRoutesTest::Staff(const platform::ObjectId& id, std::string name, std::string color,
                                                 std::vector<std::int64_t> permissions) {
  DataStructures::Employee employee;
  employee.Id = id;
  employee.Name = std::move(name);
  employee.Color = std::move(color);
  employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(permissions));
  return employee;
}

std::string TablesRoutesTest::OpenBillOn(const platform::ObjectId& table, std::vector<platform::ObjectId> products,
                                         const platform::ObjectId& employee) {
  auto reply = Call(http::verb::get, "/bills/" + table.Hex() + "/new", "", employee);
  EXPECT_EQ(reply.status, 200u) << reply.body;
  auto opened = Decode<Logic::OpenedBill>(reply.body);
  EXPECT_FALSE(opened.Bills.empty());
  // EXPECT does not leave the function, so this return keeps back() from being called on an empty
  // list.
  if (opened.Bills.empty()) return {};
  // The reply may list several bills; the last one is taken as the bill just opened.
  const std::string uuid = opened.Bills.back().UUId;
  // One request goes out per entry, so a product listed twice is posted twice.
  for (const auto& product : products) {
    auto added = Call(http::verb::post, "/bills/" + uuid + "/" + product.Hex(), "{}", employee);
    EXPECT_EQ(added.status, 200u) << added.body;
  }
  return uuid;
}

DataStructures::OrderBill TablesRoutesTest::Stored(const std::string& uuid) {
  auto bill = store_->GetBillById(ctx_, uuid);
  EXPECT_TRUE(bill) << uuid;
  // A failed lookup is recorded and yields an empty bill, so the caller's later checks run without
  // dereferencing a missing result.
  return bill ? *bill : DataStructures::OrderBill{};
}

platform::List<DataStructures::OrderBill> TablesRoutesTest::BillsOn(const platform::ObjectId& table) {
  auto bills = store_->GetBillsForTableById(ctx_, table);
  EXPECT_TRUE(bills);
  return bills ? *bills : platform::List<DataStructures::OrderBill>{};
}

bool TablesRoutesTest::IsOpen(const platform::ObjectId& table) {
  return static_cast<bool>(store_->IsTableOpen(ctx_, table));
}

std::vector<TablesRoutesTest::CloudPush> TablesRoutesTest::CloudPushes() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  std::vector<CloudPush> out;
  for (const auto& call : fakeCloud_->CallsTo("SendDataForExchange")) {
    auto message = call.Request<TarnoEndpointAPI_gRPC::ExchangeMessage>();
    out.push_back({TarnoEndpointAPI_gRPC::CommandType_Name(message.commandtype()), message.data()});
  }
  return out;
}

std::vector<std::string> TablesRoutesTest::ArchivedAtCloud() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  std::vector<std::string> out;
  for (const auto& call : fakeCloud_->CallsTo("SyncDeletedBillData")) {
    auto message = call.Request<TarnoEndpointAPI_gRPC::DeletedOrderBills>();
    // One call can carry several bills, so they are flattened: calls with two and one bills give
    // three uuids.
    for (const auto& bill : message.bills()) out.push_back(bill.uuid());
  }
  return out;
}

// Returns a position in the recorded calls and erases nothing. After three pushes it gives 3, and
// PushesSince(3) then begins with the fourth.
size_t TablesRoutesTest::Mark() {
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
  return fakeCloud_->CallsTo("SendDataForExchange").size();
}

std::vector<TablesRoutesTest::CloudPush> TablesRoutesTest::PushesSince(size_t mark) {
  auto all = CloudPushes();
  // The clamp keeps the start within the list: a mark of 5 with three pushes gives an empty
  // result, not an iterator past the end.
  return std::vector<CloudPush>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
}

std::vector<CommonLib::DataStructures::JournalEvent> TablesRoutesTest::Events(std::string_view action) {
  std::vector<CommonLib::DataStructures::JournalEvent> out;
  for (const auto& event : Journal()) {
    if (event.Action == action) out.push_back(event);
  }
  return out;
}

}  // namespace HTTP_API
