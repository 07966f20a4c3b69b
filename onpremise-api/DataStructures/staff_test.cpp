/*
 * Pins the JSON text of the staff, buyer, cash-up and packaging records, and the values that the
 * fuel pump conversions derive from raw controller strings. The JSON tests build a value, often by
 * position, and hand it to ExpectGoldenJSON together with the full expected text, so a changed
 * key, key order or null form shows up here. One sample employee and its text are shared by
 * several tests and must be changed together. The fuel pump tests also count the reports raised
 * while bad numbers are converted. No test depends on another having run first.
 */
#include "onpremise-api/DataStructures/buyers.h"
#include "onpremise-api/DataStructures/deposit_specification.h"
#include "onpremise-api/DataStructures/employees.h"
#include "onpremise-api/DataStructures/fuel_pumps.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"
#include "onpremise-api/DataStructures/working_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using namespace std::chrono_literals;
using golden_json::ExpectGoldenJSON;
using test_support::At;
using test_support::Id;

// Fills an employee so that several JSON forms occur in one record. The members left alone matter
// as well: EnabledPaymentTypes stays a null list, and three of the five time limits keep an empty
// type and a limit of 0. Any change here must be repeated in kEmployeeJSON.
Employee sampleEmployee() {
  Employee e;
  e.Id = Id("65f000000000000000000101");
  e.Name = "Ana Novak";
  e.AccessPIN = "1234";
  e.PrintName = "Ana";
  e.TaxNumber = "12345678";
  e.EmployeePermissionGroup.Id = Id("65f000000000000000000102");
  e.EmployeePermissionGroup.Name = "Natakar";
  e.EmployeePermissionGroup.Permissions = {1, 7, 42};
  // Set explicitly so that it is written as []. Without this line the list would be null, as
  // enabled_payment_types is in the expected text.
  e.EmployeePermissionGroup.EnabledCategories = platform::List<platform::ObjectId>::Empty();
  e.EmployeePermissionGroup.TimeLimitedPermissions.ReversalBills = {"enabled_for_limited_time", 600};
  e.EmployeePermissionGroup.TimeLimitedPermissions.DeleteOrder = {"disabled", 0};
  e.Language = "sl";
  e.Color = "#00ff00";
  return e;
}

// The text for sampleEmployee(), embedded in larger records further down. It is a string_view, so
// those places wrap it in std::string before joining it with +.
constexpr std::string_view kEmployeeJSON =
    R"({"id":"65f000000000000000000101","name":"Ana Novak","access_pin":"1234","print_name":"Ana",)"
    R"("tax_number":"12345678","is_employee_foreign":false,"employee_permission_group":{"id":"65f000000000000000000102",)"
    R"("name":"Natakar","permissions":[1,7,42],"enabled_categories":[],"enabled_payment_types":null,)"
    R"("time_limited_permissions":{"reversal_bills":{"type":"enabled_for_limited_time","time_limit":600},)"
    R"("delete_order":{"type":"disabled","time_limit":0},"edit_ordered_products":{"type":"","time_limit":0},)"
    R"("change_buyer":{"type":"","time_limit":0},"change_payment_type":{"type":"","time_limit":0}}},)"
    R"("language":"sl","color":"#00ff00"})";

TEST(StaffJSON, EmployeeWithRightsAndTimeLimitedRights) { ExpectGoldenJSON(sampleEmployee(), kEmployeeJSON); }

