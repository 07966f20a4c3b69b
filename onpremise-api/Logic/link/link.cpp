#include "onpremise-api/Logic/link/link.h"

namespace Logic {

Link::Link(Core& core, Backoffice& backoffice, Issuing& issuing, Payments& payments, Forecourt& forecourt)
    : AreaBase(core), backoffice(backoffice), issuing(issuing), payments(payments), forecourt(forecourt) {}

}  // namespace Logic
