#include "onpremise-api/Logic/operations.h"

namespace Logic {

Operations::Operations(Core& core, Tabs& tabs, Forecourt& forecourt, Issuing& issuing, Payments& payments)
    : AreaBase(core),
      payments(payments),
      issuing(issuing),
      forecourt(forecourt),
      tabs(tabs) {}

}  // namespace Logic
