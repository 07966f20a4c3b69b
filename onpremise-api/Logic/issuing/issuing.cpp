#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {

Issuing::Issuing(Core& core, Tabs& tabs, Forecourt& forecourt) : AreaBase(core), tabs(tabs), forecourt(forecourt) {}

void Issuing::FirstSends::Begin(const std::string& uuid) {
  std::lock_guard lock(mu);
  uuids.insert(uuid);
}

void Issuing::FirstSends::End(const std::string& uuid) {
  {
    std::lock_guard lock(mu);
    if (auto it = uuids.find(uuid); it != uuids.end()) uuids.erase(it);
  }
  ended.notify_all();
}

void Issuing::FirstSends::Await(const std::string& uuid) {
  std::unique_lock lock(mu);
  ended.wait(lock, [&] { return !uuids.contains(uuid); });
}

bool Issuing::FirstSends::Pending(const std::string& uuid) {
  std::lock_guard lock(mu);
  return uuids.contains(uuid);
}

}  // namespace Logic
