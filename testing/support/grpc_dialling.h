// SettleAbslBeforeDialling: what a test process does once before any gRPC client in it dials, so that a
// dial to a live server never fails by chance.
//
// gRPC (1.51) reads connect()'s errno only after taking locks of its own. The first absl::Mutex that a
// process ever waits for makes absl read the CPU's nominal frequency from sysfs, from a file most machines
// lack, and that leaves ENOENT in the waiting thread's errno. When that thread is between its connect() and
// the read, gRPC takes the connection in progress for a failed one: the call fails at once and the channel
// backs off for a second. Calls that dial together, or beside a server's threads, hit this now and then.
// Doing that one reading here first leaves nothing for the dials to trip over.
//
// The fake gRPC servers of testing/ call it when they start, before any client of the test can dial them.
//
// Thread safety: may be called from any thread, any number of times.
#pragma once

#include <absl/base/internal/sysinfo.h>

namespace test_support {

inline void SettleAbslBeforeDialling() { (void)absl::base_internal::NominalCPUFrequency(); }

}  // namespace test_support
