// The printouts of cloud and store data over a real store, with a cloud double that counts its calls and
// a printer that records: what is asked of the cloud, in which order, and what is printed.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/Logic/root_fixture.h"
#include "testing/support/recording_printer.h"

namespace Logic::data_printouts_test {
namespace {

// The employee stored by SetUp; the tests act as her through As(kAna).
const platform::ObjectId kAna = Id("65f0000000000000000000e1");

// Answers three calls with fixed data and leaves the rest to AbsentCloud. The counters let a test
// prove that a call was made, or not made, even when the printout itself failed.
class CountingCloud : public Seams::AbsentCloud {
 public:
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockGrpc(const platform::Context&) override {
    ++dayStock;
    return groups("Na dan");
  }
  platform::Result<platform::List<DataStructures::StockGroup>> GetWarehouseStockCurrentGrpc(
      const platform::Context&) override {
    ++currentStock;
    return groups("Trenutno");
  }
  platform::Result<platform::List<DataStructures::ReturnablePackagingStatus>> GetReturnablePackagingStatuses(
      const platform::Context&, const platform::ObjectId&) override {
    return statuses;
  }

  // One group with a single product is enough for the tests to count groups. The name differs
  // between the two stock calls.
  static platform::List<DataStructures::StockGroup> groups(std::string name) {
    return {{std::move(name), {{"K-1", "Pivo", 1500, "L"}}}};
  }

  std::atomic<int> dayStock = 0;
  std::atomic<int> currentStock = 0;
  platform::List<DataStructures::ReturnablePackagingStatus> statuses;
};

// Builds a second Root over the base fixture's store, with the cloud and the printer replaced, so
// the real store and report code run between the two doubles.
class DataPrintoutsTest : public RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    DataStructures::Employee ana;
    ana.Id = kAna;
    ana.Name = "Ana";
    ana.PrintName = "Ana N.";
    // The employee is stored but no cash register is: a test that needs one calls StoreRegister,
    // and the stock test depends on its absence at first.
    ASSERT_TRUE(db_->CreateEmployees(ctx_, {ana}, kSet));
    Collaborators with;
    with.db = db_;
    with.grpc = cloud_;
    with.printRequest = printer_;
    printing_ = std::make_shared<Root>(std::move(with));
  }

  void StoreRegister() {
    DataStructures::CashRegisterWithBusinessUnit cashRegister;
    cashRegister.Id = Id("65f0000000000000000000c1");
    cashRegister.PrinterId = Id("65f0000000000000000000a1");
    ASSERT_TRUE(db_->CreateCashRegister(ctx_, kSet, cashRegister));
  }

  // Checks and decodes the latest print only, so call it right after the printout under test. It
  // uses EXPECT because ASSERT cannot be used in a function that returns a value; the early return
  // keeps back() from being called on an empty list.
  template <class Message>
  Message lastPrinted(std::int64_t reportType) {
    const auto all = printer_->All();
    Message m;
    EXPECT_FALSE(all.empty());
    if (all.empty()) return m;
    EXPECT_EQ(all.back().reportType, reportType);
    EXPECT_TRUE(m.ParseFromString(all.back().payload));
    return m;
  }

  Reports& reports() { return printing_->Area<Reports>(); }

  // Created by initialisers, so both doubles exist before SetUp passes them to the Root, and each
  // test starts with zero counters and no prints.
  std::shared_ptr<CountingCloud> cloud_ = std::make_shared<CountingCloud>();
  std::shared_ptr<test_support::RecordingPrinter> printer_ = std::make_shared<test_support::RecordingPrinter>();
  std::shared_ptr<Root> printing_;
};

