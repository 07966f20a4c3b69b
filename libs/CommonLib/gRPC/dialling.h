// SettleBeforeDialling: what a process does once before any gRPC client or server of it dials or
// accepts, so that a dial to a live peer never fails by chance.
//
// gRPC (1.51) reads connect()'s errno only after taking locks of its own. The first absl::Mutex that a
// process ever waits for makes absl read the CPU's nominal frequency from sysfs, from a file most machines
// lack, and that leaves ENOENT in the waiting thread's errno. When that thread is between its connect() and
// the read, gRPC takes the connection in progress for a failed one: the call fails at once and the channel
// backs off for a second. In the service that is one lost print or cloud call per process; in tests, calls
// that dial together or beside a server's threads. Doing that one reading first leaves nothing to trip over.
//
// The cloud link and the printer-service client call it before they make their channels; the fake gRPC
// servers under testing/ call it when they start.
//
// Thread safety: may be called from any thread, any number of times.
#pragma once

#include <absl/base/internal/sysinfo.h>

namespace gRPCDialling {

inline void SettleBeforeDialling() { (void)absl::base_internal::NominalCPUFrequency(); }

}  // namespace gRPCDialling
