// The printer-service client against the fake printer service on loopback.
#include "onpremise-api/gRPCLogicPrinterService/printer_service_client.h"

#include <gtest/gtest.h>

#include "testing/support/reports.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "testing/fake_printer/fake_printer.h"

namespace gRPCLogicPrinterService {
namespace {

using namespace std::chrono_literals;

// Gives each test a fake printer of its own and points the target variable at it. That is enough
// to steer the client, which reads the variable at every Print, so a test may also change it
// midway. The environment belongs to the whole process, so these tests must not run side by side
// within one.
class PrinterClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = fake_printer::FakePrinter::Start();
    // A failed assertion here makes GoogleTest skip the test body, so no test meets a null
    // printer_.
    ASSERT_TRUE(started) << started.error().Message();
    printer_ = std::move(*started);
    ::setenv(kTargetVariable, printer_->Address().c_str(), 1);
  }
  void TearDown() override { ::unsetenv(kTargetVariable); }

  std::vector<std::string> reports() { return reports_.Messages(); }

  static PrintService::PrintRequest drawerKick() {
    PrintService::PrintRequest envelope;
    envelope.set_report_type(PrintService::OpenCashDrawerPrintout);
    PrintService::CashDrawer drawer;
    drawer.set_delay(100);
    // The drawer message travels as serialised bytes inside the envelope's data field; the first
    // test decodes it there and expects the delay of 100 back.
    envelope.set_data(drawer.SerializeAsString());
    envelope.set_locale("sl");
    envelope.mutable_printer_config()->set_connectioninterface("usb://epson");
    return envelope;
  }

  PrinterServiceClient client_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  platform::Context ctx_;
  test_support::ReportCollector reports_;
};

TEST_F(PrinterClientTest, SendsTheEnvelopeAsItIsAndIgnoresTheReplyText) {
  printer_->SetReplyStatus("paper low");
  const auto envelope = drawerKick();
  auto printed = client_.Print(ctx_, envelope);
  ASSERT_TRUE(printed) << printed.error().Message();
  auto calls = printer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // Comparing the whole envelope as bytes also catches a field that was changed, dropped or added
  // and that no line here names.
  EXPECT_EQ(calls[0].envelope.SerializeAsString(), envelope.SerializeAsString());
  EXPECT_EQ(calls[0].Payload<PrintService::CashDrawer>().delay(), 100);
  EXPECT_FALSE(calls[0].deadline) << "a context without a deadline sets none";
  EXPECT_TRUE(reports().empty());
}

TEST_F(PrinterClientTest, UnsetOrEmptyTargetFailsAtOnceAndIsReported) {
  // The cast gives both elements the type const char*; a bare nullptr beside "" would leave the
  // list without one common type to deduce.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value) {
      ::setenv(kTargetVariable, value, 1);
    } else {
      ::unsetenv(kTargetVariable);
    }
    auto printed = client_.Print(ctx_, drawerKick());
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error().Message(), "dialling the printer service: PRINT_SERVICE_CONNECTOR_GRPC is not set");
  }
  // One report for each of the two rounds. The fake printer still runs, so its count of zero shows
  // that no call reached it by another way.
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_EQ(printer_->CallCount(), 0u);
}

TEST_F(PrinterClientTest, FailuresOfTheCallAreReturnedWithTheirStatus) {
  printer_->SetStatus(grpc::Status(grpc::StatusCode::INTERNAL, "head jammed"));
  auto printed = client_.Print(ctx_, drawerKick());
  ASSERT_FALSE(printed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(printed.error()), grpc::StatusCode::INTERNAL);
  EXPECT_EQ(printed.error().Message(), "rpc error: code = Internal desc = head jammed");
  EXPECT_TRUE(reports().empty()) << "the caller decides what to report";

  printer_->SetStatus(grpc::Status::OK);
  // The variable still names the stopped printer, so dialling succeeds and the failure comes from
  // the call itself, as UNAVAILABLE.
  printer_->Stop();
  printed = client_.Print(ctx_, drawerKick());
  ASSERT_FALSE(printed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(printed.error()), grpc::StatusCode::UNAVAILABLE);
}

TEST_F(PrinterClientTest, AnEnvelopeWithATextThatIsNotUTF8IsNotSent) {
  auto envelope = drawerKick();
  // The byte C3 opens a two-byte UTF-8 sequence, and the text ends before its second byte. The
  // field sits in a nested message, so the check has to descend into the envelope to find it.
  envelope.mutable_business_unit()->set_name("Caf\xC3");
  auto printed = client_.Print(ctx_, envelope);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error().Message(), "PrintService.BusinessUnit.name: text field holds invalid UTF-8");
  EXPECT_EQ(printer_->CallCount(), 0u);
}

TEST_F(PrinterClientTest, TheContextsDeadlineBoundsTheCall) {
  // The reply is held back far longer than the 300 ms the context allows, so only the deadline can
  // end this call in time.
  printer_->SetDelay(20s);
  auto [ctx, cancel] = ctx_.WithTimeout(300ms);
  auto printed = client_.Print(ctx, drawerKick());
  ASSERT_FALSE(printed);
  EXPECT_EQ(Tarno_gRPC::StatusCodeOf(printed.error()), grpc::StatusCode::DEADLINE_EXCEEDED);
  auto calls = printer_->Calls();
  // The call was recorded although its reply came too late, so the deadline ended a call already
  // sent and not one still dialling.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].deadline) << "the server sees the deadline";
}

TEST_F(PrinterClientTest, EveryCallHasAConnectionOfItsOwn) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  std::mutex mu;
  std::vector<bool> ok;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      auto printed = client_.Print(ctx_, drawerKick());
      // Only the shared vector is guarded; Print runs before the lock is taken, so that the eight
      // calls can overlap.
      std::lock_guard lock(mu);
      ok.push_back(printed.has_value());
      if (!printed) ADD_FAILURE() << printed.error().Message();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(ok.begin(), ok.end(), true), kThreads);
  // Two calls one after the other cover the other case: a connection left open by a finished call
  // would be free for reuse here.
  ASSERT_TRUE(client_.Print(ctx_, drawerKick()));
  ASSERT_TRUE(client_.Print(ctx_, drawerKick()));
  std::set<std::string> peers;
  for (const auto& call : printer_->Calls()) peers.insert(call.peer);
  // Calls that shared a connection would show the same peer, and the set would keep it once: ten
  // calls on ten connections give 8 + 2 = 10 peers, one reuse would give 9.
  EXPECT_EQ(peers.size(), static_cast<std::size_t>(kThreads + 2));
}

}  // namespace
}  // namespace gRPCLogicPrinterService
