// The stop of the service binary adopted by a venue, its cloud link up at the fake cloud: what a cloud
// command sent during the stop gets, what an issue waiting on a hung cloud gets, and stops early in
// start-up. The store must outlive everything that touches it: nothing may meet it closed.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "onpremise-api/HTTP_API/service_binary.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_cloud/registration.h"
#include "testing/fake_cloud/venue.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace HTTP_API::service_stop_test {
namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using namespace std::chrono_literals;

constexpr std::string_view kClosedStore = "database not open";
const std::string kEmployee(fake_cloud::kCatalogueEmployeeId);
// The catalogue's first product, and no table.
constexpr std::string_view kProduct = "d00000000000000000000001";
constexpr std::string_view kNoTable = "000000000000000000000000";

// The service as a venue runs it: adopted through a fake registration service, its cloud link at the
// fake cloud serving the venue, its prints at a fake printer service. Its error tracker takes reports
// slowly (as one that can't be reached does): the stop's flush of a pending report then lasts seconds,
// and whatever outlives the store's close in that time shows.
class AdoptedServiceStop : public ServiceBinaryTest {
 protected:
  void SetUp() override {
    auto cloud = fake_cloud::FakeCloud::Start();
    ASSERT_TRUE(cloud) << cloud.error().Message();
    cloud_ = std::move(*cloud);
    fake_cloud::ServeVenue(*cloud_);
    auto printer = fake_printer::FakePrinter::Start();
    ASSERT_TRUE(printer) << printer.error().Message();
    printer_ = std::move(*printer);
    fake_cloud::ServeAdoption(registration_, "venue-token");
    tracker_.SetHandler([](const http_fake::Request&) {
      http_fake::Reply reply;
      reply.Delay = 60s;
      return reply;
    });
  }

  std::vector<std::string> Environment() const {
    return {"TARNO_CONNECTOR_GRPC_ADDRESS=" + cloud_->Address(),
            "TARNO_CONNECTOR_REGISTRATION_API=" + registration_.Url(),
            "PRINT_SERVICE_CONNECTOR_GRPC=" + printer_->Address(),
            "USE_TLS=false",
            "SENTRY_DSN=http://key@127.0.0.1:" + std::to_string(tracker_.Port()) + "/1"};
  }

  // Starts the service on its store file, adopting the installation on the first start; the port, once
  // it serves and its command stream (the `streams`-th the cloud saw) is open.
  std::uint16_t StartAdopted() {
    const std::uint16_t port = StartService(Environment());
    if (streams_ == 0) {
      const Reply adopted = Call(port, http::verb::get, "/register/check");
      EXPECT_EQ(adopted.status, 200u) << adopted.body;
    }
    exchange_ = cloud_->WaitForExchange(30s, streams_);
    EXPECT_NE(exchange_, nullptr) << ReadFile(out_);
    ++streams_;
    return port;
  }

  Reply Call(std::uint16_t port, http::verb method, const std::string& target, std::string body = {}) {
    return Send(port, method, std::string(kAPIPath) + target, {{"User", kEmployee}}, std::move(body), 30s);
  }

