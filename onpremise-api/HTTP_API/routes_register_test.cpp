// The settings, cash-register and reference-data routes against a real store, through the real server.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/support/values.h"

namespace HTTP_API::routes_register_test {
namespace {

const platform::ObjectId kPrinter = test_support::Id("0000000000000000000000a1");
const platform::ObjectId kEmployee = test_support::Id("0000000000000000000000e1");

// Goes through ServiceTest, so each request crosses the real server on port_ and reads what the
// test left in store_. Records are stored before Start() here, and logic_ is changed before it
// too.
class RegisterRoutesTest : public ServiceTest {
 protected:
  Reply get(std::string path) { return Get(port_, std::string(kAPIPath) + path); }
};

// A missing settings record is a 500 with "not found", not a 404, while list routes answer an
// empty array and the sync routes a zero time. The table pins these bodies byte for byte, so
// renaming a JSON field breaks it.
TEST_F(RegisterRoutesTest, AFreshStoreAnswersNotFoundForSettingsAndEmptyForLists) {
  CurrentSet();
  Start();
  struct Case {
    std::string path;
    unsigned status;
    std::string body;
  } cases[] = {
      {"/configs/web_config", 500, R"({"error":"not found"})"},
      {"/configs/printer_config", 500, R"({"error":"not found"})"},
      {"/configs/cash_register_config", 500, R"({"error":"not found"})"},
      {"/configs/tip_configuration", 500, R"({"error":"not found"})"},
      {"/configs/course_menu_configuration", 500, R"({"error":"not found"})"},
      {"/configs/integrations_config", 200, R"({"korvalis_integration_enabled":false})"},
      {"/cash_registers/", 500, R"({"error":"not found"})"},
      {"/cash_registers/deleted", 200, R"({"deleted":false,"timestamp":"0001-01-01T00:00:00Z"})"},
      {"/cash_registers/last_sync_time", 200, R"({"last_sync_time":"0001-01-01T00:00:00Z"})"},
      {"/server_time/", 200, "0"},
      {"/predefined_discounts/", 200, "[]"},
      {"/vat_groups/", 200, "[]"},
      {"/warehouses/", 200, "[]"},
      {"/rooms/", 200, "[]"},
      {"/hotel_rooms/", 200, "[]"},
      {"/web_config/", 200, "null"},
      // The trailing slash of single routes is the router's redirect.
      {"/vat_groups", 301, ""},
  };
  for (const auto& c : cases) {
    auto reply = get(c.path);
    EXPECT_EQ(reply.status, c.status) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
}

// The terminal configuration is raw JSON that is answered in part: the password must be gone while
// ip_address from the same object stays, so dropping the whole object would fail as well.
TEST_F(RegisterRoutesTest, StoredSettingsAreAnsweredAndTheTerminalPasswordStaysHidden) {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = test_support::Id("0000000000000000000000c1");
  cashRegister.PrinterId = kPrinter;
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
      true, "Besteron", platform::RawJSON(R"({"ip_address":"10.0.0.7","password":"s3cret","tid":"T1"})")};
  StoreCashRegister(cashRegister);
  DataStructures::PrinterConfig printer;
  printer.Id = kPrinter;
  printer.Name = "Kitchen";
  ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, CurrentSet()));
  ASSERT_TRUE(store_->CreateVATGroups(ctx_, platform::List<DataStructures::VATGroup>{{}}, CurrentSet()));
  Start();

  auto reply = get("/cash_registers/");
  ASSERT_EQ(reply.status, 200u) << reply.body;
  EXPECT_EQ(reply.body.find("s3cret"), std::string::npos) << reply.body;
  EXPECT_NE(reply.body.find(R"("ip_address":"10.0.0.7")"), std::string::npos) << reply.body;
  // The store keeps it for the terminal.
  auto stored = store_->GetCashRegister(ctx_, CurrentSet());
  ASSERT_TRUE(stored);
  // Hiding must happen on the way out. If the password were removed when storing, the terminal
  // could no longer be reached with it.
  EXPECT_EQ(stored->CashRegisterSettings.PosIntegrationConfiguration.GetPassword(), "s3cret");

  reply = get("/configs/printer_config");
  EXPECT_EQ(reply.status, 200u);
  EXPECT_NE(reply.body.find(R"("name":"Kitchen")"), std::string::npos) << reply.body;
  EXPECT_EQ(get("/vat_groups/").body.front(), '[');
}

TEST_F(RegisterRoutesTest, VersionComesFromTheEnvironmentPresentEvenWhenEmpty) {
  // The server starts before VERSION is first changed, so the three answers can only differ if the
  // variable is read per request.
  Start();
  struct Case {
    const char* value;  // nullptr: unset
    std::string body;
  } cases[] = {{nullptr, R"({"version":"dev"})"}, {"", R"({"version":""})"}, {"2.4.1", R"({"version":"2.4.1"})"}};
  for (const auto& c : cases) {
    // Null and "" are separate cases: an unset variable gives "dev", while one that is set but
    // empty is answered as the empty string.
    if (c.value) {
      ::setenv("VERSION", c.value, 1);
    } else {
      ::unsetenv("VERSION");
    }
    auto reply = get("/configs/cash_register_version");
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, c.body);
  }
  ::unsetenv("VERSION");
}

TEST_F(RegisterRoutesTest, ResetNeedsAKnownEmployeeThenRemovesTheStoreAndEnds) {
  DataStructures::Employee employee;
  employee.Id = kEmployee;
  StoreEmployee(employee);
  // Starts at -1 because 0 is the status expected later. It is atomic since the callback may run
  // on another thread than the test's polling loop.
  std::atomic<int> exited{-1};
  // Replaces the real process exit, which would end the test binary, and has to be in place before
  // the reset is posted.
  logic_->Area<Logic::RegisterSettings>().exitProcess = [&exited](int status) { exited = status; };
  Start();
  const std::string reset = std::string(kAPIPath) + "/cash_registers/reset";
  const auto path = dir_.File("bolt.db");

  // Three ways to be unknown: no User header, an id too short to be valid, and a well-formed id
  // that no stored employee has. All get the same answer, so the caller can't tell them apart.
  for (auto user : {std::string(), std::string("123"), std::string("0000000000000000000000e2")}) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!user.empty()) headers.emplace_back("User", user);
    auto refused = Send(port_, http::verb::post, reset, headers);
    EXPECT_EQ(refused.status, 500u) << user;
    EXPECT_EQ(refused.body, R"({"error":"user does not have permission"})") << user;
  }
  // None of the refusals may have touched the store file.
  EXPECT_TRUE(std::filesystem::exists(path));

  auto reply = Send(port_, http::verb::post, reset, {{"User", kEmployee.Hex()}});
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "");
  EXPECT_FALSE(std::filesystem::exists(path));
  // The exit may come after the reply is sent, so this polls for up to 200 times 10 ms, two
  // seconds, and stops as soon as a status arrives.
  for (int i = 0; i < 200 && exited < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(exited, 0);
  // The store is closed: requests until the end fail instead of touching a removed file.
  EXPECT_EQ(get("/configs/web_config").status, 500u);
}

}  // namespace
}  // namespace HTTP_API::routes_register_test
