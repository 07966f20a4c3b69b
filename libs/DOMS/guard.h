// Fault protection of callbacks and background tasks, and the end of a task's thread: a fault (an exception of any kind, which is what a
// failed bounds check or checked read turns into) stops at the boundary, is logged at error level as
// "doms: recovered from panic" with "where", "panic" and "stack", and never ends the task or the process.
//
// Thread safety: pure functions of their arguments.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "libs/DOMS/logger.h"
#include "libs/platform/errors/error.h"

namespace DOMS {

// Runs `fn`; a fault is logged and swallowed, so the caller goes on as if `fn` had returned.
void guard(Logger& log, std::string_view where, const std::function<void()>& fn);

// Runs `task`, the body of a transport's reading or heartbeat task; a fault is logged and then
// `shutdown` is called with "doms: panic in <where>: <fault>".
void recoverShutdown(Logger& log, std::string_view where, const std::function<void()>& task,
                     const std::function<void(const platform::Error&)>& shutdown);

// Waits for a task's thread to end, or detaches it when called on that very thread (a callback of the
// task that closes, or the task letting go of the last hold on its owner), which cannot join itself.
// Does nothing for a thread that is not joinable.
void joinUnlessSelf(std::thread& task);

}  // namespace DOMS
