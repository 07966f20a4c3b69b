/*
 * Runs the layer check on texts and paths held in memory, so no source tree, compiler or ninja is
 * needed. The Check tests turn a target table and a made-up dependency listing into values with
 * the real parsers, then hand Check a reader backed by a map of file texts. The table, the roots,
 * the listing and that map must agree on their paths under /repo, since a name that matches
 * nothing is passed over in silence and a case would then prove nothing. The other tests give text
 * straight to the table parser, the cycle search and the include scanner. The tests share
 * constants alone, so they can run in any order.
 */
#include "tools/layer_check/layers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace LayerCheck {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A small tree: the store on the JSON codec, issuing on the store, payments on issuing, the routes on
// issuing alone, the link on the generated protocol; issuing's tests also use the fake cloud. Tests
// declare their library, its dependencies and their own, as the build writes them.
constexpr std::string_view kTable =
    "# target\tfolder\tdeclared dependencies\n"
    "platform_errors\t/repo/libs/platform/errors\t\n"
    "platform_json\t/repo/libs/platform/json\tplatform_errors Boost::json\n"
    "DB\t/repo/onpremise-api/DB\tplatform_json\n"
    "Logic_issuing\t/repo/onpremise-api/Logic/issuing\tDB Threads::Threads\n"
    "Logic_issuing_test\t/repo/onpremise-api/Logic/issuing\tLogic_issuing DB Threads::Threads fake_cloud\n"
    "Logic_payments\t/repo/onpremise-api/Logic/payments\tLogic_issuing\n"
    "Logic_payments_test\t/repo/onpremise-api/Logic/payments\tLogic_payments Logic_issuing\n"
    "HTTP_API\t/repo/onpremise-api/HTTP_API\tLogic_issuing\n"
    "Tarno_gRPC_proto\t/repo/build/generated/libs/CommonLib/gRPC/Tarno_gRPC\t\n"
    "gRPCLogic\t/repo/onpremise-api/gRPCLogic\tTarno_gRPC_proto\n"
    "fake_cloud\t/repo/testing/fake_cloud\t\n";

// The generated root lies inside the build root, and Check tries it first. So
// /repo/build/generated/libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h belongs to Tarno_gRPC_proto,
// while a file elsewhere under /repo/build is ignored when included.
const Roots kRoots{"/repo", "/repo/build", "/repo/build/generated"};

// What the headers of the tree include; a file not listed has no includes.
const std::map<std::string, std::string> kHeaders = {
    {"/repo/onpremise-api/Logic/issuing/issue.h", "#pragma once\n#include \"onpremise-api/DB/db.h\"\n"},
    {"/repo/onpremise-api/Logic/issuing/issue_fixture.h", "#pragma once\n#include \"testing/fake_cloud/fake_cloud.h\"\n"},
    {"/repo/onpremise-api/DB/db.h", "#pragma once\n#include <string>\n#include \"libs/platform/json/codec.h\"\n"},
    {"/repo/onpremise-api/DB/upward.h", "#include \"onpremise-api/Logic/payments/payments.h\"\n"},
};

