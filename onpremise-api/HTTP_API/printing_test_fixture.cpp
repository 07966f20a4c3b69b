/*
 * Joins the service to a fake printer and stores the register and printer records a print needs.
 * SetUp puts the fake's address into the environment before it builds the client, and leaves the
 * server unstarted.
 */
#include "onpremise-api/HTTP_API/printing_test_fixture.h"

#include <chrono>
#include <cstdlib>

#include "libs/platform/context/background.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"

namespace HTTP_API {

void PrinterServiceTest::SetUp() {
  ServiceTest::SetUp();
  auto started = fake_printer::FakePrinter::Start();
  ASSERT_TRUE(started) << started.error().Message();
  printer_ = std::move(*started);
  ::setenv(gRPCLogicPrinterService::kTargetVariable, printer_->Address().c_str(), 1);

  Logic::Collaborators with;
  with.db = store_;
  with.mutexLock = std::make_shared<MutexLock::SharedStatus>();
  with.printRequest = std::make_shared<PrintRequest::PrintDispatcher>(
      std::make_shared<gRPCLogicPrinterService::PrinterServiceClient>(), Seams::AbsentCloudLink(), store_);
  auto logic = Logic::NewController(ctx_, std::move(with));
  ASSERT_TRUE(logic);
  logic_ = *logic;
}

void PrinterServiceTest::TearDown() {
  // Waits up to ten seconds so that background work is done before the service is taken down.
  // EXPECT, unlike ASSERT, lets the cleanup below run even when the wait fails.
  EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
  ServiceTest::TearDown();
  ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
}

void PrinterServiceTest::StoreRegisterWithPrinter(DataStructures::CashRegisterWithBusinessUnit cashRegister,
                                                  const platform::ObjectId& printerId) {
  // The register arrives by value, so the caller's object keeps its own printer id; the two stored
  // records name each other by id.
  cashRegister.PrinterId = printerId;
  StoreCashRegister(cashRegister);
  DataStructures::PrinterConfig printer;
  printer.Id = printerId;
  printer.InterfaceType = 1;
  printer.Interface = "usb://front";
  printer.CashRegister = cashRegister.Id;
  ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, CurrentSet()));
}

}  // namespace HTTP_API
