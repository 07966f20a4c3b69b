// PrinterServiceTest: the real server over a real store with the whole print chain (the print dispatcher,
// the printer-service client) printing to the fake printer service on loopback. The register and its
// printer are stored with the names a test passes; tests store what else they need, then call Start().
//
// Thread safety: one test thread; the fake printer records from its own threads.
#pragma once

#include <memory>

#include "onpremise-api/HTTP_API/test_service.h"
#include "testing/fake_printer/fake_printer.h"

namespace HTTP_API {

class PrinterServiceTest : public ServiceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Stores the register `cashRegister` (its printer set to `printerId`) and that printer on "usb://front".
  void StoreRegisterWithPrinter(DataStructures::CashRegisterWithBusinessUnit cashRegister,
                                const platform::ObjectId& printerId);

  std::unique_ptr<fake_printer::FakePrinter> printer_;
};

}  // namespace HTTP_API
