/*
 * Checks the premises converters by filling protobuf messages by hand, converting them under a
 * default context and comparing the records. A ReportCollector created before the call under test
 * counts the error reports, so the tests pin down who reports a failure and how often, as well as
 * what is returned. Bad input is mostly a message left without an id, since an empty id fails to
 * parse just like a malformed one.
 */
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/premises_notices.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/support/reports.h"
#include "testing/support/values.h"

namespace TarnoGrpcToStruct::premises_notices_test {
namespace {

namespace msg = TarnoEndpointAPI_gRPC;
using test_support::Id;

// The exact error text is compared, so a change of wording in the id parser breaks these tests.
constexpr std::string_view kInvalidId = "the provided hex string is not a valid ObjectID";
// Valid ids that differ in their last digit. Tests also use them for other kinds of record, kRoom
// as a warehouse id for instance, so the names do not tie a value to a type.
const std::string kRoom = "65f000000000000000000d01";
const std::string kTable = "65f000000000000000000d02";
const std::string kNotice = "65f000000000000000000d03";
const std::string kFile1 = "65f000000000000000000d04";
const std::string kFile2 = "65f000000000000000000d05";
const std::string kEmployee = "65f000000000000000000d06";

TEST(ConvertRooms, ATableWithoutIdFailsThePremisesWithOneReport) {
  DataConversion::Repeated<msg::Room> rooms;
  auto* room = rooms.Add();
  room->set_id(kRoom);
  room->add_tables()->set_id(kTable);
  // This table gets no id, so ConvertTable reports it and the error climbs through ConvertTables
  // and ConvertRoom to the list unchanged.
  room->add_tables();
  test_support::ReportCollector reports;
  auto got = ConvertRooms(platform::Context(), rooms);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  EXPECT_EQ(reports.Count(), 1u) << "the table reports; the room and the list do not again";
}

TEST(ConvertRoom, CopiesTablesKeepingFractions) {
  msg::Room m;
  m.set_id(kRoom);
  m.set_name("Terasa");
  m.set_order_index(2);
  auto* t = m.add_tables();
  t->set_id(kTable);
  t->set_name("T1");
  t->set_shape_type(1);
  t->add_chairs(4);
  t->add_chairs(2);
  // The fractions used here have exact binary forms, so plain equality is reliable below, while
  // rounding to whole numbers would show: 12.5 could not survive it.
  t->set_x(12.5);
  t->set_y(0.25);
  t->set_x_size(80.75);
  t->set_y_size(60.125);
  t->set_r(1.5);
  t->set_hidden(true);
  t->set_color("#aabbcc");
  t->set_angle(45);
  // Has no chairs, for the null or empty check below. Repeating the room's id does no harm, since
  // ids are not compared with each other.
  m.add_tables()->set_id(kRoom);
  auto got = ConvertRoom(platform::Context(), m);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Id, Id(kRoom));
  EXPECT_EQ(got->Name, "Terasa");
  EXPECT_EQ(got->OrderIndex, 2);
  ASSERT_EQ(got->Tables.size(), 2u);
  EXPECT_EQ(got->Tables[0], (DataStructures::Table{Id(kTable), "T1", 1, {4, 2}, 12.5, 0.25, 80.75, 60.125, 1.5, true,
                                                    "#aabbcc", 45}));
  EXPECT_FALSE(got->Tables[1].Chairs.IsNull()) << "no chairs: an empty list";

  // Just the room's id is emptied and both tables stay valid, so the single report must come from
  // the room itself.
  m.set_id("");
  test_support::ReportCollector reports;
  EXPECT_FALSE(ConvertRoom(platform::Context(), m));
  EXPECT_EQ(reports.Count(), 1u);
}

TEST(ConvertHotelRoom, HotelKeysAreNotParsed) {
  msg::HotelRoom m;
  m.set_id(kRoom);
  m.set_room_id("101");
  m.set_premise_name("Hotel");
  m.set_room_name("Soba 101");
  m.set_account_id("ACC-9");
  // Counts across both halves of the test: 0 after the good room shows that neither "101" nor
  // "ACC-9" was parsed, then 1 in total after the list whose second room has no id.
  test_support::ReportCollector reports;
  auto got = ConvertHotelRoom(platform::Context(), m);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (DataStructures::HotelRoom{Id(kRoom), "101", "Hotel", "Soba 101", "ACC-9"}));
  EXPECT_EQ(reports.Count(), 0u);

