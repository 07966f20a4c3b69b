#include "libs/platform/log/log.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::log {
namespace {

constexpr std::size_t kStreams = 2;

std::size_t at(Stream stream) { return static_cast<std::size_t>(stream); }

const char* nameOf(Stream stream) { return stream == Stream::Out ? "standard output" : "standard error"; }

// Writes all of `size` bytes; 0, or the error of the write that failed. A descriptor handed to the service
// in non-blocking mode is waited on as a blocking one would be: the writer thread is the one that waits.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      (void)::poll(&ready, 1, -1);
      continue;
    }
    return n < 0 ? errno : EIO;
  }
  return 0;
}

// The most bytes one write carries to `fd`. A regular file takes each write whole beside other writers of
// the same open file; a pipe, a socket or a terminal only up to PIPE_BUF.
std::size_t pieceLimit(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return std::size_t{1} << 20;
  return PIPE_BUF;
}

bool givesUp(int err) { return err == EPIPE || err == EBADF; }

struct Line {
  std::size_t end;  // offset just past its line break
  Stream stream;
};

// Lines waiting, in order, and the lines dropped after them.
struct Batch {
  std::string bytes;
  std::vector<Line> lines;
  std::uint64_t dropped[kStreams] = {};
  // Once a line is dropped the later ones are too, until the writer takes the batch: the gap then lies
  // at the batch's end, which is where its count is said.
  bool refusing = false;

  bool empty() const { return lines.empty() && dropped[0] == 0 && dropped[1] == 0; }
  void clear() {
    bytes.clear();
    lines.clear();
    dropped[0] = dropped[1] = 0;
    refusing = false;
  }
};

}  // namespace

struct Logger::State {
  explicit State(Options o) : options(o), fds{o.out, o.err} {
    batchBytes = std::max<std::size_t>(1, std::min<std::size_t>(64 * 1024, options.capacity / 2));
  }

  Options options;
  const int fds[kStreams];
  std::size_t batchBytes;
  std::atomic<bool> queued{false};
  std::atomic<bool> gone[kStreams] = {false, false};  // set by the writer only
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::uint64_t> lost{0};

  std::mutex mu;
  std::condition_variable work;  // the writer waits for lines
  std::condition_variable done;  // Flush waits for the writer
  Batch front;                   // GUARDED_BY(mu)
  std::uint64_t handedIn = 0;    // lines given to Write while queued; GUARDED_BY(mu)
  std::uint64_t finished = 0;    // of them, those the writer is done with; GUARDED_BY(mu)
  int flushers = 0;              // GUARDED_BY(mu)
  bool stopping = false;         // GUARDED_BY(mu)
  std::thread writer;

  // The writer thread's alone.
  Batch back;
  std::size_t pieces[kStreams] = {PIPE_BUF, PIPE_BUF};
  std::uint64_t unsaid[kStreams] = {};  // lost on that descriptor and not yet said there

  void run() {
    std::unique_lock lock(mu);
    for (;;) {
      work.wait(lock, [&] { return !front.empty() || stopping; });
      if (front.empty()) return;
      if (flushers == 0 && !stopping && front.bytes.size() < batchBytes) {
        work.wait_for(lock, options.gather,
                      [&] { return front.bytes.size() >= batchBytes || flushers > 0 || stopping; });
      }
      std::swap(front, back);
      const std::uint64_t upTo = handedIn;
      lock.unlock();
      writeBatch();
      back.clear();
      lock.lock();
      finished = upTo;
      done.notify_all();
    }
  }

  void writeBatch() {
    std::size_t begin = 0;
    for (std::size_t i = 0; i < back.lines.size();) {
      const Stream stream = back.lines[i].stream;
      std::size_t next = i + 1;
      while (next < back.lines.size() && back.lines[next].stream == stream &&
             back.lines[next].end - begin <= pieces[at(stream)]) {
        ++next;
      }
      const std::size_t end = back.lines[next - 1].end;
      emit(stream, back.bytes.data() + begin, end - begin, next - i);
      begin = end;
      i = next;
    }
    for (std::size_t s = 0; s < kStreams; ++s) {
      if (back.dropped[s] == 0) continue;
      lost += back.dropped[s];
      if (!gone[s]) unsaid[s] += back.dropped[s];
    }
    for (Stream stream : {Stream::Out, Stream::Err}) {
      if (unsaid[at(stream)] > 0) (void)sayLost(stream);
    }
  }

