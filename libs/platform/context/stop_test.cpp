#include "libs/platform/context/stop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

using namespace std::chrono_literals;

// The stop ends peer waits without cancelling the work's context, and a background task started from the
// work's context keeps it; a context that carries no stop never sees one.
TEST(Stop, EndsPeerWaitsButNotTheWorkAndTravelsWithTheValues) {
  auto [signal, stop] = Context().WithCancel();
  auto [request, release] = WithStop(Context(), signal).WithTimeout(1h);
  const Context background = request.Detached();
  std::atomic<int> ended{0};
  PeerWaitEnd waiting = OnPeerWaitEnd(request, [&] { ++ended; });
  PeerWaitEnd waitingInBackground = OnPeerWaitEnd(background, [&] { ++ended; });
  EXPECT_FALSE(StopCame(request));

  stop();
  EXPECT_EQ(ended.load(), 2);
  EXPECT_FALSE(request.Done());  // the store writes under way go on
  EXPECT_TRUE(StopCame(request));
  EXPECT_TRUE(StopCame(background));
  // A wait that begins after the stop ends at once.
  PeerWaitEnd late = OnPeerWaitEnd(request, [&] { ++ended; });
  EXPECT_EQ(ended.load(), 3);

  EXPECT_FALSE(StopCame(Context()));
  EXPECT_TRUE(StopCame(request.WithValue("other", 1).Detached()));
  release();
}

// The context's own cancellation ends a peer wait too; the stop that comes after ends it once more.
TEST(Stop, ACancelledContextEndsThePeerWaitWithItsOwnError) {
  auto [signal, stop] = Context().WithCancel();
  auto [ctx, cancel] = WithStop(Context(), signal).WithCancel();
  std::atomic<int> ended{0};
  PeerWaitEnd waiting = OnPeerWaitEnd(ctx, [&] { ++ended; });
  cancel();
  EXPECT_EQ(ended.load(), 1);
  EXPECT_FALSE(StopCame(ctx));
  stop();
  EXPECT_EQ(ended.load(), 2);  // once for each end
  // Without any stop, only the cancellation counts.
  auto [plain, cancelPlain] = Context().WithCancel();
  PeerWaitEnd plainWait = OnPeerWaitEnd(plain, [&] { ++ended; });
  cancelPlain();
  EXPECT_EQ(ended.load(), 3);
}

}  // namespace
}  // namespace platform
