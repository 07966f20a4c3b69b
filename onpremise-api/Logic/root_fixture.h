// RootTest: the fixture of the root's tests. A real store file (started as at start-up, with
// the catalogue set kSet in use), a root over it whose clock reads `now_`, and contexts that carry
// an acting employee.
//
// Thread safety: one test thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <google/protobuf/repeated_ptr_field.h>

#include "libs/platform/context/background.h"
#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"
#include "onpremise-api/Logic/root.h"
#include "onpremise-api/foundation/usercontext/usercontext.h"
#include "testing/support/values.h"

namespace Logic {

using test_support::At;
using test_support::Id;

class RootTest : public BoltDB::ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    ASSERT_TRUE(db_->UpdateDatabaseConfig(ctx_, kSet, "database_B"));
    SetUpSet();
    Collaborators with;
    with.db = db_;
    root_ = std::make_shared<Root>(std::move(with));
    root_->Area<Clock>().SetClockForTesting([this] { return now_; });
  }

  // The journal writers and pushes a test started hold the root and the store: both stay until
  // those tasks have run.
  void TearDown() override {
    EXPECT_TRUE(platform::WaitForBackgroundTasks(std::chrono::seconds(10)));
    ConfigurationStoreTest::TearDown();
  }

  // A request made by `employee` (the nil id: a request without an employee).
  platform::Context As(const platform::ObjectId& employee) const {
    return ctx_.WithValue(usercontext::UserIdCtxKey, employee);
  }

  // A root over the same store whose prints go to `printer`, its clock reading `now_`.
  std::shared_ptr<Root> PrintingTo(std::shared_ptr<Seams::PrintDispatcher> printer) {
    Collaborators with;
    with.db = db_;
    with.printRequest = std::move(printer);
    auto printing = std::make_shared<Root>(std::move(with));
    printing->Area<Clock>().SetClockForTesting([this] { return now_; });
    return printing;
  }

  // The pieces of the core and the areas of the root under test.
  template <class P>
  P& piece() {
    return root_->Area<P>();
  }
  Link& link() { return root_->Area<Link>(); }
  Delivery& delivery() { return root_->Area<Delivery>(); }
  Payments& payments() { return root_->Area<Payments>(); }
  Issuing& issuing() { return root_->Area<Issuing>(); }
  Backoffice& backoffice() { return root_->Area<Backoffice>(); }
  Tabs& tabs() { return root_->Area<Tabs>(); }
  Reports& reports() { return root_->Area<Reports>(); }

  std::shared_ptr<Root> root_;
  platform::Time now_ = At("2024-06-15T12:00:00Z");
};

// The cells of a printed table (a printout's line or tax table), cut into rows of `width`.
using Rows = std::vector<std::vector<std::string>>;
inline Rows Chunk(const google::protobuf::RepeatedPtrField<std::string>& cells, std::size_t width) {
  Rows rows;
  EXPECT_EQ(cells.size() % width, 0u) << "cells do not fill rows of " << width;
  for (int at = 0; at + static_cast<int>(width) <= cells.size(); at += static_cast<int>(width)) {
    rows.emplace_back(cells.begin() + at, cells.begin() + at + static_cast<int>(width));
  }
  return rows;
}

}  // namespace Logic
