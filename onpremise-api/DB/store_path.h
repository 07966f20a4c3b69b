// The path of the store file: environment DB_PATH when set and not empty, else "bolt.db" beside the running
// executable. The store opens it and the installation reset removes it, so both take it from here.
//
// Thread safety: reads the environment; safe from any thread while nothing changes it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "libs/platform/errors/error.h"

namespace DB {

inline platform::Result<std::string> StorePath() {
  if (const char* path = std::getenv("DB_PATH"); path != nullptr && *path != '\0') return std::string(path);
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return platform::Fail("failed to resolve executable path: " + ec.message());
  return executable.parent_path().string() + "/bolt.db";
}

}  // namespace DB
