// The full catalogue refresh against the fake cloud and a real store: what it swaps in, what stops the
// swap, what the installation record keeps, the first download's tasks and the re-keying of open bills.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <set>

#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/cloud_link_fixture.h"
#include "testing/fake_cloud/catalogue.h"

namespace gRPCLogic::refresh_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using Labels = platform::List<std::string>;

// The backup set before the first swap. A refresh empties and fills the backup set and then makes
// it current, so CurrentSet() equal to this name proves that a swap took place, and kSet that none
// did.
const std::string kSpare = "database_B";
const grpc::Status kDown(grpc::StatusCode::UNAVAILABLE, "cloud down");

// Each test programs the fake cloud, dials, and then runs the refresh itself, so what it observes
// comes from that run and not from the one the dial starts.
class RefreshTest : public CloudLinkTest {
 protected:
  // Adopted (and downloaded when asked, its cash register in the current set) and dialled, without the
  // dial's own refresh getting past the status call.
  void Dial(bool downloaded) {
    Adopt("token-1", downloaded);
    // After a swap, a refresh past its first download reads the cash register of the former set to
    // compare EnableSync, and fails if it cannot. A downloaded installation therefore needs this
    // record before it refreshes.
    if (downloaded) StoreCashRegister(/*enableSync=*/false);
    // Queued rather than set, so the failure is used up by the dial's refresh and the test's own
    // one gets a normal status. The status call comes before the loaders and the swap, so the dial
    // leaves the current set and the first-download marks alone.
    cloud_->QueueStatus("GetCashRegisterStatus", kDown);
    ASSERT_TRUE(link_->EstablishConnection(ctx_));
  }

  // For refreshes that should answer with a list. A failed one is reported here and yields an
  // empty list, so a test that expects no labels still fails. Tests that expect an error call
  // RefreshDatabase directly.
  Labels Refresh() {
    auto labels = link_->RefreshDatabase(ctx_);
    EXPECT_TRUE(labels) << labels.error().Message();
    return labels ? *labels : Labels{};
  }

  std::string CurrentSet() {
    auto sets = db_->GetDatabaseConfig(ctx_);
    EXPECT_TRUE(sets);
    return sets->CurrentlyUsedDatabase;
  }

  // Returns a copy of the record as it is now, so call it again after each refresh.
  DataStructures::OnPremiseData Installation() {
    auto data = db_->GetOnPremiseData(ctx_);
    EXPECT_TRUE(data);
    return *data;
  }

  // A failed read counts as zero products.
  size_t Products(const std::string& set) {
    auto products = db_->GetProducts(ctx_, set);
    return products ? products->size() : 0;
  }

  // An open bill needs both its own record and an open-table record. Calling this twice for one
  // table is fine: two bills on one table still leave a single open table.
  void StoreOpenBill(const std::string& uuid, const platform::ObjectId& table) {
    DataStructures::OrderBill bill;
    bill.UUId = uuid;
    bill.TableId = table;
    ASSERT_TRUE(db_->CreateBill(ctx_, bill));
    DataStructures::OpenTable open;
    open.TableId = table;
    ASSERT_TRUE(db_->CreateTable(ctx_, open));
  }
};

