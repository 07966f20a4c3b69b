/*
 * Stops exceptions at the edge of callbacks and task bodies. Both guard and recoverShutdown go
 * through runLogged, which logs the fault and hands its text back: guard drops the text,
 * recoverShutdown builds the shutdown error from it. A separate helper ends threads.
 */
#include "libs/DOMS/guard.h"

#include <exception>
#include <optional>
#include <sstream>
#include <string>

#include <boost/stacktrace.hpp>

namespace DOMS {
namespace {

// An exception_ptr cannot be inspected directly, so it is rethrown here and sorted by type.
std::string faultText(std::exception_ptr fault) {
  try {
    std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const platform::Error& e) {
    return e.Message();
  } catch (...) {
    return "unknown fault";
  }
}

// Runs `fn`; on a fault logs it and returns its text, else returns nothing.
std::optional<std::string> runLogged(Logger& log, std::string_view where, const std::function<void()>& fn) {
  try {
    fn();
    return std::nullopt;
  } catch (...) {
    const std::string text = faultText(std::current_exception());
    std::ostringstream stack;
    stack << boost::stacktrace::stacktrace();
    try {
      log.Error("doms: recovered from panic", {{"where", std::string(where)}, {"panic", text}, {"stack", stack.str()}});
    } catch (...) {
      // A logger that fails must not take the task down with it.
    }
    return text;
  }
}

}  // namespace

void guard(Logger& log, std::string_view where, const std::function<void()>& fn) { runLogged(log, where, fn); }

void recoverShutdown(Logger& log, std::string_view where, const std::function<void()>& task,
                     const std::function<void(const platform::Error&)>& shutdown) {
  if (auto fault = runLogged(log, where, task)) {
    shutdown(platform::Error::New("doms: panic in " + std::string(where) + ": " + *fault));
  }
}

void joinUnlessSelf(std::thread& task) {
  // Joining or detaching a thread that is not joinable would throw, for instance one already
  // joined or moved from.
  if (!task.joinable()) return;
  if (task.get_id() == std::this_thread::get_id()) task.detach();
  else task.join();
}

}  // namespace DOMS
