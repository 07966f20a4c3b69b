#include "onpremise-api/Logic/delivery/delivery.h"

namespace Logic {

Delivery::Delivery(Core& core, Tabs& tabs, Issuing& issuing) : AreaBase(core), tabs(tabs), issuing(issuing) {}

}  // namespace Logic
