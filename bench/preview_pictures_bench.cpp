// The service of bench/preview_pictures.sh: the real HTTP server and business logic over a seeded store
// file, the real cloud link at the fake cloud on loopback, for pictures of every report preview.
//
//   preview_pictures_bench serve [language]
//       seeds a store in a temporary folder (a register in Ljubljana showing every end-of-day section,
//       staff with every right, a day of issued bills, time events), the fake cloud's stock, staff
//       schedules and packaging figures and the fake card terminal's reconciliation totals, all with names
//       holding & < > " '; starts the server on a free
//       loopback port and prints "port <n> user <employee id>"; serves until its standard input closes.
//       The business logic has the service's own message bundle, so the labels read as a manager sees
//       them, in the register's language: `language` (sl, en, hr, ar or de; sl when left out). Any other
//       language ends it with an error.
//   Anything else (bench/run.sh passes benchmark flags) prints what it is for and ends.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/HTTP_API/api_server.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/Localization/message_bundle.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/fake_cloud.h"
#include "testing/fake_terminal/fake_terminal.h"

namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
// Scale of the bill amounts and of the packaging turnover's prices and quantities: 7 * kUnit is
// 7000000, and kUnit / 2 is exactly 500000.
constexpr std::int64_t kUnit = 1000000;
// Starts with a space because it is appended to a readable name. The tag is left open, so a
// preview that puts the text in unescaped turns bold instead of showing these characters.
constexpr std::string_view kHostile = " <b>&'\"";

// One cash payment type and one product per name, as a catalogue would have them.
const platform::ObjectId kCash = platform::ObjectId::New();

// The same name gives the same id for the life of the process, so the soup on bills b1 and b3 is
// one product. Products and categories share the map, so a product and a category of equal name
// would share an id too. Ids differ from run to run.
platform::ObjectId idOf(const std::string& name) {
  static std::map<std::string, platform::ObjectId> ids;
  auto it = ids.try_emplace(name, platform::ObjectId::New()).first;
  return it->second;
}

// Returns 1 so that main can report and end in one statement.
int fail(const std::string& what) {
  std::fprintf(stderr, "preview_pictures_bench: %s\n", what.c_str());
  return 1;
}

// The parse result is dereferenced unchecked, so the text has to be a valid time with its offset,
// as the literals in this program are.
platform::Time at(std::string_view text) { return *platform::Time::Parse(text); }

std::string hostile(std::string_view name) { return std::string(name) + std::string(kHostile); }

// Builds a bill with one line, paid in full by one cash payment. The caller passes product and
// category with the special characters already added, while the payment name gets them here. A
// negative total gives negative price, net and VAT amounts.
DataStructures::IssuedBill bill(std::string uuid, std::int64_t number, std::string_view time, std::string product,
                                std::string category, std::int64_t total, std::int64_t tip) {
  DataStructures::IssuedBill b;
  b.UUId = std::move(uuid);
  b.BillIdentifier = number;
  b.BillBusinessUnitId = "PP1";
  b.BillCashRegisterId = "BL1";
  b.Timestamp = at(time);
  DataStructures::IssuedProduct line;
  // The id is looked up before the name is moved into the line; the other way round, idOf would
  // get a moved-from string. The same holds for the category below.
  line.ProductId = idOf(product);
  line.Name = std::move(product);
  line.ProductCategory.Id = idOf(category);
  line.ProductCategory.Name = std::move(category);
  line.Quantity = 200;
  line.PricePerItem = total / 2;
  line.TotalPrice = total;
  // The total includes 22% VAT. Multiplying first keeps the integer division from giving 0:
  // 7000000 * 10000 / 12200 is 5737704, rounded towards zero.
  line.TotalPriceWithoutVat = total * 10000 / 12200;
  // The VAT is what is left of the total, not a second division, so net and VAT add up exactly:
  // 7000000 - 5737704 = 1262296.
  line.VATGroup = {platform::ObjectId::New(), "DDV", 2200, total - line.TotalPriceWithoutVat};
  b.Products = {line};
  DataStructures::PaymentTypeOnBill cash;
  // Every bill uses the one cash id, so their payments can be summed as a single payment type.
  cash.PaymentTypeID = kCash;
  cash.Name = hostile("Gotovina");
  cash.TotalPrice = total;
  cash.TaxCertification = true;
  // The tip is kept beside the payment's total, not added to it: b1 has 7000000 and a tip of
  // 1000000.
  cash.TipAmount = tip;
  b.PaymentTypes = {cash};
  b.TotalPrice = total;
  return b;
}

