/*
 * Starts a fake cloud, points the process environment at it and builds a cloud link over a store
 * prepared with a token. The cloud comes first because its address is known only once it runs.
 */
#include "onpremise-api/HTTP_API/cloud_link_test_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "onpremise-api/gRPCLogic/cloud_link.h"

namespace HTTP_API {

// ASSERT_TRUE returns from this helper alone; after a failure the caller continues with `link`
// unassigned.
void StartAdoptedCloudLink(const platform::Context& ctx, const std::shared_ptr<BoltDB::BoltDB>& store,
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
