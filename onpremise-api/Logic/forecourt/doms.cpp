// The forecourt client and the station's lookups: the gates every forecourt operation asks first, making,
// keeping and closing the client, the last error, the grade-to-product mapping, grade prices, buffered
// transactions and the pump list.
#include <algorithm>
#include <utility>
#include <vector>

#include "libs/CommonLib/Decimal/decimal.h"
#include "libs/platform/tracing/tracer.h"
#include "onpremise-api/DB/catalogue.h"
#include "onpremise-api/DB/configuration.h"
#include "onpremise-api/DB/schema.h"
#include "onpremise-api/Logic/core/clock.h"
#include "onpremise-api/Logic/core/register_settings.h"
#include "onpremise-api/Logic/core/span_type.h"
#include "onpremise-api/Logic/forecourt/forecourt.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"

namespace Logic {

using DataStructures::CashRegisterWithBusinessUnit;
using platform::Context;
using platform::Fail;
using platform::Result;

namespace {

// Reports what a step under the forecourt's mutex collected, once the mutex is let go: the error tracker
// is nobody's to wait for under it.
void report(const std::vector<std::pair<Context, platform::Error>>& reports) {
  for (const auto& [ctx, err] : reports) CustomSentry::CaptureError(ctx, err);
}

// The disconnect handler is registered before the client is handed out, and so before Connect, so
// that a connection lost early is noticed too.
std::shared_ptr<DOMS::DOMSClient> newClient(const DOMS::Config& cfg, Forecourt::DisconnectHandler onDisconnect) {
  auto client = DOMS::New(cfg);
  client->OnDisconnect(std::move(onDisconnect));
  return client;
}

}  // namespace

// DOMSController starts empty, so the forecourt counts as disconnected until a run of
// InitDOMSController has made a client.
Forecourt::Forecourt(const ForecourtUses& uses) : ForecourtUses(uses), clientFactory(newClient) {}

Forecourt::~Forecourt() {
  PendingReports reports;
  {
    // This lock waits for a run in progress, unlike InitDOMSController, so the client that run
    // made is closed as well.
    std::lock_guard lock(domsMutex);
    closeDOMSController(reports);
  }
  report(reports);
}

// The set in use is read anew on each call, so a switch of the catalogue set takes effect with the
// next operation.
Result<CashRegisterWithBusinessUnit> Forecourt::cashRegister(const Context& ctx) {
  auto config = schema.GetDatabaseConfig(ctx);
  if (!config) return Fail(config.error());
  return configuration.GetCashRegister(ctx, config->CurrentlyUsedDatabase);
}

// The client is checked first, so a disconnected forecourt costs no store read. A store error
// counts as disabled.
bool Forecourt::isDOMSIntegrationEnabled(const Context& ctx) {
  auto client = domsClient();
  if (!client || !client->IsConnected()) return false;
  auto cashRegister = this->cashRegister(ctx);
  return cashRegister && cashRegister->BusinessUnit.DomsConfig.Enabled;
}

// Stricter than isDOMSIntegrationEnabled, since this register must also have a POS id. A store
// error counts as not ready.
bool Forecourt::isDOMSReadyForCashRegister(const Context& ctx) {
  auto cashRegister = this->cashRegister(ctx);
  if (!cashRegister) return false;
  const auto& config = cashRegister->BusinessUnit.DomsConfig;
  if (!config.Enabled || !config.GetPOSIDForCashRegister(cashRegister->Id)) return false;
  auto client = domsClient();
  return client && client->IsConnected();
}

Result<void> Forecourt::InitDOMSController(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "InitDOMSController", kSpanType);
  const Context& ctx = span.Ctx();
  PendingReports reports;
  Result<void> client;
  {
    // A run in progress may be dialling for up to kConnectTimeout; the next tick catches up instead.
    std::unique_lock lock(domsMutex, std::try_to_lock);
    if (!lock.owns_lock()) return {};
    client = initClient(ctx, reports);
  }
  report(reports);
  // A disabled configuration is a success of the client step, so the pending settlements are still
  // tried then; a failed client step skips them.
  if (!client) return client;
  return SettlePendingFuelTransactions(ctx);
}

