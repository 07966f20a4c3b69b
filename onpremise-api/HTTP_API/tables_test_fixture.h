// TablesRoutesTest: the table, move and split routes through the real server over a real store, with the
// real cloud link talking to the fake cloud, so that the pushes are seen as the cloud receives them.
// The floor has two rooms: "Terasa" with T1 and T2 (hidden), "Bar" with T3. Employees: kAna (no right to
// others' tables, red), kBor (PermissionEditAllTables, green), kCene (red too); a catalogue with two
// products. Requests go as kAna unless a test names another.
//
// Thread safety: one test thread; the fake cloud records from its own threads.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace HTTP_API {

class TablesRoutesTest : public BillsRoutesTest {
 protected:
  void SetUp() override {
    BillsRoutesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = link_;
    with.printRequest = printer_;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic);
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

  // The server and the link go before the store closes: their tasks may still use it.
  void TearDown() override {
    http_.reset();
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    logic_.reset();
    link_.reset();
    fakeCloud_.reset();
    BillsRoutesTest::TearDown();
  }

  static DataStructures::Employee Staff(const platform::ObjectId& id, std::string name, std::string color,
                                        std::vector<std::int64_t> permissions) {
    DataStructures::Employee employee;
    employee.Id = id;
    employee.Name = std::move(name);
    employee.Color = std::move(color);
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>(std::move(permissions));
    return employee;
  }

  // A new bill on the table opened by `employee` (kAna when nil), with one line of each product given.
  std::string OpenBillOn(const platform::ObjectId& table, std::vector<platform::ObjectId> products = {},
                         const platform::ObjectId& employee = {}) {
    auto reply = Call(http::verb::get, "/bills/" + table.Hex() + "/new", "", employee);
    EXPECT_EQ(reply.status, 200u) << reply.body;
    auto opened = Decode<Logic::OpenedBill>(reply.body);
    EXPECT_FALSE(opened.Bills.empty());
    if (opened.Bills.empty()) return {};
    const std::string uuid = opened.Bills.back().UUId;
    for (const auto& product : products) {
      auto added = Call(http::verb::post, "/bills/" + uuid + "/" + product.Hex(), "{}", employee);
      EXPECT_EQ(added.status, 200u) << added.body;
    }
    return uuid;
  }

  DataStructures::OrderBill Stored(const std::string& uuid) {
    auto bill = store_->GetBillById(ctx_, uuid);
    EXPECT_TRUE(bill) << uuid;
    return bill ? *bill : DataStructures::OrderBill{};
  }

  platform::List<DataStructures::OrderBill> BillsOn(const platform::ObjectId& table) {
    auto bills = store_->GetBillsForTableById(ctx_, table);
    EXPECT_TRUE(bills);
    return bills ? *bills : platform::List<DataStructures::OrderBill>{};
  }

  bool IsOpen(const platform::ObjectId& table) { return static_cast<bool>(store_->IsTableOpen(ctx_, table)); }

  // One push as the cloud received it: the command's name ("UpdateTab", "DeleteTable", ...) and its data.
  struct CloudPush {
    std::string command;
    std::string data;
  };
  // The pushes so far, in arrival order, once the tasks that make them have ended.
  std::vector<CloudPush> CloudPushes() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    std::vector<CloudPush> out;
    for (const auto& call : fakeCloud_->CallsTo("SendDataForExchange")) {
      auto message = call.Request<TarnoEndpointAPI_gRPC::ExchangeMessage>();
      out.push_back({TarnoEndpointAPI_gRPC::CommandType_Name(message.commandtype()), message.data()});
    }
    return out;
  }
  // The uuids of the archived bills the cloud received, in arrival order.
  std::vector<std::string> ArchivedAtCloud() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    std::vector<std::string> out;
    for (const auto& call : fakeCloud_->CallsTo("SyncDeletedBillData")) {
      auto message = call.Request<TarnoEndpointAPI_gRPC::DeletedOrderBills>();
      for (const auto& bill : message.bills()) out.push_back(bill.uuid());
    }
    return out;
  }
  // Forgets what the cloud received so far, once the tasks of earlier requests have ended.
  size_t Mark() {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(20)));
    return fakeCloud_->CallsTo("SendDataForExchange").size();
  }
  std::vector<CloudPush> PushesSince(size_t mark) {
    auto all = CloudPushes();
    return std::vector<CloudPush>(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }

  // The journal's events of one action.
  std::vector<CommonLib::DataStructures::JournalEvent> Events(std::string_view action) {
    std::vector<CommonLib::DataStructures::JournalEvent> out;
    for (const auto& event : Journal()) {
      if (event.Action == action) out.push_back(event);
    }
    return out;
  }

  std::unique_ptr<fake_cloud::FakeCloud> fakeCloud_;
  std::shared_ptr<gRPCLogic::CloudLink> link_;
  // The print dispatcher the business logic gets; a test's constructor may set one (none: the absent form).
  std::shared_ptr<Seams::PrintDispatcher> printer_;
  const platform::ObjectId kCene = test_support::Id("0000000000000000000000e3");
  const platform::ObjectId kBarRoom = test_support::Id("0000000000000000000000d2");
  const platform::ObjectId kTable3 = test_support::Id("0000000000000000000000b3");
  const platform::ObjectId kNowhere = test_support::Id("0000000000000000000000b9");
  const platform::ObjectId kSoup = test_support::Id("00000000000000000000aa01");
  const platform::ObjectId kBeer = test_support::Id("00000000000000000000aa02");
};

}  // namespace HTTP_API
