/*
 * Exercises buckets through real transactions on a store file in a temporary directory. Tests fill
 * the store in one Write, which commits through Env::Update, and then check it in later
 * transactions, mostly through Walk, so that they see stored state rather than handles left from
 * the write. Neighbouring buckets hold keys with telling values, which makes a walk, cursor move
 * or drop that crosses a bucket's edge show up. EngineKeyCount goes below the bucket layer and
 * counts the raw entries of the file.
 */
#include "libs/platform/kv/bucket.h"

#include <lmdb.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/platform/kv/env.h"
#include "libs/platform/kv/errors.h"
#include "libs/platform/kv/temp_dir.h"

namespace platform::kv::bucket_test {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Numbers are not padded, so byte order differs from numeric order: "key-10" sorts before "key-2".
std::string Numbered(std::string_view stem, int i) {
  std::string out(stem);
  out += std::to_string(i);
  return out;
}

// Drops the bucket handle and keeps the error, so that bucket creation fits in the same case table
// as Put and Delete.
Result<void> AsVoid(const Result<Bucket>& r) {
  if (!r) return Fail(r.error());
  return {};
}

// The test framework builds a new fixture object for each test, so tests share neither dir_ nor
// env_.
class BucketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto env = Env::Open(dir_.File("store.db"));
    // A fatal failure in SetUp keeps the test body from running, so no test dereferences an empty
    // env_.
    ASSERT_TRUE(env) << env.error().Message();
    env_ = std::move(*env);
  }

  // ASSERT_TRUE returns only from this helper: after a failed update the test is marked as failed
  // but its body carries on.
  void Write(const std::function<Result<void>(Txn&)>& fn) {
    auto r = env_->Update(fn);
    ASSERT_TRUE(r) << r.error().Message();
  }

  // The keys and values of the bucket at `path`, in walk order; nothing when the path is missing.
  std::optional<Pairs> Walk(const std::vector<std::string>& path) {
    std::optional<Pairs> out;
    auto r = env_->View([&](Txn& txn) -> Result<void> {
      auto bucket = txn.GetBucket(path[0]);
      // Stops at the first missing step and leaves bucket empty. The path needs at least one name,
      // since path[0] is read unconditionally.
      for (std::size_t i = 1; bucket && i < path.size(); ++i) bucket = bucket->GetBucket(path[i]);
      if (!bucket) return {};
      // Marks the bucket as found before the walk, so an existing bucket without keys gives an
      // empty list and not nullopt.
      out.emplace();
      return bucket->ForEach([&](std::string_view k, std::string_view v) {
        // Both views are copied because they point into the store's pages and would not outlive
        // the transaction.
        out->emplace_back(std::string(k), std::string(v));
      });
    });
    EXPECT_TRUE(r) << r.error().Message();
    return out;
  }

  // Every key of the engine, to prove that dropped buckets leave nothing behind.
  std::size_t EngineKeyCount() {
    std::size_t count = 0;
    // LMDB must not have the same file open twice in one process, so the store is closed before
    // the raw environment is opened.
    EXPECT_TRUE(env_->Close());
    MDB_env* env;
    mdb_env_create(&env);
    EXPECT_EQ(mdb_env_open(env, dir_.File("store.db").c_str(), MDB_NOSUBDIR | MDB_RDONLY, 0600), 0);
    MDB_txn* txn;
    MDB_dbi dbi;
    MDB_stat stat;
    mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn);
    // A null name opens LMDB's main database, so ms_entries covers all that is stored there:
    // values, child records and the layer's own bookkeeping.
    mdb_dbi_open(txn, nullptr, 0, &dbi);
    mdb_stat(txn, dbi, &stat);
    count = stat.ms_entries;
    mdb_txn_abort(txn);
    mdb_env_close(env);
    return count;
  }

  TempDir dir_;
  std::unique_ptr<Env> env_;
};