// The files of the tree: the headers above, and each unit's source as a test gives it.
ReadFile treeWith(std::map<std::string, std::string> sources) {
  // A map's insert leaves an existing key alone, so a text the test gives for a path in kHeaders
  // wins over the one there.
  sources.insert(kHeaders.begin(), kHeaders.end());
  // The map moves into the returned function, which can therefore outlive this call. Check asks
  // with absolute, normal paths, so the keys must be written that way too.
  return [files = std::move(sources)](const std::filesystem::path& path) -> std::optional<std::string> {
    const auto found = files.find(path.generic_string());
    // Check takes a file without text as one without includes. That lets a test list a header such
    // as payments.h without writing its content.
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

// The listing `ninja -t deps` prints for one object that read `files`, its source first.
std::string listing(const std::string& object, const std::vector<std::string>& files) {
  // ParseNinjaDeps cuts the object off at ": #deps " and reads neither the count nor the time
  // after it, so the fixed time has no effect on a result.
  std::string out = object + ": #deps " + std::to_string(files.size()) + ", deps mtime 1766181600 (VALID)\n";
  // The indent is what marks a line as a file of the object above it; without it the parser would
  // start a new unit.
  for (const auto& file : files) out += "    " + file + "\n";
  // The parser skips the empty line, so listings of several objects can simply be joined.
  return out + "\n";
}

TargetTable table() {
  auto parsed = ParseTargetTable(kTable);
  // An ASSERT macro returns without a value and can't be used in a function that returns one. A
  // failed parse is therefore recorded here and the test goes on with an empty table.
  EXPECT_TRUE(parsed.has_value()) << parsed.error().Message();
  return parsed.value_or(TargetTable{});
}

// The target is read from the part between "CMakeFiles/" and ".dir/", here Logic_issuing, and must
// be a name in kTable.
constexpr std::string_view kIssuingObject = "onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing.dir/issue.cpp.o";
constexpr std::string_view kIssuingSource = "/repo/onpremise-api/Logic/issuing/issue.cpp";
// The test target shares its folder with Logic_issuing, so the object path, not the folder,
// decides which declarations the unit is held to.
constexpr std::string_view kIssuingTestObject =
    "onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing_test.dir/issue_test.cpp.o";
constexpr std::string_view kIssuingTestSource = "/repo/onpremise-api/Logic/issuing/issue_test.cpp";
constexpr std::string_view kRouteObject = "onpremise-api/HTTP_API/CMakeFiles/HTTP_API.dir/routes_bills.cpp.o";
constexpr std::string_view kRouteSource = "/repo/onpremise-api/HTTP_API/routes_bills.cpp";

TEST(LayerCheck, ReportsExactlyTheIncludesTheDeclaredDependenciesDoNotAllow) {
  const struct {
    std::string name;
    std::string_view object;
    std::string_view source;
    std::string include;             // the source's one include, on its line 2 (<...> for a system header)
    // An include resolves only to a file in this list; a case that leaves out a header tests
    // nothing about it. Relative entries start at /repo/build, so
    // "../onpremise-api/Logic/payments/payments.h" becomes
    // /repo/onpremise-api/Logic/payments/payments.h.
    std::vector<std::string> read;   // what the compiler read after the source
    std::optional<Fault> want;       // nothing: allowed
    // The target owning the included file, filled in for Undeclared alone; the other faults leave
    // it empty, and the loop compares it for them as well.
    std::string wantOwner;
    // Written as path:line, relative to /repo. It is needed when the fault lies in a header the
    // source includes, or when the line is 0 because the unit's target is unknown.
    std::string wantAt;              // the include blamed, when it is not the source's own
  } cases[] = {
      {"own target", kIssuingObject, kIssuingSource, "onpremise-api/Logic/issuing/issue.h",
       {"/repo/onpremise-api/Logic/issuing/issue.h"}, std::nullopt, "", ""},
      {"allowed direct", kIssuingObject, kIssuingSource, "onpremise-api/DB/db.h", {"/repo/onpremise-api/DB/db.h"},
       std::nullopt, "", ""},
      {"a declared header may include what its own target declares", kIssuingObject, kIssuingSource,
       "onpremise-api/DB/db.h", {"/repo/onpremise-api/DB/db.h", "/repo/libs/platform/json/codec.h"}, std::nullopt,
       "", ""},
      {"including what is reachable only through a declared target is refused", kIssuingObject, kIssuingSource,
       "libs/platform/errors/error.h", {"/repo/libs/platform/errors/error.h"}, Fault::Undeclared, "platform_errors",
       ""},
      {"a route may not include the store its logic declares", kRouteObject, kRouteSource, "onpremise-api/DB/db.h",
       {"/repo/onpremise-api/DB/db.h"}, Fault::Undeclared, "DB", ""},
      {"a route reaches the store through the logic's header", kRouteObject, kRouteSource,
       "onpremise-api/Logic/issuing/issue.h",
       {"/repo/onpremise-api/Logic/issuing/issue.h", "/repo/onpremise-api/DB/db.h"}, std::nullopt, "", ""},
      {"a declared header that includes what its target does not declare is that header's fault", kIssuingObject,
       kIssuingSource, "onpremise-api/DB/upward.h",
       {"/repo/onpremise-api/DB/upward.h", "/repo/onpremise-api/Logic/payments/payments.h"}, Fault::Undeclared,
       "Logic_payments", "onpremise-api/DB/upward.h:1"},
      {"the opposite direction is undeclared", kIssuingObject, kIssuingSource,
       "onpremise-api/Logic/payments/payments.h", {"/repo/onpremise-api/Logic/payments/payments.h"},
       Fault::Undeclared, "Logic_payments", ""},
      {"relative paths start at the build folder", kIssuingObject, kIssuingSource,
       "onpremise-api/Logic/payments/payments.h", {"../onpremise-api/Logic/payments/payments.h"}, Fault::Undeclared,
       "Logic_payments", ""},
      {"a test may use its test dependencies", kIssuingTestObject, kIssuingTestSource,
       "testing/fake_cloud/fake_cloud.h", {"/repo/testing/fake_cloud/fake_cloud.h"}, std::nullopt, "", ""},
      {"a test may use what its library declares", kIssuingTestObject, kIssuingTestSource, "onpremise-api/DB/db.h",
       {"/repo/onpremise-api/DB/db.h"}, std::nullopt, "", ""},
      {"a test may not use what its library reaches only through others", kIssuingTestObject, kIssuingTestSource,
       "libs/platform/json/codec.h", {"/repo/libs/platform/json/codec.h"}, Fault::Undeclared, "platform_json", ""},
      {"the library may not use its test's dependencies", kIssuingObject, kIssuingSource,
       "testing/fake_cloud/fake_cloud.h", {"/repo/testing/fake_cloud/fake_cloud.h"}, Fault::Undeclared, "fake_cloud",
       ""},
      {"another folder's test may use its fixture, held to that folder's tests",
       "onpremise-api/Logic/payments/CMakeFiles/Logic_payments_test.dir/pay_test.cpp.o",
       "/repo/onpremise-api/Logic/payments/pay_test.cpp", "onpremise-api/Logic/issuing/issue_fixture.h",
       {"/repo/onpremise-api/Logic/issuing/issue_fixture.h", "/repo/testing/fake_cloud/fake_cloud.h"}, std::nullopt,
       "", ""},
      {"a library including that fixture holds it to the library alone",
       "onpremise-api/Logic/payments/CMakeFiles/Logic_payments.dir/pay.cpp.o",
       "/repo/onpremise-api/Logic/payments/pay.cpp", "onpremise-api/Logic/issuing/issue_fixture.h",
       {"/repo/onpremise-api/Logic/issuing/issue_fixture.h", "/repo/testing/fake_cloud/fake_cloud.h"},
       Fault::Undeclared, "fake_cloud", "onpremise-api/Logic/issuing/issue_fixture.h:2"},
      {"header with no owner", kIssuingObject, kIssuingSource, "libs/CommonLib/gRPC/dialling.h",
       {"/repo/libs/CommonLib/gRPC/dialling.h"}, Fault::NoOwner, "", ""},
      {"system header ignored", kIssuingObject, kIssuingSource, "<vector>", {"/usr/include/c++/12/vector"},
       std::nullopt, "", ""},
      {"other files of the build tree ignored", kIssuingObject, kIssuingSource,
       "onpremise-api/pkg/Localization/Translations/languages.cpp",
       {"onpremise-api/pkg/Localization/Translations/languages.cpp"}, std::nullopt, "", ""},
      {"generated header owned by the proto target", "onpremise-api/gRPCLogic/CMakeFiles/gRPCLogic.dir/link.cpp.o",
       "/repo/onpremise-api/gRPCLogic/link.cpp", "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h",
       {"/repo/build/generated/libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"}, std::nullopt, "", ""},
      {"generated header of an undeclared proto target", kIssuingObject, kIssuingSource,
       "libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h", {"generated/libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h"},
       Fault::Undeclared, "Tarno_gRPC_proto", ""},
      {"generated header that no proto target holds", "onpremise-api/gRPCLogic/CMakeFiles/gRPCLogic.dir/link.cpp.o",
       "/repo/onpremise-api/gRPCLogic/link.cpp", "libs/CommonLib/gRPC/Other/other.pb.h",
       {"/repo/build/generated/libs/CommonLib/gRPC/Other/other.pb.h"}, Fault::NoOwner, "", ""},
      {"unit of a target the table does not list", "bench/CMakeFiles/stray_bench.dir/stray_bench.cpp.o",
       "/repo/bench/stray_bench.cpp", "libs/platform/errors/error.h", {"/repo/libs/platform/errors/error.h"},
       Fault::UnknownTarget, "", "bench/stray_bench.cpp:0"},
  };
  const auto targets = table();
  for (const auto& c : cases) {
    const bool angled = c.include.starts_with('<');
    // A bracketed include is pasted as it stands, others get quotes. The form matters: a bracketed
    // name is not looked up beside the including file.
    const auto line = angled ? "#include " + c.include : "#include \"" + c.include + "\"";
    const auto read = treeWith({{std::string(c.source), "// " + c.name + "\n" + line + "\n"}});
    // The source must come first, because Check starts its walk at a unit's first file.
    std::vector<std::string> files{std::string(c.source)};
    files.insert(files.end(), c.read.begin(), c.read.end());
    const auto violations = Check(targets, ParseNinjaDeps(listing(std::string(c.object), files)), kRoots, read);
    if (!c.want) {
      EXPECT_THAT(violations, IsEmpty()) << c.name << ": " << (violations.empty() ? "" : Describe(violations[0]));
      continue;
    }
    // Guards the indexing below. A failure here ends the whole test, so later cases don't run.
    ASSERT_EQ(violations.size(), 1u) << c.name;
    EXPECT_EQ(violations[0].fault, *c.want) << c.name;
    EXPECT_EQ(violations[0].fileTarget, c.wantOwner) << c.name;
    // Cuts the six characters of "/repo/" off the source, since violations name files relative to
    // the repository: /repo/onpremise-api/HTTP_API/routes_bills.cpp gives
    // "onpremise-api/HTTP_API/routes_bills.cpp:2".
    const auto wantAt = c.wantAt.empty() ? std::string(c.source).substr(std::string_view("/repo/").size()) + ":2"
                                         : c.wantAt;
    EXPECT_EQ(violations[0].includer + ":" + std::to_string(violations[0].line), wantAt) << c.name;
  }
}

// Three units give three faults: issue.cpp including payments.h, upward.h including payments.h,
// and the issuing test including link.h. The first two have the same included file but different
// includers, so both stay.
TEST(LayerCheck, SaysWhichUnitIncludesWhatAndWhereToDeclareIt) {
  const auto read = treeWith({
      {std::string(kIssuingSource), "#include \"onpremise-api/Logic/issuing/issue.h\"\n"
                                    "#include \"onpremise-api/Logic/payments/payments.h\"\n"
                                    "#include \"onpremise-api/DB/upward.h\"\n"},
      {std::string(kIssuingTestSource), "#include \"onpremise-api/gRPCLogic/link.h\"\n"},
      {"/repo/onpremise-api/Logic/issuing/other.cpp", "#include \"onpremise-api/DB/upward.h\"\n"},
  });
  // What both library units read. codec.h is left out, so the include of it in db.h resolves to
  // nothing and is passed over.
  const std::vector<std::string> headers{"/repo/onpremise-api/Logic/issuing/issue.h", "/repo/onpremise-api/DB/db.h",
                                         "/repo/onpremise-api/Logic/payments/payments.h",
                                         "/repo/onpremise-api/DB/upward.h"};
  std::vector<std::string> issue{std::string(kIssuingSource)};
  issue.insert(issue.end(), headers.begin(), headers.end());
  // Lists payments.h a second time. Both entries map to one file id, so no second fault may come
  // of it.
  issue.push_back("/repo/onpremise-api/Logic/payments/payments.h");
  std::vector<std::string> other{"/repo/onpremise-api/Logic/issuing/other.cpp"};
  other.insert(other.end(), headers.begin(), headers.end());
  // Violations follow the order of the units, so the order of these listings fixes the indexes
  // used below.
  const auto units = ParseNinjaDeps(
      listing(std::string(kIssuingObject), issue) +
      listing(std::string(kIssuingTestObject), {std::string(kIssuingTestSource), "/repo/onpremise-api/gRPCLogic/link.h"}) +
      listing("onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing.dir/other.cpp.o", other));
  // The third unit, other.cpp, reaches upward.h too, again held to DB. Includer, included file and
  // targets held to are the same as in the first unit, so Check does not report it again.
  const auto violations = Check(table(), units, kRoots, read);
  ASSERT_EQ(violations.size(), 3u) << "a file read twice by one unit is one fault, and so is a header's include "
                                      "however many units read the header";

  // The fault of issue.cpp comes first because Check goes through all includes of a file before it
  // opens the files they name.
  const auto library = Describe(violations[0]);
  EXPECT_THAT(library, HasSubstr("onpremise-api/Logic/issuing/issue.cpp:2 (target Logic_issuing)"));
  EXPECT_THAT(library, HasSubstr("includes onpremise-api/Logic/payments/payments.h of target Logic_payments"));
  EXPECT_THAT(library, HasSubstr("the dependencies in onpremise-api/Logic/issuing/CMakeLists.txt"));
  // The unit belongs to Logic_issuing, but upward.h lies in DB's folder and is held to DB's
  // declarations, so DB is the target blamed and its CMakeLists.txt the one to change.
  EXPECT_THAT(Describe(violations[1]), HasSubstr("onpremise-api/DB/upward.h:1 (target DB) includes "
                                                 "onpremise-api/Logic/payments/payments.h"));
  EXPECT_THAT(Describe(violations[1]), HasSubstr("the dependencies in onpremise-api/DB/CMakeLists.txt"));
  // The advice names TEST_DEPS because the including target's name ends in "_test".
  EXPECT_THAT(Describe(violations[2]), HasSubstr("the TEST_DEPS in onpremise-api/Logic/issuing/CMakeLists.txt"));
}

// A unity batch includes its members by absolute path; what a member includes is that member's doing, named
// with its line, even where an earlier member of the batch read the same header for a reason of its own.
TEST(LayerCheck, NamesTheMemberOfAUnityBatchThatIncludesTheHeader) {
  // The reader knows the batch by its absolute path while the listing below names it relative to
  // the build folder; both normalize to the same file. The batch is a build file that Check would
  // ignore as an include, but as the unit's source it is still scanned.
  const std::string batch = "/repo/build/onpremise-api/HTTP_API/CMakeFiles/HTTP_API.dir/Unity/unity_0_cxx.cxx";
  const auto read = treeWith({
      {batch, "/* generated by CMake */\n\n#include \"/repo/onpremise-api/HTTP_API/routes_a.cpp\"\n\n"
              "#include \"/repo/onpremise-api/HTTP_API/routes_b.cpp\"\n"},
      {"/repo/onpremise-api/HTTP_API/routes_a.cpp", "#include \"onpremise-api/Logic/issuing/issue.h\"\n"},
      {"/repo/onpremise-api/HTTP_API/routes_b.cpp",
       "#include <string>\n\n#include \"onpremise-api/DB/db.h\"\n#include \"onpremise-api/HTTP_API/route.h\"\n"},
  });
  // The order is that of a real compile: db.h is read through issue.h before routes_b.cpp is
  // opened. The listing alone would thus not show that routes_b.cpp includes db.h as well.
  const auto units = ParseNinjaDeps(listing(
      "onpremise-api/HTTP_API/CMakeFiles/HTTP_API.dir/Unity/unity_0_cxx.cxx.o",
      {"onpremise-api/HTTP_API/CMakeFiles/HTTP_API.dir/Unity/unity_0_cxx.cxx", "/usr/include/stdc-predef.h",
       "../onpremise-api/HTTP_API/routes_a.cpp", "../onpremise-api/Logic/issuing/issue.h",
       "../onpremise-api/DB/db.h", "/usr/include/c++/12/string", "../onpremise-api/HTTP_API/routes_b.cpp",
       "../onpremise-api/HTTP_API/route.h"}));
  const auto violations = Check(table(), units, kRoots, read);
  // db.h is reached twice. Through issue.h it is allowed, as Logic_issuing declares DB; from
  // routes_b.cpp it is a fault, as HTTP_API does not.
  ASSERT_EQ(violations.size(), 1u);
  EXPECT_EQ(violations[0].includer, "onpremise-api/HTTP_API/routes_b.cpp");
  EXPECT_EQ(violations[0].line, 3);
  EXPECT_THAT(Describe(violations[0]),
              HasSubstr("onpremise-api/HTTP_API/routes_b.cpp:3 (target HTTP_API) includes onpremise-api/DB/db.h of "
                        "target DB, which HTTP_API does not declare"));
}

// A later table line replaces an earlier one of the same name, so appending a DB line to kTable
// changes what DB declares. DB then declares Logic_payments, which declares Logic_issuing, which
// declares DB.
TEST(LayerCheck, RefusesDeclarationsThatGoRound) {
  const struct {
    std::string name;
    std::string table;
    std::vector<std::vector<std::string>> want;
  } cases[] = {
      {"a chain, and a test declaring its library", std::string(kTable), {}},
      {"a lower floor declaring a higher one",
       std::string(kTable) + "DB\t/repo/onpremise-api/DB\tplatform_json Logic_payments\n",
       {{"DB", "Logic_payments", "Logic_issuing"}}},
      {"two targets declaring each other",
       "A\t/repo/a\tB\nB\t/repo/b\tA Boost::json\n", {{"A", "B"}}},
      {"a target declaring itself", "A\t/repo/a\tA\n", {{"A"}}},
      {"two cycles", "A\t/repo/a\tB\nB\t/repo/b\tA\nC\t/repo/c\tD\nD\t/repo/d\tC\n", {{"A", "B"}, {"C", "D"}}},
      {"names that are no target of ours close nothing", "A\t/repo/a\tA::A\n", {}},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseTargetTable(c.table);
    ASSERT_TRUE(parsed.has_value()) << c.name;
    // Exact comparison works because each cycle is turned to start at its smallest name and the
    // cycles come back sorted, so the expected lists must be written that way.
    EXPECT_EQ(FindCycles(*parsed), c.want) << c.name;
  }

  const auto parsed = ParseTargetTable(std::string(kTable) + "DB\t/repo/onpremise-api/DB\tplatform_json Logic_payments\n");
  ASSERT_TRUE(parsed.has_value());
  const auto cycles = FindCycles(*parsed);
  ASSERT_EQ(cycles.size(), 1u);
  // The table is needed to find each target's folder, and "/repo" makes the named CMakeLists.txt
  // paths relative.
  const auto text = DescribeCycle(cycles[0], *parsed, "/repo");
  // The first name is repeated at the end to show where the round closes.
  EXPECT_THAT(text, HasSubstr("DB -> Logic_payments -> Logic_issuing -> DB"));
  // The files follow the order of the cycle, not the alphabet.
  EXPECT_THAT(text, HasSubstr("onpremise-api/DB/CMakeLists.txt, onpremise-api/Logic/payments/CMakeLists.txt, "
                              "onpremise-api/Logic/issuing/CMakeLists.txt"));
}

TEST(LayerCheck, FindsEachIncludeLineAndItsNumber) {
  const auto includes = ScanIncludes(
      "// #include \"commented.h\"\n"
      "#include \"a/b.h\"\n"
      "  #  include <vector>  // indented, spaced\n"
      "#define NAME \"x.h\"\n"
      "#include NAME\n"
      "#include_next <limits.h>\n"
      "    \"#include \\\"in_a_string.h\\\"\"\n"
      "#include \"c.h\"");
  std::vector<std::string> found;
  for (const auto& include : includes) {
    found.push_back(std::to_string(include.line) + (include.angled ? " <" : " \"") + include.name);
  }
  EXPECT_THAT(found, ElementsAre("2 \"a/b.h", "3 <vector", "8 \"c.h"));
}

TEST(LayerCheck, RefusesATableLineWithoutAnAbsoluteFolder) {
  // In turn: no tab and so no folder, a relative folder, and an empty name.
  for (const std::string_view text : {"Logic\n", "Logic\tonpremise-api/Logic\tDB\n", "\t/repo/x\n"}) {
    EXPECT_FALSE(ParseTargetTable(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace LayerCheck
