// CommitUntilShort: for tests of store files that a stop right after a commit leaves short of their
// header (file_header.h).
//
// A commit that writes a large value and deletes it again (as a batch does that holds an Update opening
// a large record and one removing it) takes pages from the end of the file and never writes them.
// CommitUntilShort makes such commits in bucket `bucket` (each adds one small key "kept<n>" too) until
// one leaves the file short; `inWindow` runs once, between that commit and the extension that follows it
// (to copy the file as a stop there would leave it, or to fill the disk). Fails when an Update fails or
// no commit left the file short. The store should have had a few commits before, so that these take
// pages from its free list.
//
// Thread safety: sets the process-wide hook of env.h while it runs; one at a time, on the test's thread.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "libs/platform/kv/env.h"

namespace platform::kv {

inline Result<void> CommitUntilShort(Env& env, const std::string& bucket, const std::function<void()>& inWindow) {
  bool left = false;
  auto previous = SetShortFileHookForTesting([&] {
    if (!std::exchange(left, true)) inWindow();
  });
  Result<void> result;
  for (int commit = 0; commit < 20 && !left && result; ++commit) {
    result = env.Update([&](Txn& txn) -> Result<void> {
      auto b = txn.CreateBucketIfNotExists(bucket);
      if (!b) return Fail(b.error());
      if (auto put = b->Put("kept" + std::to_string(commit), std::string(300, 'k')); !put) return put;
      if (auto put = b->Put("scratch", std::string(40000, 's')); !put) return put;
      return b->Delete("scratch");
    });
  }
  SetShortFileHookForTesting(std::move(previous));
  if (result && !left) return Fail("no commit left the file short");
  return result;
}

}  // namespace platform::kv
