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

}  // namespace test_support