  // A bill with the product on it, paid in cash (or by the payment type given): its uuid.
  std::string PaidBill(std::uint16_t port, std::string_view paymentTypeId = fake_cloud::kVenueCashPaymentTypeId) {
    const Reply opened = Call(port, http::verb::get, "/bills/" + std::string(kNoTable) + "/new");
    EXPECT_EQ(opened.status, 200u) << opened.body;
    boost::system::error_code ec;
    const auto bills = boost::json::parse(opened.body, ec);
    if (ec || !bills.is_object() || !bills.as_object().contains("bills")) return "";
    const std::string uuid(bills.at("bills").as_array().back().at("uuid").as_string());
    const Reply added = Call(port, http::verb::post, "/bills/" + uuid + "/" + std::string(kProduct), "{}");
    EXPECT_EQ(added.status, 200u) << added.body;
    const auto answer = boost::json::parse(added.body, ec);
    if (ec) return "";
    const auto& bill = answer.as_object().contains("bill") ? answer.at("bill") : answer;
    const auto total = bill.at("total_price").to_number<std::int64_t>();
    const Reply paid = Call(port, http::verb::post, "/payment_types/process_payment",
                            R"({"bill_uuid":")" + uuid + R"(","payment_type_id":")" + std::string(paymentTypeId) +
                                R"(","amount":)" +
                                std::to_string(total) + "}");
    EXPECT_EQ(paid.status, 200u) << paid.body;
    return uuid;
  }

  // A report waits for the slow tracker: one command whose payload does not decode.
  void LeaveAReportPending() {
    const std::size_t before = tracker_.Requests().size();
    pb::CommandRequest command;
    command.set_commandtype(pb::LogEmployeeTimeEvent);
    command.set_commandid("undecodable");
    command.set_commanddata("\xff not a message");
    ASSERT_TRUE(exchange_->SendCommand(command));
    ASSERT_TRUE(exchange_->ReadAnswer(10s).has_value());
    ASSERT_TRUE(tracker_.WaitForRequests(before + 1));
  }

  // Sends store-reading commands one after another from now until the stream is over (the service has
  // closed it, or has exited); the answers' errors, in order.
  std::vector<std::string> CommandsUntilTheStreamEnds() {
    std::vector<std::string> errors;
    pb::CommandRequest command;
    command.set_commandtype(pb::RequestBillDataByIdentifier);
    command.set_commanddata("N1");
    for (int i = 0; i < 2000; ++i) {
      command.set_commandid("during-the-stop-" + std::to_string(i));
      if (!exchange_->SendCommand(command)) break;
      if (auto answer = exchange_->ReadAnswer(20ms)) errors.push_back(answer->error());
    }
    while (auto answer = exchange_->ReadAnswer(100ms)) errors.push_back(answer->error());
    return errors;
  }

  std::string Console() { return ReadFile(out_) + ReadFile(err_); }

  std::unique_ptr<fake_cloud::FakeCloud> cloud_;
  std::unique_ptr<fake_printer::FakePrinter> printer_;
  http_fake::Server registration_;
  http_fake::Server tracker_;
  std::shared_ptr<fake_cloud::FakeExchange> exchange_;
  std::size_t streams_ = 0;
};

// A cloud command sent during the stop meets an open store or none: the command stream closes before the
// store does, and the commands that reach the link meanwhile are answered as usual or that the service
// is stopping.
TEST_F(AdoptedServiceStop, ACloudCommandDuringTheStopMeetsNoClosedStore) {
  StartAdopted();
  ASSERT_NE(exchange_, nullptr);
  LeaveAReportPending();

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const std::vector<std::string> errors = CommandsUntilTheStreamEnds();
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);

  const auto unexpected = std::find_if(errors.begin(), errors.end(), [](const std::string& error) {
    return !error.empty() && error != "the service is stopping";
  });
  EXPECT_TRUE(unexpected == errors.end()) << std::count_if(errors.begin(), errors.end(), [&](const std::string& error) {
    return error == *unexpected;
  }) << " of " << errors.size() << " answers: " << *unexpected;
  EXPECT_EQ(Console().find(kClosedStore), std::string::npos) << Console();
}

