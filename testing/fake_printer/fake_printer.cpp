/*
 * Runs an in-process gRPC print server that records what it receives and answers as the test has
 * configured. Start binds the port and fills in the address; from then on each Print call goes
 * through record, which stores the call and hands back a copy of the current answer. The test's
 * setters and the serving threads share that answer, the call list and the stop flag under one
 * mutex. Stop raises the flag before it shuts the server down, so delayed calls end early.
 */
#include "testing/fake_printer/fake_printer.h"

#include <grpc/grpc.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server_builder.h>

#include <thread>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.grpc.pb.h"
#include "libs/CommonLib/gRPC/dialling.h"

namespace fake_printer {
namespace {

using namespace std::chrono_literals;
namespace ps = ::PrintService;

// Returns the base type so that the branches of PayloadFor agree on one return type.
template <class Message>
std::unique_ptr<google::protobuf::Message> make() {
  return std::make_unique<Message>();
}

}  // namespace

// The caller gets an empty message to parse into; SlipPrintout, for instance, yields an empty
// Slip. Several report types share a payload kind, so the kind alone does not identify the report:
// read the envelope's report_type for that.
std::unique_ptr<google::protobuf::Message> PayloadFor(ps::ReportType type) {
  switch (type) {
    case ps::InvoicePrintout: return make<ps::Receipt>();
    case ps::PrintedOrderPrintout:
    case ps::PrintChangedProducts: return make<ps::PrintedOrder>();
    case ps::CategoriesTurnoverPrintout: return make<ps::CategoriesTurnover>();
    case ps::CashRegisterTurnoverPrintout: return make<ps::CashRegisterTurnover>();
    case ps::PaymentTypesTurnoverPrintout: return make<ps::PaymentTypesTurnover>();
    case ps::ReversalBillsTurnoverPrintout: return make<ps::ReversalBillsTurnover>();
    case ps::BillsWithDiscountsPrintout: return make<ps::BillsWithDiscounts>();
    case ps::StockPrintout:
    case ps::InventorySheetPrintout: return make<ps::Stock>();
    case ps::EndOfDayTurnoverPrintout: return make<ps::EndOfDayTurnover>();
    case ps::OpenCashDrawerPrintout: return make<ps::CashDrawer>();
    case ps::InformativeInvoicePrintout: return make<ps::InformativeInvoice>();
    case ps::SlipPrintout: return make<ps::Slip>();
    case ps::TipsPerPaymentTypesPrintout: return make<ps::TipsPerPaymentTypesByCashRegisterTurnover>();
    case ps::TipWithdrawalSlipPrintout: return make<ps::TipWithdrawalSlip>();
    case ps::BillsWithTipsPrintout: return make<ps::BillsWithTips>();
    case ps::EmployeeTimePrintout: return make<ps::EmployeeTime>();
    case ps::MojeKarteSlipPrintout: return make<ps::MojeKarteSlip>();
    case ps::ReconciliationPrintout: return make<ps::Reconciliation>();
    case ps::ReturnablePackagingPrintout: return make<ps::ReturnablePackaging>();
    case ps::ReturnablePackagingStatePrintout: return make<ps::ReturnablePackagingState>();
    case ps::ReturnablePackagingTurnoverPrintout: return make<ps::ReturnablePackagingTurnover>();
    case ps::WoltPrintOrderPrintout: return make<ps::WoltPrintedOrder>();
    case ps::PrinterBeep: return make<ps::PrintBeepConfig>();
    case ps::MostSoldProductByEmployeePrintout: return make<ps::MostSoldProductByEmployee>();
    case ps::IssuedBillsWithNotesPrintout: return make<ps::IssuedBillsWithNotes>();
    case ps::OpenTablesEmployeePrint: return make<ps::OpenTablesEmployeePrintout>();
    case ps::DepositSpecificationPrintout: return make<ps::DepositSpecification>();
    case ps::BillDetailsPrintout:
    case ps::BillDetailsIngredientsPrintout: return make<ps::BillDetails>();
    case ps::EmployeeSchedulePrintout:
    case ps::AllEmployeesSchedulePrintout: return make<ps::EmployeeScheduleReport>();
    case ps::OrderNumberSlipPrintout: return make<ps::OrderNumberSlip>();
    default: return nullptr;  // no payload, or a kind the service never sends
  }
}

// Holds a plain reference to its FakePrinter, which owns it and so outlives it.
class FakePrinter::Service final : public ps::Print::Service {
 public:
  explicit Service(FakePrinter& printer) : printer_(printer) {}

