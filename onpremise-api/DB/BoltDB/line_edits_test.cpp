// Single-bill edits of lines, packaging lines and bill-level fields, and the matching of joinable lines.
#include <functional>

#include "onpremise-api/DB/BoltDB/open_bills_test_fixture.h"
#include "onpremise-api/DB/BoltDB/records.h"

namespace BoltDB {
namespace {

using DataStructures::AdditionalOrderOption;
using DataStructures::OrderBill;
using DataStructures::OrderProducts;
using DataStructures::ProductOrderOptionBill;
using platform::List;
using platform::Result;
using platform::Time;
using test_support::Id;

using Edit = std::function<Result<OrderBill>(BoltDB&, const platform::Context&, const std::string& bill,
                                             const std::string& line)>;

class LineEditsTest : public OpenBillsTest {
 protected:
  // The original price equals the price, so the option is undiscounted. The total follows from the
  // quantity: 2 at 500000 gives 1000000.
  static ProductOrderOptionBill Option(const char* id, std::int64_t quantity, std::int64_t price = 500000) {
    ProductOrderOptionBill option;
    option.ProductId = Id(id);
    option.Name = "Med";
    option.Quantity = quantity;
    option.Price = price;
    option.OriginalPrice = price;
    option.TotalPrice = price * quantity;
    return option;
  }

  // A bill whose lines carry an old stamp, so that a stamp that moved is visible.
  OrderBill Prepared(List<OrderProducts> lines, List<OrderProducts> packaging = {}) {
    OrderBill bill = Bill("b", t1_, std::move(lines));
    bill.ReturnablePackagingItems = std::move(packaging);
    // A stamp this far in the past is lower than any the store sets during a test, so comparing
    // with it tells a stamped line or bill from an untouched one.
    bill.LastEditTimestamp = Time::Unix(100);
    for (auto& line : bill.Products) line.LastEditTimestamp = Time::Unix(100);
    for (auto& line : bill.ReturnablePackagingItems) line.LastEditTimestamp = Time::Unix(100);
    // Tests call this repeatedly with the same bill UUID, each time to start again from a known
    // bill. The check is an EXPECT because the function returns a value.
    EXPECT_TRUE(db_->CreateBill(ctx_, bill));
    return bill;
  }

