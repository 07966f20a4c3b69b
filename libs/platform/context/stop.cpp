/*
 * Stores the stop signal as a context value under one key and reads it back for each query. The
 * signal is itself a Context, so its end stays separate from the cancellation of the context that
 * carries it.
 */
#include "libs/platform/context/stop.h"

namespace platform {
namespace {

const ContextKey kStop("stop");

}  // namespace

const Error ErrStopping = Error::New("the service is stopping");

Context WithStop(const Context& ctx, const Context& signal) { return ctx.WithValue(kStop, signal); }

bool StopCame(const Context& ctx) {
  const auto* signal = ctx.ValueAs<Context>(kStop);
  return signal != nullptr && signal->Done();
}

bool CarriesStop(const Context& ctx) { return ctx.ValueAs<Context>(kStop) != nullptr; }

bool EndedByTheStop(const Context& ctx, const Error& err) {
  return StopCame(ctx) && (err.Is(ErrCanceled) || err.Is(ErrCallCanceled) || err.Is(ErrStopping));
}

PeerWaitEnd OnPeerWaitEnd(const Context& ctx, const std::function<void()>& end) {
  PeerWaitEnd kept;
  kept.cancelled = ctx.OnCancel(end);
  // Without a carried stop, stopped keeps its default and only cancellation runs `end`.
  if (const auto* signal = ctx.ValueAs<Context>(kStop)) kept.stopped = signal->OnCancel(end);
  return kept;
}

}  // namespace platform
