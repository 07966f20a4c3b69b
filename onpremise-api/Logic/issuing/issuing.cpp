/*
 * Keeps a mutex-guarded multiset of pending first sends, so Await blocks until every Begin of its
 * uuid has met an End.
 */
#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {

Issuing::Issuing(const IssuingUses& uses) : IssuingUses(uses) {}

void Issuing::FirstSends::Begin(const std::string& uuid) {
  std::lock_guard lock(mu);
  uuids.insert(uuid);
}

void Issuing::FirstSends::End(const std::string& uuid) {
  {
    std::lock_guard lock(mu);
    // Erasing by iterator drops one entry: after two Begins, one End leaves the uuid pending.
    if (auto it = uuids.find(uuid); it != uuids.end()) uuids.erase(it);
  }
  // Waiters may await different uuids, so all must wake and recheck.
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