TEST_F(RefreshTest, FirstDownloadSwapsInTheCatalogueMarksItselfAndStartsItsTasks) {
  fake_cloud::ServeCatalogue(*cloud_, 5);
  // With no first download recorded, the refresh takes the branch that marks the installation,
  // starts the interval sync and opens the command stream.
  Dial(/*downloaded=*/false);
  std::promise<void> intervalStarted;
  std::atomic<int> initRuns = 0;
  Seams::CloudHooks hooks;
  hooks.startIntervalSync = [&](const platform::Context& ctx) {
    // The refresh's own context expires after 150 s, which would end a scheduler meant to run as
    // long as the service. The hook must therefore get a context without a deadline.
    EXPECT_FALSE(ctx.Deadline().has_value());
    // A promise can be set only once, so a second start of the scheduler would throw here.
    intervalStarted.set_value();
  };
  hooks.initFuncs = {[&](const platform::Context&) -> platform::Result<void> {
                       ++initRuns;
                       return platform::Fail("first hook failed");
                     },
                     [&](const platform::Context&) -> platform::Result<void> {
                       ++initRuns;
                       return platform::Fail("second hook failed");
                     }};
  link_->SetHooks(hooks);

  // The init hooks run last, so their error becomes the answer of a refresh that has already
  // swapped and recorded its work. The checks below find all of that in place despite the failed
  // answer.
  auto answer = link_->RefreshDatabase(ctx_);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().Message(), "first hook failed");  // all ran, the first error counts
  EXPECT_EQ(initRuns.load(), 2);

  EXPECT_EQ(CurrentSet(), kSpare);
  EXPECT_EQ(Products(kSpare), 5u);
  auto installation = Installation();
  EXPECT_TRUE(installation.SuccessfulFirstDownload);
  // Set although this installation was never reassigned: the mark is written whenever it is
  // missing and BillsFromCloud is not among the failures.
  EXPECT_TRUE(installation.DownloadedReassignedData);
  EXPECT_TRUE(installation.Errors.empty());
  auto cashRegister = db_->GetCashRegister(ctx_, kSpare);
  ASSERT_TRUE(cashRegister);
  EXPECT_EQ(cashRegister->Id.Hex(), fake_cloud::kCatalogueCashRegisterId);
  auto types = db_->GetPaymentTypes(ctx_, kSpare);
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 2u);

  EXPECT_EQ(intervalStarted.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_NE(cloud_->WaitForExchange(10s), nullptr);  // the command stream opened
}

TEST_F(RefreshTest, SecondRefreshWhileOneRunsIsRefusedAtOnce) {
  fake_cloud::ServeCatalogue(*cloud_);
  Dial(true);
  cloud_->SetDelay("GetProducts", 1500ms);
  auto first = std::async(std::launch::async, [&] { return link_->RefreshDatabase(ctx_); });
  // The loaders start only once the refresh holds its lock, so a GetProducts call seen by the
  // cloud proves that the first refresh is under way.
  ASSERT_TRUE(cloud_->WaitForCalls("GetProducts", 1, 10s));
  const auto before = std::chrono::steady_clock::now();
  auto second = link_->RefreshDatabase(ctx_);
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.error().Is(InternalErrors::ErrAlreadyInProgress));
  EXPECT_EQ(second.error().Message(), "Database is already being refreshed");
  // The first refresh is held up for 1.5 s in GetProducts. A second call that waited for it
  // instead of being refused would overrun this 1 s limit.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  // The refused call returns without unlocking, so the running refresh keeps its lock and finishes
  // normally.
  EXPECT_TRUE(first.get());
}

TEST_F(RefreshTest, DisabledRegisterLoadsNothingAndKeepsTheCurrentSet) {
  fake_cloud::ServeCatalogue(*cloud_);
  Dial(true);
  // Counted after the dial, so the later comparison covers only the calls of the refresh under
  // test.
  const size_t productCalls = cloud_->CallsTo("GetProducts").size();
  pb::cashRegisterStatus disabled;
  disabled.set_disabled(true);
  cloud_->SetReply("GetCashRegisterStatus", disabled);
  pb::CashRegisterWithBusinessUnit noPrinter = fake_cloud::CatalogueCashRegister(false);
  noPrinter.set_printer_id("000000000000000000000000");
  cloud_->SetReply("GetCashRegister", noPrinter);

  // The register and printer checks come before the status call, so a disabled register still
  // reports what they found. The early return then skips the loaders and the swap.
  EXPECT_EQ(Refresh(), (Labels{"PrinterConfig"}));
  EXPECT_EQ(cloud_->CallsTo("GetProducts").size(), productCalls);
  EXPECT_EQ(CurrentSet(), kSet);
}

