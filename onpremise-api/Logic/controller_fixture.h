// ControllerTest: the fixture of the controller's tests. A real store file (started as at start-up, with
// the catalogue set kSet in use), a controller over it whose clock reads `now_`, and contexts that carry
// an acting employee.
//
// Thread safety: one test thread.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/controller.h"
#include "onpremise-api/pkg/usercontext/usercontext.h"
#include "testing/support/values.h"

namespace Logic {

using test_support::At;
using test_support::Id;

class ControllerTest : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, "database_B"));
    SetUpSet();
    Collaborators with;
    with.db = db_;
    controller_ = std::make_shared<Controller>(std::move(with));
    controller_->SetClockForTesting([this] { return now_; });
  }

  // A request made by `employee` (the nil id: a request without an employee).
  platform::Context As(const platform::ObjectId& employee) const {
    return ctx_.WithValue(usercontext::UserIdCtxKey, employee);
  }

  std::shared_ptr<Controller> controller_;
  platform::Time now_ = At("2024-06-15T12:00:00Z");
};

}  // namespace Logic
