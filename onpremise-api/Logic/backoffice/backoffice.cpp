/*
 * Copies the collaborators' references into the private base, letting methods name them directly.
 */
#include "onpremise-api/Logic/backoffice/backoffice.h"

namespace Logic {

Backoffice::Backoffice(const BackofficeUses& uses) : BackofficeUses(uses) {}

}  // namespace Logic