  void emit(Stream stream, const char* data, std::size_t size, std::size_t lines) {
    const std::size_t s = at(stream);
    if (!gone[s] && (unsaid[s] == 0 || sayLost(stream))) {
      const int err = writeAll(fds[s], data, size);
      if (err == 0) {
        written += lines;
        return;
      }
      if (givesUp(err)) giveUp(stream, err);
    }
    lost += lines;
    if (!gone[s]) unsaid[s] += lines;
  }

  // Says how many lines the descriptor lost since it last took one; false when it takes none now either.
  bool sayLost(Stream stream) {
    const std::size_t s = at(stream);
    if (gone[s]) return false;
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%llu log lines lost\n", static_cast<unsigned long long>(unsaid[s]));
    const int err = writeAll(fds[s], text, static_cast<std::size_t>(length));
    if (err == 0) {
      unsaid[s] = 0;
      return true;
    }
    if (givesUp(err)) giveUp(stream, err);
    return false;
  }

  void giveUp(Stream stream, int err) {
    gone[at(stream)] = true;
    unsaid[at(stream)] = 0;
    const Stream other = stream == Stream::Out ? Stream::Err : Stream::Out;
    if (gone[at(other)]) return;
    const std::string text = std::string("log: ") + nameOf(stream) + " went away (" + std::strerror(err) +
                             "); its lines are lost from now on\n";
    if (const int failed = writeAll(fds[at(other)], text.data(), text.size()); givesUp(failed)) {
      gone[at(other)] = true;
    }
  }

  // Before the writer runs: the line goes out on the caller's thread.
  void writeNow(Stream stream, std::string_view line, bool addBreak) {
    std::string whole(line);
    if (addBreak) whole.push_back('\n');
    if (writeAll(fds[at(stream)], whole.data(), whole.size()) == 0) {
      ++written;
    } else {
      ++lost;
    }
  }
};

Logger::Logger(Options options) : state(std::make_unique<State>(options)) {
  if (options.queued) StartWriter();
}

Logger::~Logger() {
  {
    std::lock_guard lock(state->mu);
    state->stopping = true;
  }
  state->work.notify_all();
  if (state->writer.joinable()) state->writer.join();
}

void Logger::Write(Stream stream, std::string_view line) {
  State& s = *state;
  const bool addBreak = line.empty() || line.back() != '\n';
  if (s.gone[at(stream)].load(std::memory_order_relaxed)) {
    ++s.lost;
    return;
  }
  if (!s.queued.load(std::memory_order_acquire)) return s.writeNow(stream, line, addBreak);
  const std::size_t size = line.size() + (addBreak ? 1 : 0);
  bool wake = false;
  {
    std::lock_guard lock(s.mu);
    ++s.handedIn;
    Batch& batch = s.front;
    const std::size_t before = batch.bytes.size();
    if (batch.refusing || (before != 0 && before + size > s.options.capacity)) {
      batch.refusing = true;
      ++batch.dropped[at(stream)];
    } else {
      batch.bytes.append(line);
      if (addBreak) batch.bytes.push_back('\n');
      batch.lines.push_back({batch.bytes.size(), stream});
      wake = before == 0 || (before < s.batchBytes && batch.bytes.size() >= s.batchBytes);
    }
  }
  if (wake) s.work.notify_one();
}

void Logger::Printf(Stream stream, const char* format, ...) {
  char line[512];
  std::va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof line) return Write(stream, std::string_view(line, length));
  std::string longer(static_cast<std::size_t>(length) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(longer.data(), longer.size(), format, args);
  va_end(args);
  longer.pop_back();
  Write(stream, longer);
}

