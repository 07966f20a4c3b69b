/*
 * Draws a random UUID from a Boost generator kept per thread and turns a thrown std::exception
 * into a failed Result.
 */
#include "libs/platform/ids/uuid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <exception>

namespace platform {

Result<std::string> NewUUID() {
  try {
    thread_local boost::uuids::random_generator generator;
    return boost::uuids::to_string(generator());
  } catch (const std::exception& e) {
    return Fail(std::string("uuid: ") + e.what());
  }
}

}  // namespace platform
