#include "onpremise-api/Logic/core/one_write.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "onpremise-api/DB/open_bills.h"
#include "onpremise-api/Logic/core/sync_lock.h"

namespace Logic {
namespace {

// The effects held by the work running on this thread inside inOneWrite; null outside.
thread_local std::vector<std::function<void()>>* held = nullptr;

// The sync lock this thread's route may hand over at its first write (RunHandingOverSyncLock), with the
// keys that write changes; null when the route holds no such lock or has handed it over already.
struct HandingOver {
  SyncLock* lock;
  std::vector<std::string> keys;
};
thread_local HandingOver* handingOver = nullptr;

}  // namespace

void OneWrite::afterWrite(std::function<void()> effect) {
  if (held == nullptr) return effect();
  held->push_back(std::move(effect));
}

void OneWrite::RunHandingOverSyncLock(const std::string& billUuid, const std::function<void()>& route) {
  syncLock.LockBehindWrites();
  struct Holding {
    HandingOver state;
    explicit Holding(SyncLock& lock, std::string key) : state{&lock, {std::move(key)}} { handingOver = &state; }
    // Still set: no write took the lock over, so it is this route's to give back.
    ~Holding() {
      const bool stillHeld = handingOver == &state;
      handingOver = nullptr;
      if (stillHeld) state.lock->Unlock();
    }
  } holding(syncLock, syncKeyOfBill(billUuid));
  route();
}

void OneWrite::handedOverWriteChanges(std::string key) {
  if (handingOver != nullptr) handingOver->keys.push_back(std::move(key));
}

void OneWrite::awaitHandedOverWritesOn(const std::string& key) { syncLock.AwaitWritesOn(key); }

platform::Result<void> OneWrite::inOneWrite(
    const platform::Context& ctx, const std::function<platform::Result<void>(const platform::Context&)>& work) {
  if (held != nullptr) return work(ctx);
  std::vector<std::function<void()>> effects;
  std::optional<SyncLock::Ticket> ticket;
  std::function<void()> queued;
  if (handingOver != nullptr) {
    queued = [&ticket, state = handingOver] {
      handingOver = nullptr;
      ticket = state->lock->HandOver(std::move(state->keys));
    };
  }
  // Whatever way this call ends, a handed-over write ends its turn, or every later full holder would
  // wait for it for ever.
  struct Finish {
    SyncLock& lock;
    std::optional<SyncLock::Ticket>& ticket;
    ~Finish() {
      if (!ticket) return;
      lock.AwaitTurn(*ticket);
      lock.Done(*ticket);
    }
  } finish{syncLock, ticket};
  auto written = openBills.InOneWrite(
      ctx,
      [&](const platform::Context& inWrite) -> platform::Result<void> {
        // Set where the work runs (the store may run it on another thread); an attempt run again starts
        // with nothing held.
        effects.clear();
        struct Holding {
          explicit Holding(std::vector<std::function<void()>>& effects) { held = &effects; }
          ~Holding() { held = nullptr; }
        } holding(effects);
        return work(inWrite);
      },
      queued);
  if (!written) return written;
  // Handed over: what this write starts waits for the writes handed over before it, so pushes and journal
  // writers keep the order of the lock.
  if (ticket) syncLock.AwaitTurn(*ticket);
  for (auto& effect : effects) effect();
  return {};
}

}  // namespace Logic
