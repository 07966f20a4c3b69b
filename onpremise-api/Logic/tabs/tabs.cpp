#include "onpremise-api/Logic/tabs/tabs.h"

#include "onpremise-api/Logic/tabs/bill_edit.h"

namespace Logic {

Tabs::Tabs(Core& core) : AreaBase(core) {}

edits::Steps Tabs::editSteps() { return {permissions, billPricing, journal, tabPushes, oneWrite}; }

}  // namespace Logic
