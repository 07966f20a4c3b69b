// A burst of background tasks on the service's executor against the thread per task it replaced, in one
// process, interleaved round by round (BURST_ROUNDS, 5).
//
// A burst is BURST_TASKS (1000) tasks submitted at once from one thread, each of which waits BURST_WAIT_MS
// (2 ms: a push answered at once on loopback, a journal round's write) and touches 64 KiB of memory of its
// own (the payload and encoding of a push). Measured per burst, from the first submit until every task
// has ended: the wall time, the most threads the process had, the resident memory at its peak above what
// it was before the burst, and the tasks refused.
//
//   thread per task  the former scheme: a thread started for each task and detached, at most 256 running
//                    at once, a task beyond that refused
//   executor         platform::Executor with the service's limits (64 workers, a queue of 4096)
//
// Reported: each scheme's median over the rounds with the spread (min-max), and the executor's ratio to the
// thread per task. Google Benchmark's flags (run.sh passes them) are ignored.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/platform/context/executor.h"

namespace {

using Clock = std::chrono::steady_clock;

std::size_t envOr(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

// A line of /proc/self/status ("Threads:", "VmRSS:") as a number.
long status(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
  }
  return 0;
}

struct Figures {
  double ms = 0;
  long threads = 0;
  long rssKb = 0;
  std::size_t refused = 0;
};

// Samples the process's threads and memory while the burst runs.
class Sampler {
 public:
  explicit Sampler(long baseRss) : baseRss_(baseRss), thread_([this] { run(); }) {}
  ~Sampler() {
    done_ = true;
    thread_.join();
  }
  long Threads() const { return threads_; }
  long RssKb() const { return rss_ - baseRss_; }

 private:
  void run() {
    while (!done_) {
      threads_ = std::max(threads_.load(), status("Threads:"));
      rss_ = std::max(rss_.load(), status("VmRSS:"));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  long baseRss_;
  std::atomic<bool> done_{false};
  std::atomic<long> threads_{0};
  std::atomic<long> rss_{0};
  std::thread thread_;
};

void task(std::chrono::milliseconds wait) {
  std::vector<char> payload(64 * 1024, 'x');
  std::this_thread::sleep_for(wait);
  volatile char sink = payload[payload.size() / 2];
  (void)sink;
}

// The former scheme, as it was: a detached thread per task, at most 256 at once.
Figures threadPerTask(std::size_t tasks, std::chrono::milliseconds wait) {
  std::mutex mu;
  std::condition_variable idle;
  std::size_t running = 0;
  Figures figures;
  const long base = status("VmRSS:");
  const auto start = Clock::now();
  {
    Sampler sampler(base);
    for (std::size_t i = 0; i < tasks; ++i) {
      {
        std::lock_guard lock(mu);
        if (running >= 256) {
          ++figures.refused;
          continue;
        }
        ++running;
      }
      std::thread([&, wait] {
        task(wait);
        std::lock_guard lock(mu);
        if (--running == 0) idle.notify_all();
      }).detach();
    }
    std::unique_lock lock(mu);
    idle.wait(lock, [&] { return running == 0; });
    figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.threads = sampler.Threads();
    figures.rssKb = sampler.RssKb();
  }
  // The last detached threads are still leaving.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return figures;
}

Figures executor(platform::Executor& pool, std::size_t tasks, std::chrono::milliseconds wait) {
  Figures figures;
  const long base = status("VmRSS:");
  const auto start = Clock::now();
  Sampler sampler(base);
  for (std::size_t i = 0; i < tasks; ++i) {
    if (!pool.Submit(platform::Context(), "burst", std::chrono::seconds(60),
                     [wait](const platform::Context&) { task(wait); })) {
      ++figures.refused;
    }
  }
  pool.WaitIdle(std::chrono::minutes(5));
  figures.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  figures.threads = sampler.Threads();
  figures.rssKb = sampler.RssKb();
  return figures;
}

template <class Get>
std::string spread(const std::vector<Figures>& rounds, Get get, double& median) {
  std::vector<double> values;
  for (const auto& f : rounds) values.push_back(get(f));
  std::sort(values.begin(), values.end());
  median = values[values.size() / 2];
  char text[96];
  std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median, values.front(), values.back());
  return text;
}

}  // namespace

int main() {
  const std::size_t rounds = envOr("BURST_ROUNDS", 5);
  const std::size_t tasks = envOr("BURST_TASKS", 1000);
  const auto wait = std::chrono::milliseconds(envOr("BURST_WAIT_MS", 2));
  platform::Executor pool;
  std::vector<Figures> before, after;
  for (std::size_t i = 0; i < rounds; ++i) {
    before.push_back(threadPerTask(tasks, wait));
    after.push_back(executor(pool, tasks, wait));
  }
  std::printf("burst of %zu tasks of %lld ms each, %zu rounds, median (min-max)\n", tasks,
              static_cast<long long>(wait.count()), rounds);
  std::printf("%-16s %-22s %-22s %-22s %-10s\n", "", "time ms", "threads (peak)", "rss KiB (peak rise)", "refused");
  struct Column {
    const char* name;
    double (*get)(const Figures&);
  };
  const Column columns[] = {
      {"time", [](const Figures& f) { return f.ms; }},
      {"threads", [](const Figures& f) { return static_cast<double>(f.threads); }},
      {"rss", [](const Figures& f) { return static_cast<double>(f.rssKb); }},
      {"refused", [](const Figures& f) { return static_cast<double>(f.refused); }},
  };
  double medians[2][4] = {};
  for (int scheme = 0; scheme < 2; ++scheme) {
    const auto& figures = scheme == 0 ? before : after;
    std::printf("%-16s", scheme == 0 ? "thread per task" : "executor");
    for (int c = 0; c < 4; ++c) std::printf(" %-22s", spread(figures, columns[c].get, medians[scheme][c]).c_str());
    std::printf("\n");
  }
  std::printf("%-16s", "ratio");
  for (int c = 0; c < 4; ++c) {
    if (medians[0][c] == 0) {
      std::printf(" %-22s", "-");
    } else {
      std::printf(" %-22.2f", medians[1][c] / medians[0][c]);
    }
  }
  std::printf("\n");
  const bool lost = std::any_of(after.begin(), after.end(), [](const Figures& f) { return f.refused != 0; });
  if (lost) std::printf("the executor refused tasks of a burst its queue holds\n");
  return lost ? 1 : 0;
}