  DataConversion::Repeated<msg::HotelRoom> rooms;
  *rooms.Add() = m;
  rooms.Add()->set_room_id("102");
  auto list = ConvertHotelRooms(platform::Context(), rooms);
  EXPECT_EQ(list.Err.Message(), kInvalidId);
  EXPECT_EQ(reports.Count(), 1u);
}

// The smallest notice that converts, as the id is the one required field. Each test adds what it
// needs.
msg::CashRegisterNotice validNotice() {
  msg::CashRegisterNotice n;
  n.set_id(kNotice);
  return n;
}

TEST(ConvertCashRegisterNotice, ZeroLeavesATimeUnset) {
  auto m = validNotice();
  m.set_visible_from(0);
  // Ends in 500 milliseconds, so a conversion through whole seconds would lose half a second and
  // fail the comparison below.
  m.set_visible_to(1709629200500);
  m.set_created_at(0);
  auto got = ConvertCashRegisterNotice(platform::Context(), m);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->VisibleFrom.IsZero());
  EXPECT_TRUE(got->ModificationInfo.CreatedAt.IsZero());
  EXPECT_EQ(got->VisibleTo, platform::Time::UnixMilli(1709629200500));
  EXPECT_EQ(got->VisibleTo.Location(), platform::Zone::Local());
}

TEST(ConvertCashRegisterNotice, Creator) {
  // An empty author and an unreadable one both leave the zero id, so the report count tells them
  // apart: 0 for "", which is not parsed at all, and 1 for "Ana".
  struct Case {
    std::string createdBy;
    platform::ObjectId want;
    std::size_t wantReports;
  } cases[] = {
      {"", platform::ObjectId(), 0},
      {kEmployee, Id(kEmployee), 0},
      {"Ana", platform::ObjectId(), 1},
  };
  for (const auto& c : cases) {
    auto m = validNotice();
    m.set_created_by(c.createdBy);
    // A new collector for each case keeps the counts from adding up.
    test_support::ReportCollector reports;
    auto got = ConvertCashRegisterNotice(platform::Context(), m);
    ASSERT_TRUE(got) << c.createdBy;
    EXPECT_EQ(got->ModificationInfo.CreatedBy, c.want) << c.createdBy;
    EXPECT_EQ(reports.Count(), c.wantReports) << c.createdBy;
  }
}

TEST(ConvertCashRegisterNotice, CopiesFieldsAndFilesInStep) {
  auto m = validNotice();
  m.set_title("Sestanek");
  m.add_tag_ids(kFile1);
  m.add_business_unit_ids(kRoom);
  // Expected back as a zero id in second place, not dropped, with the notice still converted.
  m.add_business_unit_ids("x");
  m.add_permission_ids(kTable);
  m.set_visible(true);
  m.set_content("Jutri ob 8h");
  auto* tag = m.add_tags();
  // Would fail if parsed as an id. The one report expected below is already accounted for by "x",
  // so a second would show that this text was parsed.
  tag->set_id("tag-not-an-id");
  tag->set_text("Nujno");
  tag->set_color("red");
  m.set_created_by_name("Ana");
  // Two files are needed to show that Files and AttachmentIds keep the same order.
  for (const auto& id : {kFile1, kFile2}) {
    auto* f = m.add_files();
    f->set_id(id);
    f->set_display_name("datoteka " + id);
    f->set_minio_object("obj/" + id);
    f->set_extension("pdf");
    f->set_content_type("application/pdf");
    f->set_file_size(1024);
  }
  test_support::ReportCollector reports;
  auto got = ConvertCashRegisterNotice(platform::Context(), m);
  ASSERT_TRUE(got) << got.error().Message();
  EXPECT_EQ(reports.Count(), 1u) << "the bad business unit id, plainly";
  EXPECT_EQ(got->Title, "Sestanek");
  EXPECT_EQ(got->TagIds, (platform::List<platform::ObjectId>{Id(kFile1)}));
  EXPECT_EQ(got->BusinessUnitIds, (platform::List<platform::ObjectId>{Id(kRoom), platform::ObjectId()}));
  EXPECT_EQ(got->PermissionIds, (platform::List<platform::ObjectId>{Id(kTable)}));
  EXPECT_TRUE(got->Visible);
  EXPECT_EQ(got->Content, "Jutri ob 8h");
  EXPECT_EQ(got->Tags, (platform::List<DataStructures::NoticeTag>{{"tag-not-an-id", "Nujno", "red"}}));
  EXPECT_EQ(got->CreatedByName, "Ana");
  EXPECT_EQ(got->AttachmentIds, (platform::List<platform::ObjectId>{Id(kFile1), Id(kFile2)}));
  ASSERT_EQ(got->Files.size(), 2u);
  EXPECT_EQ(got->Files[1].Id, Id(kFile2));
  EXPECT_EQ(got->Files[1].MinioObject, "obj/" + kFile2);
  EXPECT_EQ(got->Files[1].FileSize, 1024);
  EXPECT_TRUE(got->ClientId.IsZero());
}