void Logger::StartWriter() {
  State& s = *state;
  std::lock_guard lock(s.mu);
  if (s.writer.joinable()) return;
  for (std::size_t i = 0; i < kStreams; ++i) s.pieces[i] = pieceLimit(s.fds[i]);
  s.writer = std::thread([&s] { s.run(); });
  s.queued.store(true, std::memory_order_release);
}

bool Logger::Flush(std::chrono::milliseconds timeout) {
  State& s = *state;
  std::unique_lock lock(s.mu);
  if (!s.writer.joinable()) return true;
  const std::uint64_t target = s.handedIn;
  ++s.flushers;
  s.work.notify_one();
  const bool flushed = s.done.wait_for(lock, timeout, [&] { return s.finished >= target; });
  --s.flushers;
  return flushed;
}

Counts Logger::Totals() const { return {state->written.load(), state->lost.load()}; }

Logger& Console() {
  // Never destroyed: threads may write lines while the process exits.
  static Logger* console = new Logger(Logger::Options{.queued = false});
  return *console;
}

void StartConsoleWriter() { Console().StartWriter(); }

namespace {

// A stdio stream's text on its way into a logger: whole lines go on at once, the rest waits for its end.
struct LineStream {
  Logger* logger;
  Stream stream;
  std::mutex mu;
  std::string partial;  // GUARDED_BY(mu)

  // A line that never ends is written when it gets this long.
  static constexpr std::size_t kLongest = 64 * 1024;

  void take(std::string_view text) {
    std::lock_guard lock(mu);
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        partial.append(text);
        if (partial.size() >= kLongest) writePartial();
        return;
      }
      if (partial.empty()) {
        logger->Write(stream, text.substr(0, end + 1));
      } else {
        partial.append(text.substr(0, end + 1));
        writePartial();
      }
      text.remove_prefix(end + 1);
    }
  }

  // REQUIRES: mu held.
  void writePartial() {
    if (partial.empty()) return;
    logger->Write(stream, partial);
    partial.clear();
  }

  void finish() {
    std::lock_guard lock(mu);
    writePartial();
  }
};

ssize_t lineStreamWrite(void* cookie, const char* data, std::size_t size) {
  static_cast<LineStream*>(cookie)->take(std::string_view(data, size));
  return static_cast<ssize_t>(size);
}

int lineStreamClose(void* cookie) {
  auto* stream = static_cast<LineStream*>(cookie);
  stream->finish();
  delete stream;
  return 0;
}

// The streams CaptureStdio installed, whose unfinished lines Flush writes.
std::atomic<LineStream*> capturedStreams[kStreams] = {nullptr, nullptr};

std::FILE* openLineStream(Logger& logger, Stream stream, LineStream** made) {
  auto* cookie = new LineStream{&logger, stream, {}, {}};
  std::FILE* file = fopencookie(cookie, "w", cookie_io_functions_t{nullptr, lineStreamWrite, nullptr, lineStreamClose});
  if (file == nullptr) {
    delete cookie;
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOLBF, BUFSIZ);
  if (made != nullptr) *made = cookie;
  return file;
}

}  // namespace

std::FILE* OpenLineStream(Logger& logger, Stream stream) { return openLineStream(logger, stream, nullptr); }

void CaptureStdio() {
  std::fflush(stdout);
  std::fflush(stderr);
  LineStream* made = nullptr;
  if (std::FILE* out = openLineStream(Console(), Stream::Out, &made)) {
    capturedStreams[at(Stream::Out)] = made;
    stdout = out;
  }
  if (std::FILE* err = openLineStream(Console(), Stream::Err, &made)) {
    capturedStreams[at(Stream::Err)] = made;
    stderr = err;
  }
}

bool Flush(std::chrono::milliseconds timeout) {
  std::fflush(stdout);
  std::fflush(stderr);
  for (auto& captured : capturedStreams) {
    if (LineStream* stream = captured.load()) stream->finish();
  }
  return Console().Flush(timeout);
}

void Fatal(std::string_view line) {
  Err(line);
  Flush(std::chrono::seconds(1));
  std::abort();
}

}  // namespace platform::log