// Covers the time clock records from a single event up to the per-day summary, reusing one event
// and its text so that the nested forms must match the plain one.
TEST(StaffJSON, WorkingTimeRecords) {
  // The two times differ by five seconds, so mixing up timestamp and last_edit_timestamp would
  // change the text. The +01:00 offset has to survive and not be turned into UTC.
  const TimeEvent work{"0b8a3f7e-8d3c-4c6b-9d1e-3f2a1b0c9d8e", At("2024-03-10T08:00:00+01:00"), TimeEventWork,
                       Id("65f000000000000000000101"), At("2024-03-10T08:00:05+01:00"), false};
  const std::string workJSON =
      R"({"uuid":"0b8a3f7e-8d3c-4c6b-9d1e-3f2a1b0c9d8e","timestamp":"2024-03-10T08:00:00+01:00","event_type":2,)"
      R"("employee_id":"65f000000000000000000101","last_edit_timestamp":"2024-03-10T08:00:05+01:00","deleted":false})";
  // Event types are written as numbers: the work event above has 2, and the two available events
  // here give [1,3].
  ExpectGoldenJSON(EmployeeTimeStatus{work, {TimeEventEndWork, TimeEventLunchBreak}},
                   R"({"last_event":)" + workJSON + R"(,"available_events":[1,3]})");

  EmployeeTimePerDay perDay;
  // Durations are written as whole nanoseconds under capitalised keys. 8h is 8 x 3600 x 10^9 =
  // 28800000000000, 30min is 1800000000000, and their sum is 30600000000000. The sample supplies
  // that total itself, so the test checks how it is written and not how it is summed.
  perDay.Days = {EmployeeTimeForDay{{work}, TotalDuration{8h, 30min, 8h + 30min}, At("2024-03-10T00:00:00+01:00")}};
  perDay.Total = TotalDuration{8h, 30min, 8h + 30min};
  perDay.Employee = sampleEmployee();
  ExpectGoldenJSON(perDay, R"({"days":[{"events":[)" + workJSON +
                               R"(],"duration":{"Work":28800000000000,"Lunch":1800000000000,"Total":30600000000000},)"
                               R"("date":"2024-03-10T00:00:00+01:00"}],)"
                               R"("total":{"Work":28800000000000,"Lunch":1800000000000,"Total":30600000000000},)"
                               R"("employee":)" +
                               std::string(kEmployeeJSON) + "}");
  // Shows both list forms side by side: the events are an explicit Empty() and give [], while the
  // lists in a default Employee give null. Unset ids are written as 24 zeros.
  ExpectGoldenJSON(EmployeeTimeStruct{platform::List<TimeEvent>::Empty(), Employee{}},
                   R"({"events":[],"employee":{"id":"000000000000000000000000","name":"","access_pin":"",)"
                   R"("print_name":"","tax_number":"","is_employee_foreign":false,"employee_permission_group":)"
                   R"({"id":"000000000000000000000000","name":"","permissions":null,"enabled_categories":null,)"
                   R"("enabled_payment_types":null,"time_limited_permissions":{"reversal_bills":{"type":"","time_limit":0},)"
                   R"("delete_order":{"type":"","time_limit":0},"edit_ordered_products":{"type":"","time_limit":0},)"
                   R"("change_buyer":{"type":"","time_limit":0},"change_payment_type":{"type":"","time_limit":0}}},)"
                   R"("language":"","color":""}})");

  // Here the kind of entry is text, whereas TimeEvent uses a number.
  ExpectGoldenJSON(TimeLog{Id("65f000000000000000000111"), Id("65f000000000000000000101"),
                           At("2024-03-10T12:00:00+01:00"), "StartLunchBreak"},
                   R"({"id":"65f000000000000000000111","employee_id":"65f000000000000000000101",)"
                   R"("timestamp":"2024-03-10T12:00:00+01:00","log_type":"StartLunchBreak"})");
  // With no lunch running the start time is unset, and it is written as the year 1 time instead of
  // being dropped or set to null.
  ExpectGoldenJSON(TimeLogData{true, At("2024-03-10T08:00:00+01:00"), false, platform::Time()},
                   R"({"time_logging_in_progress":true,"start_time":"2024-03-10T08:00:00+01:00",)"
                   R"("lunch_in_progress":false,"start_lunch_time":"0001-01-01T00:00:00Z"})");
  // Counted and expected money are plain decimal numbers here, without the implied decimals used
  // for packaging amounts. Both values are exact in binary, so their text is exact too.
  ExpectGoldenJSON(EndWork{"Ana", At("2024-03-10T08:00:00+01:00"), At("2024-03-10T16:00:00+01:00"),
                           {CountedMoney{"Gotovina", 152.5, 150.25}}},
                   R"({"name":"Ana","arrival_time":"2024-03-10T08:00:00+01:00","end_time":"2024-03-10T16:00:00+01:00",)"
                   R"("payment_type":[{"payment_type":"Gotovina","counted":152.5,"expected":150.25}]})");
}

