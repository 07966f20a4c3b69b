#include "libs/platform/log/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::log {
namespace {

using namespace std::chrono_literals;

// Everything written into a pipe's read end until every write end is closed, read on a thread of its own
// from Start on.
class PipeReader {
 public:
  PipeReader() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read_ = ends[0];
    write_ = ends[1];
  }
  ~PipeReader() {
    CloseWriteEnd();
    if (thread_.joinable()) thread_.join();
    if (read_ >= 0) ::close(read_);
  }
  int WriteEnd() const { return write_; }
  void CloseWriteEnd() {
    if (write_ >= 0) ::close(write_);
    write_ = -1;
  }
  // Nobody reads from then on: writers meet EPIPE.
  void CloseReadEnd() {
    ::close(read_);
    read_ = -1;
  }
  void Start() {
    thread_ = std::thread([this] {
      char chunk[65536];
      for (ssize_t n; (n = ::read(read_, chunk, sizeof chunk)) > 0;) text_.append(chunk, static_cast<std::size_t>(n));
    });
  }
  // What came, once the write ends are closed.
  std::string Text() {
    CloseWriteEnd();
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  int read_ = -1;
  int write_ = -1;
  std::thread thread_;
  std::string text_;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file path in a folder of the test's own.
std::string tempFile(const std::string& name) {
  char folder[] = "/tmp/log_test.XXXXXX";
  EXPECT_NE(::mkdtemp(folder), nullptr);
  return std::string(folder) + "/" + name;
}

// "t<thread> n<number> <stream> <filler>": a line that says how long it is, to tell a whole one.
std::string numberedLine(int thread, int number, Stream stream, std::size_t filler) {
  return "t" + std::to_string(thread) + " n" + std::to_string(number) + (stream == Stream::Out ? " out " : " err ") +
         std::to_string(filler) + " " + std::string(filler, static_cast<char>('a' + number % 26));
}

// Checks that every line is a whole numberedLine and that each thread's numbers follow each other from 0;
// the number of lines.
std::size_t expectWholeAndInOrder(const std::vector<std::string>& lines) {
  std::map<int, int> next;
  for (const std::string& line : lines) {
    int thread = -1, number = -1;
    char stream[4] = {};
    std::size_t filler = 0;
    int consumed = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), "t%d n%d %3s %zu %n", &thread, &number, stream, &filler, &consumed), 4)
        << line.substr(0, 80);
    EXPECT_EQ(line.size() - static_cast<std::size_t>(consumed), filler) << line.substr(0, 80);
    EXPECT_EQ(number, next[thread]++) << "thread " << thread;
  }
  return lines.size();
}

// Lines from many threads on both streams, some longer than a pipe takes at once, into one file or pipe
// behind both descriptors: every line is whole, and each thread's lines come in the order it wrote them.
TEST(Logger, LinesFromManyThreadsAreWholeAndInOrderWhateverBothStreamsAreJoinedInto) {
  constexpr int kThreads = 8;
  constexpr int kLines = 600;
  enum class Joined { OnePipe, OneOpenFile, FileOpenedTwiceForAppending };
  for (Joined joined : {Joined::OnePipe, Joined::OneOpenFile, Joined::FileOpenedTwiceForAppending}) {
    SCOPED_TRACE(static_cast<int>(joined));
    const std::string path = tempFile("log");
    PipeReader pipe;
    int out = -1, err = -1;
    if (joined == Joined::OnePipe) {
      out = err = pipe.WriteEnd();
      pipe.Start();
    } else if (joined == Joined::OneOpenFile) {
      out = err = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } else {
      out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
      err = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    Counts totals;
    {
      Logger logger(Logger::Options{.out = out, .err = err, .capacity = std::size_t{64} << 20, .gather = 1ms});
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
          for (int n = 0; n < kLines; ++n) {
            const Stream stream = (n + t) % 3 == 0 ? Stream::Err : Stream::Out;
            const std::size_t filler = n % 50 == 7 ? 3 * PIPE_BUF : static_cast<std::size_t>(n % 180);
            logger.Write(stream, numberedLine(t, n, stream, filler));
          }
        });
      }
      for (auto& thread : threads) thread.join();
      EXPECT_TRUE(logger.Flush(60s));
      totals = logger.Totals();
    }
    const std::string text = joined == Joined::OnePipe ? pipe.Text() : [&] {
      std::FILE* file = std::fopen(path.c_str(), "r");
      std::string all;
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) all.append(chunk, n);
      std::fclose(file);
      return all;
    }();
    if (joined != Joined::OnePipe) {
      ::close(out);
      if (err != out) ::close(err);
    }

    EXPECT_EQ(totals.written, std::uint64_t{kThreads * kLines});
    EXPECT_EQ(totals.lost, 0u);
    EXPECT_EQ(expectWholeAndInOrder(linesOf(text)), std::size_t{kThreads * kLines});
  }
}

