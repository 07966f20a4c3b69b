/*
 * Checks how printer, deposit, counter, logo and tip messages become records, above all what
 * happens to ids that are missing or cannot be read. The tests start from a message that converts,
 * then spoil one or two fields and look at three things: the error text, what is left in the
 * result, and how many reports a ReportCollector counted during the conversion. Single converters
 * give a result that is either a record or an error, while the printer and logo list converters
 * give a list together with an error, so a failed list can still be inspected. Null lists and
 * empty lists are told apart throughout.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_configuration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::register_configuration_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// The answer to a text of the wrong length, the empty text included. Length decides before the
// digits do: "x" is no hex digit, yet the tests expect this message for it and not the one below.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
// The answer to a text of the right length with a bad digit, such as the printer's logo id with
// its last character turned into 'g'. Because it differs from kInvalidId, a message with two bad
// ids reveals which one was read first.
constexpr std::string_view kBadG = "encoding/hex: invalid byte: U+0067 'g'";
// The ids differ in their last digit, so a converter that puts one into the wrong field fails the
// comparison.
const std::string kPrinter = "65f0000000000000000000c1";
const std::string kLogo = "65f0000000000000000000c2";
const std::string kUnit = "65f0000000000000000000c3";
const std::string kRegister = "65f0000000000000000000c4";
const std::string kPaymentType = "65f0000000000000000000c5";

// Fills the four ids that the cases below spoil one by one, and nothing else. A failure in a test
// that starts from here therefore comes from what the test itself changed.
msg::PrinterConfig validPrinter() {
  msg::PrinterConfig p;
  p.set_id(kPrinter);
  p.set_logo_id(kLogo);
  p.set_business_unit_id(kUnit);
  p.set_cash_register(kRegister);
  return p;
}

// Every case must fail, with the message of the first bad id and with one report. The two cases
// that spoil two ids settle the order: id before logo, and logo before business unit. Their count
// of 1 also shows that the second bad id is neither read nor reported once the first has failed.
TEST(ConvertPrinterConfig, RequiredIdsAreReportedAndFailInOrder) {
  struct Case {
    const char* name;
    std::function<void(msg::PrinterConfig&)> spoil;
    std::string_view wantError;
  } cases[] = {
      {"empty id", [](auto& p) { p.set_id(""); }, kInvalidId},
      {"id before logo",
       [](auto& p) {
         // The two texts would give different messages, so getting kInvalidId proves that the id
         // was read first.
         p.set_id("");
         p.set_logo_id("65f0000000000000000000cg");
       },
       kInvalidId},
      {"malformed logo", [](auto& p) { p.set_logo_id("65f0000000000000000000cg"); }, kBadG},
      {"short logo", [](auto& p) { p.set_logo_id("abc"); }, kInvalidId},
      {"logo before business unit",
       [](auto& p) {
         // Here the logo gives the hex message and the empty unit would give kInvalidId, so kBadG
         // proves that the logo comes first.
         p.set_logo_id("65f0000000000000000000cg");
         p.set_business_unit_id("");
       },
       kBadG},
      {"empty business unit", [](auto& p) { p.set_business_unit_id(""); }, kInvalidId},
      {"empty cash register", [](auto& p) { p.set_cash_register(""); }, kInvalidId},
  };
  for (const auto& c : cases) {
    // Built anew for each case, since spoil changes the message in place and would otherwise carry
    // over into the next case.
    auto p = validPrinter();
    c.spoil(p);
    // Must exist before the conversion runs, and is new in each round so that the count below
    // belongs to this case alone.
    test_support::ReportCollector reports;
    auto got = ConvertPrinterConfig(platform::Context(), p);
    // An ASSERT leaves the whole test, so the cases after a failing one do not run. It has to be
    // one here because the next line reads error(), which needs a failed result.
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Message(), c.wantError) << c.name;
    EXPECT_EQ(reports.Count(), 1u) << c.name;
  }
}

// An empty logo id means "no logo" and is accepted without a report, unlike "abc" or a bad digit
// in the test above, which fail the printer. The other three ids have no such exception.
TEST(ConvertPrinterConfig, APrinterWithoutLogoConvertsWithTheZeroLogo) {
  auto p = validPrinter();
  p.set_logo_id("");
  test_support::ReportCollector reports;
  auto got = ConvertPrinterConfig(platform::Context(), p);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_TRUE(got->LogoId.IsZero());
  EXPECT_EQ(reports.Count(), 0u);

  // ... so it no longer takes the other printers down with it.
  DataConversion::Repeated<msg::PrinterConfig> printers;
  *printers.Add() = validPrinter();
  *printers.Add() = p;
  // A single failing printer puts an error on the whole list, so accepting the empty logo matters
  // here: both entries must come through, the first with its logo and the second with the zero id.
  auto list = ConvertPrinterConfigs(platform::Context(), printers);
  ASSERT_TRUE(list.Ok());
  ASSERT_EQ(list.Value.size(), 2u);
  EXPECT_EQ(list.Value[0].LogoId, Id(kLogo));
  EXPECT_TRUE(list.Value[1].LogoId.IsZero());
}

// Sets the fields to values that can be recognised in the record. The one unreadable id sits in a
// list, where it does not fail the printer.
TEST(ConvertPrinterConfig, CopiesFieldsAndTheLayoutWithoutAFont) {
  auto p = validPrinter();
  p.set_name("Kuhinja");
  p.set_paper_width_type(2);
  p.set_interface("192.168.1.50");
  p.add_subcategories(kUnit);
  // Not a readable id. In a list it becomes the zero id in its own place and causes the single
  // report expected below, whereas the same text as the printer's own id would fail the
  // conversion.
  p.add_subcategories("bad");
  p.set_interface_type(1);
  p.set_printer_footer("F");
  p.set_printer_header("H");
  p.set_print_qr_code_native(true);
  p.set_maximum_logo_size(300);
  // The printer's font and font size (2 and 12) are kept apart from the order layout's: the
  // layout's size is 14, and its own font stays 0 in the expected record below.
  p.set_font(2);
  p.set_font_size(12);
  p.set_line_spacing(3);
  p.add_allowed_work_premises(kRegister);
  p.add_allowed_cash_registers(kPrinter);
  p.set_has_automatic_cutter(true);
  p.set_additional_empty_lines(4);
  auto* layout = p.mutable_printed_order_config();
  layout->set_company_info(true);
  layout->set_timestamp(true);
  layout->set_employee(true);
  layout->set_table(true);
  layout->set_price_per_item(true);
  layout->set_total_price(true);
  layout->set_type_of_order_enabled(true);
  layout->set_type_of_order("takeaway");
  layout->set_bigger_font_for_printed_order(true);
  layout->set_seperate_item(true);
  layout->set_beep_sound(true);
  layout->set_beep_number(3);
  layout->set_printer_type(7);
  layout->set_pin("0000");
  layout->set_beep_duration(250);
  layout->set_font_size(14);

  test_support::ReportCollector reports;
  auto got = ConvertPrinterConfig(platform::Context(), p);
  ASSERT_TRUE(got);
  EXPECT_EQ(reports.Count(), 1u) << "the bad subcategory, plainly";
  EXPECT_EQ(got->Id, Id(kPrinter));
  EXPECT_EQ(got->BusinessUnit, Id(kUnit));
  EXPECT_EQ(got->CashRegister, Id(kRegister));
  EXPECT_EQ(got->Name, "Kuhinja");
  EXPECT_EQ(got->PaperWidthType, 2);
  EXPECT_EQ(got->Interface, "192.168.1.50");
  // The zero id holds the place of "bad", so the list keeps its length and its order.
  EXPECT_EQ(got->Subcategories, (platform::List<platform::ObjectId>{Id(kUnit), platform::ObjectId()}));
  EXPECT_EQ(got->InterfaceType, 1);
  // Joined in the order footer, header: a swap of the two would read "HF".
  EXPECT_EQ(got->PrinterFooter + got->PrinterHeader, "FH");
  EXPECT_TRUE(got->PrintQrCodeNative && got->HasAutomaticCutter);
  EXPECT_EQ(got->MaximumLogoSize, 300);
  EXPECT_EQ(got->Font, 2);
  EXPECT_EQ(got->FontSize, 12);
  EXPECT_EQ(got->LineSpacing, 3);
  EXPECT_EQ(got->AllowedWorkPremises, (platform::List<platform::ObjectId>{Id(kRegister)}));
  EXPECT_EQ(got->AllowedCashRegisters, (platform::List<platform::ObjectId>{Id(kPrinter)}));
  // Nothing in the message above asks for it, so the record's default has to hold.
  EXPECT_FALSE(got->SelectWorkPremises);
  EXPECT_EQ(got->AdditionalEmptyLines, 4);
  // The values follow the member order of the record, not the order of the setters above. The
  // leading 14 is the layout's font size, the 0 after it is the font that the message does not
  // supply, and 3, 7 and 250 are beep number, printer type and beep duration.
  DataStructures::PrintedOrderConfig want{14, 0, true, true, true, true, true, true, true, "takeaway", true, true,
                                          true, 3,  7, "0000", 250};
  EXPECT_EQ(got->PrintedOrderConfig, want);
}

// The list is given its full length first and filled from the front, so a failure leaves default
// records from the failing place onwards. With three printers and a bad second one, the result has
// three entries and only the first is converted. Callers have to look at Err, since the size does
// not show the failure.
TEST(ConvertPrinterConfigs, StopAtTheFirstFailureWithTheListAsFilled) {
  DataConversion::Repeated<msg::PrinterConfig> printers;
  *printers.Add() = validPrinter();
  // Only the id is set. It is one character long and is the first id read, so the empty fields
  // after it play no part in the error.
  printers.Add()->set_id("x");
  *printers.Add() = validPrinter();
  test_support::ReportCollector reports;
  auto got = ConvertPrinterConfigs(platform::Context(), printers);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The size has to be certain before the entries are indexed below.
  ASSERT_EQ(got.Value.size(), 3u);
  EXPECT_EQ(got.Value[0].Id, Id(kPrinter));
  EXPECT_EQ(got.Value[1], DataStructures::PrinterConfig{});
  EXPECT_EQ(got.Value[2], DataStructures::PrinterConfig{}) << "the third is not converted";
  EXPECT_EQ(reports.Count(), 1u);
}

// Three groups: no payment type at all, valid ones, and unreadable ones. The single payment type
// may be absent, but as soon as it is present its id is required, and so is the id of each listed
// entry.
TEST(ConvertDepositSpecificationConfig, PaymentTypes) {
  {
    msg::DepositSpecificationConfig m;
    m.set_enabled(true);
    m.set_disable_editing_submitted_deposit_specification(true);
    auto got = ConvertDepositSpecificationConfig(platform::Context(), m);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Enabled && got->DisableEditingSubmittedDepositSpecification);
    EXPECT_EQ(got->DepositSpecificationPaymentType, DataStructures::DepositSpecificationPaymentType{})
        << "absent: zero id and empty text";
    // An empty list and a null list are different values here, and a message without entries must
    // give the empty one.
    EXPECT_FALSE(got->PaymentTypesToShowAtClosing.IsNull());
    EXPECT_TRUE(got->PaymentTypesToShowAtClosing.empty());
  }
  {
    msg::DepositSpecificationConfig m;
    m.mutable_deposit_specification_payment_type()->set_payment_type_id(kPaymentType);
    m.mutable_deposit_specification_payment_type()->set_show_difference("always");
    // The listed entry has another id and another text than the single one, so mixing up the two
    // sources would show.
    auto* listed = m.add_payment_types_to_show_at_closing();
    listed->set_payment_type_id(kUnit);
    listed->set_show_difference("never");
    auto got = ConvertDepositSpecificationConfig(platform::Context(), m);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->DepositSpecificationPaymentType,
              (DataStructures::DepositSpecificationPaymentType{Id(kPaymentType), "always"}));
    EXPECT_EQ(got->PaymentTypesToShowAtClosing,
              (platform::List<DataStructures::DepositSpecificationPaymentType>{{Id(kUnit), "never"}}));
  }
  // First round: the single payment type is present without an id. Second round: a good listed
  // entry is followed by a bad one. Either way the whole configuration fails with one report.
  for (const bool single : {true, false}) {
    msg::DepositSpecificationConfig m;
    m.set_enabled(true);
    if (single) {
      // In protobuf the mutable accessor alone marks the sub-message as present. Presence decides,
      // not content: the first block leaves it absent and converts.
      m.mutable_deposit_specification_payment_type();  // present with an empty id
    } else {
      m.add_payment_types_to_show_at_closing()->set_payment_type_id(kUnit);
      // Contrast with the printer's subcategories, where "bad" turns into the zero id: here it
      // fails the conversion even though the entry before it is valid.
      m.add_payment_types_to_show_at_closing()->set_payment_type_id("bad");
    }
    test_support::ReportCollector reports;
    auto got = ConvertDepositSpecificationConfig(platform::Context(), m);
    ASSERT_FALSE(got) << single;
    EXPECT_EQ(got.error().Message(), kInvalidId);
    EXPECT_EQ(reports.Count(), 1u) << single;
  }
}

// A counter gets its id during the conversion, so converting the same message twice gives two
// records that differ in the id alone. Ids of counters therefore cannot be used to recognise a
// counter that was converted before.
TEST(ConvertCounters, EveryConversionGivesAFreshId) {
  msg::Counter m;
  m.set_value(17);
  m.set_type(2);
  m.set_key("racun");
  m.set_year("2024");
  const auto a = ConvertCounter(platform::Context(), m);
  const auto b = ConvertCounter(platform::Context(), m);
  EXPECT_NE(a.ID, b.ID);
  EXPECT_FALSE(a.ID.IsZero());
  // The id cannot be predicted, so both sides carry the zero id and the comparison covers the
  // remaining four fields.
  EXPECT_EQ((DataStructures::Counter{platform::ObjectId(), a.Value, a.Type, a.Key, a.Year}),
            (DataStructures::Counter{platform::ObjectId(), 17, 2, "racun", "2024"}));
  // With the id of a put in, b's fields must rebuild a exactly, so nothing but the id changed
  // between the two calls.
  EXPECT_EQ((DataStructures::Counter{a.ID, b.Value, b.Type, b.Key, b.Year}), a);

  DataConversion::Repeated<msg::Counter> none;
  // No counters give an empty list, not a null one.
  EXPECT_FALSE(ConvertCounters(platform::Context(), none).IsNull());
  DataConversion::Repeated<msg::Counter> two;
  *two.Add() = m;
  *two.Add() = m;
  const auto list = ConvertCounters(platform::Context(), two);
  ASSERT_EQ(list.size(), 2u);
  // Fresh ids hold inside one list as well: the same message added twice ends up with two ids.
  EXPECT_NE(list[0].ID, list[1].ID);
}

// A logo carries two ids of different kinds: its own id is free text and is copied as it stands,
// while the logo id must be readable. A printer may have an empty logo id, a logo may not.
TEST(ConvertLogos, IdStaysTextAndLogoIdIsRequired) {
  msg::Logo m;
  m.set_id("logo-small");
  m.set_logo_id(kLogo);
  m.set_name("znak");
  m.set_image_base64("iVBORw0KGgo=");
  m.set_size(2);
  auto got = ConvertLogo(platform::Context(), m);
  ASSERT_TRUE(got);
  // The record puts the image and the size before the name, unlike the setters above.
  EXPECT_EQ(*got, (DataStructures::Logo{"logo-small", Id(kLogo), "iVBORw0KGgo=", 2, "znak"}));

  DataConversion::Repeated<msg::Logo> logos;
  *logos.Add() = m;
  // Its logo id is empty, so the list stops at the second entry. The third is a valid copy of the
  // first, yet it must stay a default record.
  logos.Add()->set_logo_id("");
  *logos.Add() = m;
  test_support::ReportCollector reports;
  auto list = ConvertLogos(platform::Context(), logos);
  EXPECT_EQ(list.Err.Message(), kInvalidId);
  ASSERT_EQ(list.Value.size(), 3u);
  EXPECT_EQ(list.Value[0], *got);
  EXPECT_EQ(list.Value[2], DataStructures::Logo{});
  EXPECT_EQ(reports.Count(), 1u);
}

// Takes no context and makes no report, so the returned error is the only sign of a failure. The
// tax group follows the rule of presence: absent is accepted and stays absent, present needs a
// readable id.
TEST(ConvertTipConfiguration, PaymentTypeRequiredSilentlyAndTaxGroupOptional) {
  {
    msg::Tip m;
    test_support::ReportCollector reports;
    auto got = ConvertTipConfiguration(m);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Message(), kInvalidId);
    EXPECT_EQ(reports.Count(), 0u);
  }
  {
    msg::Tip m;
    m.set_automatic_payment_type_id(kPaymentType);
    auto got = ConvertTipConfiguration(m);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->VATGroup);
    EXPECT_FALSE(got->TipsArray.IsNull()) << "no intervals: an empty list";
  }
  {
    msg::Tip m;
    m.set_automatic_payment_type_id(kPaymentType);
    // Two characters instead of 24, so the group is present with an unreadable id and the whole
    // configuration fails.
    m.mutable_vat_group()->set_id("22");
    auto got = ConvertTipConfiguration(m);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Message(), kInvalidId);
  }
}

// Covers a full message with one filled interval and one empty interval.
TEST(ConvertTipConfiguration, CopiesFieldsAndIntervals) {
  msg::Tip m;
  m.set_enabled(true);
  m.set_manual_input(true);
  m.set_advance_input(true);
  m.set_automatic_tips(true);
  m.set_tip_included_as_product(true);
  m.set_automatic_payment_type_id(kPaymentType);
  m.mutable_vat_group()->set_id(kUnit);
  m.mutable_vat_group()->set_name("22 %");
  // Comes back as 2200, with no scaling on the way.
  m.mutable_vat_group()->set_percentage(2200);
  m.set_name("Napitnina");
  auto* interval = m.add_tips_array();
  interval->set_from(0);
  interval->set_to(5000000);
  interval->set_input_type(1);
  interval->set_display_both_types(true);
  interval->add_tips(500);
  interval->add_tips(1000);
  // A second interval with nothing set. It must still appear in the result, with an empty and not
  // a null list of tips.
  m.add_tips_array();
  auto got = ConvertTipConfiguration(m);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->Enabled && got->ManualInput && got->AdvanceInput && got->AutomaticTips && got->TipIncludedAsProduct);
  EXPECT_EQ(got->AutomaticPaymentTypeId, Id(kPaymentType));
  EXPECT_EQ(got->VATGroup, (DataStructures::VATGroup{Id(kUnit), "22 %", 2200}));
  EXPECT_EQ(got->Name, "Napitnina");
  ASSERT_EQ(got->TipsArray.size(), 2u);
  EXPECT_EQ(got->TipsArray[0], (DataStructures::IntervalConfig{0, 5000000, 1, true, {500, 1000}}));
  EXPECT_FALSE(got->TipsArray[1].Tips.IsNull()) << "an interval without tips has an empty list";
}

}  // namespace
}  // namespace TarnoGrpcToStruct::register_configuration_test
