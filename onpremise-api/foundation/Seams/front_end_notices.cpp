/*
 * Drops each notice through an empty body, so callers see no failure.
 */
#include "onpremise-api/foundation/Seams/front_end_notices.h"

namespace Seams {

void AbsentFrontEndNotices::NotifyFrontEnds(std::string_view, std::string_view) {}

}  // namespace Seams