// A pipe nobody reads: writing lines never waits; what finds the queue full is dropped, and once the pipe
// takes lines again each gap is followed by the count of the lines lost in it, then the later lines.
TEST(Logger, AStalledReaderLosesLinesNotTimeAndEachGapIsCountedWhereItIs) {
  PipeReader pipe;
  constexpr int kLines = 4000;
  Counts totals;
  {
    Logger logger(
        Logger::Options{.out = pipe.WriteEnd(), .err = pipe.WriteEnd(), .capacity = 16 * 1024, .gather = 0ms});
    // A pipe holds 64 KiB, the queue 16: most of these cannot be kept. Were a write to wait for the
    // reader, this loop would never end.
    for (int n = 0; n < kLines; ++n) logger.Write(Stream::Out, numberedLine(0, n, Stream::Out, 80));
    pipe.Start();
    EXPECT_TRUE(logger.Flush(60s));
    for (int n = 0; n < 3; ++n) logger.Write(Stream::Err, "after " + std::to_string(n));
    EXPECT_TRUE(logger.Flush(60s));
    totals = logger.Totals();
  }
  const auto lines = linesOf(pipe.Text());

  ASSERT_GT(totals.lost, 0u);
  EXPECT_EQ(totals.written + totals.lost, std::uint64_t{kLines + 3});
  // Walks the numbered lines: a gap in the numbers is exactly what the count before it says.
  int next = 0;
  std::uint64_t said = 0;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].starts_with("after"); ++i) {
    if (unsigned long long lost = 0; std::sscanf(lines[i].c_str(), "%llu log lines lost", &lost) == 1) {
      ASSERT_NE(lines[i].find(" log lines lost"), std::string::npos) << lines[i];
      said += lost;
      next += static_cast<int>(lost);
      continue;
    }
    ASSERT_EQ(lines[i], numberedLine(0, next, Stream::Out, 80)) << i;
    ++next;
  }
  EXPECT_EQ(next, kLines);
  EXPECT_EQ(said, totals.lost);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()),
            (std::vector<std::string>{"after 0", "after 1", "after 2"}));
}

// A descriptor whose reader has gone is given up: said once on the other one, its lines counted as lost,
// the other's lines still written.
TEST(Logger, ADescriptorWhoseReaderWentAwayIsSaidOnceAndTheOtherGoesOn) {
  ::signal(SIGPIPE, SIG_IGN);  // as the service does: a write to it fails with EPIPE instead
  for (Stream goneStream : {Stream::Out, Stream::Err}) {
    const Stream other = goneStream == Stream::Out ? Stream::Err : Stream::Out;
    SCOPED_TRACE(goneStream == Stream::Out ? "standard output gone" : "standard error gone");
    PipeReader gone, kept;
    gone.CloseReadEnd();
    kept.Start();
    Counts totals;
    {
      Logger logger(goneStream == Stream::Out
                        ? Logger::Options{.out = gone.WriteEnd(), .err = kept.WriteEnd(), .gather = 0ms}
                        : Logger::Options{.out = kept.WriteEnd(), .err = gone.WriteEnd(), .gather = 0ms});
      for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 20; ++n) logger.Write(goneStream, "lost " + std::to_string(n));
        logger.Write(other, "kept " + std::to_string(round));
        EXPECT_TRUE(logger.Flush(10s));
      }
      totals = logger.Totals();
    }
    const std::string name = goneStream == Stream::Out ? "standard output" : "standard error";
    EXPECT_EQ(linesOf(kept.Text()),
              (std::vector<std::string>{"log: " + name + " went away (Broken pipe); its lines are lost from now on",
                                        "kept 0", "kept 1", "kept 2"}));
    EXPECT_EQ(totals.lost, 60u);
    EXPECT_EQ(totals.written, 3u);
  }
}

// What the C library's stream is given goes on a line at a time: lines longer than its buffer, written by
// many threads beside lines written straight to the logger, stay whole; a last line without its end is
// written when the stream closes.
TEST(Logger, AStdioLineStreamHandsOnWholeLines) {
  PipeReader pipe;
  pipe.Start();
  {
    Logger logger(Logger::Options{.out = pipe.WriteEnd(), .err = pipe.WriteEnd(), .gather = 1ms});
    std::FILE* stream = OpenLineStream(logger, Stream::Err);
    ASSERT_NE(stream, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int n = 0; n < 200; ++n) {
          const std::string line = numberedLine(t, n, Stream::Err, n % 20 == 0 ? 3 * BUFSIZ : 40);
          if (t % 2 == 0) {
            std::fprintf(stream, "%s\n", line.c_str());
          } else {
            logger.Write(Stream::Err, line);
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
    std::fputs("unfinished", stream);
    std::fclose(stream);
    EXPECT_TRUE(logger.Flush(30s));
  }
  auto lines = linesOf(pipe.Text());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "unfinished");
  lines.pop_back();
  EXPECT_EQ(expectWholeAndInOrder(lines), 800u);
}

}  // namespace
}  // namespace platform::log