// The "deleted" key is left out while the flag is false and appears once it is true, unlike
// "edited", which is written as false.
TEST(StaffJSON, BuyersWriteDeletedOnlyWhenSet) {
  Buyer b;
  b.Id = Id("65f000000000000000000121");
  b.Name = "Podjetje d.o.o.";
  b.Address = "Cesta 1, Ljubljana";
  b.Country = "SI";
  b.Type = 3;
  b.TaxNumber = "SI12345678";
  b.SendToCloud = true;
  // For buyers the last edit is a plain number in the JSON, not a time text as in the time events.
  b.LastEditTimestamp = 1710000000;
  b.PaymentData = BuyerPaymentData{"LJBASI2X", "SI56 0201 0001 2345 678", true};
  // The text is cut in two because "deleted" belongs between last_edit_timestamp and payment_data.
  // Both forms can then be put together from the same pieces.
  const std::string fields =
      R"("id":"65f000000000000000000121","name":"Podjetje d.o.o.","address":"Cesta 1, Ljubljana","country":"SI",)"
      R"("type":3,"tax_number":"SI12345678","predefined_discount_id":"000000000000000000000000","additional_info":"",)"
      R"("send_to_cloud":true,"edited":false,"last_edit_timestamp":1710000000,)";
  const std::string payment =
      R"("payment_data":{"bic":"LJBASI2X","trr":"SI56 0201 0001 2345 678","is_public_funds_user":true})";
  ExpectGoldenJSON(b, "{" + fields + payment + "}");
  // A copy that differs in the flag alone, so any difference in the text comes from it.
  Buyer deleted = b;
  deleted.Deleted = true;
  ExpectGoldenJSON(deleted, "{" + fields + R"("deleted":true,)" + payment + "}");
  // Holds both forms in one document: the old buyer without the key and the new buyer with it. The
  // flag is therefore judged per nested buyer.
  ExpectGoldenJSON(BuyerMigration{Id("65f000000000000000000122"), b, deleted, {"u-1"}},
                   R"({"id":"65f000000000000000000122","old_buyer":{)" + fields + payment + R"(},"new_buyer":{)" +
                       fields + R"("deleted":true,)" + payment + R"(},"swap_issued_bill_uuids":["u-1"]})");
  ExpectGoldenJSON(BuyerSearch{"podj"}, R"({"search_string":"podj"})");
}

// A new cash-up has status "open", and its expenses, final amounts and history are [] rather than
// null.
TEST(DepositSpecification, GetNewIsAnOpenCashUpWithEmptyListsAndOneStamp) {
  const auto employee = Id("65f000000000000000000131");
  const DepositSpecification cashUp = DepositSpecification::GetNew(employee);
  // GetNew sets the time itself, so the expected text takes it from the result instead of reading
  // the clock again.
  const std::string now = cashUp.ModificationInfo.CreatedAt.Format();
  // The same piece is used for the cash-up and for its nested data. It holds one time for creation
  // and last edit, so the test fails if GetNew gives any of the four times a different value.
  const std::string stamp = R"("created_at":")" + now + R"(","created_by":"65f000000000000000000131",)" +
                            R"("last_edited_at":")" + now + R"(","last_edited_by":"65f000000000000000000131")";
  ExpectGoldenJSON(cashUp, R"({"id":"000000000000000000000000","business_unit_id":"000000000000000000000000",)"
                         R"("status":"open","data":{"start_amount":0,"start_amount_entered":false,"expenses":[],)"
                         R"("final_amounts":[],"changed_index":0,"finalization_index":0,)" +
                             stamp + R"(},"data_history":[],)" + stamp + "}");
  // The nested data has its own GetNew, which must record the employee as well when called
  // directly.
  EXPECT_EQ(DepositSpecificationData::GetNew(employee).LastEditedBy, employee);
}

