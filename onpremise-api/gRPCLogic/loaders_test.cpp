// The data-set loaders against the fake cloud and a real store: empty replies, orders, whole-or-nothing
// writes, buyer pages and notices.
#include <gtest/gtest.h>

#include <functional>

#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/fake_cloud/catalogue.h"

namespace gRPCLogic {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

class LoadersTest : public CloudLinkTest {
 protected:
  // The base set-up has to come first, because Connect() works on what it prepares. Connecting
  // already downloads buyers once, so a test that looks at GetBuyersDelta calls must not expect to
  // find only its own.
  void SetUp() override {
    CloudLinkTest::SetUp();
    Connect();
  }
};

// Runs each loader in the table without giving the fake a reply, and pins down which data sets
// must hold something. A cash register cannot work without products or employees, say, so their
// loaders fail, while modificators, discounts and supergroups may be missing.
TEST_F(LoadersTest, EmptyRepliesFollowEachDataSetsRule) {
  using Load = std::function<platform::Result<void>(CloudLink&)>;
  // One row per loader. The lambda lets loaders of different data sets share one signature, and
  // the name goes into the failure messages so that a failing row can be told from the others.
  struct Case {
    std::string name;
    Load load;
    std::optional<platform::Error> want;  // nothing: success
  } cases[] = {
      {"products", [&](CloudLink& c) { return c.GetProductsGrpc(ctx_, kSet); }, InternalErrors::ErrEmptyDocument},
      {"price lists", [&](CloudLink& c) { return c.GetPriceListsGrpc(ctx_, kSet); }, InternalErrors::ErrEmptyDocument},
      {"price-list items", [&](CloudLink& c) { return c.GetPriceListItemsGrpc(ctx_, kSet); },
       InternalErrors::ErrEmptyDocument},
      {"tax rates", [&](CloudLink& c) { return c.GetVATGroupsGrpc(ctx_, kSet); }, InternalErrors::ErrEmptyDocument},
      {"payment types", [&](CloudLink& c) { return c.GetPaymentTypesGrpc(ctx_, kSet); },
       InternalErrors::ErrEmptyDocument},
      {"employees", [&](CloudLink& c) { return c.GetEmployeesGrpc(ctx_, kSet); }, InternalErrors::ErrEmptyDocument},
      {"warehouses", [&](CloudLink& c) { return c.GetWarehousesGrpc(ctx_, kSet); }, InternalErrors::ErrEmptyDocument},
      {"display groups", [&](CloudLink& c) { return c.GetProductDisplayGroupsGrpc(ctx_, kSet); },
       InternalErrors::ErrEmptyDocument},
      {"work premises", [&](CloudLink& c) { return c.GetWorkPremisesGrpc(ctx_, kSet); },
       InternalErrors::ErrEmptyDocument},
      {"quick payment types", [&](CloudLink& c) { return c.GetQuickPaymentTypesGrpc(ctx_, kSet); },
       InternalErrors::ErrEmptyDocument},
      {"printers", [&](CloudLink& c) { return c.GetPrinterConfigsGrpc(ctx_, kSet); }, InternalErrors::ErrNotFound},
      {"modificators", [&](CloudLink& c) { return c.GetModificatorsGrpc(ctx_, kSet); }, std::nullopt},
      {"predefined discounts", [&](CloudLink& c) { return c.GetPredefinedDiscountsGrpc(ctx_, kSet); },
       std::nullopt},
      {"supergroups", [&](CloudLink& c) { return c.GetSupergroupDisplayGroupsGrpc(ctx_, kSet); }, std::nullopt},
  };
  // The rows run one after another on the same link and store, so the checks after the loop see
  // what the whole series left behind.
  for (const auto& c : cases) {
    auto got = c.load(*link_);
    if (c.want) {
      // ASSERT rather than EXPECT, because the next line reads error(), which is there only when
      // the load failed.
      ASSERT_FALSE(got) << c.name;
      EXPECT_TRUE(got.error().Is(*c.want)) << c.name << ": " << got.error().Message();
    } else {
      EXPECT_TRUE(got) << c.name << ": " << got.error().Message();
    }
  }
  // Samples both outcomes: products and employees were refused with ErrEmptyDocument, modificators
  // were accepted as an empty set. In either case no record may appear in the store.
  EXPECT_TRUE(db_->GetProducts(ctx_, kSet)->empty());
  EXPECT_TRUE(db_->GetEmployees(ctx_, kSet)->empty());
  EXPECT_TRUE(db_->GetModificators(ctx_, kSet)->empty());
  EXPECT_EQ(reports_.Count(), 0u);  // an empty reply is no fault
}

TEST_F(LoadersTest, AFailedCallIsReportedOnceAndWritesNothing) {
  // The status text doubles as the marker that is searched for in the reports below.
  cloud_->SetStatus("GetProducts", grpc::Status(grpc::StatusCode::UNAVAILABLE, "cloud away"));
  EXPECT_FALSE(link_->GetProductsGrpc(ctx_, kSet));
  // Exactly one: a failure reported both where the call is made and again in the loader would
  // count as two.
  EXPECT_EQ(reports_.CountContaining("cloud away"), 1u);
  EXPECT_TRUE(db_->GetProducts(ctx_, kSet)->empty());
}

TEST_F(LoadersTest, OneProductThatDoesNotConvertLeavesTheSetWithoutProducts) {
  auto products = fake_cloud::CatalogueProducts(3);
  // Index 1 is the middle one of three, so a good product stands before it and another after it. A
  // loader that wrote as it converted would leave the first one in the store.
  products.mutable_products(1)->set_id("not an id");
  cloud_->SetReply("GetProducts", products);
  EXPECT_FALSE(link_->GetProductsGrpc(ctx_, kSet));
  EXPECT_TRUE(db_->GetProducts(ctx_, kSet)->empty());

  // The same three products with valid ids now load, which shows that the refused reply left
  // nothing behind that blocks the next try.
  cloud_->SetReply("GetProducts", fake_cloud::CatalogueProducts(3));
  ASSERT_TRUE(link_->GetProductsGrpc(ctx_, kSet));
  EXPECT_EQ(db_->GetProducts(ctx_, kSet)->size(), 3u);
}

TEST_F(LoadersTest, PaymentTypesTakeTheirReplyPositionAndQuickOnesASortStableByIndex) {
  pb::PaymentTypes types;
  // The ids are out of order on purpose and share sort index 7. Storing 0, 1 and 2 for f3, f1 and
  // f2 can then come only from the reply position, neither from the cloud's index nor from sorting
  // by id.
  for (const char* id : {"0000000000000000000000f3", "0000000000000000000000f1", "0000000000000000000000f2"}) {
    auto* type = types.add_payment_types();
    type->set_id(id);
    type->set_sort_index(7);
    type->set_additional_options("{}");
  }
  cloud_->SetReply("GetPaymentTypes", types);
  ASSERT_TRUE(link_->GetPaymentTypesGrpc(ctx_, kSet));
  for (const auto& [id, index] : {std::pair{"0000000000000000000000f3", 0}, std::pair{"0000000000000000000000f1", 1},
                                  std::pair{"0000000000000000000000f2", 2}}) {
    auto stored = db_->GetPaymentTypeById(ctx_, kSet, Id(id));
    ASSERT_TRUE(stored) << id;
    EXPECT_EQ(stored->SortIndex, index) << id;
  }

  pb::QuickPaymentTypesConfig quick;
  // The list is full but the feature is switched off. The loader must treat this like an empty
  // document: it fails with ErrEmptyDocument and stores no configuration, even though payment
  // types were sent.
  quick.set_enabled(false);
  *quick.mutable_payment_types() = types;
  cloud_->SetReply("GetQuickPaymentTypes", quick);
  auto off = link_->GetQuickPaymentTypesGrpc(ctx_, kSet);
  ASSERT_FALSE(off);
  EXPECT_TRUE(off.error().Is(InternalErrors::ErrEmptyDocument));
  EXPECT_FALSE(db_->GetQuickPaymentTypes(ctx_, kSet));

  quick.set_enabled(true);
  quick.mutable_payment_types()->mutable_payment_types(2)->set_sort_index(1);  // f2 first, then f3, f1
  cloud_->SetReply("GetQuickPaymentTypes", quick);
  ASSERT_TRUE(link_->GetQuickPaymentTypesGrpc(ctx_, kSet));
  auto stored = db_->GetQuickPaymentTypes(ctx_, kSet);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->PaymentTypes.size(), 3u);
  // The indices are now f3 = 7, f1 = 7 and f2 = 1. The lowest goes first, and the tie at 7 keeps
  // the reply order, f3 before f1; a sort that is not stable could swap these two.
  EXPECT_EQ(stored->PaymentTypes[0].Id.Hex(), "0000000000000000000000f2");
  EXPECT_EQ(stored->PaymentTypes[1].Id.Hex(), "0000000000000000000000f3");
  EXPECT_EQ(stored->PaymentTypes[2].Id.Hex(), "0000000000000000000000f1");
}