// Which failures are listed and whether the set is swapped in.
TEST_F(RefreshTest, FailuresAreLabelledAndBlockTheSwapByTheirRule) {
  struct Case {
    std::string name;
    // Runs after ServeCatalogue and overrides single replies or statuses of an otherwise complete
    // catalogue.
    std::function<void(fake_cloud::FakeCloud&)> program;
    // One failed call can give several labels. Without GetCashRegister there is no printer id, no
    // confirmed business unit and no time-tracking setting, hence CashRegister, BusinessUnit and
    // PrinterConfig together.
    Labels want;
    // BusinessUnit is the one label that does not block the swap, so a case may expect a label and
    // a swap at once.
    bool swapped;
  } cases[] = {
      {"all well", [](auto&) {}, {}, true},
      {"no work premises", [](auto& c) { c.SetReply("GetWorkPremises", pb::WorkPremises()); }, {"WorkPremises"},
       false},
      {"modificators fail", [](auto& c) { c.SetStatus("GetModificators", kDown); }, {"Modificators"}, false},
      {"predefined discounts fail", [](auto& c) { c.SetStatus("GetPredefinedDiscounts", kDown); },
       {"PredefinedDiscounts"}, false},
      {"products fail", [](auto& c) { c.SetStatus("GetProducts", kDown); }, {"Products"}, false},
      {"no products", [](auto& c) { c.SetReply("GetProducts", pb::Products()); }, {}, true},
      {"employees fail", [](auto& c) { c.SetStatus("GetEmployees", kDown); }, {"Employees"}, false},
      {"payment types fail", [](auto& c) { c.SetStatus("GetPaymentTypes", kDown); }, {"PaymentTypes"}, false},
      {"tax rates fail", [](auto& c) { c.SetStatus("GetVATGroups", kDown); }, {"VATGroups"}, false},
      {"price lists fail", [](auto& c) { c.SetStatus("GetPriceLists", kDown); }, {"PriceLists"}, false},
      {"price-list items fail", [](auto& c) { c.SetStatus("GetPriceListItems", kDown); }, {"PriceListItems"},
       false},
      {"a never-listed set fails", [](auto& c) { c.SetStatus("GetLogos", kDown); }, {}, true},
      {"cash register fails", [](auto& c) { c.SetStatus("GetCashRegister", kDown); },
       {"CashRegister", "BusinessUnit", "PrinterConfig"}, false},
      {"not confirmed with the tax authority",
       [](auto& c) {
         auto cashRegister = fake_cloud::CatalogueCashRegister(false);
         cashRegister.mutable_business_unit()->set_confirmed_with_furs(false);
         c.SetReply("GetCashRegister", cashRegister);
       },
       {"BusinessUnit"}, true},
      {"no printer",
       [](auto& c) {
         auto cashRegister = fake_cloud::CatalogueCashRegister(false);
         cashRegister.set_printer_id("000000000000000000000000");
         c.SetReply("GetCashRegister", cashRegister);
       },
       {"PrinterConfig"}, false},
      {"no printer on a time-tracking device",
       [](auto& c) {
         auto cashRegister = fake_cloud::CatalogueCashRegister(false);
         cashRegister.set_printer_id("000000000000000000000000");
         // A time-tracking device needs no printer, so the same zero printer id as in the case
         // above is not listed here.
         cashRegister.mutable_cash_register_settings()->set_time_tracking_device(true);
         c.SetReply("GetCashRegister", cashRegister);
       },
       {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake cloud for each case, so no reply or status programmed by an earlier case carries
    // over.
    StartCloud(fake_cloud::FakeCloud::Start());
    fake_cloud::ServeCatalogue(*cloud_);
    c.program(*cloud_);
    // The store outlives the cases, and a case that swapped leaves the two sets exchanged. Without
    // putting them back, the next refresh would drop and fill kSet, and the check on the current
    // set would read the wrong way round.
    ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, kSpare));
    Dial(true);
    auto labels = Refresh();
    // The loaders add their labels from parallel threads, so the order varies from run to run. A
    // multiset ignores the order but still notices a label listed twice.
    std::multiset<std::string> got(labels.begin(), labels.end()), want(c.want.begin(), c.want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(CurrentSet(), c.swapped ? kSpare : kSet);
  }
}

TEST_F(RefreshTest, BeforeTheFirstDownloadEveryBlockedRefreshRecordsItsListAfterItNone) {
  fake_cloud::ServeCatalogue(*cloud_);
  cloud_->SetStatus("GetProducts", kDown);
  Dial(false);
  EXPECT_EQ(Refresh(), (Labels{"Products"}));
  EXPECT_EQ(Installation().Errors, (Labels{"Products"}));
  cloud_->SetStatus("GetProducts", grpc::Status::OK);
  cloud_->SetStatus("GetEmployees", kDown);
  EXPECT_EQ(Refresh(), (Labels{"Employees"}));
  // The new list replaces the recorded one: Products, which loaded this time, is gone.
  EXPECT_EQ(Installation().Errors, (Labels{"Employees"}));

  auto notConfirmed = fake_cloud::CatalogueCashRegister(false);
  notConfirmed.mutable_business_unit()->set_confirmed_with_furs(false);
  cloud_->SetReply("GetCashRegister", notConfirmed);
  cloud_->SetStatus("GetEmployees", grpc::Status::OK);
  // BusinessUnit alone does not block, so this refresh swaps and completes the first download,
  // storing its list with the mark.
  EXPECT_EQ(Refresh(), (Labels{"BusinessUnit"}));
  EXPECT_TRUE(Installation().SuccessfulFirstDownload);
  EXPECT_EQ(Installation().Errors, (Labels{"BusinessUnit"}));

  // WorkPremises now joins the still unconfirmed BusinessUnit and blocks the swap. With the first
  // download done, the refresh returns the two labels without recording them.
  cloud_->SetStatus("GetWorkPremises", kDown);
  EXPECT_EQ(Refresh().size(), 2u);
  EXPECT_EQ(Installation().Errors, (Labels{"BusinessUnit"}));  // the first download's list stays
}

TEST_F(RefreshTest, FailedStatusLeavesTheTimeLimitedFlagAsTheLastDownloadSetIt) {
  fake_cloud::ServeCatalogue(*cloud_);
  pb::Employees employees;
  auto* employee = employees.add_employees();
  employee->set_id(std::string(fake_cloud::kCatalogueEmployeeId));
  employee->mutable_employee_permission_group()->set_id("00000000000000000000c0d5");
  employee->mutable_employee_permission_group()
      ->mutable_time_limited_permissions()
      ->mutable_edit_ordered_products()
      ->set_type("enabled_for_limited_time");
  cloud_->SetReply("GetEmployees", employees);
  Dial(true);
  // The dial's refresh stopped at the status call, before any employees were loaded, so the flag
  // is still unset.
  EXPECT_FALSE(link_->TimeLimitedPermissionEnabled());
  EXPECT_TRUE(Refresh().empty());
  EXPECT_TRUE(link_->TimeLimitedPermissionEnabled());

  // Set for good rather than queued. The refresh now fails after emptying the spare set but before
  // loading employees, and the flag must survive that.
  cloud_->SetStatus("GetCashRegisterStatus", kDown);
  auto failed = link_->RefreshDatabase(ctx_);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(link_->TimeLimitedPermissionEnabled());
}

TEST_F(RefreshTest, OpenBillsTakeNewIdentitiesWhenTheSyncSwitchChanged) {
  const auto tableA = Id("0000000000000000000000a1"), tableB = Id("0000000000000000000000a2");
  StoreOpenBill("bill-1", tableA);
  StoreOpenBill("bill-2", tableA);
  StoreOpenBill("bill-3", tableB);
  // The same switch value as in the register Dial stores, so the first refresh sees no change.
  fake_cloud::ServeCatalogue(*cloud_, 1, /*enableSync=*/false);
  Dial(true);

  // Unchanged switch: the bills stay as they are.
  ASSERT_TRUE(Refresh().empty());
  auto bills = db_->GetAllOpenBills(ctx_);
  ASSERT_TRUE(bills);
  std::set<std::string> uuids;
  for (const auto& bill : *bills) uuids.insert(bill.UUId);
  EXPECT_EQ(uuids, (std::set<std::string>{"bill-1", "bill-2", "bill-3"}));

  // Changed: every bill moves to a fresh UUID, stamped, still on its table; the tables stay open.
  fake_cloud::ServeCatalogue(*cloud_, 1, /*enableSync=*/true);
  // Taken before the refresh, so a re-keyed bill must carry an edit time no earlier than this.
  const auto before = platform::Time::Now();
  ASSERT_TRUE(Refresh().empty());
  bills = db_->GetAllOpenBills(ctx_);
  ASSERT_TRUE(bills);
  ASSERT_EQ(bills->size(), 3u);
  for (const auto& bill : *bills) {
    EXPECT_EQ(uuids.count(bill.UUId), 0u) << bill.UUId;
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(bill.UUId.size(), 36u);
    EXPECT_GE(bill.LastEditTimestamp, before);
  }
  auto onA = db_->GetBillsForTableById(ctx_, tableA);
  ASSERT_TRUE(onA);
  // bill-1 and bill-2 were opened on this table, and new identities must not move them.
  EXPECT_EQ(onA->size(), 2u);
  auto tables = db_->GetOpenTables(ctx_);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->size(), 2u);
}

