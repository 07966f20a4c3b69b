// The stop of a part of the service (the HTTP server, the cloud link's command stream, the scheduler) as
// the work that part runs sees it: a signal that the work's context carries as a value (WithStop), done
// once the part's stop has begun.
//
// The signal is not the context's cancellation, on purpose: the work's store writes under way, and the
// steps that record what the work did, go on to their end. Only the work's waits on peers (a call to the
// cloud) end at the signal, as they do when the context is cancelled (OnPeerWaitEnd); a client whose calls
// can't be taken back once they are out (a payment) leaves the signal alone. The work then answers with what it
// did (a bill issued while the cloud hung is issued, and sent later as after any failed send) before the
// part's deadline, instead of being cut off unanswered by the process's end.
//
// A failure that the stop caused (a peer wait it ended, work it refused) is the stop's doing, not a fault:
// the error reports leave it out (EndedByTheStop). Any other failure of work whose stop has come (a store
// write that failed while the requests finish) is still a fault, and reported.
//
// The signal travels with the values: Detached keeps it, so background work that a request started ends
// its peer waits at the server's stop as well (that work is taken up again by the rounds that resend).
// Background work that nobody's work started carries the stop of the executor it runs on (executor.h).
//
// Thread safety: as Context. A PeerWaitEnd belongs to the thread that holds it.
#pragma once

#include <functional>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"

namespace platform {

// What work refused because its part is stopping answers.
extern const Error ErrStopping;  // "the service is stopping"

// `ctx` carrying `signal` as its stop (a later WithStop hides it).
Context WithStop(const Context& ctx, const Context& signal);

// True once the stop that `ctx` carries is done; false when it carries none.
bool StopCame(const Context& ctx);

// True when `ctx` carries a stop, come or not.
bool CarriesStop(const Context& ctx);

// True when `err` is what the stop that `ctx` carries made of its work: the stop came, and `err` is a
// cancellation (of the context, or of a peer call: ErrCallCanceled) or a refusal for the stop
// (ErrStopping).
bool EndedByTheStop(const Context& ctx, const Error& err);

// Keeps `end` registered on both ends of a peer wait (see OnPeerWaitEnd).
struct PeerWaitEnd {
  CancelCallback cancelled;
  CancelCallback stopped;
};

// Runs `end` when `ctx` is cancelled or its stop comes, at once when either has already; `end` may run
// twice (once for each), so it must be harmless to repeat (grpc::ClientContext::TryCancel is). Keep the
// answer for as long as the wait lasts (see CancelCallback).
[[nodiscard]] PeerWaitEnd OnPeerWaitEnd(const Context& ctx, const std::function<void()>& end);

}  // namespace platform
