// The command stream: the keeper, its attempts, the watcher of each opened stream and the receive loop.
#include <chrono>
#include <cstdlib>
#include <utility>

#include "libs/CommonLib/gRPC/Tarno_gRPC/status.h"
#include "libs/platform/sentry/capture.h"
#include "onpremise-api/foundation/CustomSentry/custom_sentry.h"
#include "onpremise-api/foundation/InternalErrors/errors.h"
#include "onpremise-api/gRPCLogic/call_path.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace gRPCLogic {
namespace {

using namespace std::chrono_literals;

constexpr auto kReopenPause = 5s;
// How long the cloud has to end a stream whose sending side was closed here.
constexpr auto kHalfCloseGrace = 10s;

// Clears the flag when the attempt is left, whichever way.
struct ClearOnExit {
  std::atomic<bool>& flag;
  ~ClearOnExit() { flag.store(false); }
};

// Waits for the end of the attempt (`ended`) or a stop request (`woken` is done on either). On a stop
// request it half-closes the stream, and cancels it when the cloud has not ended it in time.
void watch(Tarno_gRPC::ExchangeDataStream& stream, const platform::Context& woken, const platform::Context& ended,
           std::atomic<bool>& cancelled) {
  while (!woken.WaitDone(std::chrono::hours(1))) {
  }
  if (ended.Done()) return;
  cancelled.store(true);
  (void)stream.CloseSend();
  if (!ended.WaitDone(kHalfCloseGrace)) stream.Context().TryCancel();
}

}  // namespace

void CloudLink::ConnectGrpcStream() {
  std::lock_guard lock(keeperMu_);
  if (keeperRunning_ || stopping_) return;
  keeperRunning_ = true;
  // The last keeper cleared its running state as its very last step, so this join is immediate.
  if (keeper_.joinable()) keeper_.join();
  keeper_ = std::thread([this] { keep(); });
}

bool CloudLink::stopping() {
  std::lock_guard lock(keeperMu_);
  return stopping_;
}

void CloudLink::keep() {
  auto [ctx, cancel] = platform::Context::Background().WithCancel();
  while (!stopping()) {
    auto attempt = StartGrpcStream(ctx);
    if (attempt.error().Is(InternalErrors::ErrSyncingDisabled) ||
        attempt.error().Is(InternalErrors::ErrStreamCanceled)) {
      break;
    }
    std::unique_lock lock(keeperMu_);
    if (keeperWake_.wait_for(lock, kReopenPause, [this] { return stopping_; })) break;
  }
  cancel();
  {
    std::lock_guard lock(keeperMu_);
    keeperRunning_ = false;
  }
  keeperWake_.notify_all();
}

platform::Result<void> CloudLink::StartGrpcStream(const platform::Context& ctx) {
  syncingEnabled_.store(true);
  ClearOnExit clearLast{syncingEnabled_};

  auto installation = db_->GetOnPremiseData(ctx);
  if (!installation) return platform::Fail(installation.error());
  if (!installation->Adopted || !installation->SuccessfulFirstDownload) {
    return platform::Fail(InternalErrors::ErrSyncingDisabled);
  }
  auto status = db_->GetCashRegisterStatus(ctx);
  if (!status) return platform::Fail(status.error());
  if (status->Disabled) return platform::Fail(InternalErrors::ErrSyncingDisabled);

  auto current = link_.load();
  if (!current) {
    CustomSentry::CaptureError(ctx, notDialled());
    return platform::Fail(notDialled());
  }
  // Made before the stream opens, so that a stop requested from here on ends this stream.
  const platform::Context stop = newStreamStopSignal();

  auto context = std::make_unique<grpc::ClientContext>();
  context->AddMetadata("token", installation->OnPremiseToken);
  const char* version = std::getenv("VERSION");
  context->AddMetadata("version", version != nullptr ? version : "dev");
  auto opened = current->client->ExchangeData(std::move(context));
  if (!opened) {
    CustomSentry::CaptureError(ctx, opened.error());
    return platform::Fail(opened.error());
  }
  std::shared_ptr<Tarno_gRPC::ExchangeDataStream> stream = std::move(*opened);
  {
    std::lock_guard lock(keeperMu_);
    stream_ = stream;
    if (stopping_) stream->Context().TryCancel();
  }

  auto [ended, end] = platform::Context::Background().WithCancel();
  auto [woken, wake] = stop.WithCancel();
  std::atomic<bool> cancelled{false};
  std::thread watcher([&stream, woken = woken, ended = ended, &cancelled] { watch(*stream, woken, ended, cancelled); });

  auto received = receiveDataFromSync(*stream, cancelled);

  end();
  wake();
  watcher.join();
  {
    std::lock_guard lock(keeperMu_);
    stream_.reset();
  }
  if (cancelled.load()) return platform::Fail(InternalErrors::ErrStreamCanceled);
  return received;
}

platform::Result<void> CloudLink::receiveDataFromSync(Tarno_gRPC::ExchangeDataStream& stream,
                                                       const std::atomic<bool>& cancelled) {
  for (;;) {
    auto command = stream.Recv();
    if (!command) {
      // The plain end, and the end of a stream ended on request or by the link's own end, are no faults.
      if (!command.error().Is(Tarno_gRPC::ErrEndOfStream) && !cancelled.load() && !stopping()) {
        platform::sentry::CaptureException(command.error());
      }
      return platform::Fail(command.error());
    }
    handleReceivedData(*command, stream);
  }
}

}  // namespace gRPCLogic
