/*
 * Feeds messages with broken and valid text to Encode and checks the error's kind and exact
 * wording, or the bytes. The broken text is placed in the envelope, in nested messages and in
 * lists, so that each branch of the field walk is reached.
 */
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"

namespace PrinterService_gRPC {
namespace {

const std::string kBroken = "caf\xC3";  // a two-byte sequence cut short

TEST(PrinterServiceEncode, RefusesInvalidTextWhereverItSits) {
  struct Case {
    std::string name;
    std::function<void(PrintService::PrintRequest&)> fill;
    std::string field;
  };
  // The surrogate case has the shape of a three-byte sequence but stands for U+D800, which UTF-8
  // does not allow.
  const Case cases[] = {
      {"envelope text", [](auto& m) { m.set_employee(kBroken); }, "PrintService.PrintRequest.employee"},
      {"nested text", [](auto& m) { m.mutable_printer_config()->set_printer_header(kBroken); },
       "PrintService.PrinterConfig.printer_header"},
      {"list item", [](auto& m) { m.mutable_printer_config()->add_allowed_work_premises(kBroken); },
       "PrintService.PrinterConfig.allowed_work_premises"},
      {"two levels down", [](auto& m) { m.mutable_business_unit()->mutable_currency_config()->set_print_string(kBroken); },
       "PrintService.CurrencyConfig.print_string"},
      {"lone surrogate", [](auto& m) { m.set_locale("\xED\xA0\x80"); }, "PrintService.PrintRequest.locale"},
  };
  for (const auto& c : cases) {
    PrintService::PrintRequest m;
    // A valid text stands beside the broken one; the surrogate case overwrites it.
    m.set_locale("sl");
    c.fill(m);
    auto encoded = Encode(m);
    ASSERT_FALSE(encoded) << c.name;
    EXPECT_TRUE(encoded.error().Is(ErrInvalidUTF8)) << c.name;
    EXPECT_EQ(encoded.error().Message(), c.field + ": text field holds invalid UTF-8") << c.name;
  }
}

TEST(PrinterServiceEncode, RepeatedMessagesAreChecked) {
  PrintService::CategoriesTurnover report;
  report.add_categories()->set_text("Pijače");
  // The fault sits in the second list item, so a check that looked only at the first would miss
  // it.
  report.add_categories()->add_body(kBroken);
  auto encoded = Encode(report);
  ASSERT_FALSE(encoded);
  EXPECT_EQ(encoded.error().Message(), "PrintService.Categories.body: text field holds invalid UTF-8");
}

TEST(PrinterServiceEncode, BytesAndValidTextsGoThroughUnchanged) {
  PrintService::PrintRequest m;
  // The length is passed because the zero byte would otherwise end the string after one byte.
  m.set_data("\xFF\x00\xC3", 3);  // a payload is bytes, not text
  m.set_employee("Špela Čeh");
  m.set_locale("ar");
  m.mutable_business_unit()->set_name("مقهى");
  auto encoded = Encode(m);
  ASSERT_TRUE(encoded) << encoded.error().Message();
  // Encode must add nothing to protobuf's own encoding.
  EXPECT_EQ(*encoded, m.SerializeAsString());
  PrintService::PrintRequest read;
  ASSERT_TRUE(read.ParseFromString(*encoded));
  EXPECT_EQ(read.data(), std::string("\xFF\x00\xC3", 3));
  EXPECT_EQ(read.business_unit().name(), "مقهى");

  EXPECT_EQ(*Encode(PrintService::CashDrawer()), "");
}

}  // namespace
}  // namespace PrinterService_gRPC