  const char* kOptA = "65e1a00000000000000000c1";
  const char* kOptB = "65e1a00000000000000000c2";
};

// Each edit with the line it changes as it should look afterwards (without the stamps).
TEST_F(LineEditsTest, EachEditChangesTheFirstLineWithTheUuidAndStampsIt) {
  DataStructures::CourseMenu course;
  course.Name = "Glavna jed";
  // `edit` calls the store, and `want` makes the expected change on a copy of the line. Anything
  // `want` does not mention is thereby expected to stay the same.
  struct Case {
    const char* name;
    Edit edit;
    std::function<void(OrderProducts&)> want;
  };
  const List<ProductOrderOptionBill> options{Option(kOptA, 1)};
  const List<AdditionalOrderOption> free{{"brez ledu", 1, {}}};
  // To cover another line edit, add a row here. The loop below gives it the checks for duplicates,
  // a missing line and a missing bill, and the expected number of reports grows with the table.
  const Case cases[] = {
      {"UpdateQtyOnBillItem", [](auto& db, auto& c, auto& b, auto& l) { return db.UpdateQtyOnBillItem(c, b, l, 350); },
       [](OrderProducts& l) { l.Quantity = 350; }},
      {"UpdateCourseMenuOnBillItem",
       [&](auto& db, auto& c, auto& b, auto& l) { return db.UpdateCourseMenuOnBillItem(c, b, l, course); },
       [&](OrderProducts& l) { l.CourseMenu = course; }},
      {"UpdateOrderOptionsOnItemBill",
       [&](auto& db, auto& c, auto& b, auto& l) { return db.UpdateOrderOptionsOnItemBill(c, b, l, options, free); },
       [&](OrderProducts& l) {
         l.SelectedOptions = options;
         l.AdditionalOrderOptions = free;
       }},
      {"UpdateAdditionalOrderOptionsOnItemBill",
       [&](auto& db, auto& c, auto& b, auto& l) { return db.UpdateAdditionalOrderOptionsOnItemBill(c, b, l, free); },
       [&](OrderProducts& l) { l.AdditionalOrderOptions = free; }},
      {"AddOptionToBillItem",
       [&](auto& db, auto& c, auto& b, auto& l) { return db.AddOptionToBillItem(c, b, l, options); },
       [&](OrderProducts& l) { l.SelectedOptions = options; }},
      {"UpdateProductNameOnBillItem",
       [](auto& db, auto& c, auto& b, auto& l) { return db.UpdateProductNameOnBillItem(c, b, l, "Kava <velika>"); },
       [](OrderProducts& l) { l.Product.Name = "Kava <velika>"; }},
      {"AddNoteToBillItem", [](auto& db, auto& c, auto& b, auto& l) { return db.AddNoteToBillItem(c, b, l, "vroče"); },
       [](OrderProducts& l) { l.Notes = "vroče"; }},
      {"DeleteNoteBillItem", [](auto& db, auto& c, auto& b, auto& l) { return db.DeleteNoteBillItem(c, b, l); },
       [](OrderProducts& l) { l.Notes.clear(); }},
      {"AddDiscountToBillItem",
       [](auto& db, auto& c, auto& b, auto& l) { return db.AddDiscountToBillItem(c, b, l, 1500, true, "predefined"); },
       [](OrderProducts& l) {
         l.Discount = 1500;
         l.DiscountCanBeTransferred = true;
         l.DiscountType = "predefined";
       }},
      {"DeleteDiscountBillItem", [](auto& db, auto& c, auto& b, auto& l) { return db.DeleteDiscountBillItem(c, b, l); },
       [](OrderProducts& l) {
         l.Discount = 0;
         l.DiscountCanBeTransferred = false;
         l.DiscountType.clear();
       }},
  };
  // The target starts with a note, a transferable discount and a course, so that an edit which
  // clears or replaces one of them has something to change.
  OrderProducts target = Line("dup", 100);
  target.Notes = "old note";
  target.Discount = 1000;
  target.DiscountCanBeTransferred = true;
  target.DiscountType = "max_discount";
  target.CourseMenu = DataStructures::CourseMenu{};
  for (const auto& c : cases) {
    // The same line is stored twice after an unrelated one, so an edit has to pick index 1 and
    // leave both neighbours alone. The bill is built anew for each case, so no edit sees the
    // result of another.
    const auto bill = Prepared({Line("first"), target, target});
    auto edited = c.edit(*db_, ctx_, "b", "dup");
    ASSERT_TRUE(edited) << c.name;
    // What the call answers has to be what was stored, stamps included.
    EXPECT_EQ(Stored("b"), *edited) << c.name;
    OrderProducts want = target;
    c.want(want);
    // Takes the bill's stamp as the expected line stamp, so the comparison below also checks that
    // both were given the same time.
    want.LastEditTimestamp = edited->LastEditTimestamp;
    EXPECT_GT(edited->LastEditTimestamp, Time::Unix(100)) << c.name;
    EXPECT_EQ(edited->Products[1], want) << c.name;
    EXPECT_EQ(edited->Products[0], bill.Products[0]) << c.name;
    EXPECT_EQ(edited->Products[2], bill.Products[2]) << c.name << ": only the first line with the UUID";
    EXPECT_EQ(edited->TotalPrice, bill.TotalPrice) << c.name << ": no total is recomputed";

    // A line that is not on the bill changes nothing but the bill's stamp.
    const auto before = Stored("b");
    // The comparison is made against the bill as the first edit left it, with only its stamp
    // allowed to differ. Success here shows that a missing line is not an error.
    auto missed = c.edit(*db_, ctx_, "b", "no-such-line");
    ASSERT_TRUE(missed) << c.name;
    OrderBill want2 = before;
    want2.LastEditTimestamp = missed->LastEditTimestamp;
    EXPECT_EQ(*missed, want2) << c.name;

    // A missing bill is an error, unlike a missing line.
    auto absent = c.edit(*db_, ctx_, "no-such-bill", "dup");
    EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound)) << c.name;
  }
  // Each case adds one report, from its call on the missing bill. The call with a missing line
  // adds none.
  EXPECT_EQ(reports_.Count(), std::size(cases)) << "every line edit reports not-found";
}