// Gives middle two siblings and a child that each hold one key "k", then walks all four. A walk
// that leaked into a neighbour would add a "k" to middle's list or extra pairs to one of the
// others.
TEST_F(BucketTest, WalkIsInByteOrderAndStaysInsideItsBucket) {
  // Keys that look like the layer's own prefixes must stay plain keys of their bucket.
  const std::string lookalike = std::string("\0\0\0\0\0\0\0\3\2x", 10);
  // The list is unsorted and covers embedded zero bytes, a key that is a prefix of another, the
  // highest byte value and, with 502 bytes, the longest key accepted.
  const std::vector<std::string> keys = {"b", "a", std::string("a\0", 2), "ab", "\xff", std::string("\0", 1),
                                         "B", lookalike, std::string(502, 'z')};
  Write([&](Txn& txn) -> Result<void> {
    auto before = txn.CreateBucket("before");
    auto middle = txn.CreateBucket("middle");
    auto after = txn.CreateBucket("after");
    if (!before || !middle || !after) return Fail("create");
    (void)before->Put("k", "before");
    (void)after->Put("k", "after");
    (void)middle->CreateBucket("child");
    (void)middle->GetBucket("child")->Put("k", "child");
    for (const auto& k : keys) {
      // The value repeats the key, so a walk that pairs a key with the wrong value is caught
      // below.
      if (auto r = middle->Put(k, "v" + k); !r) return r;
    }
    return {};
  });
  auto walked = Walk({"middle"});
  ASSERT_TRUE(walked);
  std::vector<std::string> want = keys;
  // std::string compares bytes as unsigned, which matches the order of the walk: "a" comes before
  // "a\0", that before "ab", and "\xff" is last.
  std::sort(want.begin(), want.end());
  std::vector<std::string> got;
  for (const auto& [k, v] : *walked) {
    got.push_back(k);
    EXPECT_EQ(v, "v" + k);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(Walk({"before"}), (Pairs{{"k", "before"}}));
  EXPECT_EQ(Walk({"after"}), (Pairs{{"k", "after"}}));
  EXPECT_EQ(Walk({"middle", "child"}), (Pairs{{"k", "child"}}));
}

// Middle holds only "b", "d" and "f", which leaves gaps for seeks between keys. A move that slips
// over an edge would return a key of a sibling or the child's record instead of nothing.
TEST_F(BucketTest, CursorMovesStopAtTheBucketEdges) {
  // Three sibling buckets are neighbours in the engine's key space; the middle one also has a child,
  // whose record sits just before the middle bucket's keys.
  Write([&](Txn& txn) -> Result<void> {
    for (const char* name : {"left", "middle", "right", "empty"}) (void)txn.CreateBucket(name);
    (void)txn.GetBucket("left")->Put("z", "left");
    (void)txn.GetBucket("right")->Put("a", "right");
    auto middle = *txn.GetBucket("middle");
    (void)middle.CreateBucket("a-child");
    for (const char* k : {"b", "d", "f"}) (void)middle.Put(k, k);
    return {};
  });
  struct Case {
    const char* name;
    // Runs one or more moves on a fresh cursor and returns the result of the last one; only that
    // result is compared with want.
    std::function<std::optional<Cursor::Entry>(Cursor&)> moves;
    std::optional<std::string> want;
  };
  // At 601 bytes these are over the 502-byte limit and can never be stored, yet Seek must still
  // place them in order. The one starting with 'c' falls between "b" and "d" and finds "d"; the
  // one starting with 'f' sorts after the plain "f" and finds nothing.
  std::string longAfterC(601, 'x'), longAfterF(601, 'x');
  longAfterC[0] = 'c';
  longAfterF[0] = 'f';
  const std::vector<Case> cases = {
      {"first", [](Cursor& c) { return c.First(); }, "b"},
      {"last", [](Cursor& c) { return c.Last(); }, "f"},
      {"seek empty", [](Cursor& c) { return c.Seek(""); }, "b"},
      {"seek before all", [](Cursor& c) { return c.Seek("a"); }, "b"},
      {"seek between", [](Cursor& c) { return c.Seek("c"); }, "d"},
      {"seek exact last", [](Cursor& c) { return c.Seek("f"); }, "f"},
      {"seek past last", [](Cursor& c) { return c.Seek("g"); }, std::nullopt},
      {"seek over-long between", [&](Cursor& c) { return c.Seek(longAfterC); }, "d"},
      {"seek over-long past last", [&](Cursor& c) { return c.Seek(longAfterF); }, std::nullopt},
      {"next after last", [](Cursor& c) { c.Last(); return c.Next(); }, std::nullopt},
      {"prev before first", [](Cursor& c) { c.First(); return c.Prev(); }, std::nullopt},
      {"prev from last", [](Cursor& c) { c.Last(); return c.Prev(); }, "d"},
      {"next stays off after the end", [](Cursor& c) { c.Seek("g"); return c.Next(); }, std::nullopt},
      {"prev stays off after the end", [](Cursor& c) { c.Seek("g"); return c.Prev(); }, std::nullopt},
      {"walk back to front", [](Cursor& c) { c.Last(); c.Prev(); return c.Prev(); }, "b"},
  };
  for (const auto& tc : cases) {
    std::optional<std::string> got;
    ASSERT_TRUE(env_->View([&](Txn& txn) -> Result<void> {
      // A new transaction and cursor for each case, so no position carries over from the case
      // before.
      Cursor cursor = txn.GetBucket("middle")->OpenCursor();
      if (auto entry = tc.moves(cursor)) got = std::string(entry->Key);
      return {};
    }));
    EXPECT_EQ(got, tc.want) << tc.name;
  }
  // Edge buckets: one with no keys, and the last bucket of the file.
  ASSERT_TRUE(env_->View([&](Txn& txn) -> Result<void> {
    // With no keys of its own, every move here could only succeed by returning an entry of another
    // bucket.
    Cursor empty = txn.GetBucket("empty")->OpenCursor();
    EXPECT_FALSE(empty.First());
    EXPECT_FALSE(empty.Last());
    EXPECT_FALSE(empty.Seek(""));
    Cursor right = txn.GetBucket("right")->OpenCursor();
    EXPECT_EQ(right.Last()->Value, "right");
    Cursor left = txn.GetBucket("left")->OpenCursor();
    // Moves on to "z", the only key of left. The sibling right does hold an "a", so a seek that
    // ignored the bucket would give "right" here.
    EXPECT_EQ(left.Seek("a")->Value, "left");
    return {};
  }));
}

// The expected errors inside the first Write do not undo it: the callback returns success, and the
// later walks and reads see what it created.
TEST_F(BucketTest, EmptyBucketDiffersFromMissingOne) {
  Write([&](Txn& txn) -> Result<void> {
    EXPECT_TRUE(txn.CreateBucket("empty"));
    EXPECT_TRUE(txn.CreateBucket("empty").error().Is(ErrBucketExists));
    EXPECT_TRUE(txn.DeleteBucket("missing").error().Is(ErrBucketNotFound));
    auto kept = txn.CreateBucket("kept");
    (void)kept->Put("k", "v");
    return {};
  });
  // An existing bucket gives an empty list, a missing one gives nullopt; comparing against both
  // keeps the two apart.
  EXPECT_EQ(Walk({"empty"}), Pairs{});
  EXPECT_EQ(Walk({"missing"}), std::nullopt);
  Write([&](Txn& txn) -> Result<void> {
    auto again = txn.CreateBucketIfNotExists("kept");
    EXPECT_TRUE(again);
    // The value written by the earlier transaction proves that the existing bucket was returned
    // and not replaced by an empty one.
    EXPECT_EQ(again->Get("k"), "v");
    return {};
  });
}

// Builds three nested levels with a key on each, between two siblings that must survive, and
// deletes only the top one.
TEST_F(BucketTest, DroppingABucketRemovesItsWholeSubtreeAndNothingElse) {
  Write([&](Txn& txn) -> Result<void> {
    auto sibling = txn.CreateBucket("sibling");
    (void)sibling->Put("k", "stays");
    auto top = txn.CreateBucket("top");
    auto mid = top->CreateBucket("mid");
    auto leaf = mid->CreateBucket("leaf");
    (void)top->Put("k", "top");
    (void)mid->Put("k", "mid");
    // Enough keys to span many pages of the engine.
    for (int i = 0; i < 20000; ++i) (void)leaf->Put(Numbered("key-", i), std::string(40, 'x'));
    auto after = txn.CreateBucket("after");
    (void)after->Put("k", "stays too");
    return {};
  });
  Write([&](Txn& txn) -> Result<void> {
    // The handle is taken two levels below the bucket that is deleted, so the checks that follow
    // show that a drop also reaches handles of descendants.
    auto leaf = txn.GetBucket("top")->GetBucket("mid")->GetBucket("leaf");
    EXPECT_TRUE(txn.DeleteBucket("top"));
    // A handle to a dropped bucket finds nothing and takes no writes.
    EXPECT_FALSE(leaf->Get("key-1"));
    EXPECT_TRUE(leaf->Put("k", "v").error().Is(ErrBucketNotFound));
    EXPECT_TRUE(leaf->CreateBucket("x").error().Is(ErrBucketNotFound));
    return {};
  });
  EXPECT_EQ(Walk({"top"}), std::nullopt);
  EXPECT_EQ(Walk({"sibling"}), (Pairs{{"k", "stays"}}));
  EXPECT_EQ(Walk({"after"}), (Pairs{{"k", "stays too"}}));
  Write([&](Txn& txn) -> Result<void> {
    // Reuses the deleted name. The new bucket must start empty, with neither the old "mid" nor the
    // old key "k" coming back.
    auto top = txn.CreateBucket("top");
    EXPECT_FALSE(top->GetBucket("mid"));
    return {};
  });
  EXPECT_EQ(Walk({"top"}), Pairs{});
  // Left: the id counter, three root records and the two siblings' keys.
  EXPECT_EQ(EngineKeyCount(), 6u);
}

// Works at the edge of the key limit: 502 bytes must be accepted and 503 refused.
TEST_F(BucketTest, MisuseIsAnErrorAndLeavesTheTransactionUsable) {
  const std::string longest(502, 'k');
  const std::string tooLong(503, 'k');
  Write([&](Txn& txn) -> Result<void> {
    auto b = *txn.CreateBucket("b");
    struct Case {
      const char* name;
      Result<void> got;
      const Error& want;
    };
    // Building the array runs all the calls in the order listed, before the first result is
    // checked. The transaction has thus met every one of these errors by the time the valid writes
    // below are tried.
    const Case cases[] = {
        {"empty key", b.Put("", "v"), ErrKeyRequired},
        {"key too long", b.Put(tooLong, "v"), ErrKeyTooLarge},
        {"delete empty key", b.Delete(""), ErrKeyRequired},
        {"delete too long", b.Delete(tooLong), ErrKeyTooLarge},
        {"empty bucket name", AsVoid(b.CreateBucket("")), ErrBucketNameRequired},
        {"bucket name too long", AsVoid(b.CreateBucketIfNotExists(tooLong)), ErrKeyTooLarge},
        {"delete unnamed bucket", b.DeleteBucket(""), ErrBucketNameRequired},
        {"delete missing child", b.DeleteBucket("nope"), ErrBucketNotFound},
    };
    for (const auto& tc : cases) {
      EXPECT_TRUE(!tc.got && tc.got.error().Is(tc.want))
          << tc.name << ": " << (tc.got ? "success" : tc.got.error().Message());
    }
    // Reads report no error for names that could not have been stored; they just find nothing.
    EXPECT_FALSE(b.Get(""));
    EXPECT_FALSE(b.Get(tooLong));
    EXPECT_FALSE(b.GetBucket(tooLong));
    EXPECT_TRUE(b.Put(longest, "longest"));
    EXPECT_TRUE(b.Delete("absent"));
    return {};
  });
  // Shows that the transaction was committed after the refused calls and that none of them left a
  // key behind.
  EXPECT_EQ(Walk({"b"}), (Pairs{{longest, "longest"}}));
  ASSERT_TRUE(env_->View([&](Txn& txn) -> Result<void> {
    auto b = *txn.GetBucket("b");
    EXPECT_TRUE(b.Put("k", "v").error().Is(ErrTxNotWritable));
    EXPECT_TRUE(b.Delete("k").error().Is(ErrTxNotWritable));
    EXPECT_TRUE(b.CreateBucket("c").error().Is(ErrTxNotWritable));
    // Refused although "b" exists and nothing would need to be written: the call counts as a write
    // either way.
    EXPECT_TRUE(txn.CreateBucketIfNotExists("b").error().Is(ErrTxNotWritable));
    EXPECT_TRUE(txn.DeleteBucket("b").error().Is(ErrTxNotWritable));
    return {};
  }));
}

// Creates the children as "y" then "x", plus a key "x". The lists must come back sorted and apart,
// with the shared name once in each.
TEST_F(BucketTest, ChildBucketsAreListedApartFromKeys) {
  Write([&](Txn& txn) -> Result<void> {
    auto b = *txn.CreateBucket("parent");
    (void)b.CreateBucket("y");
    (void)b.CreateBucket("x");
    (void)b.Put("x", "a key may share a child's name");
    return {};
  });
  std::vector<std::string> children, roots, keys;
  ASSERT_TRUE(env_->View([&](Txn& txn) -> Result<void> {
    if (auto r = txn.ForEachBucket([&](std::string_view name) { roots.emplace_back(name); }); !r) return r;
    // Named callables (plain and const lvalues) are taken as well as temporaries.
    auto ignoreName = [](std::string_view) {};
    if (auto r = txn.ForEachBucket(ignoreName); !r) return r;
    auto collectChild = [&](std::string_view name) { children.emplace_back(name); };
    // A const callable makes the deduced type const as well, and the walk's context then keeps a
    // pointer to const, so the lambda is called in place without a copy.
    const auto collectKey = [&](std::string_view key, std::string_view) { keys.emplace_back(key); };
    auto parent = txn.GetBucket("parent");
    if (auto r = parent->ForEachBucket(collectChild); !r) return r;
    return parent->ForEach(collectKey);
  }));
  // Only "parent" is listed: the walk covers direct children and does not descend to "x" and "y".
  EXPECT_EQ(roots, std::vector<std::string>{"parent"});
  EXPECT_EQ(children, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(keys, std::vector<std::string>{"x"});
  EXPECT_EQ(Walk({"parent"}), (Pairs{{"x", "a key may share a child's name"}}));
}

}  // namespace
}  // namespace platform::kv::bucket_test
