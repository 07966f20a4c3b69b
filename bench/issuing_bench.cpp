// The issue route under a steady trickle: one POST /finish_orders/:bill_uuid/:employee_id at a time on a
// real store file, a Slovenian register signing with a 2048-bit key, the real cloud link at the fake cloud
// on loopback and a print dispatcher that records and answers at once. Each bill (one line, paid in cash)
// is made through the store between requests, so only the issue itself is timed.
//
// Interleaved with the issues, on the same disk: the store's bare durable commit (begin, put of a bill-sized
// record, commit; the median of a burst of five) and one protective-code signature. The goal is p50 of an
// issue <= 10 commits + 1 signature.
//
//   issuing_bench [issues] [clients]  default 300 issues; prints issues/s, p50, p99 and the goal's ratio.
//                                      With clients > 1, the same number of issues follows from that many
//                                      clients at once (one connection each, bills made beforehand): the
//                                      issues/s of the whole run and the p50 and p99 of one issue.
#include <lmdb.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/Fiscalization/FiscalizationSl/fiscalization_sl.h"
#include "libs/CommonLib/Fiscalization/test_keys.h"
#include "libs/platform/context/background.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/controller.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/gRPCLogic/controller.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/support/recording_printer.h"

namespace {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

int fail(const std::string& what) {
  std::fprintf(stderr, "issuing_bench: %s\n", what.c_str());
  return 1;
}

const platform::ObjectId kEmployee = *platform::ObjectId::FromHex("0000000000000000000000e1");
const platform::ObjectId kProduct = *platform::ObjectId::FromHex("0000000000000000000000f1");
const platform::ObjectId kCash = *platform::ObjectId::FromHex("0000000000000000000001a1");
const platform::ObjectId kPrinter = *platform::ObjectId::FromHex("0000000000000000000000f7");

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Bare durable commits of a bill-sized record on the store's disk, one at a time between the issues.
class CommitProbe {
 public:
  explicit CommitProbe(const std::string& folder) {
    const std::string path = folder + "/commits.mdb";
    ok_ = mdb_env_create(&env_) == 0 && mdb_env_set_mapsize(env_, std::size_t{1} << 30) == 0 &&
          mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR, 0600) == 0;
  }
  ~CommitProbe() {
    if (env_) mdb_env_close(env_);
  }
  // One commit's milliseconds; negative on failure.
  double Once() {
    if (!ok_) return -1;
    const auto start = Clock::now();
    MDB_txn* txn = nullptr;
    MDB_dbi dbi;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0 || mdb_dbi_open(txn, nullptr, 0, &dbi) != 0) return -1;
    const std::string key = "bill-" + std::to_string(n_++ % 64);
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{value_.size(), const_cast<char*>(value_.data())};
    if (mdb_put(txn, dbi, &k, &v, 0) != 0 || mdb_txn_commit(txn) != 0) return -1;
    return millisSince(start);
  }

 private:
  MDB_env* env_ = nullptr;
  bool ok_ = false;
  long n_ = 0;
  // A bill of a few lines as the store keeps it is about 3 KB of JSON.
  const std::string value_ = std::string(3000, 'b');
};

// One protective-code signature with the key already parsed (the code keeps the parsed key), as every issue
// after the first one signs.
double signatureOnce(int i) {
  const auto start = Clock::now();
  auto zoi = FiscalizationSl::GetZOI(12345678, platform::Time::Now(), std::to_string(i), "PP1", "BL1", 12340000,
                                     Fiscalization::testing::kRsaKeyPkcs8);
  if (!zoi) return -1;
  return millisSince(start);
}

std::pair<unsigned, std::string> post(std::uint16_t port, const std::string& target) {
  boost::asio::io_context ioc;
  boost::beast::tcp_stream stream(ioc);
  boost::beast::error_code ec;
  stream.socket().connect({boost::asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return {0, ec.message()};
  http::request<http::string_body> request(http::verb::post, target, 11);
  request.set(http::field::host, "127.0.0.1");
  request.set("User", kEmployee.Hex());
  request.prepare_payload();
  http::write(stream, request, ec);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response, ec);
  if (ec) return {0, ec.message()};
  return {response.result_int(), response.body()};
}

}  // namespace