// Fills one message per cloud call and registers it under the call's name, which selects the
// reply. main runs this before the link connects, so the answers are in place by the first
// request.
void programCloud(fake_cloud::FakeCloud& cloud) {
  pb::Stock stock;
  auto* group = stock.add_stock_groups();
  group->set_name(hostile("Suho blago"));
  for (auto [code, name, amount, unit] : {std::tuple{"M-1", "Moka", 12500, "kg"}, std::tuple{"J-1", "Jajca", 3000, "Kos"},
                                          std::tuple{"O-1", "Olje", 4500, "L"}}) {
    auto* item = group->add_stock_items();
    item->set_product_code(code);
    item->set_product_name(hostile(name));
    item->set_stock(amount);
    item->set_unit(unit);
  }
  cloud.SetReply("GetStockForCurrentBusinessUnit", stock);
  // Both stock calls get the same message, so their previews show equal figures.
  cloud.SetReply("GetRealTimeStockForCurrentBusinessUnit", stock);

  pb::EmployeesSchedules week;
  week.set_iso_week(19);
  week.set_week_start("2024-05-06");
  // The end date is the day after the week, while the end label below names its last day, 12 May.
  week.set_week_end("2024-05-13");
  week.set_week_start_label("6. 5. 2024");
  week.set_week_end_label("12. 5. 2024");
  for (auto name : {"Ana", "Bor"}) {
    auto* entry = week.add_employees_schedules();
    entry->set_employee_name(hostile(name));
    for (int weekday = 1; weekday <= 7; ++weekday) {
      auto* day = entry->add_days();
      day->set_date("2024-05-0" + std::to_string(5 + weekday));
      day->set_weekday(weekday);
      day->set_date_label(std::to_string(5 + weekday) + ". 5.");
      // Alternates the shifts between the two: Ana works on weekdays 2, 4 and 6, Bor on 1, 3, 5
      // and 7. The remaining days are still sent, with no shift in them.
      if ((weekday + (name[0] == 'A' ? 0 : 1)) % 2 == 0) {
        auto* shift = day->add_shifts();
        shift->set_start("08:00");
        shift->set_end("16:00");
      }
    }
  }
  cloud.SetReply("GetEmployeesSchedules", week);

  pb::ReturnablePackagingStatuses statuses;
  auto* status = statuses.add_statuses();
  status->set_id(platform::ObjectId::New().Hex());
  status->set_cash_register(hostile("Blagajna 1"));
  status->set_cash_register_status(true);
  status->set_issued(1200);
  status->set_returned(700);
  cloud.SetReply("GetReturnablePackagingStatuses", statuses);
  pb::ReturnablePackagingTurnovers turnovers;
  auto* turnover = turnovers.add_returnable_packaging_turnover();
  turnover->set_name(hostile("Gotovina"));
  // Equals the issued total of its only crate below, so the payment type's sum agrees with its
  // detail.
  turnover->set_price(3 * kUnit);
  auto* crate = turnover->add_packaging();
  crate->set_name(hostile("Zaboj"));
  crate->set_issued_qty(6 * kUnit);
  crate->set_total_issued_price(3 * kUnit);
  cloud.SetReply("GetReturnablePackagingByPaymentTypesTurnover", turnovers);
}

}  // namespace

