/*
 * Opens and replaces the connection to the cloud, prepares each unary call for the template in
 * call_path.h, and shuts the command stream down. EstablishConnection publishes client and token
 * together as one immutable Link, which calls load atomically, so redialling needs no lock on the
 * call path. The template stamps the call through stampCall and passes a failure to
 * afterFailedCall, which can close both stop signals. Those signals share signalsMu_, while the
 * keeper's state has its own lock, keeperMu_. A new stream signal has to exist before
 * DisableSyncing can reach that attempt.
 */
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "libs/platform/log/log.h"
#include "onpremise-api/gRPCLogic/call_path.h"

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/CommonLib/gRPC/dialling.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"

namespace gRPCLogic {
namespace {

using Client = Tarno_gRPC::TarnoEndpointAPIGRPCClient;

// Where the cloud is when TARNO_CONNECTOR_GRPC_ADDRESS is absent: the connector's host name in the
// venue's network.
constexpr const char* kDefaultCloudAddress = "tarno-connector:8001";
constexpr int kKeepaliveMs = 10'000;
// Replaces gRPC's default receive limit of 4 MB, which a larger reply would exceed and so fail.
constexpr int kMaxMessageBytes = 100'000'000;

// The variable's value when it is present, even empty; else the fallback.
std::string getEnv(const char* key, const char* fallback) {
  const char* value = std::getenv(key);
  return value != nullptr ? value : fallback;
}

// The comparison is exact: "TRUE", "1" and an empty value all select plain text.
bool useTLS() {
  const char* value = std::getenv("USE_TLS");
  return value == nullptr || std::string_view(value) == "true";
}

// The status text of a failed call: what follows " desc = " in the message the client gives it.
std::string_view statusText(const platform::Error& err) {
  // For "code = X desc = bad token" the result is "bad token". The first marker counts, so a
  // second one inside the status text is kept. Without a marker the result is empty.
  constexpr std::string_view marker = " desc = ";
  std::string_view message = err.Message();
  auto at = message.find(marker);
  return at == std::string_view::npos ? std::string_view() : message.substr(at + marker.size());
}

}  // namespace

CloudLink::CloudLink(std::shared_ptr<DB::DB> db, std::shared_ptr<MutexLock::SharedStatus> mutexLock)
    : db_(std::move(db)), mutexLock_(std::move(mutexLock)) {}

// A std::thread destroyed while joinable terminates the process, so the keeper has to be joined
// before the members go.
CloudLink::~CloudLink() { Stop(std::chrono::steady_clock::time_point::max()); }

bool CloudLink::Stop(std::chrono::steady_clock::time_point deadline) {
  {
    // Setting the flag under the lock keeps a waiter from missing the wake between testing its
    // condition and going to sleep.
    std::lock_guard lock(keeperMu_);
    stopping_ = true;
  }
  keeperWake_.notify_all();
  // The command in hand ends its waits on peers, so that it can finish and be answered in time; one that
  // sees the signal finds the stop begun.
  stopSignal_.second();
  std::unique_lock lock(keeperMu_);
  // Waiting comes before the cancel because cancelling the stream first would lose the answer of
  // the command in hand. The result is ignored: once the deadline has passed, the stream is
  // cancelled anyway.
  keeperWake_.wait_until(lock, deadline, [this] { return !handling_; });
  if (stream_) stream_->Context().TryCancel();
  // Both waits share one absolute deadline: if the first uses 7 s of 10, this one has 3 s left.
  if (!keeperWake_.wait_until(lock, deadline, [this] { return !keeperRunning_; })) return false;
  // The thread is moved out under the lock and joined after its release, so the join never blocks
  // others on keeperMu_. A later Stop finds nothing joinable.
  std::thread keeper = std::move(keeper_);
  lock.unlock();
  if (keeper.joinable()) keeper.join();
  return true;
}

void CloudLink::Start(const platform::Context& ctx) {
  (void)EstablishConnection(ctx);
  ConnectGrpcStream();
}

platform::Result<void> CloudLink::EstablishConnection(const platform::Context& ctx) {
  auto installation = db_->GetOnPremiseData(ctx);
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted) return {};

  std::shared_ptr<grpc::ChannelCredentials> credentials;
  if (useTLS()) {
    credentials = grpc::SslCredentials(grpc::SslCredentialsOptions());
  } else {
    platform::log::Out("WARNING: the cloud link is dialled in plain text (USE_TLS=\"" + getEnv("USE_TLS", "") +
                       "\"); only \"true\" or no USE_TLS dials with TLS");
    credentials = grpc::InsecureChannelCredentials();
  }
  grpc::ChannelArguments arguments;
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveMs);
  // Pings go out only while a call is active; an open command stream counts as one.
  arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
  arguments.SetMaxReceiveMessageSize(kMaxMessageBytes);
  arguments.SetMaxSendMessageSize(kMaxMessageBytes);
  // Channels connect when first used and reconnect by themselves; an address that does not resolve
  // shows as the failure of the calls.
  gRPCDialling::SettleBeforeDialling();
  auto channel =
      grpc::CreateCustomChannel(getEnv("TARNO_CONNECTOR_GRPC_ADDRESS", kDefaultCloudAddress), credentials, arguments);
  if (!channel) {
    auto err = platform::Error::New("dialling the cloud: no channel");
    CustomSentry::CaptureError(ctx, err);
    return platform::Fail(err);
  }
  // The store comes before the refresh, whose remote calls need the new link. A call already
  // running still holds the old Link through its own shared pointer.
  link_.store(std::make_shared<const Link>(
      Link{Tarno_gRPC::NewTarnoEndpointAPIGRPCClient(std::move(channel)), installation->OnPremiseToken}));

  (void)RefreshDatabase(ctx);
  return {};
}

