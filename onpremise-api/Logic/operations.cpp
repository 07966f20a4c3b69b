/*
 * Hands the core to AreaBase and binds the areas this class calls; payments, issuing, forecourt
 * and tabs are references and must outlive it.
 */
#include "onpremise-api/Logic/operations.h"

namespace Logic {

Operations::Operations(Core& core, Tabs& tabs, Forecourt& forecourt, Issuing& issuing, Payments& payments, Reports& reports,
                       Backoffice& backoffice, Delivery& delivery)
    : AreaBase(core),
      delivery(delivery),
      backoffice(backoffice),
      reports(reports),
      payments(payments),
      issuing(issuing),
      forecourt(forecourt),
      tabs(tabs) {}

}  // namespace Logic
