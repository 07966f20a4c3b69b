#include "onpremise-api/Logic/tabs/tabs.h"

namespace Logic {

Tabs::Tabs(Core& core) : AreaBase(core) {}

}  // namespace Logic