TEST_F(LoadersTest, BuyerPagesSkipDeletedBuyersAndTheBillsAreUpdatedAtTheEnd) {
  auto buyer = [](const char* id, const char* name, bool deleted) {
    pb::Buyer b;
    b.set_id(id);
    b.set_name(name);
    b.set_predefined_discount_id("000000000000000000000000");
    b.set_deleted(deleted);
    return b;
  };
  // The deleted buyer is alone on the middle page, so that page adds nothing to the store. Paging
  // must still go on to the third page, and ends there because it carries no next token.
  pb::GetBuyersDeltaResponse one, two, three;
  *one.add_buyers() = buyer("0000000000000000000000b1", "Alfa", false);
  one.set_next_page_token("p2");
  *two.add_buyers() = buyer("0000000000000000000000b2", "Gone", true);
  two.set_next_page_token("p3");
  *three.add_buyers() = buyer("0000000000000000000000b3", "Gama", false);
  for (const auto& page : {one, two, three}) cloud_->QueueReply("GetBuyersDelta", page);

  // The open bill holds a copy of buyer b3 under an outdated name. That buyer arrives only on the
  // last page, so the bill can be right only if it is updated from the complete download.
  DataStructures::OrderBill bill;
  bill.UUId = "bill-1";
  bill.Buyer = DataStructures::BuyerOnBill{};
  bill.Buyer->Id = Id("0000000000000000000000b3");
  bill.Buyer->Name = "old name";
  ASSERT_TRUE(db_->CreateBill(ctx_, bill));

  const auto before = cloud_->CallsTo("GetBuyersDelta").size();  // the dial's own download
  ASSERT_TRUE(link_->GetBuyersGrpc(ctx_, kSet));
  auto calls = cloud_->CallsTo("GetBuyersDelta");
  ASSERT_EQ(calls.size(), before + 3);
  // Drops the calls made before this load, leaving its own three. The cast is there because
  // iterators move by a signed distance, while size() is unsigned.
  calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
  std::vector<std::string> tokens;
  for (const auto& call : calls) {
    auto request = call.Request<pb::GetBuyersDeltaRequest>();
    // The starting time stays 0 on every page; only the token moves the download forward.
    EXPECT_EQ(request.changed_since(), 0);
    EXPECT_EQ(request.page_size(), 0);
    tokens.push_back(request.page_token());
  }
  // The first request has no token, and each later one repeats the token of the reply before it.
  EXPECT_EQ(tokens, (std::vector<std::string>{"", "p2", "p3"}));
  auto buyers = db_->GetBuyers(ctx_);
  ASSERT_TRUE(buyers);
  // Alfa and Gama remain; the deleted buyer of page two was not stored.
  ASSERT_EQ(buyers->size(), 2u);
  EXPECT_TRUE((*buyers)[0].SendToCloud);
  EXPECT_EQ(db_->GetBillById(ctx_, "bill-1")->Buyer->Name, "Gama");
}

