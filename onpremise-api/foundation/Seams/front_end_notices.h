// FrontEndNotices: change notices for the front ends, which the cloud link hands to the WebSocket hub it
// holds. The tab engine and the sync round tell the front ends through it that something changed.
//
// Absent form (AbsentFrontEndNotices): notices are dropped.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <string_view>

namespace Seams {

class FrontEndNotices {
 public:
  virtual ~FrontEndNotices() = default;

  // Hands the change notice {type, id} to the front ends' WebSocket; dropped while no hub is held.
  virtual void NotifyFrontEnds(std::string_view type, std::string_view id) = 0;
};

class AbsentFrontEndNotices : public virtual FrontEndNotices {
 public:
  void NotifyFrontEnds(std::string_view type, std::string_view id) override;
};

}  // namespace Seams
