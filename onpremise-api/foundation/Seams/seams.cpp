/*
 * Each call builds a separate AbsentCloud, handed out as a CloudLink.
 */
#include "onpremise-api/foundation/Seams/seams.h"

namespace Seams {

std::shared_ptr<CloudLink> AbsentCloudLink() { return std::make_shared<AbsentCloud>(); }

}  // namespace Seams
