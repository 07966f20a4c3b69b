// fake_cloud_sim: the peers an installation needs to be registered, adopted and sell, as one program on
// loopback: the fake cloud (gRPC, plain text) serving a small café (testing/fake_cloud/venue.h: a
// Slovenian register that signs its bills, one room with table 1, the waiter Ana and the manager Marko,
// cash and card, three drinks), a registration service that knows every installation that registers and
// adopts it (at once, or on the command "adopt"), and a printer service that takes every print. It prints
// the addresses, the settings to start the service with and the ids a front end needs, then every call it
// receives ("<- cloud METHOD", "<- registration PATH TOKEN", "<- printer REPORT_TYPE") and what its
// commands did, each line after the local time of day: "14:03:27 <- cloud GetProducts".
//
// Thread safety: the registration service's handler runs on its server's threads, the commands on a
// thread of their own and the call printer on another; what they share is under a mutex.
//
// Usage: fake_cloud_sim [--port N] [--hold-adoption]
//   --port           the cloud's port (default: one the kernel hands out); the other two always take one so
//   --hold-adoption  a registered installation is adopted only on the command "adopt" (as an administrator
//                    would in the back office), not at once
// Commands on standard input, one per line:
//   adopt        adopt every registered installation
//   cloud stop   take the cloud down (the registration and printer services stay): the service sells on
//                without it
//   cloud start  serve the cloud again, on the same port and with the same café
//   quit         stop
// SIGINT or SIGTERM stops it too; the end of standard input does not.
#include <signal.h>
#include <unistd.h>

#include <boost/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"
#include "testing/fake_cloud/catalogue.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_cloud/venue.h"
#include "testing/fake_printer/fake_printer.h"
#include "testing/http_fake/http_fake.h"

namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;

// Money in the cloud's messages carries six decimals.
constexpr long long kCent = 10'000;

struct Drink {
  const char* name;
  long long cents;
};
constexpr Drink kDrinks[] = {{"Espresso", 180}, {"Cappuccino", 240}, {"Water 0.5 l", 150}};
constexpr int kDrinkCount = static_cast<int>(std::size(kDrinks));

// Beside the catalogue's waiter Ana, a manager who may also work with issued bills of every day and
// every employee, give discounts, and print and preview every report: the permission codes 100, 102 to
// 105, 117 (staff time), 119 (informative invoices), 200 to 208 and 210 to 214 (reports); none of the
// codes that take a right away (110, 122, 209).
constexpr std::string_view kManagerId = "00000000000000000000c0c6";
constexpr int kManagerPermissions[] = {100, 102, 103, 104, 105, 117, 119, 200, 201, 202, 203, 204, 205,
                                       206, 207, 208, 210, 211, 212, 213, 214};

// The venue with the drinks' names and prices in place of the catalogue's numbered products, and its
// manager.
void serveCafe(fake_cloud::FakeCloud& cloud) {
  fake_cloud::ServeVenue(cloud, kDrinkCount);
  auto employees = fake_cloud::CatalogueEmployees();
  auto* marko = employees.add_employees();
  marko->set_id(std::string(kManagerId));
  marko->set_name("Marko");
  marko->set_access_pin("4321");
  auto* managers = marko->mutable_employee_permission_group();
  managers->set_id("00000000000000000000c0d8");
  managers->set_name("Managers");
  for (int code : kManagerPermissions) managers->add_permissions(code);
  cloud.SetReply("GetEmployees", employees);
  auto products = fake_cloud::CatalogueProducts(kDrinkCount);
  auto prices = fake_cloud::CataloguePriceListItems(kDrinkCount);
  for (int i = 0; i < kDrinkCount; ++i) {
    products.mutable_products(i)->set_name(kDrinks[i].name);
    prices.mutable_items(i)->set_price(kDrinks[i].cents * kCent);
  }
  cloud.SetReply("GetProducts", products);
  cloud.SetReply("GetPriceListItems", prices);
  // The catalogue's price list holds on no day (it names no interval); the café's holds every day.
  pb::PriceLists lists;
  auto* list = lists.add_price_lists();
  list->set_id(prices.items(0).price_list_id());
  list->set_name("Regular");
  list->set_active(true);
  auto* valid = list->mutable_valid_conditions();
  valid->set_is_valid_infinite(true);
  valid->set_is_whole_day(true);
  valid->set_interval("daily");
  cloud.SetReply("GetPriceLists", lists);
}