platform::Result<std::string> CloudLink::SayHelloWorld(const platform::Context& ctx) {
  auto span = platform::tracing::StartSpan(ctx, "SayHelloWorld", kSpanType);
  pb::HelloWorld hello;
  hello.set_message("Hello");
  auto reply = call(span.Ctx(), "SayHelloWorld", &Client::SayHelloWorld, hello);
  if (reply) return std::move(*reply->mutable_message());
  if (statusText(reply.error()) == kRefusedToken) {
    return platform::Fail(platform::Error::Wrap(Tarno_gRPC::CodeError(Tarno_gRPC::StatusCodeOf(reply.error())),
                                                kRefusedToken));
  }
  return std::string("error");
}

platform::tracing::ActiveSpan CloudLink::stampCall(const platform::Context& ctx, std::string_view method,
                                                    const std::string& token, grpc::ClientContext& context) {
  std::string path(CustomTimeout::kServicePrefix);
  path.append(method);
  auto span = platform::tracing::StartSpan(ctx, path, "external.grpc");

  context.AddMetadata("token", token);
  context.AddMetadata("version", getEnv("VERSION", "dev"));
  context.AddMetadata("device_type", "0");

  // The limits are compared on the steady clock, and only the time left is carried over to the
  // system clock that gRPC is given. With 30 s for the method and 12 s left to the caller, the
  // call gets 12 s; a caller's deadline already past yields one in the past.
  const auto steadyNow = std::chrono::steady_clock::now();
  auto deadline = steadyNow + CustomTimeout::GetEndpointTimeout(method);
  if (auto callers = ctx.Deadline()) deadline = std::min(deadline, *callers);
  context.set_deadline(std::chrono::system_clock::now() +
                       std::chrono::duration_cast<std::chrono::system_clock::duration>(deadline - steadyNow));
  return span;
}

void CloudLink::afterFailedCall(const platform::Context& ctx, const platform::Error& err) {
  // Other codes, such as an outage or a timeout, say nothing about the token and must not mark the
  // register deleted.
  if (!err.Is(Tarno_gRPC::CodeError(grpc::StatusCode::UNAUTHENTICATED))) return;
  // The cloud no longer knows this register's token: it was deleted there.
  (void)db_->UpdateCashRegisterDeleted(ctx, DataStructures::CashRegisterDeleted{true, platform::Time::Now()});
  DisableSyncing();
  DisableIntervalSyncing();
}

bool CloudLink::endsAtTheStop(std::string_view method) {
  // Names must match the `method` text passed to call exactly: "ChargeRoom" gives false,
  // "GetServerTime" true. A new call that moves money has to be added here, or a stop would cancel
  // it in flight.
  static constexpr std::string_view kMovingMoney[] = {"HandlePosIntegrationPayment", "HandlePosIntegrationRefund",
                                                      "HandlePosIntegrationRevert", "ChargeRoom"};
  return std::find(std::begin(kMovingMoney), std::end(kMovingMoney), method) == std::end(kMovingMoney);
}

platform::Error CloudLink::notDialled() {
  return Tarno_gRPC::StatusError(grpc::Status(grpc::StatusCode::UNAVAILABLE, "the cloud link is not dialled"));
}

void CloudLink::DisableSyncing() {
  std::lock_guard lock(signalsMu_);
  // The close function runs with signalsMu_ held, so nothing it runs on this thread may enter
  // these signal methods again.
  if (disableSyncing_) disableSyncing_();
}

void CloudLink::DisableIntervalSyncing() {
  std::lock_guard lock(signalsMu_);
  if (disableIntervalSyncing_) disableIntervalSyncing_();
}

// The signal derives from the background context, so no request's end closes it. After the
// replacement, DisableIntervalSyncing reaches only the newest signal.
platform::Context CloudLink::NewIntervalSyncingSignal() {
  auto [signal, close] = platform::Context::Background().WithCancel();
  std::lock_guard lock(signalsMu_);
  disableIntervalSyncing_ = std::move(close);
  return signal;
}

platform::Context CloudLink::newStreamStopSignal() {
  auto [signal, close] = platform::Context::Background().WithCancel();
  std::lock_guard lock(signalsMu_);
  disableSyncing_ = std::move(close);
  return signal;
}

void CloudLink::SetHooks(Seams::CloudHooks hooks) {
  hooks_.store(std::make_shared<const Seams::CloudHooks>(std::move(hooks)));
}

void CloudLink::AddWebSocketHub(Broadcast hub) {
  // An empty function is stored as null, so NotifyFrontEnds drops the notice instead of throwing
  // std::bad_function_call.
  hub_.store(hub ? std::make_shared<const Broadcast>(std::move(hub)) : nullptr);
}

void CloudLink::NotifyFrontEnds(std::string_view type, std::string_view id) {
  // The local pointer keeps the hub alive during the broadcast even if another thread replaces it.
  if (auto hub = hub_.load()) (*hub)(std::string(type), std::string(id));
}

}  // namespace gRPCLogic
