/*
 * Builds a whole service for each test and the markup its previews are compared with. SetUp works
 * in a fixed order: cloud link, stored register and employees, the logic over them, the fixed
 * clock, the server last. The markup helpers repeat the stored names in escaped form, so a change
 * to one must be made in the other.
 */
#include "onpremise-api/HTTP_API/preview_test_fixture.h"

#include <cstdlib>

#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace HTTP_API {

void PreviewRoutesTest::SetUp() {
  ServiceTest::SetUp();
  // A fatal failure in a called function ends only that function; the macro makes SetUp stop as
  // well, before link_ is used below.
  ASSERT_NO_FATAL_FAILURE(StartAdoptedCloudLink(ctx_, store_, mutexLock_, fakeCloud_, link_));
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
  // Runs after the defaults and before the store, so an override can replace any value set above.
  Customise(cashRegister);
  StoreCashRegister(cashRegister);

  DataStructures::Employee employee;
  employee.Id = kManager;
  employee.Name = "Ana " + std::string(kHostile);
  employee.EmployeePermissionGroup.Permissions =
      platform::List<std::int64_t>{103, 104, 117, 200, 201, 202, 203, 204, 205, 206, 207, 208, 210, 211, 213, 214};
  StoreEmployee(employee);
  // The same object is stored again; a field not set anew would carry over from the employee
  // before.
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
  // Fixed before Start, so no request is served under the real time; the instant is 10:00 UTC.
  logic_->Area<Logic::Clock>().SetClockForTesting([] { return test_support::At("2024-05-10T12:00:00+02:00"); });
  Start();
}

void PreviewRoutesTest::TearDown() {
  ServiceTest::TearDown();
  link_.reset();
  fakeCloud_.reset();
  ::unsetenv("TARNO_CONNECTOR_GRPC_ADDRESS");
}

Reply PreviewRoutesTest::Preview(std::string_view path, const platform::ObjectId& user) {
  return Get(port_, std::string(kAPIPath) + "/printout_preview" + std::string(path), {{"User", user.Hex()}});
}

// Compares names with exact case and gives the first match; an absent header and an empty one both
// read as empty text.
std::string PreviewRoutesTest::Header(const Reply& reply, std::string_view name) {
  for (const auto& [field, value] : reply.headers) {
    if (field == name) return value;
  }
  return {};
}

// Fits only a preview requested by kManager, whose name is written in. With `forOne` the last div
// stays, but empty.
std::string PreviewRoutesTest::ReportHeaderToday(bool forOne, std::string_view date) const {
  return "<div class=' ft0  right '>Client " + std::string(kEscaped) +
         "</div><div class=' ft0  right '>general.date: " + std::string(date) +
         "</div><div class=' ft0  right '>headers.branch_office: Unit " + std::string(kEscaped) +
         "</div><div class=' ft0  right '>headers.generated_by: Ana " + std::string(kEscaped) +
         "</div><div class=' ft0  right '>" +
         (forOne ? std::string() : "general.cash_register: headers.all_cash_registers") + "</div><br>";
}

// Names go in as they are, so text with special characters must be passed already escaped.
std::string PreviewRoutesTest::Th(std::initializer_list<std::string_view> names) {
  std::string row = "<tr>";
  for (auto name : names) row += "<th class=''>" + std::string(name) + "</th>";
  return row + "</tr>";
}

std::string PreviewRoutesTest::Tr(std::initializer_list<std::string_view> cells) {
  std::string row = "<tr>";
  for (auto cell : cells) row += "<td class=''>" + std::string(cell) + "</td>";
  return row + "</tr>";
}

}  // namespace HTTP_API
