// The fake cloud on loopback and the cloud link of an installation adopted with it (its token stored, its
// first download done), not yet dialled: each test dials it when it wants the link up.
//
// Call it through ASSERT_NO_FATAL_FAILURE: a failed start ends the helper, not the caller's SetUp.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "libs/platform/context/context.h"
#include "onpremise-api/DB/BoltDB/bolt_db.h"
#include "onpremise-api/foundation/MutexLock/shared_status.h"
#include "onpremise-api/gRPCLogic/cloud_link.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace HTTP_API {

inline void StartAdoptedCloudLink(const platform::Context& ctx, const std::shared_ptr<BoltDB::BoltDB>& store,
                                  const std::shared_ptr<MutexLock::SharedStatus>& mutexLock,
                                  std::unique_ptr<fake_cloud::FakeCloud>& cloud,
                                  std::shared_ptr<gRPCLogic::CloudLink>& link) {
  auto started = fake_cloud::FakeCloud::Start();
  ASSERT_TRUE(started) << started.error().Message();
  cloud = std::move(*started);
  ::setenv("TARNO_CONNECTOR_GRPC_ADDRESS", cloud->Address().c_str(), 1);
  ::setenv("USE_TLS", "false", 1);
  ASSERT_TRUE(store->UpdateOnpremiseJwtToken(ctx, "token-1", false));
  ASSERT_TRUE(store->UpdateOnpremiseFirstDownload(ctx, {}));
  link = std::make_shared<gRPCLogic::CloudLink>(store, mutexLock);
}

}  // namespace HTTP_API
