// RawCommits: the store's bare durable commits (begin, put of a bill-sized record, commit) in a file of
// their own, straight on the engine with the store's flags: the best case of a single write on that disk,
// the baseline of the write-path benches.
//
// Thread safety: Once from one thread at a time; Run starts its own threads.
#pragma once

#include <lmdb.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class RawCommits {
 public:
  // The file raw-commits.mdb in `folder`.
  explicit RawCommits(const std::string& folder) {
    const std::string path = folder + "/raw-commits.mdb";
    ok_ = mdb_env_create(&env_) == 0 && mdb_env_set_mapsize(env_, std::size_t{1} << 30) == 0 &&
          mdb_env_set_maxreaders(env_, 256) == 0 &&
          mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS, 0600) == 0;
  }
  ~RawCommits() {
    if (env_ != nullptr) mdb_env_close(env_);
  }
  RawCommits(const RawCommits&) = delete;
  RawCommits& operator=(const RawCommits&) = delete;

  // One commit's milliseconds; negative on failure.
  double Once(long n) {
    const auto start = Clock::now();
    return commit(n) ? MillisSince(start) : -1;
  }

  // Commits per second of `threads` writers each committing one after another for `seconds`; negative on
  // failure.
  double Run(int threads, double seconds) {
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
      writers.emplace_back([&, t] {
        for (long i = 0; Clock::now() < end; ++i) {
          if (!commit(t * 1000003L + i)) {
            failed = true;
            return;
          }
          ++done;
        }
      });
    }
    for (auto& writer : writers) writer.join();
    if (failed || !ok_) return -1;
    return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  bool commit(long n) {
    if (!ok_) return false;
    MDB_txn* txn = nullptr;
    MDB_dbi dbi;
    if (mdb_txn_begin(env_, nullptr, 0, &txn) != 0) return false;
    if (mdb_dbi_open(txn, nullptr, 0, &dbi) != 0) {
      mdb_txn_abort(txn);
      return false;
    }
    const std::string key = "bill-" + std::to_string(n % 64);
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{value_.size(), const_cast<char*>(value_.data())};
    if (mdb_put(txn, dbi, &k, &v, 0) != 0) {
      mdb_txn_abort(txn);
      return false;
    }
    return mdb_txn_commit(txn) == 0;
  }

  MDB_env* env_ = nullptr;
  bool ok_ = false;
  // A bill of a few lines as the store keeps it is about 3 KB of JSON.
  const std::string value_ = std::string(3000, 'b');
};

}  // namespace bench