// An issue that waits on a hung cloud when the stop comes is answered with the bill it issued, before the
// process exits; the bill is stored, marked for the resend round, as after any failed send, and the send the
// stop ended is no error report.
TEST_F(AdoptedServiceStop, AnIssueWaitingOnAHungCloudIsAnsweredWithItsBillBeforeTheExit) {
  const std::uint16_t port = StartAdopted();
  const std::string bill = PaidBill(port);
  ASSERT_FALSE(bill.empty());
  const std::size_t sendsBefore = cloud_->CallsTo("SendBillV2").size();
  cloud_->SetDelay("SendBillV2", 120s);
  auto issue = std::async(std::launch::async, [&] {
    return Call(port, http::verb::post, "/finish_orders/" + bill + "/" + kEmployee);
  });
  bool reached = false;
  for (std::size_t seen = sendsBefore; !reached && cloud_->WaitForCalls("SendBillV2", seen + 1, 30s); ++seen) {
    reached = cloud_->CallsTo("SendBillV2")[seen].Request<pb::IssuedBill>().original_uuid() == bill;
  }
  ASSERT_TRUE(reached) << ReadFile(out_);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const Reply answer = issue.get();
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  ASSERT_EQ(answer.status, 200u) << answer.body;
  boost::system::error_code ec;
  const auto body = boost::json::parse(answer.body, ec);
  ASSERT_FALSE(ec) << answer.body;
  EXPECT_EQ(body.at("error").as_string(), "success");
  const std::string issued(body.at("new_uuid").as_string());

  ::setenv("DB_PATH", dir_.File("bolt.db").c_str(), 1);
  auto store = BoltDB::BoltDB::New();
  ASSERT_TRUE(store) << store.error().Message();
  const platform::Context ctx;
  auto stored = (*store)->GetIssuedBillById(ctx, issued);
  ASSERT_TRUE(stored) << stored.error().Message();
  EXPECT_EQ(stored->OriginalUUId, bill);
  auto unsent = (*store)->GetUnsentIssuedBillsForFURS(ctx, platform::Duration(0));
  ASSERT_TRUE(unsent);
  EXPECT_TRUE(std::any_of(unsent->begin(), unsent->end(), [&](const auto& b) { return b.UUId == issued; }));
  EXPECT_TRUE((*store)->Close());
  EXPECT_EQ(Console().find("Canceled"), std::string::npos) << Console();
}

// A stop early in start-up stops what had started and nothing else, in the reverse order: at every point,
// from before the store opens to serving, nothing meets a closed store. The installation is adopted and
// downloaded, so each start dials the cloud, downloads, opens the stream and runs the scheduler.
TEST_F(AdoptedServiceStop, AStopEarlyInStartUpMeetsNoClosedStore) {
  StartAdopted();
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  ASSERT_EQ(WaitExit(), 1) << ReadFile(err_);

  // The cloud's calls before this start, for the points that wait for a call of its own.
  std::size_t productsBefore = 0;
  struct Case {
    const char* name;
    // Waits for the point of start-up to stop at; false when start-up never reached it.
    std::function<bool()> reached;
  } cases[] = {
      {"once the interrupts are taken",
       [&] {
         const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
         for (int i = 0; i < 3000; ++i) {
           std::error_code error;
           for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
             if (ReadFile((task.path() / "comm").string()) == "interrupts\n") return true;
           }
           std::this_thread::sleep_for(1ms);
         }
         return false;
       }},
      {"during the download",
       [&] { return cloud_->WaitForCalls("GetProducts", productsBefore + 1, 30s); }},
      {"once the stream is open", [&] { return cloud_->WaitForExchange(30s, streams_) != nullptr; }},
      {"once it serves", [&] { return ServedPort() != 0; }},
  };
  for (const auto& c : cases) {
    const std::size_t streamsBefore = cloud_->CallsTo("ExchangeData").size();
    productsBefore = cloud_->CallsTo("GetProducts").size();
    Spawn(dir_.File("bolt.db"), "127.0.0.1:0", Environment());
    ASSERT_TRUE(c.reached()) << c.name << "\n" << ReadFile(err_);
    ASSERT_EQ(kill(pid_, SIGTERM), 0);
    // A stream it opened gets commands until it closes.
    if (auto exchange = cloud_->WaitForExchange(1ms, streamsBefore)) {
      exchange_ = exchange;
      (void)CommandsUntilTheStreamEnds();
    }
    EXPECT_EQ(WaitExit(), 1) << c.name << "\n" << ReadFile(err_);
    streams_ = cloud_->CallsTo("ExchangeData").size();
    EXPECT_EQ(Console().find(kClosedStore), std::string::npos) << c.name << "\n" << Console();
    ::setenv("DB_PATH", dir_.File("bolt.db").c_str(), 1);
    auto reopened = BoltDB::BoltDB::New();  // the store was closed
    ASSERT_TRUE(reopened) << c.name << ": " << reopened.error().Message();
    EXPECT_TRUE((*reopened)->Close());
  }
}

