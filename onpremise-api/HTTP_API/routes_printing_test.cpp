// The cash-drawer and test-page routes through the real server, the real print dispatcher and a real store,
// printing to the fake printer service on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "onpremise-api/HTTP_API/printing_test_fixture.h"

namespace HTTP_API::routes_printing_test {
namespace {

// The literals have to be well-formed hex: 24 digits each, and the parsed result is dereferenced
// without a check while the statics are initialised, before a test can report anything.
const platform::ObjectId kPrinter = *platform::ObjectId::FromHex("0000000000000000000000a1");
const platform::ObjectId kRegister = *platform::ObjectId::FromHex("0000000000000000000000c1");
const platform::ObjectId kWithPrintouts = *platform::ObjectId::FromHex("0000000000000000000000e1");
const platform::ObjectId kWithoutPrintouts = *platform::ObjectId::FromHex("0000000000000000000000e2");
// Compared with the whole response body, so the wording, the JSON spacing and the encoding of the
// "š" all count.
constexpr std::string_view kPrintingFailed = R"({"error":"Prišlo je do napake pri tiskanju računa"})";

class PrintingRoutesTest : public PrinterServiceTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first because the store calls below rely on it. Start comes last,
    // so the register, its printer and both employees are already in the store when requests
    // arrive.
    PrinterServiceTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.Language = "hr";
    cashRegister.BusinessUnit.Name = "Pri Lipi";
    cashRegister.BusinessUnit.City = "Ljubljana";
    StoreRegisterWithPrinter(cashRegister, kPrinter);
    DataStructures::Employee employee;
    employee.Id = kWithPrintouts;
    employee.Name = "Ana Novak";
    // 200 is the permission that both printout groups check ahead of the test page. The second
    // employee gets 201 instead of an empty list, so the refusal shows that holding some other
    // permission is not enough.
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{200};
    StoreEmployee(employee);
    employee.Id = kWithoutPrintouts;
    employee.Name = "Bor Kos";
    employee.EmployeePermissionGroup.Permissions = platform::List<std::int64_t>{201};
    StoreEmployee(employee);
    Start();
  }

  // Takes the path relative to kAPIPath. A null user leaves the "User" header out altogether,
  // which is how the tests make a request without an employee.
  Reply request(http::verb method, std::string_view path, const platform::ObjectId* user) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (user) headers.emplace_back("User", user->Hex());
    return Send(port_, method, std::string(kAPIPath) + std::string(path), headers);
  }

};

TEST_F(PrintingRoutesTest, CashDrawerSendsOneDrawerKickToTheRegistersPrinter) {
  // Sent by the employee without permission 200, so success here also shows that opening the
  // drawer does not need it.
  auto reply = request(http::verb::post, "/cash_drawer/open", &kWithoutPrintouts);
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& envelope = calls[0].envelope;
  EXPECT_EQ(envelope.report_type(), PrintService::OpenCashDrawerPrintout);
  // Pins the number as well as the enum name, so renumbering the enum fails the test even though
  // the line above would still pass.
  EXPECT_EQ(envelope.report_type(), 14);
  EXPECT_EQ(calls[0].Payload<PrintService::CashDrawer>().delay(), 100);
  EXPECT_EQ(envelope.printer_config().connectioninterface(), "usb://front");
  EXPECT_EQ(envelope.business_unit().name(), "Pri Lipi");
  // The fixture fills in only the city of the business unit, so the address is the city alone.
  EXPECT_EQ(envelope.business_unit().address(), "Ljubljana");
  EXPECT_EQ(envelope.locale(), "hr");
  EXPECT_EQ(envelope.employee(), "Bor Kos");
}

TEST_F(PrintingRoutesTest, CashDrawerFailures) {
  // Without "User" the print has no employee to name.
  auto reply = request(http::verb::post, "/cash_drawer/open", nullptr);
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"not found"})");
  EXPECT_EQ(printer_->CallCount(), 0u);

  // The next request names a stored employee, so the stopped printer is what makes it fail.
  printer_->Stop();
  reply = request(http::verb::post, "/cash_drawer/open", &kWithPrintouts);
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, kPrintingFailed);
  const auto reports = Reports();
  EXPECT_NE(std::find_if(reports.begin(), reports.end(),
                         [](const std::string& r) { return r.find("Unavailable") != std::string::npos; }),
            reports.end())
      << "the printer's failure is reported";
}

TEST_F(PrintingRoutesTest, TestPageNeedsThePrintoutPermissionAndSendsNoPayload) {
  for (std::string_view path : {"/printout/test_printout", "/printout_preview/test_printout"}) {
    // The fake printer's calls add up over both passes: the count goes from 0 to 1 for the first
    // path and from 1 to 2 for the second, so the checks compare with this starting value.
    const std::size_t before = printer_->CallCount();
    auto refused = request(http::verb::get, path, &kWithoutPrintouts);
    EXPECT_EQ(refused.status, 403u) << path;
    EXPECT_EQ(refused.body, R"({"error":"user does not have permission"})") << path;
    // A missing user is a failed lookup, not a refusal, hence 500 where the known employee without
    // the permission gets 403.
    EXPECT_EQ(request(http::verb::get, path, nullptr).status, 500u) << path;
    EXPECT_EQ(printer_->CallCount(), before) << path;

    auto reply = request(http::verb::get, path, &kWithPrintouts);
    EXPECT_EQ(reply.status, 200u) << path;
    EXPECT_EQ(reply.body, "") << path;
    // An assertion rather than an expectation, because back() below needs a non-empty list.
    ASSERT_EQ(printer_->CallCount(), before + 1) << path;
    const auto envelope = printer_->Calls().back().envelope;
    EXPECT_EQ(envelope.report_type(), PrintService::TestPrintout) << path;
    EXPECT_EQ(envelope.report_type(), 15) << path;
    EXPECT_EQ(envelope.data(), "") << path;
    EXPECT_EQ(envelope.employee(), "Ana Novak") << path;
  }
  // Here the printer answers, but with an error. The client gets the same general message as for
  // an unreachable printer, without the "out of paper" text.
  printer_->SetStatus(grpc::Status(grpc::StatusCode::INTERNAL, "out of paper"));
  auto failed = request(http::verb::get, "/printout/test_printout", &kWithPrintouts);
  EXPECT_EQ(failed.status, 500u);
  EXPECT_EQ(failed.body, kPrintingFailed);
}

}  // namespace
}  // namespace HTTP_API::routes_printing_test