  // The call is recorded before the delay starts, so WaitForCalls can see it while the client is
  // still waiting for its answer.
  grpc::Status Print(grpc::ServerContext* context, const ps::PrintRequest* request,
                     ps::ResponseStatus* reply) override {
    FakePrintCall call{*request, nullptr, std::nullopt, context->peer()};
    // Bytes that do not parse leave the payload null, and the call is still recorded and answered.
    if (auto payload = PayloadFor(request->report_type()); payload && payload->ParseFromString(request->data())) {
      call.payload = std::move(payload);
    }
    // gRPC reports a call without a deadline as the largest time point; that value is turned into
    // an empty optional.
    if (context->deadline() != std::chrono::system_clock::time_point::max()) call.deadline = context->deadline();
    // This copy is fixed for the whole call: a setter used during the delay affects later calls
    // only.
    Answer answer = printer_.record(std::move(call));
    const auto until = std::chrono::steady_clock::now() + answer.delay;
    // Waits in 2 ms steps instead of one long sleep, so that a cancelled call or a stopping server
    // is noticed quickly. The steady clock keeps the delay right if the system time is changed.
    while (std::chrono::steady_clock::now() < until) {
      if (context->IsCancelled() || printer_.stopping()) {
        return grpc::Status(grpc::StatusCode::CANCELLED, "call cancelled while the fake printer waited");
      }
      std::this_thread::sleep_for(2ms);
    }
    // A configured failure takes precedence over the reply text, which is then not sent.
    if (!answer.status.ok()) return answer.status;
    reply->set_status(answer.replyStatus);
    return grpc::Status::OK;
  }

 private:
  FakePrinter& printer_;
};

platform::Result<std::unique_ptr<FakePrinter>> FakePrinter::Start() {
  gRPCDialling::SettleBeforeDialling();
  std::unique_ptr<FakePrinter> printer(new FakePrinter());
  printer->service_ = std::make_unique<Service>(*printer);
  // Stays 0 unless the server binds; BuildAndStart writes the chosen port here, so it must not be
  // read earlier.
  int port = 0;
  grpc::ServerBuilder builder;
  // With port reuse on, two servers of concurrent test processes can be given the same port and share
  // its connections.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(printer->service_.get());
  printer->server_ = builder.BuildAndStart();
  if (printer->server_ == nullptr || port == 0) return platform::Fail("fake printer: the server did not start");
  printer->address_ = "127.0.0.1:" + std::to_string(port);
  return printer;
}

FakePrinter::~FakePrinter() { Stop(); }

// May be called repeatedly, and the destructor calls it too; a second caller blocks until the
// first has finished. The lock is released before Shutdown because running handlers need mu_ to
// record and to check the flag, and Wait returns only after they are done.
void FakePrinter::Stop() {
  std::call_once(stopOnce_, [this] {
    {
      std::lock_guard lock(mu_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (server_) {
      // Calls still running after 200 ms are cancelled by gRPC.
      server_->Shutdown(std::chrono::system_clock::now() + 200ms);
      server_->Wait();
    }
  });
}

void FakePrinter::SetReplyStatus(std::string status) {
  std::lock_guard lock(mu_);
  answer_.replyStatus = std::move(status);
}

void FakePrinter::SetStatus(grpc::Status status) {
  std::lock_guard lock(mu_);
  answer_.status = std::move(status);
}

void FakePrinter::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  answer_.delay = delay;
}

std::vector<FakePrintCall> FakePrinter::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::size_t FakePrinter::CallCount() const {
  std::lock_guard lock(mu_);
  return calls_.size();
}

// Counts from the start of the server, not from this call: after two earlier calls, waiting for
// the next one takes a count of 3. Returns true at once if enough have arrived, and false if the
// timeout passes first. The mutex is released while waiting, so record can add calls.
bool FakePrinter::WaitForCalls(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mu_);
  return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
}

// Storing the call and copying the answer happen under one lock, so a test that sees the call
// knows its answer is already settled.
FakePrinter::Answer FakePrinter::record(FakePrintCall call) {
  std::lock_guard lock(mu_);
  calls_.push_back(std::move(call));
  changed_.notify_all();
  return answer_;
}

bool FakePrinter::stopping() const {
  std::lock_guard lock(mu_);
  return stopping_;
}

}  // namespace fake_printer
