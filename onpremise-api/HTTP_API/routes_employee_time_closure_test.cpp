// The end of work through the routes while the register's working-time settings ask staff to close
// their tables first.
#include <gtest/gtest.h>

#include "onpremise-api/HTTP_API/bills_test_fixture.h"

namespace HTTP_API {
namespace {

using DataStructures::EmployeeTimeStatus;

class EmployeeTimeClosureTest : public BillsRoutesTest {
 protected:
  void SetUp() override {
    BillsRoutesTest::SetUp();
    Start();
  }

  void RequireClosure(bool required, platform::List<platform::ObjectId> exceptions = {}) {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = kRegister;
    cashRegister.EnableSync = true;
    cashRegister.BusinessUnit.EmployeeWorkTimeConfig =
        DataStructures::EmployeeWorkTimeConfig{required, std::move(exceptions)};
    StoreCashRegister(cashRegister);
  }

  Reply LogEvent(std::string_view type) {
    return Call(http::verb::post, "/employee_time/log_event/" + std::string(type));
  }

  std::uint64_t LastEventType() {
    return Decode<EmployeeTimeStatus>(Call(http::verb::get, "/employee_time/status").body).LastEvent.EventType;
  }
};

TEST_F(EmployeeTimeClosureTest, EndOfWorkWithATableToCloseAnswers409AndStoresNothing) {
  RequireClosure(true);
  ASSERT_EQ(LogEvent("2").status, 200u);
  OpenBill();  // Ana's table on the register's premises

  auto refused = LogEvent("1");
  EXPECT_EQ(refused.status, 409u);
  EXPECT_EQ(refused.body, R"({"error":"open tables must be closed before ending work"})");
  EXPECT_EQ(LastEventType(), DataStructures::TimeEventWork) << "the refused end of work is not stored";

  // The same table listed as an exception may stay open.
  RequireClosure(true, {kTable});
  EXPECT_EQ(LogEvent("1").status, 200u);
  EXPECT_EQ(LastEventType(), DataStructures::TimeEventEndWork);
}

TEST_F(EmployeeTimeClosureTest, WithoutTheSettingOpenTablesDoNotHoldStaffBack) {
  RequireClosure(false);
  ASSERT_EQ(LogEvent("2").status, 200u);
  OpenBill();
  EXPECT_EQ(LogEvent("1").status, 200u);
  EXPECT_EQ(LastEventType(), DataStructures::TimeEventEndWork);
}

}  // namespace
}  // namespace HTTP_API
