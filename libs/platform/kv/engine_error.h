// Errors of the engine itself, named with the operation that met them and the engine's own text.
//
// The engine answers a short write with EIO, and a full disk is what usually cuts a write short: so an
// EIO is named only after a look at the free space of the filesystem that holds the store file. When
// less than kNearlyFull bytes are left to this process there, it reads as a full disk does ("No space
// left on device", whichever step of the engine ran out); otherwise, and when the free space cannot be
// learnt, as the I/O error it is ("Input/output error").
//
// Thread safety: EngineError may be called from any thread. The probe is replaced by tests only, while
// no store is in use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"

namespace platform::kv {

// Filesystems keep reserves of up to some tens of megabytes that they count as free but let nobody
// write to, and a commit that failed may have filled what was left: below this much, the disk is full.
inline constexpr std::uint64_t kNearlyFull = std::uint64_t{64} << 20;

// `path` is the store file's (empty when unknown).
Error EngineError(std::string_view what, int rc, const std::string& path);

// The bytes this process may still write on the filesystem that holds `path`, nothing when unknown.
using FreeSpaceProbe = std::optional<std::uint64_t> (*)(const std::string& path);
// Replaces the probe (the filesystem's own count); nullptr restores it. Returns the previous one.
FreeSpaceProbe SetFreeSpaceProbeForTesting(FreeSpaceProbe probe);

}  // namespace platform::kv
