#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace Logic {

Backoffice::Backoffice(Core& core, Tabs& tabs) : AreaBase(core), tabs(tabs) {}

}  // namespace Logic
