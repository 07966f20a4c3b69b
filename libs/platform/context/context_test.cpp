#include "libs/platform/context/context.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

const ContextKey kUser("user");
const ContextKey kOtherUser("user");  // same name, different identity

TEST(Context, DerivedValuesHideOlderOnesAndNeverChangeTheParent) {
  const Context root;
  const Context a = root.WithValue(kUser, std::string("ana")).WithValue("endpoint", std::string("/bills"));
  const Context b = a.WithValue(kUser, std::string("bor"));
  EXPECT_EQ(*b.ValueAs<std::string>(kUser), "bor");
  EXPECT_EQ(*a.ValueAs<std::string>(kUser), "ana");
  EXPECT_EQ(*b.ValueAs<std::string>("endpoint"), "/bills");
  EXPECT_EQ(root.Value(kUser), nullptr);
  EXPECT_EQ(b.Value(kOtherUser), nullptr);
  EXPECT_EQ(b.Value("user"), nullptr);           // a text key is not an identity key
  EXPECT_EQ(b.ValueAs<int>("endpoint"), nullptr);  // present but of another type
}

TEST(Context, CancellationReachesChildrenNotParents) {
  auto [parent, cancelParent] = Context().WithCancel();
  auto [child, cancelChild] = parent.WithCancel();
  auto [sibling, cancelSibling] = parent.WithCancel();
  cancelChild();
  EXPECT_TRUE(child.Err().Is(ErrCanceled));
  EXPECT_FALSE(parent.Done());
  EXPECT_FALSE(sibling.Done());
  std::thread canceller([cancel = cancelParent] { cancel(); });
  EXPECT_TRUE(sibling.WaitDone(60s));
  canceller.join();
  EXPECT_TRUE(sibling.Err().Is(ErrCanceled));
  // Born of a done parent: done at once.
  EXPECT_TRUE(parent.WithCancel().first.Done());
  cancelSibling();  // harmless after the fact
}

TEST(Context, DeadlineEndsTheContextAndTheEarliestCounts) {
  auto [outer, c1] = Context().WithTimeout(100ms);
  auto [inner, c2] = outer.WithTimeout(1h);
  EXPECT_EQ(inner.Deadline(), outer.Deadline());
  EXPECT_TRUE(inner.WaitDone(60s));
  EXPECT_TRUE(inner.Err().Is(ErrDeadlineExceeded));
  EXPECT_FALSE(Context().Deadline().has_value());
  EXPECT_FALSE(Context().WaitDone(1ms));
}

TEST(Context, DetachedKeepsValuesAndSpanButNotCancellation) {
  auto [request, cancel] = Context().WithValue(kUser, 1).WithTimeout(1h);
  const Context detached = request.Detached();
  cancel();
  EXPECT_TRUE(request.Done());
  EXPECT_FALSE(detached.Done());
  EXPECT_FALSE(detached.Deadline().has_value());
  EXPECT_EQ(*detached.ValueAs<int>(kUser), 1);
}

}  // namespace
}  // namespace platform