TEST(ConvertCashRegisterNotices, AFailingFileFailsTheWholeListWithNoList) {
  msg::CashRegisterNotices notices;
  *notices.add_notices() = validNotice();
  auto* bad = notices.add_notices();
  *bad = validNotice();
  // One good file, then one without an id: the good file and the valid first notice must both be
  // lost with it.
  bad->add_files()->set_id(kFile1);
  bad->add_files();
  test_support::ReportCollector reports;
  auto got = ConvertCashRegisterNotices(platform::Context(), &notices);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().Message(), kInvalidId);
  EXPECT_EQ(reports.Count(), 1u) << "the file reports; the notice does not again";

  // A missing message counts as success, and its list must be present, not null.
  auto absent = ConvertCashRegisterNotices(platform::Context(), nullptr);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->IsNull());
  EXPECT_TRUE(absent->empty());
}

TEST(ConvertWarehouses, AFailingWarehouseIsReportedTwice) {
  DataConversion::Repeated<msg::Warehouse> warehouses;
  auto* first = warehouses.Add();
  first->set_id(kRoom);
  first->set_name("Glavno");
  warehouses.Add()->set_name("Brez id");
  test_support::ReportCollector reports;
  auto got = ConvertWarehouses(platform::Context(), warehouses);
  EXPECT_EQ(got.Err.Message(), kInvalidId);
  // The size is 2 although the second warehouse failed, so the size says nothing about success;
  // Err has to be checked.
  ASSERT_EQ(got.Value.size(), 2u);
  EXPECT_EQ(got.Value[0], (DataStructures::Warehouse{Id(kRoom), "Glavno"}));
  // The first message comes from ConvertWarehouse, the second from ConvertWarehouses.
  EXPECT_EQ(reports.Messages(), (std::vector<std::string>{std::string(kInvalidId), std::string(kInvalidId)}));
}

TEST(ConvertWarehouseStocks, CopiesGroupsAndItems) {
  DataConversion::Repeated<msg::StockGroup> groups;
  auto* g = groups.Add();
  g->set_name("Pijače");
  auto* item = g->add_stock_items();
  item->set_product_code("P1");
  item->set_product_name("Voda");
  // A large negative amount shows that the sign and size pass through and nothing is clamped at
  // zero.
  item->set_stock(-3000000);
  item->set_unit("kos");
  groups.Add()->set_name("Prazno");
  auto got = ConvertWarehouseStocks(platform::Context(), groups);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0], (DataStructures::StockGroup{"Pijače", {{"P1", "Voda", -3000000, "kos"}}}));
  EXPECT_FALSE((*got)[1].Items.IsNull()) << "a group without items has an empty list";
}

TEST(ConvertUjpRecipients, CopyElevenTexts) {
  DataConversion::Repeated<msg::UjpRecipient> recipients;
  auto* r = recipients.Add();
  // Each text is different, so two fields swapped in the positional return would show up; equal
  // texts would hide it.
  r->set_tax_id("1");
  r->set_ident_no("2");
  r->set_prorup_ident("3");
  r->set_name("4");
  r->set_address("5");
  r->set_city("6");
  r->set_country("7");
  r->set_account_no("8");
  r->set_payment_bic("9");
  r->set_recipient_bic("10");
  r->set_rec_type("11");
  const auto got = ConvertUjpRecipients(platform::Context(), recipients);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (DataStructures::UjpRecipient{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
  // An empty message must give the default record, which shows that the conversion adds no values
  // of its own.
  EXPECT_EQ(ConvertUjpRecipient(msg::UjpRecipient::default_instance()), DataStructures::UjpRecipient{});
}

}  // namespace
}  // namespace TarnoGrpcToStruct::premises_notices_test
