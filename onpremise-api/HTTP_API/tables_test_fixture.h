// TablesRoutesTest: the table, move and split routes through the real server over a real store, with the
// real cloud link talking to the fake cloud, so that the pushes are seen as the cloud receives them.
// The floor has two rooms: "Terasa" with T1 and T2 (hidden), "Bar" with T3. Employees: kAna (no right to
// others' tables, red), kBor (PermissionEditAllTables, green), kCene (red too); a catalogue with two
// products. Requests go as kAna unless a test names another.
//
// Thread safety: one test thread; the fake cloud records from its own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace HTTP_API {

class TablesRoutesTest : public BillsRoutesTest {
 protected:
  void SetUp() override;
  // The server and the link go before the store closes: their tasks may still use it.
  void TearDown() override;

  static DataStructures::Employee Staff(const platform::ObjectId& id, std::string name, std::string color,
                                        std::vector<std::int64_t> permissions);

  // A new bill on the table opened by `employee` (kAna when nil), with one line of each product given.
  std::string OpenBillOn(const platform::ObjectId& table, std::vector<platform::ObjectId> products = {},
                         const platform::ObjectId& employee = {});

  DataStructures::OrderBill Stored(const std::string& uuid);
  platform::List<DataStructures::OrderBill> BillsOn(const platform::ObjectId& table);
  bool IsOpen(const platform::ObjectId& table);

  // One push as the cloud received it: the command's name ("UpdateTab", "DeleteTable", ...) and its data.
  struct CloudPush {
    std::string command;
    std::string data;
  };
  // The pushes so far, in arrival order, once the tasks that make them have ended.
  std::vector<CloudPush> CloudPushes();
  // The uuids of the archived bills the cloud received, in arrival order.
  std::vector<std::string> ArchivedAtCloud();
  // Forgets what the cloud received so far, once the tasks of earlier requests have ended.
  size_t Mark();
  std::vector<CloudPush> PushesSince(size_t mark);

  // The journal's events of one action.
  std::vector<CommonLib::DataStructures::JournalEvent> Events(std::string_view action);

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