TEST_F(LineEditsTest, SummingQuantitiesPassesOverLinesAtOrBelowTheThreshold) {
  struct Case {
    std::int64_t start, qty, qtyType, want;
  };
  // The columns are start, qty, qtyType and want. The second row stays at 1 because 1 is not above
  // 1, and the fourth drops to -50 because the threshold looks at the quantity before the sum.
  const Case cases[] = {
      {100, -100, 1, 0}, {1, -100, 1, 1}, {250, -100, 1, 150}, {50, -100, 1, -50}, {100, 100, 0, 200}};
  for (const auto& c : cases) {
    Prepared({Line("l", c.start)});
    auto edited = db_->SumQtyOnBillItem(ctx_, "b", "l", c.qty, c.qtyType);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Products[0].Quantity, c.want) << c.start << " + " << c.qty << " above " << c.qtyType;
    // The line stamp should move exactly when the quantity did. Comparing want with start works as
    // the test for that because no row adds zero.
    EXPECT_EQ(edited->Products[0].LastEditTimestamp > Time::Unix(100), c.want != c.start);
  }
  // The first line above the threshold is taken, not the first with the UUID.
  Prepared({Line("l", 1), Line("l", 300)});
  auto edited = db_->SumQtyOnBillItem(ctx_, "b", "l", -100, 1);
  EXPECT_EQ(edited->Products[0].Quantity, 1);
  EXPECT_EQ(edited->Products[1].Quantity, 200);
}

TEST_F(LineEditsTest, OptionEditsFollowTheirOwnMatchingRules) {
  OrderProducts line = Line("l");
  // The id of A stands on two options around B, with quantities 1 and 3, so the edits that touch
  // one option can be told from those that touch each match.
  line.SelectedOptions = {Option(kOptA, 1), Option(kOptB, 2), Option(kOptA, 3)};

  Prepared({line});
  // The first A has 1, which is not above the threshold of 1, so the last one goes from 3 to 2.
  auto summed = db_->SumOptionQtyOnBillItem(ctx_, "b", "l", Id(kOptA), -1, 1);
  ASSERT_TRUE(summed);
  EXPECT_EQ(summed->Products[0].SelectedOptions[0].Quantity, 1);
  EXPECT_EQ(summed->Products[0].SelectedOptions[2].Quantity, 2) << "the first option above the threshold";
  EXPECT_GT(summed->Products[0].LastEditTimestamp, Time::Unix(100));

  Prepared({line});
  // B has 2, which is below the threshold of 5, so the sum finds no option to change.
  auto unchanged = db_->SumOptionQtyOnBillItem(ctx_, "b", "l", Id(kOptB), -1, 5);
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->Products[0].LastEditTimestamp, Time::Unix(100)) << "no option changed: no line stamp";
  EXPECT_GT(unchanged->LastEditTimestamp, Time::Unix(100));

  Prepared({line});
  auto set = db_->UpdateOptionQtyOnBillItem(ctx_, "b", "l", Id(kOptA), 7);
  EXPECT_EQ(set->Products[0].SelectedOptions[0].Quantity, 7);
  EXPECT_EQ(set->Products[0].SelectedOptions[1].Quantity, 2);
  EXPECT_EQ(set->Products[0].SelectedOptions[2].Quantity, 7) << "every option with the id";
  // The id belongs to none of the line's options.
  auto noOption = db_->UpdateOptionQtyOnBillItem(ctx_, "b", "l", Id("65e1a00000000000000000c3"), 1);
  EXPECT_GT(noOption->Products[0].LastEditTimestamp, Time::Unix(100)) << "a found line is stamped anyway";

  Prepared({line});
  // Both options of A go in one call, which leaves B alone on the line.
  auto deleted = db_->DeleteOptionBillItem(ctx_, "b", "l", Id(kOptA));
  ASSERT_EQ(deleted->Products[0].SelectedOptions.size(), 1u);
  EXPECT_EQ(deleted->Products[0].SelectedOptions[0].ProductId, Id(kOptB));
  deleted = db_->DeleteOptionBillItem(ctx_, "b", "l", Id(kOptB));
  // Looks at the stored text because a decoded list might not show the difference between an empty
  // array and null.
  EXPECT_NE(RawBill("b").find(R"("selected_options":[])"), std::string::npos) << "emptied, not null";

  auto matches = [&](std::int64_t price) {
    return *db_->CheckOptionsOnBillByIdAndPrice(ctx_, "b", "l", Id(kOptB), price);
  };
  // The first line with this UUID has no options, so a hit can only come from the second.
  Prepared({Line("l"), line});
  EXPECT_TRUE(matches(500000)) << "any line with the UUID counts";
  EXPECT_FALSE(matches(400000));
}