Result<void> Forecourt::initClient(const Context& ctx, PendingReports& reports) {
  auto cashRegister = this->cashRegister(ctx);
  // A store error says nothing about the wanted settings, so the running client is left alone.
  if (!cashRegister) return Fail(cashRegister.error());
  const auto& config = cashRegister->BusinessUnit.DomsConfig;
  if (!config.Enabled) {
    closeDOMSController(reports);
    return {};
  }
  auto posId = config.GetPOSIDForCashRegister(cashRegister->Id);
  if (!posId) {
    closeDOMSController(reports);
    setDOMSLastError(InternalErrors::ErrCashRegisterNotMappedToGasStations);
    return Fail(InternalErrors::ErrCashRegisterNotMappedToGasStations);
  }

  DOMS::Config derived;
  derived.Protocol = config.GetProtocol();
  derived.Host = config.Ip;
  derived.PosID = *posId;
  derived.MaintainState = true;
  derived.AutoReconnect = true;
  derived.PollInterval = kPollInterval;

  // domsConnectOK tells whether this client ever came up, not whether it is connected now. A
  // client that lost its connection later is kept and left to its auto-reconnect, while one whose
  // first Connect failed is rebuilt on the next run.
  if (auto current = domsClient(); current && domsConnectOK) {
    // Compared with the defaults applied on both sides: an unset protocol or POS id is the one the client
    // runs with, and must not rebuild a working client every minute.
    const DOMS::Config wanted = DOMS::withDefaults(derived);
    const DOMS::Config running = current->Config();
    // Only these three can differ between runs; the remaining fields set above are the same
    // constants each time.
    if (running.Protocol == wanted.Protocol && running.Host == wanted.Host && running.PosID == wanted.PosID) return {};
  }

  // The old client is closed before its successor is made. A failed close is reported but does not
  // stop the replacement.
  closeDOMSController(reports);
  // The callback takes only domsErrorMutex, so it can run while this thread holds domsMutex, for
  // example during Connect.
  auto client = clientFactory(derived, [this](const platform::Error& cause) {
    if (!cause.Empty()) setDOMSLastError(cause);
  });
  // Stored before dialling, so other operations can already see the client but treat it as off
  // until IsConnected says otherwise. After a failure it stays here until the next run replaces
  // it.
  DOMSController.store(client);

  auto [connectCtx, cancel] = ctx.WithTimeout(kConnectTimeout);
  auto connected = client->Connect(connectCtx);
  cancel();
  if (!connected) {
    reports.emplace_back(ctx, connected.error());
    setDOMSLastError(connected.error());
    return Fail(connected.error());
  }
  // A Connect without an error is not enough: a client that is still not connected is a failure
  // too, and domsConnectOK stays false so the next run starts over.
  if (!client->IsConnected()) {
    reports.emplace_back(ctx, InternalErrors::ErrDOMSControllerNotReady);
    setDOMSLastError(InternalErrors::ErrDOMSControllerNotReady);
    return Fail(InternalErrors::ErrDOMSControllerNotReady);
  }
  domsConnectOK = true;
  clearDOMSLastError();
  return {};
}

void Forecourt::closeDOMSController(PendingReports& reports) {
  // Swapping the reference out stops new operations from picking the client up. Those already
  // holding a copy keep the object alive and make their remaining calls on the closed client.
  auto client = DOMSController.exchange(nullptr);
  domsConnectOK = false;
  if (!client) return;
  // The destructor has no request context to pass, so a failed close is reported with an empty
  // one.
  if (auto closed = client->Close(); !closed) reports.emplace_back(Context(), closed.error());
}

void Forecourt::setDOMSLastError(const platform::Error& err) {
  if (err.Empty()) return;
  const platform::Time at = clock.now();
  std::lock_guard lock(domsErrorMutex);
  // Text and time change under one lock, so a reader never pairs one error's text with another's
  // time.
  domsLastError = err.Message();
  domsLastErrorAt = at;
}

void Forecourt::clearDOMSLastError() {
  std::lock_guard lock(domsErrorMutex);
  domsLastError.clear();
  domsLastErrorAt = platform::Time();
}

std::pair<std::string, platform::Time> Forecourt::getDOMSLastError() const {
  std::lock_guard lock(domsErrorMutex);
  return {domsLastError, domsLastErrorAt};
}

// No value means the integration is off; an empty map means it is on but no grade has a readable
// product.
Result<std::optional<Forecourt::ProductMapping>> Forecourt::getDOMSProductMapping(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "getDOMSProductMapping", kSpanType);
  const Context& ctx = span.Ctx();
  if (!isDOMSIntegrationEnabled(ctx)) return std::optional<ProductMapping>();
  auto config = registerSettings.getDOMSConfiguration(ctx);
  if (!config) return Fail(config.error());
  auto database = schema.GetDatabaseConfig(ctx);
  if (!database) return Fail(database.error());
  const std::string& set = database->CurrentlyUsedDatabase;

  auto ids = platform::List<platform::ObjectId>::Empty();
  for (const auto& mapping : config->ProductMappings) ids.push_back(mapping.ProductId);
  // Price-list prices are fetched for all mapped products in one call, before the products are
  // read one by one.
  auto prices = catalogue.GetPricesForProductsFromPriceList(ctx, set, ids);
  if (!prices) return Fail(prices.error());

  ProductMapping mapping;
  for (const auto& entry : config->ProductMappings) {
    auto product = catalogue.GetProductById(ctx, set, entry.ProductId);
    if (!product) continue;
    // A product missing from the price list keeps the price it was stored with.
    if (auto price = prices->find(product->Id); price != prices->end()) product->Price = price->second;
    // If two entries name the same grade, the later one wins.
    mapping.insert_or_assign(entry.DomsProductId, std::move(*product));
  }
  return std::optional<ProductMapping>(std::move(mapping));
}

