#include "onpremise-api/Logic/operations.h"

namespace Logic {

Operations::Operations(Core& core, Tabs& tabs, Forecourt& forecourt, Issuing& issuing)
    : AreaBase(core),
      issuing(issuing),
      forecourt(forecourt),
      tabs(tabs),
      paymentInProgress{-1, platform::ObjectId().Hex()} {}

}  // namespace Logic