TEST_F(LoadersTest, ABuyerPageWithoutBuyersStillCarriesItsToken) {
  pb::GetBuyersDeltaResponse empty;
  empty.set_next_page_token("next");
  cloud_->SetReply("GetBuyersDelta", empty);
  // Asks for a single page, with the time and token chosen by the caller. An empty page is a
  // success and still hands on its token, since a caller that stopped here would miss the pages
  // after it.
  auto page = link_->GetBuyersDeltaPageGrpc(ctx_, 1234, "this");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->Buyers.empty());
  EXPECT_EQ(page->NextPageToken, "next");
  // Takes the last call, because connecting has already used the same method.
  auto request = cloud_->CallsTo("GetBuyersDelta").back().Request<pb::GetBuyersDeltaRequest>();
  EXPECT_EQ(request.changed_since(), 1234);
  EXPECT_EQ(request.page_token(), "this");
}

TEST_F(LoadersTest, TodaysCashUpsComeFromAnEmptyRequestAndLandInTheSet) {
  const std::string employee = "0000000000000000000000e1";
  pb::DepositSpecifications reply;
  auto* spec = reply.add_deposit_specifications();
  spec->set_id("0000000000000000000000d1");
  spec->set_created_by(employee);
  spec->set_last_edited_by(employee);
  // The creation time travels as Unix milliseconds, and is set to now so that the cash-up belongs
  // to today.
  spec->set_created_at(platform::Time::Now().UnixMilli());
  spec->mutable_data()->set_created_by(employee);
  spec->mutable_data()->set_last_edited_by(employee);
  spec->mutable_data()->set_start_amount(50'000'000);
  cloud_->SetReply("GetDepositSpecificationsForToday", reply);

  ASSERT_TRUE(link_->GetDepositSpecificationGrpc(ctx_, kSet));
  // Request and reply share one message type here, so the check makes sure that no specifications
  // are sent along when asking for them.
  EXPECT_EQ(cloud_->CallsTo("GetDepositSpecificationsForToday")
                .back()
                .Request<pb::DepositSpecifications>()
                .deposit_specifications_size(),
            0);
  auto stored = db_->GetDepositSpecificationById(ctx_, kSet, Id("0000000000000000000000d1"));
  ASSERT_TRUE(stored) << stored.error().Message();
  EXPECT_EQ(stored->Data.StartAmount, 50'000'000);
}

