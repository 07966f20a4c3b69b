// PrinterServiceTest: the real server over a real store with the whole print chain (the print dispatcher,
// the printer-service client) printing to the fake printer service on loopback. The register and its
// printer are stored with the names a test passes; tests store what else they need, then call Start().
//
// Thread safety: one test thread; the fake printer records from its own threads.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "libs/platform/context/background.h"
#include "onpremise-api/HTTP_API/test_service.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/foundation/Seams/seams.h"
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"
#include "onpremise-api/services/PrintRequest/print_dispatcher.h"
#include "testing/fake_printer/fake_printer.h"

namespace HTTP_API {

class PrinterServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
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

  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
    ServiceTest::TearDown();
    ::unsetenv(gRPCLogicPrinterService::kTargetVariable);
  }

  // Stores the register `cashRegister` (its printer set to `printerId`) and that printer on "usb://front".
  void StoreRegisterWithPrinter(DataStructures::CashRegisterWithBusinessUnit cashRegister,
                                const platform::ObjectId& printerId) {
    cashRegister.PrinterId = printerId;
    StoreCashRegister(cashRegister);
    DataStructures::PrinterConfig printer;
    printer.Id = printerId;
    printer.InterfaceType = 1;
    printer.Interface = "usb://front";
    printer.CashRegister = cashRegister.Id;
    ASSERT_TRUE(store_->CreatePrinterConfig(ctx_, printer, CurrentSet()));
  }

  std::unique_ptr<fake_printer::FakePrinter> printer_;
};

}  // namespace HTTP_API
