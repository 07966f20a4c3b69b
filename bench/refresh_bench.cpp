// The full catalogue refresh of a venue with 20,000 products (and a price-list item for each) from the fake
// cloud on loopback into a real store file, against its best case: the same remote calls, in parallel as
// the refresh makes them, each followed by the store write of records converted beforehand, then the
// swap. What the difference shows is the refresh's own cost: conversion, its steps and its bookkeeping.
//
// The two are interleaved in rounds (REFRESH_ROUNDS, default 7) on the same store and cloud; reported: the
// median and spread (min-max) of each, and the ratio of the medians. Command-line arguments are ignored
// (run.sh passes Google Benchmark's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <grpcpp/create_channel.h>

#include "libs/CommonLib/gRPC/Tarno_gRPC/client.h"
#include "libs/platform/kv/temp_dir.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/price_lists.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/products.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/register_settings.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/catalogue.h"

namespace {

namespace pb = ::TarnoEndpointAPI_gRPC;
using Clock = std::chrono::steady_clock;
using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

// This one number sizes the catalogue the cloud serves, the records converted for the baseline and
// the final check, so the three cannot drift apart.
constexpr int kProducts = 20'000;

// Returns 1 so that main can report and leave in one statement.
int fail(const std::string& what) {
  std::fprintf(stderr, "refresh_bench: %s\n", what.c_str());
  return 1;
}

// Reply and Request are deduced from the member pointer, so a call site names only the method. The
// request is always a default one, and a failed call comes back as a default Reply instead of an
// error.
template <class Reply, class Request>
Reply fetch(Client& client, platform::Result<Reply> (Client::*op)(grpc::ClientContext&, const Request&)) {
  // gRPC allows a ClientContext to serve one call only, hence a new one each time.
  grpc::ClientContext context;
  context.AddMetadata("token", "bench");
  // Bounds the wait: without a deadline a call that never answers would keep the joins in baseline
  // waiting.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
  auto reply = (client.*op)(context, Request());
  return reply ? std::move(*reply) : Reply();
}

// The records the baseline writes, converted once before the rounds.
struct Ready {
  DataStructures::CashRegisterWithBusinessUnit cashRegister;
  platform::List<DataStructures::Product> products;
  platform::List<DataStructures::PriceListItem> items;
};

// The refresh's remote calls, each in a task of its own, each with its write of ready records; then the swap.
void baseline(Client& client, BoltDB::BoltDB& db, const Ready& ready) {
  const platform::Context ctx;
  auto sets = db.GetDatabaseConfig(ctx);
  // Both names are copied before anything changes. All writes below go to the spare set while the
  // current one stays in use, and the last call passes the two names in exchanged places.
  const std::string spare = sets->BackupDatabase, current = sets->CurrentlyUsedDatabase;
  (void)db.DropDatabase(ctx, spare);
  (void)db.SetUpSchema(ctx, spare);
  // From here to the task list the calls run one after another, so the cash register write has
  // returned before any task starts.
  fetch(client, &Client::SayHelloWorld);
  fetch(client, &Client::GetCashRegister);
  (void)db.CreateCashRegister(ctx, spare, ready.cashRegister);
  fetch(client, &Client::GetCashRegister);
  fetch(client, &Client::GetCashRegisterStatus);

  // The tasks capture by reference, so client, ctx, spare and ready must outlive them; the joins
  // below ensure that.
  std::vector<std::function<void()>> work = {
      [&] { fetch(client, &Client::GetWorkPremises); },
      [&] { fetch(client, &Client::GetHotelRooms); },
      [&] { fetch(client, &Client::GetWarehouses); },
      [&] { fetch(client, &Client::GetTableColorConfiguration); },
      [&] { fetch(client, &Client::GetModificators); },
      [&] { fetch(client, &Client::GetReturnablePackagingConfiguration); },
      [&] { fetch(client, &Client::GetPrinterConfigs); },
      [&] { fetch(client, &Client::GetLogos); },
      [&] { fetch(client, &Client::GetCashRegisterConfiguration); },
      [&] { fetch(client, &Client::GetEmployees); },
      [&] { fetch(client, &Client::GetPaymentTypes); },
      [&] { fetch(client, &Client::GetQuickPaymentTypes); },
      [&] { fetch(client, &Client::GetPredefinedDiscounts); },
      [&] { fetch(client, &Client::GetVATGroups); },
      [&] {
        // The reply is dropped and the ready records are written instead, which keeps conversion
        // out of the measured time. The write waits for its own fetch but not for the other tasks.
        fetch(client, &Client::GetProducts);
        (void)db.CreateProducts(ctx, ready.products, spare);
      },
      [&] { fetch(client, &Client::GetCertificate); },
      [&] { fetch(client, &Client::GetSupergroupDisplayGroups); },
      [&] { fetch(client, &Client::GetProductDisplayGroups); },
      [&] { fetch(client, &Client::GetPriceLists); },
      [&] {
        // This write may overlap the one of the products, since nothing orders the two tasks.
        fetch(client, &Client::GetPriceListItems);
        (void)db.CreatePriceListItems(ctx, ready.items, spare);
      },
      [&] { fetch(client, &Client::GetTipsConfiguration); },
      [&] { fetch(client, &Client::GetCourseMenuConfiguration); },
      [&] { fetch(client, &Client::GetWoltConfiguration); },
      [&] {
        grpc::ClientContext context;
        (void)client.GetBuyersDelta(context, pb::GetBuyersDeltaRequest());
      },
      [&] { fetch(client, &Client::GetIntegrationsConfig); },
      [&] { fetch(client, &Client::GetDepositSpecificationConfiguration); },
      [&] { fetch(client, &Client::GetCashRegisterNotices); },
      [&] { fetch(client, &Client::GetResvoConfiguration); },
  };
  std::vector<std::thread> tasks;
  for (auto& w : work) tasks.emplace_back(w);
  // Every task must end before the swap, or the spare set could come into use with its products or
  // price-list items still being written.
  for (auto& t : tasks) t.join();
  (void)db.UpdateDatabaseConfig(ctx, spare, current);
}

struct Summary {
  double median, min, max;
};

// Takes a copy, so sorting leaves the caller's list in round order. The list must not be empty.
// With 7 values the median is index 3, the true middle; with 8 it is index 4, the upper of the two
// middle ones.
Summary summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main() {
  const int rounds = std::getenv("REFRESH_ROUNDS") ? std::atoi(std::getenv("REFRESH_ROUNDS")) : 7;
  // Declared before the cloud, the store and the link, so it is destroyed after them; the store
  // file lies in this folder.
  platform::kv::TempDir dir;
  ::setenv("DB_PATH", dir.File("bolt.db").c_str(), 1);
  ::setenv("USE_TLS", "false", 1);
  auto cloud = fake_cloud::FakeCloud::Start();
  if (!cloud) return fail(cloud.error().Message());
  fake_cloud::ServeCatalogue(**cloud, kProducts);
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", (*cloud)->Address().c_str(), 1);

  auto opened = BoltDB::BoltDB::New();
  if (!opened) return fail(opened.error().Message());
  auto db = *opened;
  const platform::Context ctx;
  if (!db->Init()) return fail("store init");
  auto sets = db->GetDatabaseConfig(ctx);
  // Only the current set gets its schema here; baseline drops and sets up the spare one itself in
  // each round.
  if (!sets || !db->SetUpSchema(ctx, sets->CurrentlyUsedDatabase)) return fail("catalogue set");
  (void)db->UpdateOnpremiseJwtToken(ctx, "bench", false);
  (void)db->UpdateOnpremiseFirstDownload(ctx, {});

  // The link works on the same db that baseline writes to, so both sides are measured against one
  // store.
  auto link = std::make_unique<gRPCLogic::CloudLink>(db, std::make_shared<MutexLock::SharedStatus>());
  if (!link->EstablishConnection(ctx)) return fail("dial");  // also the first refresh, unmeasured

  Ready ready;
  // The fixtures come from the fake cloud's own catalogue functions, with the same product count
  // as the served catalogue.
  auto cashRegister = TarnoGrpcToStruct::ConvertCashRegisterWithBusinessUnit(ctx, fake_cloud::CatalogueCashRegister(false));
  auto products = TarnoGrpcToStruct::ConvertProducts(ctx, fake_cloud::CatalogueProducts(kProducts).products());
  auto items = TarnoGrpcToStruct::ConvertPriceListItems(ctx, fake_cloud::CataloguePriceListItems(kProducts).items());
  if (!cashRegister || !products.Ok() || !items.Ok()) return fail("fixture conversion");
  // The two lists are moved, which avoids a second copy of 20,000 records each.
  ready = {*cashRegister, std::move(products.Value), std::move(items.Value)};
  // The baseline has a channel of its own, apart from the link's.
  auto client = Tarno_gRPC::NewTarnoEndpointAPIGRPCClient(
      grpc::CreateChannel((*cloud)->Address(), grpc::InsecureChannelCredentials()));

  std::vector<double> refreshMs, baselineMs;
  // Each round times one refresh and then one baseline, so a slow spell of the machine tends to
  // touch both lists.
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    auto labels = link->RefreshDatabase(ctx);
    // A result that holds a non-empty list counts as a failure too, so no partly failed refresh
    // enters the figures.
    if (!labels || !labels->empty()) return fail("the refresh failed");
    refreshMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    start = Clock::now();
    baseline(*client, *db, ready);
    baselineMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  // The last round ends with baseline's swap, so this looks at the set the baseline filled. As
  // baseline discards the store's results, a short product count shows up here.
  if (db->GetProducts(ctx, db->GetDatabaseConfig(ctx)->CurrentlyUsedDatabase)->size() != kProducts) {
    return fail("the current set does not hold every product");
  }
  auto r = summarise(refreshMs), b = summarise(baselineMs);
  std::printf("refresh of %d products: median %.1f ms (%.1f-%.1f), %d rounds\n", kProducts, r.median, r.min, r.max,
              rounds);
  std::printf("fetches + writes of ready records: median %.1f ms (%.1f-%.1f)\n", b.median, b.min, b.max);
  // With medians of 300 ms and 200 ms this prints 1.50: the refresh takes half as long again as
  // its best case.
  std::printf("ratio refresh / baseline: %.2f\n", r.median / b.median);
  // The link was built on db, so it goes before the store is closed.
  link.reset();
  (void)db->Close();
  return 0;
}
