/*
 * Builds the Link area by copying the given references into its private base.
 */
#include "onpremise-api/Logic/link/link.h"

namespace Logic {

Link::Link(const LinkUses& uses) : LinkUses(uses) {}

}  // namespace Logic