// The registration service's side: installations by their uuid, registered and (maybe) adopted.
class Registrations {
 public:
  explicit Registrations(bool holdAdoption) : holdAdoption_(holdAdoption) {}

  http_fake::Reply Answer(const http_fake::Request& r) {
    auto refuse = [](std::string why) {
      http_fake::Reply reply;
      reply.Status = 400;
      reply.Body = boost::json::serialize(boost::json::object{{"error", why}});
      return reply;
    };
    boost::system::error_code ec;
    const auto body = boost::json::parse(r.Body, ec);
    const auto* object = ec ? nullptr : body.if_object();
    const auto* token = object != nullptr ? object->if_contains("token") : nullptr;
    const std::string uuid = token != nullptr && token->is_string() ? std::string(token->as_string()) : "";
    const std::string path = r.Target.substr(r.Target.rfind('/') + 1);
    say("<- registration " + path + " " + uuid);
    http_fake::Reply reply;
    if (r.Method != "POST" || uuid.empty()) return refuse("a POST with a token");
    std::lock_guard lock(mu_);
    if (path == "register") {
      auto [at, added] = installations_.try_emplace(uuid, Installation{});
      if (added) at->second.name = "Cafe register " + std::to_string(installations_.size());
      if (!holdAdoption_) at->second.adopted = true;
      reply.Body = boost::json::serialize(boost::json::object{{"name", at->second.name}});
    } else if (path == "check_register") {
      const auto at = installations_.find(uuid);
      // The service takes 400 for "no such installation" and registers it anew.
      if (at == installations_.end()) return refuse("doesnt-exist");
      reply.Body = boost::json::serialize(boost::json::object{{"status", at->second.adopted}});
    } else if (path == "get_credentials") {
      const auto at = installations_.find(uuid);
      if (at == installations_.end() || !at->second.adopted) return refuse("not adopted");
      reply.Body = boost::json::serialize(boost::json::object{{"token", "demo-token-" + uuid}, {"reassigned", false}});
    } else {
      reply.Status = 404;
    }
    return reply;
  }

  // Adopts every registered installation; how many there were.
  std::size_t AdoptAll() {
    std::lock_guard lock(mu_);
    for (auto& [uuid, installation] : installations_) installation.adopted = true;
    return installations_.size();
  }

  // A line of what the peers received or did, after the local time of day: whoever reads peers.log can
  // tell when a call came (an offline bill reaching the cloud once it serves again).
  static void say(const std::string& line) {
    static std::mutex out;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char time[16] = "--:--:--";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(time, sizeof time, "%H:%M:%S", &local);
    std::lock_guard lock(out);
    std::cout << time << ' ' << line << std::endl;
  }