// Uses distinct numbers for neighbouring figures, so that two swapped fields cannot go unnoticed:
// the entered and the actual amount differ by 1500000, and the two indexes are 2 and 1.
TEST(DepositSpecification, FiguresAndSettings) {
  DepositSpecificationData data;
  data.StartAmount = 100000000;
  data.StartAmountEntered = true;
  data.Expenses = {DepositSpecificationExpense{"Kruh", 5500000, At("2024-03-10T09:00:00+01:00")}};
  data.FinalAmounts = {DepositSpecificationFinalAmount{Id("65f000000000000000000132"), "Gotovina", 250000000,
                                                       248500000, At("2024-03-10T22:00:00+01:00")}};
  data.ChangedIndex = 2;
  data.FinalizationIndex = 1;
  // The data was built without GetNew, so its stamps are written as year 1 times and zero ids.
  ExpectGoldenJSON(data,
                   R"({"start_amount":100000000,"start_amount_entered":true,"expenses":[{"name":"Kruh","amount":5500000,)"
                   R"("timestamp":"2024-03-10T09:00:00+01:00"}],"final_amounts":[{"payment_type_id":"65f000000000000000000132",)"
                   R"("payment_type_name":"Gotovina","amount":250000000,"current_actual_amount":248500000,)"
                   R"("timestamp":"2024-03-10T22:00:00+01:00"}],"changed_index":2,"finalization_index":1,)"
                   R"("created_at":"0001-01-01T00:00:00Z","created_by":"000000000000000000000000",)"
                   R"("last_edited_at":"0001-01-01T00:00:00Z","last_edited_by":"000000000000000000000000"})");
  // Even the empty settings have a set value, "never" for show_difference, and their list of
  // payment types is [] and not null.
  ExpectGoldenJSON(DepositSpecificationConfig::GetEmpty(),
                   R"({"enabled":false,"deposit_specification_payment_type":{"payment_type_id":"000000000000000000000000",)"
                   R"("show_difference":"never"},"payment_types_to_show_at_closing":[],)"
                   R"("disable_editing_submitted_deposit_specification":false})");
}

// Goes through the packaging records in turn. Most are built by position, so the order of the
// struct members is part of what these lines rely on.
TEST(StaffJSON, ReturnablePackagingRecords) {
  ExpectGoldenJSON(ReturnablePackagingConfiguration{
                       true, {ReturnablePackagingType{Id("65f000000000000000000141"), "GAJBA", "Gajba", 3000000, "blue",
                                                      std::nullopt}}},
                   R"({"returnable_packaging_enabled":true,"returnable_packagings":[{"id":"65f000000000000000000141",)"
                   R"("packaging_type_code":"GAJBA","returnable_packaging_name":"Gajba","price":3000000,"color":"blue",)"
                   R"("vat_group":null}]})");

  // 200 hundredths are 2 crates, and 2 x 3000000 gives the total of 6000000. The movement below
  // has this single line and so the same total.
  const ReturnablePackagingItem item{"i-1", Id("65f000000000000000000141"), "Gajba", 200, 3000000, 6000000};
  const std::string itemJSON =
      R"({"uuid":"i-1","returnable_packaging_id":"65f000000000000000000141","returnable_packaging_name":"Gajba",)"
      R"("quantity":200,"price_per_unit":3000000,"total_price":6000000})";
  ReturnablePackagingOnBill movement;
  movement.ReturnablePackaging = {item};
  // Assigned so that payment_type is written as []. The details record further down leaves its
  // list at the default and gets null.
  movement.PaymentType = platform::List<PaymentTypeOnBill>::Empty();
  movement.TotalPrice = 6000000;
  movement.UUId = "m-1";
  movement.BillUUId = "b-1";
  movement.Type = "issued_returnable_packaging";
  movement.Employee = sampleEmployee();
  movement.Timestamp = At("2024-03-10T10:00:00+01:00");
  movement.LastEditTimestamp = At("2024-03-10T10:00:00+01:00");
  ExpectGoldenJSON(movement, R"({"returnable_packaging":[)" + itemJSON +
                                 R"(],"payment_type":[],"total_price":6000000,"uuid":"m-1","bill_uuid":"b-1",)"
                                 R"("type":"issued_returnable_packaging","employee":)" +
                                 std::string(kEmployeeJSON) +
                                 R"(,"timestamp":"2024-03-10T10:00:00+01:00",)"
                                 R"("last_edit_timestamp":"2024-03-10T10:00:00+01:00","sent_to_cloud":false})");

  ExpectGoldenJSON(ReturnablePackagingForBill{"GAJBA", "Gajba", 3000000, Id("65f000000000000000000141"), 5, 2},
                   R"({"packaging_type_code":"GAJBA","name":"Gajba","price_per_item":3000000,)"
                   R"("returnable_packaging_id":"65f000000000000000000141",)"
                   R"("total_number_of_issued_returnable_packaging":5,"total_number_of_returned_returnable_packaging":2})");
  ExpectGoldenJSON(ReturnablePackagingStatus{Id("65f000000000000000000142"), "BL1", true, 5, 2},
                   R"({"id":"65f000000000000000000142","cash_register":"BL1","cash_register_status":true,)"
                   R"("issued":5,"returned":2})");
  // The figures are independent samples and do not add up to one another, so the 59.5 is no
  // formula to copy. It has a fraction to show that this field is not cut to a whole number. The
  // group's 2200 stands for 22 percent in hundredths.
  ExpectGoldenJSON(ReturnablePackagingStatistics{Id("65f000000000000000000143"), "GAJBA", "Gajba", 100, 40, 30, 59.5, 10,
                                                 3000000, VATGroup{Id("65f000000000000000000144"), "DDV 22", 2200}},
                   R"({"product_id":"65f000000000000000000143","packaging_type_code":"GAJBA","name":"Gajba",)"
                   R"("total_number_of_returnable_packaging":100,"total_number_of_issued_returnable_packaging":40,)"
                   R"("total_number_of_returned_returnable_packaging":30,"available_returnable_packaging":59.5,)"
                   R"("returnable_packaging_to_clean":10,"price_per_item":3000000,)"
                   R"("vat_group":{"id":"65f000000000000000000144","name":"DDV 22","percentage":2200}})");
  // A default-constructed list, in contrast to Empty(), is written as null.
  ExpectGoldenJSON(ReturnablePackagingDetails{"Gajba", 3000000, platform::List<PaymentTypeDetails>()},
                   R"({"name":"Gajba","price":3000000,"payment_types":null})");
  // 3 issued at 3000000 give 9000000. The outer name is the packaging and the inner one the
  // payment type.
  ExpectGoldenJSON(ReturnablePackagingTurnover{"Gajba", 3000000, {ReturnablePackagingByPaymentType{"Gotovina", 3000000, 9000000, 3}}},
                   R"({"name":"Gajba","price":3000000,"packaging":[{"name":"Gotovina","price":3000000,)"
                   R"("total_issued_price":9000000,"issued_qty":3}]})");
}

