// The fake cloud on loopback and the cloud link of an installation adopted with it (its token stored, its
// first download done), not yet dialled: each test dials it when it wants the link up.
//
// Call it through ASSERT_NO_FATAL_FAILURE: a failed start ends the helper, not the caller's SetUp.
#pragma once

#include <memory>

#include "libs/platform/context/context.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "testing/fake_cloud/fake_cloud.h"

// A test that calls the link includes its header; holding it needs only the name.
namespace gRPCLogic {
class CloudLink;
}

namespace HTTP_API {

void StartAdoptedCloudLink(const platform::Context& ctx, const std::shared_ptr<BoltDB::BoltDB>& store,
                           const std::shared_ptr<MutexLock::SharedStatus>& mutexLock,
                           std::unique_ptr<fake_cloud::FakeCloud>& cloud,
                           std::shared_ptr<gRPCLogic::CloudLink>& link);

}  // namespace HTTP_API
