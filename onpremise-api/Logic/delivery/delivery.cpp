#include "onpremise-api/Logic/delivery/delivery.h"

namespace Logic {

Delivery::Delivery(Core& core, Tabs& tabs, Issuing& issuing, Reports& reports)
    : AreaBase(core), tabs(tabs), issuing(issuing), reports(reports) {}

}  // namespace Logic
