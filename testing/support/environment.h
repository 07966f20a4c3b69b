// EnvironmentVariable: one variable of the process environment as a test wants it (a value, or absent)
// for the value's lifetime; what was there before is put back on destruction. Settings that the code
// reads from the environment leak into every later test of the same binary unless they go back.
//
// Thread safety: setenv underneath; make and destroy it on the test thread while no other thread reads
// the environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace test_support {

class EnvironmentVariable {
 public:
  EnvironmentVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    put(value);
  }
  ~EnvironmentVariable() { put(saved_); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  void put(const std::optional<std::string>& value) const {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> saved_;
};

// VERSION and ENVIRONMENT as the error tracker and the tracer read them, like the service's other
// settings: "dev" only when the variable is absent; one that is present counts, even empty, and an empty
// one is left out of what is sent. Each case: the variables (nothing: unset) and what is sent (nothing:
// left out).
struct VersionAndEnvironmentCase {
  std::optional<std::string> version, environment;
  std::optional<std::string> wantVersion, wantEnvironment;

  std::string Name() const {
    return "VERSION " + version.value_or("unset") + ", ENVIRONMENT " + environment.value_or("unset");
  }
};

inline const VersionAndEnvironmentCase kVersionAndEnvironmentCases[] = {
    {std::nullopt, std::nullopt, "dev", "dev"},
    {"", "", std::nullopt, std::nullopt},
    {"2.4.1", "", "2.4.1", std::nullopt},
    {"", "production", std::nullopt, "production"},
};

}  // namespace test_support