// The follow-up of an edit lands with it: what the reader finds stored is the finished bill, and a
// finish is optional on both edits that take one.
TEST_F(LineEditsTest, AFinishRunsOnTheEditedBillInsideTheSameWrite) {
  // Adds up quantities instead of prices, to keep the expected totals easy to follow.
  const DB::BillFinish total = [](OrderBill& bill) {
    bill.TotalPrice = 0;
    for (const auto& line : bill.Products) bill.TotalPrice += line.Quantity;
  };
  Prepared({Line("l")});
  auto raised = db_->UpdateQtyOnBillItem(ctx_, "b", "l", 700, total);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->TotalPrice, 700);
  // The finish sees the appended line: 700 from the first line and 300 from the new one make 1000.
  auto added = db_->AddItemToBill(ctx_, "b", Line("m", 300), total);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->TotalPrice, 1000);
  EXPECT_EQ(db_->GetBillById(ctx_, "b")->TotalPrice, 1000) << "stored as answered";
  // With a finish the total would have become 800, from 700 and 100. It stays at 1000, which also
  // shows that the finish argument is optional.
  EXPECT_EQ(db_->UpdateQtyOnBillItem(ctx_, "b", "m", 100)->TotalPrice, 1000) << "no finish: totals left as stored";
}

TEST_F(LineEditsTest, AddingAndRemovingLinesStampsOnlyTheBill) {
  OrderProducts printed = Line("p1");
  printed.Printed = true;
  Prepared({Line("only")}, {Line("crate")});
  // The new line has the UUID of the existing one but a quantity of 200, so the two can be told
  // apart after a removal.
  auto added = db_->AddItemToBill(ctx_, "b", Line("only", 200));
  ASSERT_TRUE(added);
  ASSERT_EQ(added->Products.size(), 2u) << "no search for an equal UUID";
  EXPECT_TRUE(added->Products[1].LastEditTimestamp.IsZero()) << "appended exactly as given";
  auto removed = db_->DeleteItemFromBill(ctx_, "b", "only");
  ASSERT_EQ(removed->Products.size(), 1u);
  // The line with 200 was appended second, so its survival shows that the first match was removed.
  EXPECT_EQ(removed->Products[0].Quantity, 200);
  // Removing the last line leaves the bill in place with an empty product array.
  removed = db_->DeleteItemFromBill(ctx_, "b", "only");
  EXPECT_NE(RawBill("b").find(R"("products":[])"), std::string::npos);

  OrderProducts printed2 = printed;
  printed2.ProductUUId = "p2";
  // Printed and unprinted lines alternate, so the check covers both the filtering and the order of
  // what is kept.
  Prepared({printed, Line("u1"), printed2, Line("u2")}, {Line("crate")});
  auto kept = db_->DeleteUnprintedItems(ctx_, "b");
  ASSERT_EQ(kept->Products.size(), 2u);
  EXPECT_EQ(kept->Products[0].ProductUUId, "p1");
  EXPECT_EQ(kept->Products[1].ProductUUId, "p2");
  EXPECT_EQ(kept->ReturnablePackagingItems.size(), 1u) << "packaging lines are not product lines";
  // With no printed line at all the edit still succeeds and stores an empty array.
  Prepared({Line("u1")});
  ASSERT_TRUE(db_->DeleteUnprintedItems(ctx_, "b"));
  EXPECT_NE(RawBill("b").find(R"("products":[])"), std::string::npos);
}