// The venue's card payments go to a terminal that the cloud drives: the register names the cloud's terminal
// and its card payment type is a terminal's. The cloud answers each payment as approved after `answerAfter`.
void ServeACloudTerminal(fake_cloud::FakeCloud& cloud, std::chrono::milliseconds answerAfter) {
  auto cashRegister = fake_cloud::VenueCashRegister();
  auto* terminal = cashRegister.mutable_cash_register_settings()->mutable_pos_integration_configuration();
  terminal->set_pos_integration(true);
  terminal->set_provider("Tandrix");
  terminal->mutable_none();
  cloud.SetReply("GetCashRegister", cashRegister);
  auto paymentTypes = fake_cloud::CataloguePaymentTypes(true);
  for (auto& type : *paymentTypes.mutable_payment_types()) {
    if (type.id() == fake_cloud::kVenueCardPaymentTypeId) type.set_integration_type(pb::POS);
  }
  cloud.SetReply("GetPaymentTypes", paymentTypes);
  pb::PosData approved;
  approved.mutable_slip()->mutable_outcome()->set_uuid("terminal-slip-1");
  approved.mutable_slip()->mutable_outcome()->set_status(pb::POS_TRANSACTION_STATUS(3));
  cloud.SetReply("HandlePosIntegrationPayment", approved);
  cloud.SetDelay("HandlePosIntegrationPayment", answerAfter);
}

// The card payment of `bill` as the store has it after the service stopped.
std::optional<DataStructures::ProcessPayments> storedCardPayment(const std::string& dbPath, const std::string& bill) {
  ::setenv("DB_PATH", dbPath.c_str(), 1);
  auto store = BoltDB::BoltDB::New();
  EXPECT_TRUE(store) << store.error().Message();
  if (!store) return std::nullopt;
  std::optional<DataStructures::ProcessPayments> card;
  if (auto payments = (*store)->GetProcessPaymentsByUuid(platform::Context(), bill)) {
    for (const auto& payment : *payments) {
      if (payment.PaymentTypeId.Hex() == fake_cloud::kVenueCardPaymentTypeId) card = payment;
    }
  }
  EXPECT_TRUE((*store)->Close());
  return card;
}

// A card payment on a bill of the venue's, out at the cloud's terminal when the service gets SIGTERM: the bill,
// the answer to come and when the signal went.
struct PaymentAtTheStop {
  std::string bill;
  std::future<Reply> answer;
  std::chrono::steady_clock::time_point signalled;
};

class CardPaymentAtTheStop : public AdoptedServiceStop {
 protected:
  // The terminal answers `answerAfter` after the payment reaches it; the stop comes once it has.
  PaymentAtTheStop PayAndStop(std::chrono::milliseconds answerAfter) {
    ServeACloudTerminal(*cloud_, answerAfter);
    const std::uint16_t port = StartAdopted();
    PaymentAtTheStop payment;
    payment.bill = PaidBill(port, fake_cloud::kVenueCardPaymentTypeId);
    EXPECT_FALSE(payment.bill.empty());
    const std::string body = R"({"bill_uuid":")" + payment.bill + R"(","payment_type_id":")" +
                             std::string(fake_cloud::kVenueCardPaymentTypeId) + "\"}";
    payment.answer = std::async(std::launch::async, [this, port, body] {
      return Send(port, http::verb::post, std::string(kAPIPath) + "/payment_integrations/pos", {{"User", kEmployee}},
                  body, 120s);
    });
    EXPECT_TRUE(cloud_->WaitForCalls("HandlePosIntegrationPayment", 1, 30s)) << ReadFile(out_);
    payment.signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(kill(pid_, SIGTERM), 0);
    return payment;
  }
};

