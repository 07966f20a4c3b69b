#include "libs/platform/sentry/repeat_limit.h"

#include <iterator>

namespace platform::sentry {

RepeatLimit::RepeatLimit() : RepeatLimit(Options()) {}

RepeatLimit::RepeatLimit(Options options, Clock clock) : options_(options), clock_(std::move(clock)) {}

RepeatLimit::Decision RepeatLimit::Admit(std::string_view message, std::string_view endpoint) {
  // The message's length first keeps the pair unambiguous whatever the texts hold.
  std::string key = std::to_string(message.size());
  key.push_back(':');
  key.append(message);
  key.append(endpoint);
  const auto now = clock_();
  std::lock_guard lock(mu_);
  Decision decision;
  decision.Send = admitLocked(key, now);
  if (!decision.Send) {
    ++dropped_;
    ++unannounced_;
  }
  if (unannounced_ != 0 && (!announcedOnce_ || now - lastAnnouncement_ >= options_.Window)) {
    decision.Announce = unannounced_;
    unannounced_ = 0;
    announcedOnce_ = true;
    lastAnnouncement_ = now;
  }
  return decision;
}

bool RepeatLimit::admitLocked(const std::string& key, std::chrono::steady_clock::time_point now) {
  auto found = windows_.find(key);
  if (found == windows_.end()) {
    if (windows_.size() >= options_.MaxKeys) {
      for (auto it = windows_.begin(); it != windows_.end();) {
        it = now - it->second.opened >= options_.Window ? windows_.erase(it) : std::next(it);
      }
      if (windows_.size() >= options_.MaxKeys) return false;
    }
    found = windows_.emplace(key, Window{now, 0}).first;
  } else if (now - found->second.opened >= options_.Window) {
    found->second = Window{now, 0};
  }
  if (found->second.sent >= options_.PerKey) return false;
  ++found->second.sent;
  return true;
}

std::uint64_t RepeatLimit::Dropped() const {
  std::lock_guard lock(mu_);
  return dropped_;
}

void RepeatLimit::ForgetKeys() {
  std::lock_guard lock(mu_);
  windows_.clear();
}

}  // namespace platform::sentry