// The order of the steps matters: the fakes start first because their addresses go into the
// environment and the register's settings, then the store is opened and seeded, and only then are
// the link, the logic and the server built on it. Any failed step ends the program with 1.
int main(int argc, char** argv) {
  // Ends with 0, so a runner that passes other arguments does not count this as a failure. The
  // count is tested first, so argv[1] is read only when it exists.
  if (argc < 2 || std::string_view(argv[1]) != "serve") {
    std::puts("preview_pictures_bench: the service of bench/preview_pictures.sh; nothing to measure here");
    return 0;
  }
  const std::string language = argc > 2 ? argv[2] : std::string(Localization::kDefaultLanguage);
  if (std::find(Localization::kLanguages.begin(), Localization::kLanguages.end(), language) ==
      Localization::kLanguages.end()) {
    return fail("no message file for the language \"" + language + "\" (sl, en, hr, ar or de)");
  }
  // The texts the service binary loads at start-up.
  auto localization = Localization::New();
  if (!localization) return fail(localization.error().Message());
  // Declared before the fakes, the store and the server, so it is destroyed after them and the
  // folder outlasts the store file's users.
  platform::kv::TempDir dir;
  const platform::Context ctx;
  // One constant feeds both the service's environment and the fake terminal, which keeps the two
  // in agreement.
  constexpr const char* kCredential = "cHJldmlldzpwaWN0dXJlcw==";
  ::setenv("BESTERON_CREDENTIAL", kCredential, 1);
  fake_terminal::Terminal terminal(kCredential);
  std::string reconciliation = fake_terminal::ReconciliationReply("Success");
  // Raw literals keep the backslash in the text, where JSON needs it to escape the quote inside
  // the transaction type's name.
  const std::string totals =
      R"("TransactionTotals":[{"PaymentCurrency":"EUR","PaymentInstrumentType":"Card","PaymentTotals":[)"
      R"({"TransactionType":"Debit <b>&'\"","TransactionAmount":125.5,"TransactionCount":14},)"
      R"({"TransactionType":"Refund","TransactionAmount":-12.4,"TransactionCount":1}]}])";
  // Swaps the empty totals list in the canned reply for the filled one. The match is on exact
  // text: if the reply spells the list differently, it is sent unchanged and no error is raised.
  if (const auto at = reconciliation.find(R"("TransactionTotals":[])"); at != std::string::npos) {
    reconciliation.replace(at, std::string_view(R"("TransactionTotals":[])").size(), totals);
  }
  terminal.SetReply("Reconciliation", reconciliation);
  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return fail(cloud.error().Message());
  programCloud(**cloud);
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (*cloud)->Address().c_str(), 1);
  ::setenv("USE_TLS", "false", 1);
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
  auto opened = BoltDB::BoltDB::New();
  if (!opened) return fail(opened.error().Message());
  std::shared_ptr<BoltDB::BoltDB> store = *opened;
  if (auto r = store->Init(); !r) return fail(r.error().Message());
  auto config = store->GetDatabaseConfig(ctx);
  if (!config) return fail(config.error().Message());
  // The register and the employee are written to the set the store itself names as current, the
  // same one whose schema is set up here.
  const std::string set = config->CurrentlyUsedDatabase;
  if (auto r = store->SetUpSchema(ctx, set); !r) return fail(r.error().Message());

  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  cashRegister.Id = platform::ObjectId::New();
  // This code and PP1 below are the ones bill() writes on each bill; change them together.
  cashRegister.CashRegisterId = "BL1";
  cashRegister.Language = language;
  cashRegister.Timezone = "Europe/Ljubljana";
  cashRegister.ClientName = hostile("Gostilna d.o.o.");
  cashRegister.BusinessUnit.Id = platform::ObjectId::New();
  cashRegister.BusinessUnit.Name = hostile("Pri Lipi");
  cashRegister.BusinessUnit.BusinessUnitCode = "PP1";
  cashRegister.BusinessUnit.ClosingTime = at("2024-01-01T00:00:00Z");
  // A reference into cashRegister, so the switches set through it are part of what is stored
  // further down.
  auto& sections = cashRegister.BusinessUnit.TurnoverConfig;
  sections.IssuedBillsCounters = sections.TurnoverPaymentTypes = sections.TurnoverDisplayGroups = true;
  sections.VATStatement = sections.EmployeePaymentTypeTurnover = sections.OpenTables = true;
  sections.ReceiptReversalCountPerPaymentType = true;
  cashRegister.CurrencyConfig.PrintString = "€";
  cashRegister.CurrencyConfig.PrintTextPosition = "right";
  // The fake terminal's address is known only at run time, so it is spliced into the JSON text.
  cashRegister.CashRegisterSettings.PosIntegrationConfiguration = {
      true, "Besteron", platform::RawJSON(R"({"tid":"T-1","ip_address":")" + terminal.Address() + R"("})")};
  DataStructures::Employee manager;
  manager.Id = platform::ObjectId::New();
  manager.Name = hostile("Ana Novak");
  manager.PrintName = hostile("Ana N.");
  manager.EmployeePermissionGroup.Permissions =
      platform::List<std::int64_t>{103, 104, 117, 200, 201, 202, 203, 204, 205, 206, 207, 208, 210, 211, 213, 214};
  // All four calls run, in this order, before the loop checks the first result. A failure
  // therefore does not hold back the later calls, and the earliest error is the one reported.
  for (auto r : {store->CreateCashRegister(ctx, set, cashRegister),
                 store->CreateEmployees(ctx, platform::List<DataStructures::Employee>{manager}, set),
                 store->UpdateOnpremiseJwtToken(ctx, "token", false), store->UpdateOnpremiseFirstDownload(ctx, {})}) {
    if (!r) return fail(r.error().Message());
  }

  // A day of bills: a tip, a note, an invoice note, a discount and a reversal among them.
  platform::List<DataStructures::IssuedBill> bills;
  bills.push_back(bill("b1", 1, "2024-05-09T09:15:00+02:00", hostile("Juha"), hostile("Hrana"), 7 * kUnit, kUnit));
  bills.push_back(bill("b2", 2, "2024-05-09T12:40:00+02:00", hostile("Kava"), hostile("Pijače"), 3 * kUnit, 0));
  // back() is the bill just added, so these details must follow its push_back directly. The
  // discount leaves the total that bill() set, 3000000, as it is.
  bills.back().BillNote = DataStructures::BillNote{hostile("Miza 4"), hostile("brez sladkorja")};
  bills.back().InvoiceNote = hostile("Naročilnica 12");
  bills.back().DiscountValue = kUnit / 2;
  // Comes to -3500000: half of b1's amount with the sign turned, for the same product and
  // category.
  bills.push_back(bill("b3", 3, "2024-05-09T18:05:00+02:00", hostile("Juha"), hostile("Hrana"), -7 * kUnit / 2, 0));
  bills.back().ReversalBill = true;
  for (auto& b : bills) b.Employee = manager;
  if (auto r = store->CreateIssuedBills(ctx, bills); !r) return fail(r.error().Message());
  int events = 0;
  // Work from 8:00 to 12:00 and from 12:30 to 16:30 makes eight hours, with a half-hour break
  // between. The events are logged in time order.
  for (auto [time, type] : {std::pair{"2024-05-09T08:00:00+02:00", DataStructures::TimeEventWork},
                            std::pair{"2024-05-09T12:00:00+02:00", DataStructures::TimeEventLunchBreak},
                            std::pair{"2024-05-09T12:30:00+02:00", DataStructures::TimeEventWork},
                            std::pair{"2024-05-09T16:30:00+02:00", DataStructures::TimeEventEndWork}}) {
    DataStructures::TimeEvent event;
    event.Uuid = "event-" + std::to_string(++events);
    event.Timestamp = at(time);
    event.EventType = type;
    event.EmployeeId = manager.Id;
    if (auto r = store->LogEmployeeTimeEvent(ctx, event); !r) return fail(r.error().Message());
  }

  // The link and the logic hold this same object, so the connected status set below is seen by
  // both.
  auto mutexLock = std::make_shared<MutexLock::SharedStatus>();
  auto link = std::make_shared<gRPCLogic::CloudLink>(store, mutexLock);
  if (auto r = link->EstablishConnection(ctx); !r) return fail(r.error().Message());
  mutexLock->SetConnectedStatus(true);
  Logic::Collaborators with;
  with.db = store;
  with.mutexLock = mutexLock;
  with.grpc = link;
  with.localization = *localization;
  auto logic = Logic::NewController(ctx, std::move(with));
  if (!logic) return fail(logic.error().Message());
  // Comes after the register with its terminal settings is stored and the credential is in the
  // environment.
  if (auto r = (*logic)->Area<Logic::Payments>().InitPaymentProvider(ctx); !r) return fail(r.error().Message());
  // The seeded day is "yesterday" for every preview.
  (*logic)->Area<Logic::Clock>().SetClockForTesting([] { return at("2024-05-10T12:00:00+02:00"); });
  HTTP_API::Options options;
  // Port 0 lets the system pick a free port; the one chosen is read back after the start.
  options.Address = "127.0.0.1:0";
  auto server = std::make_unique<HTTP_API::ApiServer>(*logic, std::move(options));
  if (auto r = server->Start(ctx); !r) return fail(r.error().Message());
  // Printed only once the server has started, and flushed by endl, since a reader on a pipe would
  // otherwise wait for it.
  std::cout << "port " << server->Port() << " user " << manager.Id.Hex() << std::endl;
  // Lines read are dropped; the loop only keeps main, and with it the server, alive until input
  // ends. With input already closed the service stops at once.
  for (std::string line; std::getline(std::cin, line);) {
  }
  // Stopped while the logic, the store and the fakes it relies on still exist.
  server->Stop();
  return 0;
}