// A card payment out at the terminal when the stop comes is waited for past the 3 s the requests get: its
// answer, 5 s after the signal, is recorded and answered as without a stop, and the stop says it waited.
TEST_F(CardPaymentAtTheStop, IsAnsweredAndRecordedPastTheRequestsBudget) {
  PaymentAtTheStop payment = PayAndStop(5500ms);
  const Reply answer = payment.answer.get();
  const auto answeredAfter = std::chrono::steady_clock::now() - payment.signalled;
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  EXPECT_EQ(answer.status, 200u) << answer.body;
  EXPECT_GE(answeredAfter, 5s);
  EXPECT_EQ(cloud_->CallsTo("HandlePosIntegrationPayment").size(), 1u);

  const auto card = storedCardPayment(dir_.File("bolt.db"), payment.bill);
  ASSERT_TRUE(card.has_value());
  EXPECT_TRUE(card->AlreadyProcessed);
  const std::regex timeline(R"(stop: HTTP server \(waited [0-9.]+ s more for 1 money call\) [0-9.]+ s, scheduler )");
  EXPECT_TRUE(std::regex_search(ReadFile(out_), timeline)) << ReadFile(out_);
  EXPECT_EQ(Console().find("left the card payment"), std::string::npos) << Console();
  EXPECT_EQ(Console().find(kClosedStore), std::string::npos) << Console();
}

