// The answer every operation of an unfaked store area gives: the failure "fake store: <operation>: not
// faked", as a Result of any type or as a Partial that read nothing. A test that builds a piece of the
// business logic or an area over the store derives from each store area's unfaked form (one header per area
// beside this one, named as the area's interface under onpremise-api/DB) and overrides only the operations
// the code is meant to call, so that a call it should not make shows as a failure, and the fake keeps
// compiling as the area's interface grows.
//
// Thread safety: plain values.
#pragma once

#include <string>
#include <string_view>

#include "libs/platform/errors/error.h"
#include "onpremise-api/DB/partial.h"

namespace fake_store {

struct Unfaked {
  platform::Error err;

  template <class T>
  operator platform::Result<T>() const {
    return platform::Fail(err);
  }
  template <class T>
  operator DB::Partial<T>() const {
    DB::Partial<T> read;
    read.Failure = err;
    return read;
  }
};

inline Unfaked unfaked(std::string_view operation) {
  return {platform::Error::New("fake store: " + std::string(operation) + ": not faked")};
}

}  // namespace fake_store
