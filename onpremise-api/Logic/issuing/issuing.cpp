#include "onpremise-api/Logic/issuing/issuing.h"

namespace Logic {

Issuing::Issuing(Core& core, Tabs& tabs, Forecourt& forecourt) : AreaBase(core), tabs(tabs), forecourt(forecourt) {}

}  // namespace Logic