// A payment whose terminal never answers holds the stop up to its bound, no longer: the stop then goes on,
// says which call it left and what to check, and exits 1; the store holds the payment as it was before it
// went out, whole.
TEST_F(CardPaymentAtTheStop, ThatNeverAnswersIsLeftAtTheBoundAndSaid) {
  PaymentAtTheStop payment = PayAndStop(600s);
  EXPECT_EQ(WaitExit(120s), 1) << ReadFile(err_);
  const auto stoppedAfter = std::chrono::steady_clock::now() - payment.signalled;
  EXPECT_GE(stoppedAfter, 60s);
  EXPECT_LT(stoppedAfter, 80s);
  EXPECT_EQ(payment.answer.get().status, 0u);

  const std::string err = ReadFile(err_);
  EXPECT_NE(err.find("stop: left the card payment for bill " + payment.bill + " at the card terminal out after 6"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("after the restart, check at the terminal"), std::string::npos) << err;
  const std::regex timeline(R"(stop: HTTP server \(waited [0-9.]+ s more for 1 money call, left out\) 6[0-9.]+ s, )");
  EXPECT_TRUE(std::regex_search(ReadFile(out_), timeline)) << ReadFile(out_);
  const auto card = storedCardPayment(dir_.File("bolt.db"), payment.bill);
  ASSERT_TRUE(card.has_value());
  EXPECT_FALSE(card->AlreadyProcessed);
}

// An issue whose receipt waits on the cloud, relaying it to the register that owns the printer, when the
// stop comes is answered with its bill and the print failure; the print the stop ended is no error report,
// neither where it ended nor above.
TEST_F(AdoptedServiceStop, AnIssueWhosePrintTheStopEndedIsAnsweredAndNotReported) {
  // The register's printer belongs to another register: its prints go through the cloud.
  pb::PrinterConfigs printers;
  auto* printer = printers.add_printer_configs();
  printer->set_id(std::string(fake_cloud::kCataloguePrinterId));
  printer->set_interface_type(1);
  printer->set_cash_register("00000000000000000000c0ff");
  printer->set_business_unit_id(fake_cloud::VenueCashRegister().business_unit().id());
  cloud_->SetReply("GetPrinterConfigs", printers);
  const std::uint16_t port = StartAdopted();
  const std::string bill = PaidBill(port);
  ASSERT_FALSE(bill.empty());
  cloud_->SetDelay("SendPrintRequest", 120s);
  auto issue = std::async(std::launch::async, [&] {
    return Call(port, http::verb::post, "/finish_orders/" + bill + "/" + kEmployee);
  });
  ASSERT_TRUE(cloud_->WaitForCalls("SendPrintRequest", 1, 30s)) << ReadFile(out_);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  const Reply answer = issue.get();
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  // Issued, not printed: the issue's answer for a print failure.
  ASSERT_EQ(answer.status, 500u) << answer.body << "\n" << Console();
  boost::system::error_code ec;
  const auto body = boost::json::parse(answer.body, ec);
  ASSERT_FALSE(ec) << answer.body;
  EXPECT_EQ(body.at("error").as_string(), "Prišlo je do napake pri tiskanju računa");
  EXPECT_FALSE(body.at("new_uuid").as_string().empty());
  // What the console says from the last request before the issue on (the console reaches the file in its
  // order, though not at once).
  const std::string out = ReadFile(out_);
  const std::size_t paid = out.rfind("/payment_types/process_payment");
  ASSERT_NE(paid, std::string::npos) << out;
  EXPECT_EQ(out.find("[SENTRY CONSOLE]", paid), std::string::npos) << out.substr(paid);
}

// A push out at a hung cloud when the stop comes ends at the stop of the background work, as the other
// waits on the cloud end at theirs, instead of holding that stop to its deadline: an archived bill whose
// send hangs leaves no task running as the store closes, the send the stop ended is no error report, and
// every part is stopped in the stop's timeline.
TEST_F(AdoptedServiceStop, AnArchivedBillPushOnAHungCloudEndsAtTheStop) {
  const std::uint16_t port = StartAdopted();
  // Pushes go only while the link is known to be up.
  const Reply connected = Call(port, http::verb::get, "/check_connection/");
  ASSERT_NE(connected.body.find("\"status\":true"), std::string::npos) << connected.body;
  const Reply opened = Call(port, http::verb::get, "/bills/" + std::string(kNoTable) + "/new");
  ASSERT_EQ(opened.status, 200u) << opened.body;
  boost::system::error_code ec;
  const auto answer = boost::json::parse(opened.body, ec);
  ASSERT_FALSE(ec) << opened.body;
  const std::string bill(answer.at("bills").as_array().back().at("uuid").as_string());
  const std::size_t sendsBefore = cloud_->CallsTo("SyncDeletedBillData").size();
  cloud_->SetDelay("SyncDeletedBillData", 120s);
  const Reply removed = Call(port, http::verb::delete_, "/bills/delete_bill/" + bill + "/" + kEmployee);
  ASSERT_EQ(removed.status, 200u) << removed.body;
  // The sync round sends archived bills too: the push is the call that carries this bill.
  bool reached = false;
  for (std::size_t seen = sendsBefore; !reached && cloud_->WaitForCalls("SyncDeletedBillData", seen + 1, 30s);
       ++seen) {
    const auto sent = cloud_->CallsTo("SyncDeletedBillData")[seen].Request<pb::DeletedOrderBills>();
    reached = std::any_of(sent.bills().begin(), sent.bills().end(), [&](const auto& b) { return b.uuid() == bill; });
  }
  ASSERT_TRUE(reached) << ReadFile(out_);

  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);
  const std::string console = Console();
  EXPECT_EQ(console.find("still running as the store closes"), std::string::npos) << console;
  EXPECT_EQ(console.find(kClosedStore), std::string::npos) << console;
  EXPECT_EQ(console.find("Canceled"), std::string::npos) << console;
  const auto timeline = console.find("stop: HTTP server ");
  ASSERT_NE(timeline, std::string::npos) << console;
  const std::string line = console.substr(timeline, console.find('\n', timeline) - timeline);
  std::size_t at = 0;
  for (const char* part : {"scheduler ", "command stream ", "background work ", "store ", "reports ",
                           "exiting with status 1"}) {
    const auto found = line.find(part, at);
    EXPECT_NE(found, std::string::npos) << part << " in " << line;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
}  // namespace HTTP_API::service_stop_test
