// Whether this build runs under a sanitizer (`make asan`, `make tsan`), for the few tests that bound the
// memory or the time the code takes. Shadow memory, redzones, the quarantine of freed blocks and slower
// code move those figures under a sanitizer without any change in what the code does. A test checks a
// bound on memory only where MeasuredHere says so, and the run says what was left out; a margin of time
// left for the process's own pace is Slowed. A plain build checks every bound as written.
//
// HandedOver and TakenOver tell ThreadSanitizer of an order between two threads that an uninstrumented
// library keeps and the tool cannot see: gRPC runs a reactor's reactions on threads of its own, after the
// call that handed it the reactor. Elsewhere they do nothing.
//
// Thread safety: constants, and MeasuredHere writes one line to stdout; HandedOver and TakenOver may be
// called from any thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace test_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::string_view kSanitizer = "AddressSanitizer";
#elif defined(__SANITIZE_THREAD__)
inline constexpr std::string_view kSanitizer = "ThreadSanitizer";
#else
inline constexpr std::string_view kSanitizer = {};
#endif

inline constexpr bool kUnderSanitizer = !kSanitizer.empty();

// How many times slower code runs in this build than in a plain one: ThreadSanitizer some 5 to 15 times,
// AddressSanitizer some 2 to 3.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 3;
#else
inline constexpr int kSlowdown = 1;
#endif

// A margin of time that a test leaves for the pace of the process (not for what the code decides),
// widened by this build's slowdown; the margin itself in a plain build.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> Slowed(std::chrono::duration<Rep, Period> margin) {
  return margin * kSlowdown;
}

// True where `what` (a figure of memory or time the caller is about to bound) means in this build what it
// means in a plain one; otherwise says on stdout that it is not checked, and why, and gives false.
inline bool MeasuredHere(std::string_view what) {
  if (!kUnderSanitizer) return true;
  std::printf("not checked under %.*s, which moves this figure: %.*s\n", static_cast<int>(kSanitizer.size()),
              kSanitizer.data(), static_cast<int>(what.size()), what.data());
  return false;
}

// What the calling thread did to `object` so far happens before whatever follows a later TakenOver(object)
// on another thread.
inline void HandedOver([[maybe_unused]] const void* object) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(const_cast<void*>(object));
#endif
}

inline void TakenOver([[maybe_unused]] const void* object) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(const_cast<void*>(object));
#endif
}

}  // namespace test_support
