#include "onpremise-api/Logic/core/sync_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace Logic {
namespace {

// Long enough for a waiter that wrongly went on to show it; the checks hold however the threads run.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// A full holder waits for the writes handed over before it, holding the lock meanwhile: an editor
// arriving after it cannot slip in and hand over more.
TEST(SyncLock, LockWaitsForHandedOverWritesAndKeepsLaterEditorsOut) {
  SyncLock lock;
  lock.LockBehindWrites();
  const auto first = lock.HandOver();
  std::atomic<bool> full{false};
  std::atomic<bool> editor{false};
  std::thread fullHolder([&] {
    lock.Lock();
    full = true;
    Pause();
    lock.Unlock();
  });
  Pause();
  std::thread lateEditor([&] {
    lock.LockBehindWrites();
    editor = true;
    lock.Unlock();
  });
  Pause();
  EXPECT_FALSE(full) << "a handed-over write is still pending";
  EXPECT_FALSE(editor) << "the full holder has the lock while it waits";
  lock.AwaitTurn(first);
  lock.Done(first);
  fullHolder.join();
  lateEditor.join();
  EXPECT_TRUE(full);
  EXPECT_TRUE(editor);
}

// Editors take the lock behind pending writes, and finish in the order they handed over.
TEST(SyncLock, HandedOverWritesFinishInLockOrder) {
  SyncLock lock;
  constexpr int kEditors = 8;
  std::vector<SyncLock::Ticket> tickets;
  for (int i = 0; i < kEditors; ++i) {
    lock.LockBehindWrites();  // no wait: the earlier writes are pending, not holding
    tickets.push_back(lock.HandOver());
  }
  std::mutex mu;
  std::vector<SyncLock::Ticket> finished;
  std::vector<std::thread> editors;
  for (int i = kEditors - 1; i >= 0; --i) {
    editors.emplace_back([&, ticket = tickets[i]] {
      lock.AwaitTurn(ticket);
      {
        std::lock_guard guard(mu);
        finished.push_back(ticket);
      }
      lock.Done(ticket);
    });
  }
  for (auto& editor : editors) editor.join();
  EXPECT_EQ(finished, tickets);
  lock.Lock();  // nothing pending any more
  lock.Unlock();
}

// A holder behind pending writes waits only for the ones that name what it reads.
TEST(SyncLock, AwaitWritesOnWaitsOnlyForWritesNamingTheKey) {
  SyncLock lock;
  lock.LockBehindWrites();
  const auto first = lock.HandOver({"bill a", "table 1"});
  lock.LockBehindWrites();
  const auto second = lock.HandOver({"bill b"});
  lock.LockBehindWrites();
  lock.AwaitWritesOn("bill c");  // nothing pending names it: no wait
  std::atomic<bool> seenTable{false};
  std::thread reader([&] {
    lock.AwaitWritesOn("table 1");
    seenTable = true;
  });
  Pause();
  EXPECT_FALSE(seenTable) << "the first write names the table and is pending";
  lock.AwaitTurn(first);
  lock.Done(first);
  reader.join();
  EXPECT_TRUE(seenTable);
  lock.AwaitTurn(second);
  lock.Done(second);
  lock.AwaitWritesOn("bill b");
  lock.Unlock();
}

}  // namespace
}  // namespace Logic
