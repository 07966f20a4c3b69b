/*
 * Exercises the product side of the catalogue store through its public calls: the tests write
 * lists with the Create methods and check what the readers return. Small builders make records
 * with fixed ids and names, so most expectations can compare lists of names in order. The store,
 * the context and the report log come from the fixture, and reports_ is checked beside the results
 * because some failures are reported and others only returned. The last test also writes a raw
 * value past the store to reach the decode failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "onpremise-api/DB/BoltDB/catalogue_fixture.h"
#include "onpremise-api/DB/BoltDB/names.h"
#include "testing/support/values.h"

namespace BoltDB {
namespace {

using catalogue_testing::Names;
using DataStructures::DisplayGroup;
using DataStructures::OrderOptionGroup;
using DataStructures::OrderOptionItem;
using DataStructures::Product;
using DataStructures::ProductDisplayGroup;
using DataStructures::SupergroupDisplayGroup;
using platform::List;
using platform::ObjectId;
using test_support::Id;

Product ProductWith(std::string_view id, std::string name, std::string barcode = "", bool disabled = false) {
  Product p;
  p.Id = Id(id);
  p.Name = std::move(name);
  p.Barcode = std::move(barcode);
  p.Disabled = disabled;
  return p;
}

OrderOptionGroup Options(std::initializer_list<std::pair<std::string, bool>> items) {
  OrderOptionGroup g;
  g.Id = Id("0c0000000000000000000001");
  g.OrderOptionItems = List<OrderOptionItem>::Empty();
  for (const auto& [name, disabled] : items) {
    OrderOptionItem item;
    item.Name = name;
    item.Disabled = disabled;
    g.OrderOptionItems.push_back(item);
  }
  return g;
}

// Each entry gets the same three options with the disabled one in the middle, so a filtered read
// must give small, large and an unfiltered one small, sold out, large.
ProductDisplayGroup Entry(std::string_view id, std::string name, bool disabled = false) {
  ProductDisplayGroup e;
  e.Id = Id(id);
  e.Name = std::move(name);
  e.Disabled = disabled;
  e.OrderOptionGroups = {Options({{"small", false}, {"sold out", true}, {"large", false}})};
  return e;
}

DisplayGroup Group(std::string_view id, std::string name, std::int64_t orderIndex, List<ProductDisplayGroup> entries) {
  DisplayGroup g;
  g.Id = Id(id);
  g.Name = std::move(name);
  g.Products = std::move(entries);
  g.OrderIndex = orderIndex;
  return g;
}

SupergroupDisplayGroup Supergroup(std::string_view id, std::string name, std::int64_t orderIndex,
                                  List<DisplayGroup> groups) {
  SupergroupDisplayGroup s;
  s.Id = Id(id);
  s.Name = std::move(name);
  s.OrderIndex = orderIndex;
  s.DisplayGroups = std::move(groups);
  return s;
}

std::vector<std::string> OptionNames(const ProductDisplayGroup& entry) {
  return Names(entry.OrderOptionGroups.front().OrderOptionItems);
}

class ProductsTest : public CatalogueStoreTest {
 protected:
  // Three groups stored out of display order; "drinks" shows one product twice across groups.
  List<DisplayGroup> Groups() {
    // Given order (snacks, drinks, hot), id order (drinks, hot, snacks) and display order (hot,
    // drinks, snacks) all differ, so a test can tell which one a reader used.
    return {Group("0d0000000000000000000003", "snacks", 2,
                  {Entry("0a0000000000000000000003", "crisps", true), Entry("0a0000000000000000000004", "nuts", true)}),
            Group("0d0000000000000000000001", "drinks", 1,
                  {Entry("0a0000000000000000000002", "tea"), Entry("0a0000000000000000000001", "coffee", true),
                   Entry("0a0000000000000000000005", "juice")}),
            Group("0d0000000000000000000002", "hot", 0, {Entry("0a0000000000000000000002", "tea, hot")})};
  }
};

TEST_F(ProductsTest, DisplayGroupsComeInDisplayOrderWithOnlyWhatIsOffered) {
  ASSERT_TRUE(db_->CreateProductDisplayGroups(ctx_, Groups(), kSet));
  auto groups = db_->GetProductDisplayGroups(ctx_, kSet);
  ASSERT_TRUE(groups);
  EXPECT_EQ(Names(*groups), (std::vector<std::string>{"hot", "drinks", "snacks"}));
  // Entries keep their stored order; disabled entries and disabled options are left out.
  EXPECT_EQ(Names((*groups)[1].Products), (std::vector<std::string>{"tea", "juice"}));
  EXPECT_EQ(OptionNames((*groups)[1].Products[0]), (std::vector<std::string>{"small", "large"}));
  // A group of disabled entries only is still shown, empty.
  EXPECT_TRUE((*groups)[2].Products.empty());
  // An emptied list must stay distinct from a null one, since the two are written as [] and null.
  EXPECT_FALSE((*groups)[2].Products.IsNull());

  // The entry for the tab engine is the stored one, from the group with the smaller id.
  auto tea = db_->GetProductByIdFromDisplayGroup(ctx_, kSet, Id("0a0000000000000000000002"));
  ASSERT_TRUE(tea);
  // This product is in both drinks and hot. Hot comes first on the screen but drinks has the
  // smaller id, so getting "tea" and not "tea, hot" shows that the lookup goes by id.
  EXPECT_EQ(tea->Name, "tea");
  EXPECT_EQ(OptionNames(*tea), (std::vector<std::string>{"small", "sold out", "large"}));
  auto coffee = db_->GetProductByIdFromDisplayGroup(ctx_, kSet, Id("0a0000000000000000000001"));
  ASSERT_TRUE(coffee);
  // The lookup finds a disabled entry that the listing above left out.
  EXPECT_TRUE(coffee->Disabled);
  auto nowhere = db_->GetProductByIdFromDisplayGroup(ctx_, kSet, Id("0a00000000000000000000ff"));
  ASSERT_TRUE(nowhere);
  // An unknown id succeeds with a default entry, so there is nothing to report either.
  EXPECT_EQ(*nowhere, ProductDisplayGroup{});
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ProductsTest, SupergroupsSortBothLevelsAndFilterTheirGroups) {
  auto groups = Groups();
  ASSERT_TRUE(db_->CreateSupergroupDisplayGroups(ctx_,
                                                 {Supergroup("0e0000000000000000000001", "bar", 5, groups),
                                                  Supergroup("0e0000000000000000000002", "kitchen", -1, {})},
                                                 kSet));
  auto supergroups = db_->GetSupergroupDisplayGroups(ctx_, kSet);
  ASSERT_TRUE(supergroups);
  // Kitchen at -1 comes before bar at 5 although bar has the smaller id.
  EXPECT_EQ(Names(*supergroups), (std::vector<std::string>{"kitchen", "bar"}));
  // Kitchen was given no list, and filtering and sorting must leave it null instead of turning it
  // into an empty one.
  EXPECT_TRUE((*supergroups)[0].DisplayGroups.IsNull());
  const auto& bar = (*supergroups)[1].DisplayGroups;
  EXPECT_EQ(Names(bar), (std::vector<std::string>{"hot", "drinks", "snacks"}));
  EXPECT_EQ(Names(bar[1].Products), (std::vector<std::string>{"tea", "juice"}));
  EXPECT_EQ(OptionNames(bar[0].Products[0]), (std::vector<std::string>{"small", "large"}));
}

TEST_F(ProductsTest, ProductsAreStoredAsGivenAndReadInIdOrder) {
  Product tea = ProductWith("0a0000000000000000000002", "tea");
  // The only option is disabled, so comparing with tea below also shows that GetProducts filters
  // no options.
  tea.OrderOptionGroups = {Options({{"lemon", true}})};
  ASSERT_TRUE(db_->CreateProducts(ctx_, {}, kSet));
  ASSERT_TRUE(db_->CreateProducts(ctx_,
                                  {tea, ProductWith("0a0000000000000000000001", "coffee", "", true),
                                   ProductWith("0a0000000000000000000003", "old")},
                                  kSet));
  // A later list replaces what its ids held and leaves the rest; within a list the later record wins.
  ASSERT_TRUE(db_->CreateProducts(
      ctx_, {ProductWith("0a0000000000000000000003", "older"), ProductWith("0a0000000000000000000003", "newest")},
      kSet));

  auto products = db_->GetProducts(ctx_, kSet);
  ASSERT_TRUE(products);
  EXPECT_EQ(Names(*products), (std::vector<std::string>{"coffee", "tea", "newest"}));
  EXPECT_TRUE((*products)[0].Disabled);
  EXPECT_EQ((*products)[1], tea);

  // One stored id asked for twice and one unknown id: three ids in, one entry out, and no failure.
  auto byIds = db_->GetProductsByIds(
      ctx_, kSet, {Id("0a0000000000000000000003"), Id("0a00000000000000000000ff"), Id("0a0000000000000000000003")});
  ASSERT_TRUE(byIds);
  ASSERT_EQ(byIds->size(), 1u);
  EXPECT_EQ(byIds->at(Id("0a0000000000000000000003")).Name, "newest");
  EXPECT_EQ(reports_.Count(), 0u);

  auto missing = db_->GetProductById(ctx_, kSet, Id("0a00000000000000000000ff"));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(IsNotFound(missing.error()));
  // A single missing product, unlike one missing from the batch read above, is reported, and just
  // once.
  EXPECT_EQ(reports_.Messages(), std::vector<std::string>{"not found"});
}

TEST_F(ProductsTest, BarcodeMatchesExactTextOnly) {
  ASSERT_TRUE(db_->CreateProducts(ctx_,
                                  {ProductWith("0a0000000000000000000001", "no barcode"),
                                   ProductWith("0a0000000000000000000002", "first", "3830001"),
                                   ProductWith("0a0000000000000000000003", "second", "3830001"),
                                   ProductWith("0a0000000000000000000004", "lettered", "AbC-9")},
                                  kSet));
  struct Case {
    std::string barcode;
    std::string want;  // the product's name; empty: no product
  };
  // Each near miss changes one thing about a stored barcode: its case, a leading space, a trailing
  // space, or a missing last digit. 3830001 belongs to two products and gives the one with the
  // greater id.
  const std::vector<Case> cases = {
      {"AbC-9", "lettered"}, {"abc-9", ""},  {" AbC-9", ""}, {"AbC-9 ", ""},
      {"3830001", "second"}, {"383000", ""}, {"", ""},  // an empty text is no barcode
  };
  for (const Case& c : cases) {
    auto result = db_->CheckIfProductWithBarcodeExists(ctx_, kSet, c.barcode);
    ASSERT_TRUE(result) << c.barcode;
    // An empty want is also the name of a default product, so the same two checks serve hits and
    // misses. The brackets make stray spaces visible in a failure message.
    EXPECT_EQ(result->ProductExists, !c.want.empty()) << "[" << c.barcode << "]";
    EXPECT_EQ(result->Product.Name, c.want) << "[" << c.barcode << "]";
  }
  EXPECT_EQ(reports_.Count(), 0u);
}

TEST_F(ProductsTest, MissingSetAndUndecodableValues) {
  const std::string none = "database_B";
  // The results are dereferenced unchecked because a missing set must read as an empty answer, not
  // as a failure.
  EXPECT_TRUE(db_->GetProducts(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetProductDisplayGroups(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetSupergroupDisplayGroups(ctx_, none)->empty());
  EXPECT_TRUE(db_->GetProductsByIds(ctx_, none, {Id("0a0000000000000000000001")})->empty());
  EXPECT_EQ(*db_->GetProductByIdFromDisplayGroup(ctx_, none, Id("0a0000000000000000000001")), ProductDisplayGroup{});
  EXPECT_FALSE(db_->CheckIfProductWithBarcodeExists(ctx_, none, "1")->ProductExists);
  EXPECT_EQ(reports_.Count(), 0u);
  auto write = db_->CreateProducts(ctx_, {ProductWith("0a0000000000000000000001", "tea")}, none);
  ASSERT_FALSE(write);
  EXPECT_TRUE(IsNotFound(write.error()));
  // The failed write must not have created the set along the way.
  EXPECT_FALSE(ReadRaw({none}));

  // A value that does not decode fails the readers that meet it; GetProductsByIds returns it unreported.
  ASSERT_TRUE(db_->CreateProducts(ctx_, {ProductWith("0a0000000000000000000002", "tea", "1")}, kSet));
  // The name is a number where the record holds text, so decoding fails. The id sorts before
  // tea's, so a walk over the bucket meets this value first.
  PutRaw({kSet, kProducts}, "0a0000000000000000000001", R"({"name":7})");
  // Clearing here makes the counts below cover only the reads that follow.
  reports_.Clear();
  EXPECT_FALSE(db_->GetProductsByIds(ctx_, kSet, {Id("0a0000000000000000000001")}));
  EXPECT_EQ(reports_.Count(), 0u);
  EXPECT_FALSE(db_->GetProducts(ctx_, kSet));
  // Tea has this barcode, but the undecodable product ahead of it ends the walk with an error.
  EXPECT_FALSE(db_->CheckIfProductWithBarcodeExists(ctx_, kSet, "1"));
  EXPECT_EQ(reports_.Count(), 2u);
  // Asking for tea alone does not touch the undecodable value, so the batch read succeeds.
  EXPECT_EQ(db_->GetProductsByIds(ctx_, kSet, {Id("0a0000000000000000000002")})->size(), 1u);
}

}  // namespace
}  // namespace BoltDB
