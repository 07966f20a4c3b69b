// One write per edit: the store's shared write around an edit's work, and the pushes and journal writers
// held back until that write has reached the disk.
#include <utility>
#include <vector>

#include "onpremise-api/Logic/core/core.h"

namespace Logic {
namespace {

// The effects held by the work running on this thread inside inOneWrite; null outside.
thread_local std::vector<std::function<void()>>* held = nullptr;

}  // namespace

void Core::afterWrite(std::function<void()> effect) {
  if (!holdUntilWritten(effect)) effect();
}

bool Core::holdUntilWritten(std::function<void()>& effect) {
  if (held == nullptr) return false;
  held->push_back(std::move(effect));
  return true;
}

platform::Result<void> Core::inOneWrite(const platform::Context& ctx,
                                        const std::function<platform::Result<void>(const platform::Context&)>& work) {
  if (held != nullptr) return work(ctx);
  std::vector<std::function<void()>> effects;
  auto written = db->InOneWrite(ctx, [&](const platform::Context& inWrite) -> platform::Result<void> {
    // Set where the work runs (the store may run it on another thread); an attempt run again starts with
    // nothing held.
    effects.clear();
    struct Holding {
      explicit Holding(std::vector<std::function<void()>>& effects) { held = &effects; }
      ~Holding() { held = nullptr; }
    } holding(effects);
    return work(inWrite);
  });
  if (!written) return written;
  for (auto& effect : effects) effect();
  return {};
}

}  // namespace Logic
