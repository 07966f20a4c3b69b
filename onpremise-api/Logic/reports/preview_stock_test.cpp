// The stock preview's choice of cloud call by stock type, over a real store and the absent cloud link.
#include <gtest/gtest.h>

#include <string>

#include "onpremise-api/Logic/root_fixture.h"
#include "onpremise-api/foundation/Seams/seams.h"

namespace Logic::preview_stock_test {
namespace {

const platform::ObjectId kAna = Id("65f0000000000000000000e1");

class StockPreviewTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("65f0000000000000000000c1");
    cashRegister.ClientName = "Client";
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
  }
};

TEST_F(StockPreviewTest, AnUnknownStockTypeAsksTheCloudNothing) {
  // The cloud link is absent here: any call to it would fail the preview.
  for (std::int64_t stockType : {0, 1}) {
    auto asked = reports().GetStockPreview(As(kAna), stockType);
    ASSERT_FALSE(asked) << stockType;
    EXPECT_TRUE(asked.error().Is(Seams::ErrNotAvailable)) << asked.error().Message();
  }
  auto other = reports().GetStockPreview(As(kAna), 2);
  ASSERT_TRUE(other) << other.error().Message();
  // The title's date is today's in UTC, the placeholder row stands for the empty stock.
  EXPECT_NE(other->Text.find("<div class=' ft6  bold  center '>ingredient.stock_on_day 15.06.2024</div><br><table>"),
            std::string::npos)
      << other->Text;
  EXPECT_NE(other->Text.find("<tr><td class=''>/</td><td class=''>/</td><td class=''>0</td></tr></table>"),
            std::string::npos)
      << other->Text;
}

}  // namespace
}  // namespace Logic::preview_stock_test