Result<std::optional<std::int64_t>> Forecourt::domsPriceForGrade(const DOMS::Decimals& decimals,
                                                                 const std::string& gradeId,
                                                                 const DOMS::PriceSet& prices) {
  std::optional<std::size_t> position;
  for (std::size_t i = 0; i < prices.GradeIDs.size(); ++i) {
    // The loop does not stop at a match, so the last position counts: with grades {"1", "2", "1"},
    // grade "1" yields position 2.
    if (prices.GradeIDs[i] == gradeId) position = i;
  }
  // Only the first price group is used. It may be shorter than the grade list, so position 2 in a
  // group of two prices means no price, not a read past its end.
  if (!position || prices.Prices.empty() || *position >= prices.Prices.front().size()) {
    return std::optional<std::int64_t>();
  }
  // The raw price goes through its decimal text to reach the six-decimal form: "1.459" becomes
  // 1459000.
  auto price = Decimal::Parse(decimals.FormatPrice(prices.Prices.front()[*position]));
  if (!price) return Fail(price.error());
  return std::optional<std::int64_t>(*price);
}

Result<std::optional<std::int64_t>> Forecourt::getFuelPriceByGradeId(const Context& outer, const std::string& gradeId) {
  auto span = platform::tracing::StartSpan(outer, "getFuelPriceByGradeId", kSpanType);
  const Context& ctx = span.Ctx();
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(ctx)) return std::optional<std::int64_t>();
  auto price = domsPriceForGrade(client->Decimals(), gradeId, client->Prices());
  if (!price) CustomSentry::CaptureError(ctx, price.error());
  return price;
}

std::optional<DOMS::TransactionBufferEntry> Forecourt::getFuelPumpTransactionById(const Context& outer,
                                                                                  const std::string& fuelPumpId,
                                                                                  const std::string& transactionId) {
  auto span = platform::tracing::StartSpan(outer, "getFuelPumpTransactionById", kSpanType);
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(span.Ctx())) return std::nullopt;
  // Sequence numbers are compared as text, so "0012" and "12" are different transactions.
  for (auto& entry : client->Transactions(fuelPumpId)) {
    if (entry.TransSeqNo == transactionId) return std::move(entry);
  }
  return std::nullopt;
}

Result<GasStationFuelPumps> Forecourt::GetFuelPumps(const Context& outer) {
  auto span = platform::tracing::StartSpan(outer, "GetFuelPumps", kSpanType);
  const Context& ctx = span.Ctx();
  GasStationFuelPumps answer;
  // Set before the early return, so the front end learns the readiness even when the pump list
  // stays null.
  answer.DomsReady = isDOMSReadyForCashRegister(ctx);
  auto client = domsClient();
  if (!client || !isDOMSIntegrationEnabled(ctx)) return answer;
  auto mapping = getDOMSProductMapping(ctx);
  if (!mapping) return Fail(mapping.error());
  // The integration can go off after the check above; the mapping then has no value, and the pumps
  // are listed without products.
  const ProductMapping products = mapping->value_or(ProductMapping());
  // A grade without a mapped product yields an empty product, so its pump or transaction is still
  // listed.
  auto productOf = [&](const std::string& gradeId) {
    auto found = products.find(gradeId);
    return found == products.end() ? DataStructures::Product() : found->second;
  };

  // Read once, so all pumps and transactions in one answer are scaled alike.
  const DOMS::Decimals decimals = client->Decimals();
  // An empty list rather than a null one: a connected station without pumps must not look like one
  // that is off.
  auto pumps = platform::List<DataStructures::FuelPump>::Empty();
  for (const auto& status : client->Pumps()) {
    const DataStructures::Product active =
        status.Fuelling ? productOf(status.Fuelling->GradeID) : DataStructures::Product();
    auto pump = DataStructures::FuelPump::ToFuelPump(active, decimals, status);
    for (const auto& entry : client->Transactions(status.FpID)) {
      pump.Transactions.push_back(
          DataStructures::FuelPumpTransaction::ToFuelPumpTransaction(productOf(entry.GradeID), decimals, entry));
    }
    pumps.push_back(std::move(pump));
  }
  // Pumps are ordered by id whatever order the client lists them in; equal ids keep the client's
  // order.
  std::stable_sort(pumps.begin(), pumps.end(),
                   [](const auto& a, const auto& b) { return a.FuelPumpID < b.FuelPumpID; });
  answer.FuelPumps = std::move(pumps);
  return answer;
}

}  // namespace Logic