 private:
  struct Installation {
    std::string name;
    bool adopted = false;
  };
  const bool holdAdoption_;
  std::mutex mu_;
  std::map<std::string, Installation> installations_;  // GUARDED_BY(mu_)
};

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  bool holdAdoption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--hold-adoption") {
      holdAdoption = true;
    } else if (flag == "--port" && i + 1 < argc) {
      const std::string value = argv[++i];
      try {
        std::size_t used = 0;
        const int n = std::stoi(value, &used);
        if (used != value.size() || n < 0 || n > 65535) throw std::out_of_range(value);
        port = static_cast<std::uint16_t>(n);
      } catch (const std::exception&) {
        std::cerr << "--port: not a port number: " << value << "\n";
        return 2;
      }
    } else {
      std::cerr << "usage: fake_cloud_sim [--port N] [--hold-adoption]\n";
      return 2;
    }
  }
  // Taken by sigwait below, in every thread started from here on.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  auto started = port == 0 ? fake_cloud::FakeCloud::Start() : fake_cloud::FakeCloud::Start(port);
  if (!started) {
    std::cerr << started.error().Message() << "\n";
    return 1;
  }
  serveCafe(**started);
  const std::string cloudAddress = (*started)->Address();
  port = static_cast<std::uint16_t>(std::stoi(cloudAddress.substr(cloudAddress.rfind(':') + 1)));
  // The cloud as it serves now (none while stopped), and the calls of it already printed.
  std::mutex cloudMu;
  std::unique_ptr<fake_cloud::FakeCloud> cloud = std::move(*started);  // GUARDED_BY(cloudMu)
  std::size_t cloudSeen = 0;                                           // GUARDED_BY(cloudMu)
  auto printer = fake_printer::FakePrinter::Start();
  if (!printer) {
    std::cerr << printer.error().Message() << "\n";
    return 1;
  }
  Registrations registrations(holdAdoption);
  http_fake::Server registration;
  registration.SetHandler([&](const http_fake::Request& r) { return registrations.Answer(r); });

  std::cout << "cloud " << cloudAddress << "\n"
            << "registration " << registration.Url() << "\n"
            << "printer " << (*printer)->Address() << "\n"
            << "settings TARNO_CONNECTOR_GRPC_ADDRESS=" << cloudAddress
            << " USE_TLS=false TARNO_CONNECTOR_REGISTRATION_API=" << registration.Url()
            << " PRINT_SERVICE_CONNECTOR_GRPC=" << (*printer)->Address() << "\n"
            << "employee " << fake_cloud::kCatalogueEmployeeId << " Ana, waiter, PIN 1234 (the header User)\n"
            << "manager " << kManagerId << " Marko, manager, PIN 4321: also issued bills, discounts, reports and previews\n"
            << "table " << fake_cloud::kCatalogueTableId << " (table 1 of the room Terrace)\n";
  const auto products = fake_cloud::CatalogueProducts(kDrinkCount);
  for (int i = 0; i < kDrinkCount; ++i) {
    std::printf("product %s %s %lld.%02lld\n", products.products(i).id().c_str(), kDrinks[i].name,
                kDrinks[i].cents / 100, kDrinks[i].cents % 100);
  }
  std::cout << "payment_type " << fake_cloud::kVenueCashPaymentTypeId << " Cash\n"
            << "payment_type " << fake_cloud::kVenueCardPaymentTypeId << " Card\n"
            << (holdAdoption ? "adoption on the command \"adopt\"\n" : "adoption at registration\n")
            << "ready" << std::endl;

  // The calls, as they come.
  std::atomic<bool> stopping{false};
  std::thread calls([&] {
    std::size_t printsSeen = 0;
    while (!stopping) {
      {
        std::lock_guard lock(cloudMu);
        const auto received = cloud ? cloud->Calls() : std::vector<fake_cloud::FakeCloudCall>();
        for (; cloudSeen < received.size(); ++cloudSeen) Registrations::say("<- cloud " + received[cloudSeen].method);
      }
      const auto prints = (*printer)->Calls();
      for (; printsSeen < prints.size(); ++printsSeen) {
        Registrations::say("<- printer " + PrintService::ReportType_Name(prints[printsSeen].envelope.report_type()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // Commands; the end of input leaves the peers serving.
  std::thread([&] {
    for (std::string line; std::getline(std::cin, line);) {
      if (line == "quit") {
        ::kill(::getpid(), SIGTERM);
        return;
      }
      if (line == "adopt") {
        Registrations::say("adopted " + std::to_string(registrations.AdoptAll()) + " installation(s)");
      } else if (line == "cloud stop") {
        std::lock_guard lock(cloudMu);
        cloud.reset();
        cloudSeen = 0;
        Registrations::say("cloud stopped");
      } else if (line == "cloud start") {
        std::lock_guard lock(cloudMu);
        if (cloud) {
          Registrations::say("the cloud serves already");
          continue;
        }
        auto again = fake_cloud::FakeCloud::Start(port);
        if (!again) {
          Registrations::say(again.error().Message());
          continue;
        }
        serveCafe(**again);
        cloud = std::move(*again);
        Registrations::say("cloud serving again on " + cloud->Address());
      } else if (!line.empty()) {
        Registrations::say("commands: adopt, cloud stop, cloud start, quit");
      }
    }
  }).detach();

  int signal = 0;
  sigwait(&stops, &signal);
  stopping = true;
  calls.join();
  registration.Stop();
  (*printer)->Stop();
  return 0;
}
