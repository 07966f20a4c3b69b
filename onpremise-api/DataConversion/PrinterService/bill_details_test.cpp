/*
 * Checks the bill conversion field by field with two bills. The first fills every part of the
 * message, including a line whose adder is unknown and which was never printed; the second has no
 * note, buyer or lines. Inputs are chosen so that values from different sources differ, which
 * makes a mix-up of author, creator, adder and deleter visible.
 */
#include "onpremise-api/DataConversion/PrinterService/bill_details.h"

#include <gtest/gtest.h>

#include "testing/support/values.h"

namespace PrinterService {
namespace {

using test_support::At;
using test_support::Id;

// Builds a line where only name, quantity and adder vary. The total stays 4'500'000 whatever the
// quantity, which is fine because the converter copies totals instead of multiplying. The printed
// flag and its time are left for the caller to set.
DataStructures::OrderProducts line(std::string name, std::int64_t qty, const platform::ObjectId& addedBy) {
  DataStructures::OrderProducts p;
  p.Product.Name = std::move(name);
  p.Quantity = qty;
  p.Price = 2'500'000;
  p.Discount = 1000;
  p.TotalPrice = 4'500'000;
  p.Timestamp = At("2024-06-15T10:00:00Z");
  p.AddedByEmployee = addedBy;
  p.Notes = "brez ledu";
  return p;
}

TEST(ConvertBillDetailsTest, FillsHeaderLinesDeletedLinesAndIngredients) {
  const auto ana = Id("0000000000000000000000e1");
  DataStructures::OrderBill bill;
  bill.Timestamp = At("2024-06-15T09:30:00Z");
  bill.Discount = 500;
  bill.TotalPrice = 9'000'000;
  bill.BillNote = DataStructures::BillNote{"title", "za s seboj"};
  bill.Buyer.emplace();
  bill.Buyer->Name = "Podjetje d.o.o.";
  auto printed = line("Kava", 200, ana);
  printed.Printed = true;
  printed.PrintedChangeTimestamp = At("2024-06-15T10:05:00Z");
  // The second line's adder, ending in ff, is deliberately left out of the employees map below,
  // and its printed time stays unset.
  bill.Products = {printed, line("Čaj", 100, Id("0000000000000000000000ff"))};

  DataStructures::DeletedProduct deleted;
  deleted.Employee.Name = "Bor";
  // The deleted line was added by Ana but removed by Bor, so the expected name Bor proves that the
  // deletion record is used and not the adder.
  deleted.Product = line("Sok", 300, ana);
  deleted.DeletedTime = At("2024-06-15T11:00:00Z");

  const std::map<std::string, std::string> employees{{ana.Hex(), "Ana"}};
  const platform::List<DataStructures::BillDetailsIngredient> ingredients{{"Mleko", "Mlečni", 15, "L"}};
  // The table's opening time is passed as ready Unix seconds (08:26:40 UTC on the bill's day) and
  // must come out unchanged, unlike the bill's own time, which the converter turns into seconds.
  const auto details =
      ConvertBillDetails(bill, {deleted}, "Pri Lipi", "Miza 4", 1718440000, "Ana", "Cene", employees, ingredients);

  EXPECT_EQ(details.author(), "Cene");
  const auto& h = details.header();
  EXPECT_EQ(h.created_at_timestamp(), At("2024-06-15T09:30:00Z").Unix());
  EXPECT_EQ(h.discount(), 500);
  EXPECT_EQ(h.notes(), "za s seboj");
  EXPECT_EQ(h.total_price(), 9'000'000);
  EXPECT_EQ(h.business_unit_name(), "Pri Lipi");
  EXPECT_EQ(h.table_name(), "Miza 4");
  EXPECT_EQ(h.table_opened_at_timestamp(), 1718440000);
  EXPECT_EQ(h.created_by_employee_name(), "Ana");
  EXPECT_EQ(h.buyer_name(), "Podjetje d.o.o.");

  ASSERT_EQ(details.items_size(), 2);
  const auto& first = details.items(0);
  EXPECT_EQ(first.product_name(), "Kava");
  EXPECT_EQ(first.quantity(), 200);
  EXPECT_EQ(first.price(), 2'500'000);
  EXPECT_EQ(first.discount(), 1000);
  EXPECT_EQ(first.total_price(), 4'500'000);
  EXPECT_EQ(first.added_at_timestamp(), At("2024-06-15T10:00:00Z").Unix());
  EXPECT_EQ(first.employee_name(), "Ana");
  EXPECT_TRUE(first.printed());
  EXPECT_EQ(first.printed_timestamp(), At("2024-06-15T10:05:00Z").Unix());
  EXPECT_EQ(first.notes(), "brez ledu");
  // An adder the map lacks and a change never printed give an empty name and 0.
  EXPECT_EQ(details.items(1).product_name(), "Čaj");
  EXPECT_EQ(details.items(1).employee_name(), "");
  EXPECT_EQ(details.items(1).printed_timestamp(), 0);

  ASSERT_EQ(details.deleted_items_size(), 1);
  const auto& gone = details.deleted_items(0);
  // The deleted line goes to its own list, so the item count above stays at two.
  EXPECT_EQ(gone.product_name(), "Sok");
  EXPECT_EQ(gone.quantity(), 300);
  EXPECT_EQ(gone.total_price(), 4'500'000);
  EXPECT_EQ(gone.deleted_at_timestamp(), At("2024-06-15T11:00:00Z").Unix());
  EXPECT_EQ(gone.employee_name(), "Bor");

  ASSERT_EQ(details.ingredients_size(), 1);
  EXPECT_EQ(details.ingredients(0).name(), "Mleko");
  EXPECT_EQ(details.ingredients(0).category_name(), "Mlečni");
  EXPECT_EQ(details.ingredients(0).total_quantity(), 15);
  EXPECT_EQ(details.ingredients(0).packaging_unit(), "L");
}

// Leaves the optional note and buyer unset and passes empty lists and an empty map. The header
// must still be present, with empty strings for the missing parts, and no list may gain a
// placeholder entry.
TEST(ConvertBillDetailsTest, BillWithoutNoteBuyerOrLinesKeepsTheHeader) {
  DataStructures::OrderBill bill;
  bill.TotalPrice = 0;
  const auto details = ConvertBillDetails(bill, {}, "Pri Lipi", "", 0, "", "Cene", {}, {});
  EXPECT_TRUE(details.has_header());
  EXPECT_EQ(details.header().notes(), "");
  EXPECT_EQ(details.header().buyer_name(), "");
  EXPECT_EQ(details.header().business_unit_name(), "Pri Lipi");
  EXPECT_EQ(details.items_size(), 0);
  EXPECT_EQ(details.deleted_items_size(), 0);
  EXPECT_EQ(details.ingredients_size(), 0);
}

}  // namespace
}  // namespace PrinterService