TEST_F(RefreshTest, ReassignedInstallationWithoutItsBillsKeepsItsSetAndPullsAgain) {
  fake_cloud::ServeCatalogue(*cloud_);
  // Does the work of Dial by hand, because the installation has to be adopted as reassigned. Only
  // then, and until the download is marked done, does a refresh pull bills and counters.
  ASSERT_TRUE(db_->UpdateOnpremiseJwtToken(ctx_, "token-1", /*reassigned=*/true));
  cloud_->QueueStatus("GetCashRegisterStatus", kDown);
  ASSERT_TRUE(link_->EstablishConnection(ctx_));
  pb::Counters counters;
  auto* counter = counters.add_counters();
  counter->set_type(1);
  counter->set_key("default");
  counter->set_year("2026");
  counter->set_value(40);
  cloud_->SetReply("GetCounters", counters);
  // No last bill id is stored yet. That is not a failure in itself, so the label appears once, for
  // the failed pull, and not twice.
  cloud_->SetStatus("GetUpdatedBillsFromCloudById", kDown);

  // Issued bills of the other registers cannot be pulled: listed, recorded, nothing swapped.
  EXPECT_EQ(Refresh(), Labels{"BillsFromCloud"});
  EXPECT_EQ(Installation().Errors, Labels{"BillsFromCloud"});
  EXPECT_FALSE(Installation().DownloadedReassignedData);
  EXPECT_EQ(CurrentSet(), kSet);
  // Counters are shared by both sets and take effect at once.
  auto stored = db_->GetCounter(ctx_, "2026", 1, "default");
  ASSERT_TRUE(stored);
  // The counters load in a task of their own, so they arrive even though the bills failed and
  // nothing was swapped.
  EXPECT_EQ(stored->Value, 40);

  // Pulled the next time: from the last bill already held, then marked done and swapped in.
  ASSERT_TRUE(db_->UpdateCashRegisterLastSyncId(ctx_, Id("0000000000000000000000b7")));
  pb::IssuedBills bills;
  auto* bill = bills.add_issuedbills();
  bill->set_id("0000000000000000000000b8");
  bill->set_uuid("reassigned-bill");
  bill->set_certificate_id("0000000000000000000000ce");
  bill->set_logo_id("00000000000000000000001a");
  bill->mutable_employee()->set_id("0000000000000000000000e1");
  bill->mutable_employee()->mutable_employee_permission_group()->set_id("0000000000000000000000e2");
  cloud_->SetStatus("GetUpdatedBillsFromCloudById", grpc::Status::OK);
  cloud_->SetReply("GetUpdatedBillsFromCloudById", bills);
  const auto before = platform::Time::Now();
  EXPECT_TRUE(Refresh().empty());
  auto asked = cloud_->CallsTo("GetUpdatedBillsFromCloudById");
  ASSERT_FALSE(asked.empty());
  // The latest request counts, since the failed pull asked as well. It must start from the id
  // stored above, b7, so that only bills after it are fetched.
  EXPECT_EQ(asked.back().Request<pb::SyncCashRegisterBillId>().id(), "0000000000000000000000b7");
  EXPECT_TRUE(db_->GetIssuedBillById(ctx_, "reassigned-bill"));
  auto lastSync = db_->GetCashRegisterLastSyncTime(ctx_);
  ASSERT_TRUE(lastSync);
  EXPECT_GE(*lastSync, before.Add(-1s));  // the refresh's own mark over the page's zero time
  // Once this is marked, later refreshes no longer pull the other registers' bills.
  EXPECT_TRUE(Installation().DownloadedReassignedData);
  EXPECT_EQ(CurrentSet(), kSpare);
}

}  // namespace
}  // namespace gRPCLogic::refresh_test