TEST_F(DataPrintoutsTest, StockAsksTheCloudByTypeAndBeforeTheRegister) {
  // Without a register the cloud has been asked already when the printout fails.
  auto unregistered = reports().GetStock(As(kAna), 0);
  ASSERT_FALSE(unregistered);
  EXPECT_TRUE(unregistered.error().Is(InternalErrors::ErrNotFound));
  // The count proves the order: the cloud was asked although the missing register made the
  // printout fail.
  EXPECT_EQ(cloud_->dayStock, 1);
  EXPECT_TRUE(printer_->All().empty());

  StoreRegister();
  struct Case {
    std::int64_t type;
    int day, current;
    bool flag;
    int groups;
  };
  // The counters add up over the whole test. Day stock starts at 1 from the failed call, type 0
  // makes it 2, type 1 raises the current count to 1, and type 7 moves neither while still setting
  // the flag and printing no groups.
  const Case cases[] = {{0, 2, 0, false, 1}, {1, 2, 1, true, 1}, {7, 2, 1, true, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(reports().GetStock(As(kAna), c.type)) << c.type;
    auto stock = lastPrinted<PrintService::Stock>(DataStructures::StockConst);
    EXPECT_EQ(stock.current_stock(), c.flag) << c.type;
    EXPECT_EQ(stock.stock_array_size(), c.groups) << c.type;
    EXPECT_EQ(stock.author(), "Ana");
    EXPECT_EQ(cloud_->dayStock, c.day) << c.type;
    EXPECT_EQ(cloud_->currentStock, c.current) << c.type;
  }
}

TEST_F(DataPrintoutsTest, PackagingStatesPrintWholePiecesCutTowardZero) {
  StoreRegister();
  // The figures tell cutting from rounding: rounding would print 250 as 3 and 99 as 1, and
  // rounding down would print -150 as -2.
  cloud_->statuses = {{Id("65f0000000000000000000c1"), "Šank", true, 250, 99},
                      {Id("65f0000000000000000000c2"), "Terasa", false, -150, 0}};
  ASSERT_TRUE(reports().GetReturnablePackagingStatusesPrintout(As(kAna)));
  auto state = lastPrinted<PrintService::ReturnablePackagingState>(DataStructures::ReturnablePackagingStatePrintout);
  // Without a localisation bundle the state words are their keys.
  EXPECT_EQ(std::vector<std::string>(state.body().begin(), state.body().end()),
            (std::vector<std::string>{"Šank", "general.active", "2", "0", "Terasa", "general.inactive", "-1", "0"}));
}

TEST_F(DataPrintoutsTest, OpenTableLinesNameTheMissingWithASlash) {
  DataStructures::OpenTable named;
  named.TableName = "Miza 1";
  named.UserId = kAna;
  named.NumOfBills = 2;
  named.TotalPrice = 5000000;
  DataStructures::OpenTable unnamed;
  // No employee is stored under this id, so the name read fails; the table name is left empty as
  // well.
  unnamed.UserId = Id("65f0000000000000000000ee");
  // The unnamed table is given twice so that its second line takes the slash from the kept names
  // and not from a new read.
  auto lines = reports().convertFromOpenTableToOpenTablePrintout(ctx_, {named, unnamed, unnamed}, kSet);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].TableName, "Miza 1");
  EXPECT_EQ((*lines)[0].Employee, "Ana");
  EXPECT_EQ((*lines)[0].NumOfOpenTabs, 2);
  EXPECT_EQ((*lines)[0].Total, 5000000);
  EXPECT_EQ((*lines)[1].TableName, "/");
  EXPECT_EQ((*lines)[1].Employee, "/");
  EXPECT_EQ((*lines)[2].Employee, "/");
}

TEST_F(DataPrintoutsTest, AFailedReconciliationPrintIsAnsweredInTheReceiptsWords) {
  StoreRegister();
  // Makes the print itself fail, which happens after the message was built, so the general text is
  // expected. The chosen type reads the kept reply and needs no payment terminal.
  printer_->FailWith(platform::Error::New("printer service: unavailable"));
  auto printed = reports().PrintReconciliation(As(kAna), "AcquirerReconciliation");
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error().Message(), "Prišlo je do napake pri tiskanju računa");
  // A failure before the message is built stays as it is.
  ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, "missing_set", "database_B"));
  auto unregistered = reports().PrintReconciliation(As(kAna), "AcquirerReconciliation");
  ASSERT_FALSE(unregistered);
  EXPECT_TRUE(unregistered.error().Is(InternalErrors::ErrNotFound));
}

}  // namespace
}  // namespace Logic::data_printouts_test