TEST_F(LineEditsTest, MatchingFindsOnlyLinesANewOrderCouldJoin) {
  // The searches below rely on this id, a price of 2000000, no discount and the name Kava being
  // what Line gives a line by default.
  const auto product = Id("65e1a0000000000000000001");
  OrderProducts withOptions = Line("with-options");
  withOptions.SelectedOptions = {Option(kOptA, 1)};
  OrderProducts plain = Line("plain");
  // The note and the free option differ from a bare line on purpose: they must not keep this line
  // from matching.
  plain.Notes = "notes are not compared";
  plain.AdditionalOrderOptions = {{"brez ledu", 1, {}}};
  // Each variant departs from the default line in one compared property, so a line that wrongly
  // matches points to the check that failed.
  auto variant = [&](const char* uuid, std::function<void(OrderProducts&)> change) {
    OrderProducts line = Line(uuid);
    change(line);
    return line;
  };
  // The line with options stands before the plain one, so the search without options has to pass
  // over it instead of taking the first equal product.
  Prepared({variant("printed", [](auto& l) { l.Printed = true; }),
            variant("transferable", [](auto& l) { l.DiscountCanBeTransferred = true; }),
            variant("dearer", [](auto& l) { l.OriginalPrice += 1; }),
            variant("discounted", [](auto& l) { l.Discount = 1; }),
            variant("renamed", [](auto& l) { l.Product.Name = "kava"; }),
            variant("other", [&](auto& l) { l.Product.Id = Id(kOptA); }), withOptions, plain});

  auto first = db_->CheckItemsOnBillByIdAndPrice(ctx_, "b", product, 2000000, 0, "Kava");
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((*first)->ProductUUId, "plain") << "the first equal line without options";
  auto all = db_->CheckItemsOnBillByIdPriceAndOptions(ctx_, "b", product, 2000000, 0, "Kava");
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0].ProductUUId, "with-options");
  EXPECT_EQ((*all)[1].ProductUUId, "plain");
  // The renamed line comes in besides the two found above, while the other five variants are still
  // kept out by their own differences.
  auto anyName = db_->CheckItemsOnBillByIdPriceAndOptions(ctx_, "b", product, 2000000, 0, "");
  EXPECT_EQ(anyName->size(), 3u) << "with no name given the renamed line joins";
  // No line has a price of 1. The call succeeds with an empty optional, so callers have to check
  // both the result and the optional.
  auto none = db_->CheckItemsOnBillByIdAndPrice(ctx_, "b", product, 1, 0, "");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_TRUE(db_->CheckItemsOnBillByIdPriceAndOptions(ctx_, "b", product, 1, 0, "")->empty());
  auto absent = db_->CheckItemsOnBillByIdAndPrice(ctx_, "nobody", product, 1, 0, "");
  EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound));
  // The one report belongs to the missing bill. Searches without a match report nothing.
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(LineEditsTest, PackagingLinesAreEditedApartFromProductLinesAndUnreported) {
  Prepared({Line("product")}, {Line("crate", 100), Line("bottle", 100)});
  // The UUID is on the bill, but on a product line, so the packaging lookup must not find it.
  auto product = db_->GetReturnablePackagingItemOnBillByUuid(ctx_, "b", "product");
  EXPECT_TRUE(!product && product.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(db_->GetReturnablePackagingItemOnBillByUuid(ctx_, "b", "crate")->Quantity, 100);

  // The threshold rule is the same as for product lines: 100 is above 0, so 100 is added and gives
  // 200.
  auto up = db_->SumQtyOnBillReturnablePackagingItem(ctx_, "b", "crate", 100, 0);
  EXPECT_EQ(up->ReturnablePackagingItems[0].Quantity, 200);
  EXPECT_GT(up->ReturnablePackagingItems[0].LastEditTimestamp, Time::Unix(100));
  EXPECT_EQ(up->Products, Stored("b").Products);
  auto down = db_->SumQtyOnBillReturnablePackagingItem(ctx_, "b", "bottle", -100, 1);
  EXPECT_EQ(down->ReturnablePackagingItems[1].Quantity, 0) << "100 is above 1";
  auto set = db_->UpdateQtyOnBillReturnablePackagingItem(ctx_, "b", "crate", 550);
  EXPECT_EQ(set->ReturnablePackagingItems[0].Quantity, 550);

  const auto before = Stored("b");
  // Three ways to hit no packaging line: a product's UUID for the update and for the removal, and
  // a threshold of 10000 that the crate's 550 does not pass.
  const std::function<Result<OrderBill>()> misses[] = {
      [&] { return db_->UpdateQtyOnBillReturnablePackagingItem(ctx_, "b", "product", 1); },
      [&] { return db_->SumQtyOnBillReturnablePackagingItem(ctx_, "b", "crate", 1, 10000); },
      [&] { return db_->DeleteReturnablePackagingItemFromBill(ctx_, "b", "product"); }};
  for (const auto& missed : misses) {
    auto edited = missed();
    ASSERT_TRUE(edited);
    OrderBill want = before;
    // Copying the stamp before comparing allows for the one difference expected, the bill's own
    // stamp.
    want.LastEditTimestamp = edited->LastEditTimestamp;
    EXPECT_EQ(*edited, want);
  }

  auto removed = db_->DeleteReturnablePackagingItemFromBill(ctx_, "b", "crate");
  ASSERT_EQ(removed->ReturnablePackagingItems.size(), 1u);
  EXPECT_EQ(removed->ReturnablePackagingItems[0].ProductUUId, "bottle");
  // The last packaging line is gone, and the list is stored as an empty array.
  removed = db_->DeleteReturnablePackagingItemFromBill(ctx_, "b", "bottle");
  EXPECT_NE(RawBill("b").find(R"("returnable_packaging_items":[])"), std::string::npos);

  OrderProducts fresh = Line("new", 300);
  // A stamp that the store would not set itself shows that replacing the list does not stamp its
  // lines.
  fresh.LastEditTimestamp = Time::Unix(5);
  auto replaced = db_->UpdateReturnablePackagingItemsOnBill(ctx_, "b", {fresh});
  EXPECT_EQ(replaced->ReturnablePackagingItems, List<OrderProducts>{fresh}) << "stored as given, stamps included";
  replaced = db_->UpdateReturnablePackagingItemsOnBill(ctx_, "b", List<OrderProducts>::Empty());
  EXPECT_TRUE(replaced->ReturnablePackagingItems.empty());
  // Replacing or emptying the packaging list leaves the product line in place.
  EXPECT_EQ(replaced->Products.size(), 1u);

  EXPECT_FALSE(db_->SumQtyOnBillReturnablePackagingItem(ctx_, "nobody", "crate", 1, 0));
  EXPECT_FALSE(db_->DeleteReturnablePackagingItemFromBill(ctx_, "nobody", "crate"));
  EXPECT_FALSE(db_->GetReturnablePackagingItemOnBillByUuid(ctx_, "nobody", "crate"));
  EXPECT_EQ(reports_.Count(), 0u) << "no packaging operation reports not-found";

  CloseStore();
  // An array is valid JSON but not a bill, so the record is found and then fails to decode. The
  // raw write is done between closing and reopening the store.
  Write([](platform::kv::Txn& tx) { return tx.GetBucket(kOpenTabs)->Put("b", "[]"); });
  Reopen();
  // The update fails without a report even for a broken record. The removal below fails on the
  // same record and does report it.
  EXPECT_FALSE(db_->UpdateQtyOnBillReturnablePackagingItem(ctx_, "b", "x", 1));
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_FALSE(db_->DeleteReturnablePackagingItemFromBill(ctx_, "b", "x"));
  EXPECT_EQ(reports_.Count(), 1u) << "removing a line reports a bill that does not decode";
}

TEST_F(LineEditsTest, BillLevelEditsChangeOneFieldAndStamp) {
  Prepared({Line("l")});
  DataStructures::BuyerOnBill buyer{Id(kOptA), "Novak d.o.o.", "Cesta 1", "SI", "SI123", 500, {}, "", 1};

  auto noted = db_->AddNoteToBill(ctx_, "b", {"12", "za s sabo"});
  ASSERT_TRUE(noted);
  EXPECT_EQ(noted->BillNote, (DataStructures::BillNote{"12", "za s sabo"}));
  OrderBill withFreeNote = *noted;
  // A bill has two separate notes: the free text in Notes and the titled BillNote. Both are filled
  // here so that deleting one can be seen to spare the other.
  withFreeNote.Notes = "free note";
  ASSERT_TRUE(db_->UpdateBill(ctx_, withFreeNote));
  auto unnoted = db_->DeleteNoteFromBill(ctx_, "b");
  EXPECT_EQ(unnoted->Notes, "");
  EXPECT_EQ(unnoted->BillNote, noted->BillNote) << "the titled note stays";

  auto noBuyer = db_->DeleteBuyerFromBill(ctx_, "b");
  ASSERT_TRUE(noBuyer) << "removing an absent buyer succeeds";
  // The bill is stamped even though there was no buyer to remove.
  EXPECT_GT(noBuyer->LastEditTimestamp, Time::Unix(100));
  // Without a buyer the key is left out of the stored text altogether.
  EXPECT_EQ(RawBill("b").find(R"("buyer")"), std::string::npos);
  ASSERT_TRUE(db_->AddBuyerToBill(ctx_, "b", buyer));
  auto other = buyer;
  other.TaxNumber = "SI999";
  other.Name = "Drugi";
  // The second buyer differs in name and tax number. Comparing the whole buyer shows that no field
  // of the first one is carried over.
  EXPECT_EQ(db_->AddBuyerToBill(ctx_, "b", other)->Buyer, other) << "replaced whole";

  EXPECT_EQ(db_->AddInvoiceNoteToBill(ctx_, "b", "PO 7")->InvoiceNote, "PO 7");
  // Puts a discount on the line as well as on the bill, so that removing the bill's discount can
  // be checked to leave the line's alone.
  ASSERT_TRUE(db_->AddDiscountToBillItem(ctx_, "b", "l", 1000, false, "modificator"));
  EXPECT_EQ(db_->AddDiscountToBill(ctx_, "b", 2000)->Discount, 2000);
  auto undiscounted = db_->DeleteDiscountBill(ctx_, "b");
  EXPECT_EQ(undiscounted->Discount, 0);
  EXPECT_EQ(undiscounted->Products[0].Discount, 1000) << "line discounts stay";
  auto absent = db_->AddDiscountToBill(ctx_, "nobody", 1);
  EXPECT_TRUE(!absent && absent.error().Is(InternalErrors::ErrNotFound));
  EXPECT_EQ(reports_.Count(), 1u);
}

TEST_F(LineEditsTest, BuyerRefreshesRewriteOnlyTheBillsOfTheBuyer) {
  const auto buyerId = Id(kOptA);
  DataStructures::BuyerOnBill onBill{buyerId, "Staro ime", "Stari naslov", "SI", "SI123", 500, {}, "info", 1};
  // Two bills belong to the buyer, one to another buyer and one to nobody, so the refresh has to
  // change several bills and also pass over bills for either reason.
  for (const char* uuid : {"mine-1", "mine-2", "other", "none"}) {
    OrderBill bill = Bill(uuid, t1_);
    bill.LastEditTimestamp = Time::Unix(100);
    if (std::string(uuid) != "none") bill.Buyer = onBill;
    // The other buyer has the same details and differs in id alone, which shows that bills are
    // matched by id and not by name or tax number.
    if (std::string(uuid) == "other") bill.Buyer->Id = Id(kOptB);
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
  }
  DataStructures::Buyer buyer;
  buyer.Id = buyerId;
  buyer.Name = "Novo ime";
  buyer.Address = "Nov naslov";
  buyer.TaxNumber = "SI999";
  ASSERT_TRUE(db_->UpdateBuyerOnBills(ctx_, buyer));
  for (const char* uuid : {"mine-1", "mine-2"}) {
    auto bill = Stored(uuid);
    EXPECT_EQ(bill.Buyer->Name, "Novo ime");
    EXPECT_EQ(bill.Buyer->Address, "Nov naslov");
    // The record passed in has the tax number SI999, yet the bill keeps the one it was issued
    // with.
    EXPECT_EQ(bill.Buyer->TaxNumber, "SI123") << "only name and address change";
    EXPECT_GT(bill.LastEditTimestamp, Time::Unix(100));
  }
  // An unchanged stamp shows that these bills were not edited at all, not merely that their buyer
  // looks the same.
  EXPECT_EQ(Stored("other").LastEditTimestamp, Time::Unix(100));
  EXPECT_EQ(Stored("none").LastEditTimestamp, Time::Unix(100));

  // From the stored buyer records: the other buyer is not stored, so its bill stays as it was.
  buyer.Name = "Iz zapisa";
  CloseStore();
  Write([&](platform::kv::Txn& tx) {
    auto buyers = tx.GetBucket(kBuyers);
    // The record is stored under the hex text of the buyer's id.
    return putRecord(*buyers, buyerId.Hex(), buyer);
  });
  Reopen();
  // This call takes no buyer and works from the stored records instead. The new name therefore has
  // to come from the record just written, not from the variable.
  ASSERT_TRUE(db_->UpdateBuyersOnBills(ctx_));
  EXPECT_EQ(Stored("mine-1").Buyer->Name, "Iz zapisa");
  EXPECT_EQ(Stored("other").Buyer->Name, "Staro ime");
  EXPECT_EQ(Stored("other").LastEditTimestamp, Time::Unix(100));

  // One buyer record that does not decode leaves every bill as it was.
  CloseStore();
  // The name is a number where text is expected, so the JSON parses but the record does not decode
  // as a buyer.
  Write([&](platform::kv::Txn& tx) { return tx.GetBucket(kBuyers)->Put(buyerId.Hex(), R"({"name":1})"); });
  Reopen();
  const auto before = Stored("mine-2");
  EXPECT_FALSE(db_->UpdateBuyersOnBills(ctx_));
  // The whole bill is compared, stamp included, so the failed refresh must not have written it.
  EXPECT_EQ(Stored("mine-2"), before);
  // The single report is from the failed refresh. The two successful ones before it added none.
  EXPECT_EQ(reports_.Count(), 1u);
}

}  // namespace
}  // namespace BoltDB