// Being offline wins over an error, and an error wins over the name that the controller sent.
TEST(FuelPump, StateNameFollowsOnlineThenErrorThenTheControllersName) {
  // The second row is offline with both signs of an error and still gives "Offline". The third and
  // fourth show that either sign is enough: the code "03H" without the flag, or the flag with
  // another code. The last row has a lower-case "03h", which does not count as the error code, so
  // the comparison respects case.
  struct Case {
    bool online, inError;
    const char* mainState;
    const char* want;
  } cases[] = {
      {false, false, "02H", "Offline"}, {false, true, "03H", "Offline"}, {true, false, "03H", "Error"},
      {true, true, "02H", "Error"},     {true, false, "02H", "Idle"},    {true, false, "03h", "Idle"},
  };
  for (const auto& c : cases) {
    DOMS::FpStatus status;
    status.FpID = "01";
    status.MainState = c.mainState;
    // The same in each row, so "Idle" can come out only when neither the offline nor the error
    // rule applied.
    status.MainStateName = "Idle";
    status.SubStates.Online = c.online;
    status.SubStates.InError = c.inError;
    const FuelPump pump = FuelPump::ToFuelPump(std::nullopt, DOMS::Decimals{3, 2, 2}, status);
    // The streamed values are printed on failure and tell which row it was.
    EXPECT_EQ(pump.StateName, c.want) << c.online << c.inError << c.mainState;
    EXPECT_EQ(pump.FuelPumpID, "01");
    // No Fuelling was set on the status, so the pump has no active fuelling.
    EXPECT_FALSE(pump.ActiveFueling.has_value());
  }
}