TEST_F(LoadersTest, AnEmptyNoticeListRemovesEveryNoticeOfTheSet) {
  DataStructures::CashRegisterNotice notice;
  notice.Id = Id("0000000000000000000000a9");
  notice.Title = "Old";
  // The notice is stored and counted first, so that the empty list at the end proves a removal and
  // not a store that was empty all along.
  ASSERT_TRUE(db_->ReplaceCashRegisterNotices(ctx_, {notice}, kSet));
  ASSERT_EQ(db_->GetCashRegisterNotices(ctx_, kSet)->size(), 1u);
  // No reply is set for this call. Unlike the product loader, this one takes an empty list as a
  // valid answer and replaces the stored notices with it.
  ASSERT_TRUE(link_->GetCashRegisterNoticesGrpc(ctx_, kSet));
  EXPECT_TRUE(db_->GetCashRegisterNotices(ctx_, kSet)->empty());
}

TEST_F(LoadersTest, TheCashRegisterIsStoredAndItsPrinterReturned) {
  cloud_->SetReply("GetCashRegister", fake_cloud::CatalogueCashRegister(false));
  auto printer = link_->GetCashRegisterGrpc(ctx_, kSet);
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->Hex(), fake_cloud::kCataloguePrinterId);
  EXPECT_EQ(db_->GetCashRegister(ctx_, kSet)->Id.Hex(), fake_cloud::kCatalogueCashRegisterId);

  // A register without a printer is no failure: the loader succeeds and returns a zero id. Callers
  // must therefore test IsZero() as well as the result.
  auto noPrinter = fake_cloud::CatalogueCashRegister(false);
  noPrinter.set_printer_id("000000000000000000000000");
  cloud_->SetReply("GetCashRegister", noPrinter);
  printer = link_->GetCashRegisterGrpc(ctx_, kSet);
  ASSERT_TRUE(printer);
  EXPECT_TRUE(printer->IsZero());
}

}  // namespace
}  // namespace gRPCLogic