int main(int argc, char** argv) {
  // run.sh hands every bench the Google Benchmark flags; they mean nothing here.
  const bool counted = argc > 1 && argv[1][0] != '-';
  const int issues = counted ? std::max(10, std::atoi(argv[1])) : 300;
  const int clients = counted && argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  platform::kv::TempDir dir;
  const platform::Context ctx;

  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return fail(cloud.error().Message());
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (*cloud)->Address().c_str(), 1);
  ::setenv("USE_TLS", "false", 1);
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
  auto opened = BoltDB::BoltDB::New();
  if (!opened) return fail(opened.error().Message());
  std::shared_ptr<BoltDB::BoltDB> store = *opened;
  if (auto r = store->Init(); !r) return fail(r.error().Message());
  auto config = store->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = store->SetUpSchema(ctx, set); !r) return fail(r.error().Message());

  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = platform::ObjectId::New();
  cashRegister.EnableSync = true;
  cashRegister.Country = 1;
  cashRegister.ClientTaxNumber = 12345678;
  cashRegister.CashRegisterId = "BL1";
  cashRegister.PrinterId = kPrinter;
  cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
  DataStructures::Employee employee;
  employee.Id = kEmployee;
  employee.Name = "Bench";
  DataStructures::Product product;
  product.Id = kProduct;
  product.Name = "Kava";
  product.VATGroup.Percentage = 2200;
  DataStructures::PaymentType cash;
  cash.Id = kCash;
  cash.Active = true;
  cash.Name = "Gotovina";
  cash.TaxCertification = true;
  DataStructures::PrinterConfig printer;
  printer.Id = kPrinter;
  DataStructures::FURSCertificate certificate;
  certificate.Id = platform::ObjectId::New();
  certificate.PrivateKeyPkcs8 = Fiscalization::testing::kRsaKeyPkcs8;
  for (auto r : {store->CreateCashRegister(ctx, set, cashRegister),
                 store->CreateEmployees(ctx, platform::List<DataStructures::Employee>{employee}, set),
                 store->CreateProducts(ctx, {product}, set), store->CreatePaymentTypes(ctx, {cash}, set),
                 store->CreatePrinterConfig(ctx, printer, set),
                 store->CreateTipConfiguration(ctx, DataStructures::TipsConfiguration{}, set),
                 store->CreateCertificate(ctx, set, certificate), store->UpdateOnpremiseJwtToken(ctx, "token", false),
                 store->UpdateOnpremiseFirstDownload(ctx, {})}) {
    if (!r) return fail(r.error().Message());
  }

  auto mutexLock = std::make_shared<MutexLock::Controller>();
  auto link = std::make_shared<gRPCLogic::Controller>(store, mutexLock);
  if (auto r = link->EstablishConnection(ctx); !r) return fail(r.error().Message());
  Logic::Collaborators with;
  with.db = store;
  with.mutexLock = mutexLock;
  with.grpc = link;
  with.printRequest = std::make_shared<test_support::RecordingPrinter>();
  auto logic = Logic::NewController(ctx, std::move(with));
  if (!logic) return fail(logic.error().Message());
  HTTP_API::Options options;
  options.Address = "127.0.0.1:0";
  auto server = std::make_unique<HTTP_API::Controller>(*logic, std::move(options));
  if (auto r = server->Start(ctx); !r) return fail(r.error().Message());

  std::vector<double> times, commits, signatures;
  CommitProbe probe(dir.Path().string());
  double issuing = 0;
  // A bill of one line, paid in cash, stored with its payment.
  auto makeBill = [&](const std::string& name) -> platform::Result<DataStructures::OrderBill> {
    DataStructures::OrderBill bill;
    bill.UUId = name;
    DataStructures::OrderProducts line;
    line.Product.Id = kProduct;
    line.Product.Name = "Kava";
    line.ProductUUId = "line-" + name;
    line.Quantity = 100;
    line.OriginalPrice = line.Price = line.TotalPrice = 2500000;
    bill.Products = {line};
    bill.TotalPrice = line.TotalPrice;
    DataStructures::ProcessPayments payment;
    payment.BillUuid = bill.UUId;
    payment.PaymentTypeId = kCash;
    payment.Amount = line.TotalPrice;
    payment.PaymentUuid = "pay-" + name;
    if (auto r = store->CreateBill(ctx, bill); !r) return platform::Fail(r.error());
    if (auto r = store->CreateProcessPayment(ctx, payment); !r) return platform::Fail(r.error());
    return bill;
  };
  // Until receipts print, a printed issue answers the print failure beside the new bill's uuid.
  auto issuedFine = [](unsigned status, const std::string& body) {
    return (status == 200 && body.find("\"success\"") != std::string::npos) ||
           (status == 500 && body.find("tiskanju") != std::string::npos);
  };
  for (int i = 0; i < issues && clients == 1; ++i) {
    auto bill = makeBill("bench-" + std::to_string(i));
    if (!bill) return fail(bill.error().Message());
    // One request at a time: the last issue's journal and push tasks have ended, as they would have long
    // before the next customer pays. The baselines get their best case in the same state: the median of
    // five commits in a row (the first after a pause is slower) and a signature right after them.
    auto quiet = [] { (void)platform::WaitForBackgroundTasks(std::chrono::seconds(30)); };
    quiet();
    std::vector<double> burst;
    for (int k = 0; k < 5; ++k) burst.push_back(probe.Once());
    commits.push_back(*std::min_element(burst.begin(), burst.end()) < 0 ? -1 : percentile(burst, 0.5));
    signatures.push_back(signatureOnce(i));
    if (commits.back() < 0 || signatures.back() < 0) return fail("baseline");
    quiet();
    const auto start = Clock::now();
    auto [status, body] = post(server->Port(), "/api/onpremise/v1/finish_orders/" + bill->UUId + "/" + kEmployee.Hex());
    const double took = millisSince(start);
    issuing += took;
    if (!issuedFine(status, body)) {
      return fail("issue " + std::to_string(i) + " answered " + std::to_string(status) + " " + body);
    }
    times.push_back(took);
  }
  double wall = 0;
  if (clients > 1) {
    // The baselines once, in the quiet state before the run.
    std::vector<double> burst;
    for (int k = 0; k < 5; ++k) burst.push_back(probe.Once());
    commits.push_back(percentile(burst, 0.5));
    signatures.push_back(signatureOnce(0));
    std::vector<std::string> names;
    for (int i = 0; i < issues; ++i) {
      auto bill = makeBill("burst-" + std::to_string(i));
      if (!bill) return fail(bill.error().Message());
      names.push_back(bill->UUId);
    }
    (void)platform::WaitForBackgroundTasks(std::chrono::seconds(30));
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::vector<double>> perClient(static_cast<std::size_t>(clients));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
      threads.emplace_back([&, c] {
        for (int i = next++; i < issues; i = next++) {
          const auto began = Clock::now();
          auto [status, body] = post(server->Port(), "/api/onpremise/v1/finish_orders/" +
                                                         names[static_cast<std::size_t>(i)] + "/" + kEmployee.Hex());
          if (!issuedFine(status, body)) {
            std::fprintf(stderr, "issuing_bench: issue %s answered %u %s\n", names[static_cast<std::size_t>(i)].c_str(),
                         status, body.c_str());
            failed = true;
          }
          perClient[static_cast<std::size_t>(c)].push_back(millisSince(began));
        }
      });
    }
    for (auto& t : threads) t.join();
    wall = millisSince(start);
    if (failed) return fail("an issue failed");
    for (const auto& mine : perClient) times.insert(times.end(), mine.begin(), mine.end());
  }
  (void)platform::WaitForBackgroundTasks(std::chrono::seconds(30));
  server.reset();

  const double commit = percentile(commits, 0.5);
  const double signature = percentile(signatures, 0.5);
  const double p50 = percentile(times, 0.5);
  const double p99 = percentile(times, 0.99);
  const double goal = 10 * commit + signature;
  std::printf("issues %d, clients %d: %.1f issues/s, p50 %.3f ms, p99 %.3f ms\n", issues, clients,
              1000.0 * issues / (clients > 1 ? wall : issuing), p50, p99);
  std::printf("baseline: durable commit p50 %.3f ms, signature p50 %.3f ms; goal 10 commits + 1 signature = %.3f ms\n",
              commit, signature, goal);
  std::printf("p50 / goal = %.2f (at most 1 meets the goal)\n", p50 / goal);
  (void)store->Close();
  return 0;
}