// Raw digit strings become numbers with 6 implied decimals. The expected values are exact
// integers, so a scaling error cannot hide in rounding.
TEST(FuelPump, RunningFuellingAndBufferedTransactionsAreScaled) {
  Product diesel;
  diesel.Id = Id("65f000000000000000000151");
  diesel.Name = "Dizel";
  DOMS::FpStatus status;
  status.FpID = "02";
  status.MainState = "04H";
  status.MainStateName = "Fuelling";
  status.SubStates.Online = true;
  // The first string is the volume and the second the amount. Leading zeros do not matter:
  // "001234" with 2 decimals is 12.34 and becomes 12340000.
  status.Fuelling = DOMS::FuellingData{"5", "001234", "12", "01"};
  // The second number applies to volumes and the third to amounts. "5" with 3 decimals is 0.005
  // and becomes 5000.
  const DOMS::Decimals decimals{3, 3, 2};

  // Created before the first conversion so that the count at the end covers the ones in between.
  test_support::ReportCollector reports;
  const FuelPump pump = FuelPump::ToFuelPump(diesel, decimals, status);
  // ASSERT stops the test here if there is no fuelling, since the lines below dereference the
  // optional.
  ASSERT_TRUE(pump.ActiveFueling.has_value());
  EXPECT_EQ(pump.ActiveFueling->Amount, 12340000);
  EXPECT_EQ(pump.ActiveFueling->Volume, 5000);
  EXPECT_EQ(pump.ActiveFueling->ActiveFuelProduct, diesel);
  // This conversion was given a status but no buffered transactions, so the list stays null and
  // not empty.
  EXPECT_TRUE(pump.Transactions.IsNull());
  // The same status without a product: the fuelling is still there and its product is written as
  // null.
  ExpectGoldenJSON(FuelPump::ToFuelPump(std::nullopt, decimals, status),
                   R"({"fuel_pump_id":"02","state_name":"Fuelling","active_fueling":{"active_fuel_product":null,)"
                   R"("volume":5000,"amount":12340000},"transactions":null})");

  // Checks a negative amount with a leading zero: "-0150" with 2 decimals is -1.50 and becomes
  // -1500000. The volume "2500" with 3 decimals is 2.5 and becomes 2500000. The transaction id
  // "0042" is text and keeps its zeros.
  const DOMS::TransactionBufferEntry entry{"02", "0042", "", "7", "-0150", "2500", "01", true};
  const FuelPumpTransaction tx = FuelPumpTransaction::ToFuelPumpTransaction(std::nullopt, decimals, entry);
  ExpectGoldenJSON(tx, R"({"transaction_id":"0042","lock_id":"7","amount":-1500000,"volume":2500000,)"
                       R"("product":null,"is_error":true})");
  // Neither leading zeros nor the minus sign may be taken for a malformed number.
  EXPECT_EQ(reports.Count(), 0u);
}

// A bad value must not stop the conversion: the field becomes 0, the other field is still
// converted, and one report is raised.
TEST(FuelPump, ARawValueThatIsNoNumberCountsAsZeroAndIsReportedOnce) {
  DOMS::FpStatus status;
  status.SubStates.Online = true;
  status.MainStateName = "Fuelling";
  // "12a" begins with digits but must not be read as 12. The two empty strings raise no report of
  // their own, as the count of one below shows.
  status.Fuelling = DOMS::FuellingData{"12a", "1000", "", ""};
  test_support::ReportCollector reports;
  const FuelPump pump = FuelPump::ToFuelPump(std::nullopt, DOMS::Decimals{3, 2, 2}, status);
  ASSERT_TRUE(pump.ActiveFueling.has_value());
  EXPECT_EQ(pump.ActiveFueling->Volume, 0);
  // "1000" with 2 decimals is 10.00 and becomes 10000000, untouched by the bad volume beside it.
  EXPECT_EQ(pump.ActiveFueling->Amount, 10000000);
  ASSERT_EQ(reports.Count(), 1u);

  // The same rule for a buffered transaction, this time with the bad value in the amount. The
  // volume "100" now has 2 decimals, so it is 1.00 and becomes 1000000.
  const FuelPumpTransaction tx = FuelPumpTransaction::ToFuelPumpTransaction(
      std::nullopt, DOMS::Decimals{3, 2, 2}, DOMS::TransactionBufferEntry{"01", "9", "", "", "x", "100", "", false});
  EXPECT_EQ(tx.Amount, 0);
  EXPECT_EQ(tx.Volume, 1000000);
  // The collector keeps counting across both conversions, so 2 means that the transaction added
  // exactly one report.
  EXPECT_EQ(reports.Count(), 2u);
}

}  // namespace
}  // namespace DataStructures
