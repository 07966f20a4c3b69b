// The console of the service: every line it writes on standard output or standard error, whole and in the
// order it was written, without the writer of a line ever waiting for the file behind the descriptor.
//
// A caller formats its line whole and hands it to a Logger, which keeps it in a bounded queue in memory
// (the lock is held only to append; never across a write). One writer thread takes what is queued and
// writes it in order with write(2), each line to its own descriptor, consecutive lines of one descriptor
// in one call. So two lines never mix, whatever the two descriptors are joined into (`> log 2>&1`, a
// service manager's journal), and a request pays a copy, not a system call. Into a pipe or a socket the
// writes are cut at line ends into pieces the kernel writes at once (PIPE_BUF), so that what another writer
// of the same pipe writes lands between two lines, not inside one; a line longer than that goes in a write
// of its own.
//
// The log never holds up its callers. While the file takes no lines (a pipe nobody reads, a terminal
// stopped with Ctrl-S, a full disk) the writer waits or fails, the queue fills, and new lines are dropped
// and counted; once the file takes lines again, "N log lines lost" follows the lines written before the
// gap, on the descriptor that lost them. A descriptor whose reader has gone (EPIPE: the process ignores
// SIGPIPE) is given up for good: that is said once on the other descriptor, and its later lines are
// counted as lost without being tried.
//
// Console() is the process's logger, on descriptors 1 and 2. Until StartConsoleWriter it writes each line
// at once on the calling thread (test programs, tools, whose output a test may read right after); the
// service starts the writer first thing and flushes it with a bounded wait at its end.
//
// Thread safety: every function may be called from any number of threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace platform::log {

enum class Stream : std::uint8_t { Out = 0, Err = 1 };

struct Counts {
  std::uint64_t written = 0;  // lines written out whole
  std::uint64_t lost = 0;     // lines dropped from a full queue or whose write failed
};

class Logger {
 public:
  struct Options {
    int out = 1;
    int err = 2;
    // The most bytes waiting in the queue; a line that finds no room is dropped. A line longer than this
    // is taken only into an empty queue.
    std::size_t capacity = std::size_t{1} << 20;
    // A line that finds the writer idle waits this long for others to share its write, unless the queue
    // holds enough to fill one: a request's line costs no write call of its own at a low rate either.
    std::chrono::milliseconds gather{100};
    // False: each line is written at once on the calling thread, until StartWriter.
    bool queued = true;
  };

  explicit Logger(Options options);
  // Writes what is queued, however long the file takes, and ends the writer.
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // One line; the line break is added when `line` does not end in one.
  void Write(Stream stream, std::string_view line);
  void Printf(Stream stream, const char* format, ...) __attribute__((format(printf, 3, 4)));

  // From now on lines are queued and written by the writer thread. Once; later calls do nothing.
  void StartWriter();

  // Waits until every line written before the call is written out, given up, or counted as lost (and a
  // loss said, where it can be), at most `timeout`; true when that happened in time.
  bool Flush(std::chrono::milliseconds timeout);

  Counts Totals() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

// The process's logger on descriptors 1 and 2, never destroyed.
Logger& Console();

// The service's start: the console's writer thread runs from now on (Logger::StartWriter).
void StartConsoleWriter();

// Routes the C library's stdout and stderr (printf, fprintf(stderr, ...), the messages of the libraries the
// service links) into Console(), a line at a time: their lines too are whole and in order with the
// others. Text without a line end waits in the stream for the rest of its line.
void CaptureStdio();

// A stdio stream whose text goes into `logger` on `stream`, a line at a time (what CaptureStdio installs).
// Close it with fclose; the text of an unfinished line is written then.
std::FILE* OpenLineStream(Logger& logger, Stream stream);

inline void Out(std::string_view line) { Console().Write(Stream::Out, line); }
inline void Err(std::string_view line) { Console().Write(Stream::Err, line); }

// Hands what the C library's streams hold to the console, then Console().Flush(timeout).
bool Flush(std::chrono::milliseconds timeout);

// For a mistake of the program found at start-up: says `line` on standard error, waits at most a second
// for the console to write it, and aborts.
[[noreturn]] void Fatal(std::string_view line);

}  // namespace platform::log
