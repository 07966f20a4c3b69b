// PreviewRoutesTest: the "/printout_preview" routes through the real server over a real store file, with
// the real cloud link talking to the fake cloud on loopback and the core's clock fixed at
// 2024-05-10 12:00 in Ljubljana. The register, its business unit and the employees carry names with
// every character that HTML must escape; the labels are the message keys themselves (no message files),
// the currency sign "€" sits right of amounts.
//
// Thread safety: one test thread; the fake cloud records from its own threads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/gRPCLogic/controller.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/support/values.h"

namespace HTTP_API {

class PreviewRoutesTest : public ServiceTest {
 public:
  // Text with the five characters a fragment must escape, and what it must read there.
  static constexpr std::string_view kHostile = "<script>&'\"";
  static constexpr std::string_view kEscaped = "&lt;script&gt;&amp;&#39;&#34;";

 protected:
  static constexpr std::int64_t kUnit = 1000000;

  const platform::ObjectId kRegister = test_support::Id("0000000000000000000000c1");
  const platform::ObjectId kUnitId = test_support::Id("0000000000000000000000b1");
  // Every right the previews name.
  const platform::ObjectId kManager = test_support::Id("0000000000000000000000e1");
  // Printouts (200), tips (210) and staff time (117), but neither history (104) nor all bills (103).
  const platform::ObjectId kWaiter = test_support::Id("0000000000000000000000e2");
  // No right at all.
  const platform::ObjectId kGuest = test_support::Id("0000000000000000000000e3");

  void SetUp() override {
    ServiceTest::SetUp();
    auto cloud = fake_cloud::FakeCloud::Start();
    ASSERT_TRUE(cloud) << cloud.error().Message();
    fakeCloud_ = std::move(*cloud);
    ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", fakeCloud_->Address().c_str(), 1);
    ::setenv("USE_TLS", "false", 1);
    ASSERT_TRUE(store_->UpdateOnpremiseJwtToken(ctx_, "token-1", false));
    ASSERT_TRUE(store_->UpdateOnpremiseFirstDownload(ctx_, {}));
    link_ = std::make_shared<gRPCLogic::Controller>(store_, mutexLock_);
    if (ConnectCloud()) {
      ASSERT_TRUE(link_->EstablishConnection(ctx_));
      mutexLock_->SetConnectedStatus(true);  // as the command stream's start would
    }

    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.CashRegisterId = "BL1";
    cashRegister.Language = "sl";
    cashRegister.Timezone = "Europe/Ljubljana";
    cashRegister.ClientName = "Client " + std::string(kHostile);
    cashRegister.BusinessUnit.Id = kUnitId;
    cashRegister.BusinessUnit.Name = "Unit " + std::string(kHostile);
    cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
    cashRegister.BusinessUnit.ClosingTime = test_support::At("2024-01-01T00:00:00Z");
    cashRegister.CurrencyConfig.PrintString = "€";
    cashRegister.CurrencyConfig.PrintTextPosition = "right";
    Customise(cashRegister);
    StoreCashRegister(cashRegister);

    DataStructures::Employee employee;
    employee.Id = kManager;
    employee.Name = "Ana " + std::string(kHostile);
    employee.EmployeePermissionGroup.Permissions =
        platform::List<std::int64_t>{103, 104, 117, 200, 201, 202, 203, 204, 205, 206, 207, 208, 210, 211, 213, 214};
    StoreEmployee(employee);
    employee.Id = kWaiter;
    employee.Name = "Bor";
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{117, 200, 210};
    StoreEmployee(employee);
    employee.Id = kGuest;
    employee.Name = "Cene";
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>::Empty();
    StoreEmployee(employee);

    Logic::Collaborators with;
    with.db = store_;
    with.mutexLock = mutexLock_;
    with.grpc = link_;
    auto logic = Logic::NewController(ctx_, std::move(with));
    ASSERT_TRUE(logic) << logic.error().Message();
    logic_ = *logic;
    logic_->Area<Logic::Core>().SetClockForTesting([] { return test_support::At("2024-05-10T12:00:00+02:00"); });
    Start();
  }

  void TearDown() override {
    ServiceTest::TearDown();
    link_.reset();
    fakeCloud_.reset();
    ::unsetenv("TARNO_CONNECTOR_GRPC_ADDRESS");
  }

  // A test changes the register before it is stored.
  virtual void Customise(DataStructures::CashRegisterWithBusinessUnit&) {}
  // False: the cloud link is never dialled nor marked connected, so the calls that look answer "no
  // connection".
  virtual bool ConnectCloud() { return true; }

  Reply Preview(std::string_view path, const platform::ObjectId& user) {
    return Get(port_, std::string(kAPIPath) + "/printout_preview" + std::string(path), {{"User", user.Hex()}});
  }

  static std::string Header(const Reply& reply, std::string_view name) {
    for (const auto& [field, value] : reply.headers) {
      if (field == name) return value;
    }
    return {};
  }

  // The header block of a preview of one day (10.05.2024 by default) for all registers or for this one,
  // generated by the manager.
  std::string ReportHeaderToday(bool forOne = false, std::string_view date = "10.05.2024") const {
    return "<div class=' ft0  right '>Client " + std::string(kEscaped) +
           "</div><div class=' ft0  right '>general.date: " + std::string(date) +
           "</div><div class=' ft0  right '>headers.branch_office: Unit " + std::string(kEscaped) +
           "</div><div class=' ft0  right '>headers.generated_by: Ana " + std::string(kEscaped) +
           "</div><div class=' ft0  right '>" +
           (forOne ? std::string() : "general.cash_register: headers.all_cash_registers") + "</div><br>";
  }

  static constexpr std::string_view kEnd = "<br><br><br><br><br>";

  // A header row of plain column names, and a body row of plain cells.
  static std::string Th(std::initializer_list<std::string_view> names) {
    std::string row = "<tr>";
    for (auto name : names) row += "<th class=''>" + std::string(name) + "</th>";
    return row + "</tr>";
  }
  static std::string Tr(std::initializer_list<std::string_view> cells) {
    std::string row = "<tr>";
    for (auto cell : cells) row += "<td class=''>" + std::string(cell) + "</td>";
    return row + "</tr>";
  }

  std::unique_ptr<fake_cloud::FakeCloud> fakeCloud_;
  std::shared_ptr<gRPCLogic::Controller> link_;
};

}  // namespace HTTP_API
