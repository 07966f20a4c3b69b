/*
 * Pins the exact JSON text of report, ticket, print-request and WebSocket records, and the numbers
 * of some report types. Most cases build a record and hand it to ExpectGoldenJSON with the
 * expected text; two encode directly through the platform codec. Because whole texts are compared,
 * a renamed, moved, added or dropped key fails a test. The cases share no state and can run in any
 * order.
 */
#include "onpremise-api/DataStructures/order_tickets.h"
#include "onpremise-api/DataStructures/report_stock.h"
#include "onpremise-api/DataStructures/report_turnovers.h"
#include "onpremise-api/DataStructures/report_types.h"
#include "onpremise-api/DataStructures/websocket_messages.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataStructures/golden_json_test.h"
#include "testing/support/values.h"

namespace DataStructures {
namespace {

using golden_json::ExpectGoldenJSON;
using test_support::At;

TEST(ReportRecords, KeysWithoutATagOfTheirOwnKeepTheMemberName) {
  ExpectGoldenJSON(TogetherPayments{"Gotovina", 12500000}, R"({"PaymentType":"Gotovina","TotalPrice":12500000})");
  // The figures agree: net 10000000 is 10.00, 2200 hundredths of a percent is 22%, so tax is
  // 2200000 and the total 12200000. A rate of "/" goes with -1, which keeps no consumption tax
  // apart from a rate of 0.
  ExpectGoldenJSON(PaymentTypesSeparate{"Kartica", 12200000, 10000000, "22.00%", 2200, "/", -1, 2200000, 0},
                   R"({"PaymentType":"Kartica","total_price":12200000,"net":10000000,"tax_rate":"22.00%",)"
                   R"("tax_rate_procent":2200,"consumption_rate":"/","consumption_rate_percentage":-1,"tax":2200000,)"
                   R"("consumption":0})");
  ExpectGoldenJSON(PrintBillDetailIngredients{"Mleko", "Mlečni", 250, "l"},
                   R"({"Name":"Mleko","CategoryName":"Mlečni","TotalQty":250,"PackagingUnit":"l"})");
  ExpectGoldenJSON(PaymentTypesGroupTurnoverPrintout2{platform::List<TogetherPayments>{{"Gotovina", 1}}, "Blagajna 1"},
                   R"({"body":[{"PaymentType":"Gotovina","TotalPrice":1}],"cash_register_id":"Blagajna 1"})");
  // The empty list is expected as null, not as [].
  ExpectGoldenJSON(PaymentTypesGroupTurnover{{}, "Ana"}, R"({"payment_types":null,"cash_register_id":"Ana"})");
  // Here the key ends in "rate_procent", while PaymentTypesSeparate above uses "rate_percentage"
  // for the same figure; both spellings are pinned.
  ExpectGoldenJSON(CashRegisterTurnover{100, 22, 122, "22.00%", 2200, "/", -1, 0},
                   R"({"net":100,"tax":22,"total_price":122,"tax_rate":"22.00%","tax_rate_procent":2200,)"
                   R"("consumption_rate":"/","consumption_rate_procent":-1,"consumption":0})");
  ExpectGoldenJSON(MostSoldProductByEmployee{}, R"({"id":"000000000000000000000000","employee_name":"","products":null})");
  // The time must keep its +01:00 offset and not be turned into UTC.
  ExpectGoldenJSON(OpenTablePrintout{"Miza 3", 2, 4500000, At("2024-03-01T20:00:00+01:00"), "Ana"},
                   R"({"table_name":"Miza 3","num_of_open_tabs":2,"total":4500000,)"
                   R"("timestamp":"2024-03-01T20:00:00+01:00","employee":"Ana"})");
}

// Sets only three members, so the text also shows what the others give by default: null for lists
// and false for the flag.
TEST(ReportRecords, EndOfDayTurnoverKeysInOrder) {
  EndOfDayTurnover eod;
  eod.Author = "Ana";
  eod.NumberingTurnover = platform::List<std::string>{"1-15"};
  eod.CopyNumber = 2;
  ExpectGoldenJSON(eod, R"({"author":"Ana","payment_types":null,"categories_turnover":null,"vat_groups_turnover":null,)"
                        R"("payment_type_employee_groups":null,"open_tables_turnover":null,"numbering_turnover":["1-15"],)"
                        R"("receipt_reversal_counts":null,"print_only_cash_register":false,"copy_number":2})");
}

TEST(PrintRequest, PayloadIsBase64AndNullWhenAbsent) {
  PrintRequest request;
  request.PrinterId = test_support::Id("5f3a9c1b2d4e6f708192a3b4");
  request.Type = SlipPrintout;
  request.Uuid = "r-1";
  // Includes a control byte and 0xff, which is not valid UTF-8, so the payload could not travel as
  // plain JSON text. The bytes 1b 40 48 69 ff encode to G0BIaf8=, with one pad character because
  // five bytes leave a group of two.
  request.Data = platform::Bytes(std::string("\x1b@Hi\xff", 5));
  ExpectGoldenJSON(request, R"({"printer_id":"5f3a9c1b2d4e6f708192a3b4","type":18,"uuid":"r-1","data":"G0BIaf8="})");
  // Empty bytes must give null, not an empty string, and the key must stay.
  request.Data = platform::Bytes();
  ExpectGoldenJSON(request, R"({"printer_id":"5f3a9c1b2d4e6f708192a3b4","type":18,"uuid":"r-1","data":null})");
}

// The two ticket records treat an unset course menu differently, so a reader of one form cannot
// assume the other.
TEST(OrderTickets, CourseMenuIsNullOnPrintedLinesAndLeftOutOnLinesToPrint) {
  PrintedOrderProduct printed;
  printed.Product = "Juha";
  printed.Quantity = 100;
  ExpectGoldenJSON(printed, R"({"product":"Juha","quantity":100,"price":0,"options":null,"notes":"","course_menu":null})");
  ProductToBePrinted line;
  line.Name = "Juha";
  const std::string json = platform::json::Encode(line).value();
  EXPECT_EQ(json, R"({"product_id":"000000000000000000000000","name":"Juha","quantity":0,"price":0,"notes":"",)"
                  R"("additional_order_options":null,"order_options":null,"printed":false})");
}

// The number itself is what a print request carries as "type", as with 18 above, so renumbering a
// constant would change what existing requests mean.
TEST(ReportTypes, NumbersOfTheLocalReportTypes) {
  const std::pair<std::int64_t, std::int64_t> table[] = {
      {InvalidConst, -1},          {InvoiceConst, 0},           {StockConst, 10},
      {EndOfDayTurnoverConst, 11}, {SlipPrintout, 18},          {MojeKarteSlipPrintout, 23},
      {WoltPrintOrder, 28},        {OpenTablesEmployee, 33},    {OrderNumberSlipPrintout, 39},
  };
  // EXPECT_EQ carries on after a mismatch, so one run reports every wrong entry in the table.
  for (const auto& [constant, number] : table) EXPECT_EQ(constant, number);
}

TEST(WebSocketMessages, GoldenJSON) {
  ExpectGoldenJSON(MessageFrontEnd{"updateTab", "b-1"}, R"({"type":"updateTab","id":"b-1"})");
  // The nested data goes through decoding and encoding without a fixed type; only the space after
  // the colon is lost.
  auto read = platform::json::Decode<WebSocketMessage>(R"({"type":"ping","data":{"a": [1]}})");
  // ASSERT ends the test here if decoding failed, since the next line dereferences the result.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(platform::json::Encode(*read).value(), R"({"type":"ping","data":{"a":[1]}})");
}

}  // namespace
}  // namespace DataStructures
