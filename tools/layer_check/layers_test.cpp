#include "tools/layer_check/layers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace LayerCheck {
namespace {

using ::testing::HasSubstr;

// A small tree: issuing sits on the store, payments on issuing, the link on the generated protocol;
// issuing's tests also use the fake cloud.
constexpr std::string_view kTable =
    "# target\tfolder\tdeclared dependencies\n"
    "platform_errors\t/repo/libs/platform/errors\t\n"
    "platform_json\t/repo/libs/platform/json\tplatform_errors Boost::json\n"
    "DB\t/repo/onpremise-api/DB\tplatform_json\n"
    "Logic_issuing\t/repo/onpremise-api/Logic/issuing\tDB Threads::Threads\n"
    "Logic_issuing_test\t/repo/onpremise-api/Logic/issuing\tLogic_issuing fake_cloud\n"
    "Logic_payments\t/repo/onpremise-api/Logic/payments\tLogic_issuing\n"
    "Tarno_gRPC_proto\t/repo/build/generated/libs/CommonLib/gRPC/Tarno_gRPC\t\n"
    "gRPCLogic\t/repo/onpremise-api/gRPCLogic\tTarno_gRPC_proto\n"
    "fake_cloud\t/repo/testing/fake_cloud\t\n";

const Roots kRoots{"/repo", "/repo/build", "/repo/build/generated"};

constexpr std::string_view kIssuingObject = "onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing.dir/issue.cpp.o";
constexpr std::string_view kIssuingSource = "/repo/onpremise-api/Logic/issuing/issue.cpp";

TEST(LayerCheck, ReportsExactlyTheIncludesTheDeclaredDependenciesDoNotAllow) {
  const struct {
    std::string name;
    std::string object;
    std::string source;
    std::string included;
    std::optional<Fault> want;  // nothing: allowed
    std::string wantOwner;
  } cases[] = {
      {"own target", std::string(kIssuingObject), std::string(kIssuingSource),
       "/repo/onpremise-api/Logic/issuing/issue.h", std::nullopt, ""},
      {"allowed direct", std::string(kIssuingObject), std::string(kIssuingSource), "/repo/onpremise-api/DB/db.h",
       std::nullopt, ""},
      {"allowed transitive", std::string(kIssuingObject), std::string(kIssuingSource),
       "/repo/libs/platform/errors/error.h", std::nullopt, ""},
      {"the opposite direction is undeclared", std::string(kIssuingObject), std::string(kIssuingSource),
       "/repo/onpremise-api/Logic/payments/payments.h", Fault::Undeclared, "Logic_payments"},
      {"relative paths start at the build folder", std::string(kIssuingObject), std::string(kIssuingSource),
       "../onpremise-api/Logic/payments/payments.h", Fault::Undeclared, "Logic_payments"},
      {"a test may use its test dependencies",
       "onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing_test.dir/issue_test.cpp.o",
       "/repo/onpremise-api/Logic/issuing/issue_test.cpp", "/repo/testing/fake_cloud/fake_cloud.h", std::nullopt,
       ""},
      {"a test may use what its library declares",
       "onpremise-api/Logic/issuing/CMakeFiles/Logic_issuing_test.dir/issue_test.cpp.o",
       "/repo/onpremise-api/Logic/issuing/issue_test.cpp", "/repo/libs/platform/json/codec.h", std::nullopt, ""},
      {"the library may not use its test's dependencies", std::string(kIssuingObject), std::string(kIssuingSource),
       "/repo/testing/fake_cloud/fake_cloud.h", Fault::Undeclared, "fake_cloud"},
      {"header with no owner", std::string(kIssuingObject), std::string(kIssuingSource),
       "/repo/libs/CommonLib/gRPC/dialling.h", Fault::NoOwner, ""},
      {"system header ignored", std::string(kIssuingObject), std::string(kIssuingSource),
       "/usr/include/c++/12/vector", std::nullopt, ""},
      {"other files of the build tree ignored", std::string(kIssuingObject), std::string(kIssuingSource),
       "onpremise-api/pkg/Localization/Translations/languages.cpp", std::nullopt, ""},
      {"generated header owned by the proto target", "onpremise-api/gRPCLogic/CMakeFiles/gRPCLogic.dir/link.cpp.o",
       "/repo/onpremise-api/gRPCLogic/link.cpp", "/repo/build/generated/libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h",
       std::nullopt, ""},
      {"generated header of an undeclared proto target", std::string(kIssuingObject), std::string(kIssuingSource),
       "generated/libs/CommonLib/gRPC/Tarno_gRPC/gRPC.pb.h", Fault::Undeclared, "Tarno_gRPC_proto"},
      {"generated header that no proto target holds", "onpremise-api/gRPCLogic/CMakeFiles/gRPCLogic.dir/link.cpp.o",
       "/repo/onpremise-api/gRPCLogic/link.cpp", "/repo/build/generated/libs/CommonLib/gRPC/Other/other.pb.h",
       Fault::NoOwner, ""},
      {"unit of a target the table does not list", "bench/CMakeFiles/stray_bench.dir/stray_bench.cpp.o",
       "/repo/bench/stray_bench.cpp", "/repo/libs/platform/errors/error.h", Fault::UnknownTarget, ""},
  };
  const auto table = ParseTargetTable(kTable);
  ASSERT_TRUE(table.has_value()) << table.error().Message();
  for (const auto& c : cases) {
    const std::string listing = c.object + ": #deps 2, deps mtime 1766181600 (VALID)\n    " + c.source + "\n    " +
                                c.included + "\n\n";
    const auto violations = Check(*table, ParseNinjaDeps(listing), kRoots);
    if (!c.want) {
      EXPECT_TRUE(violations.empty()) << c.name << ": " << (violations.empty() ? "" : Describe(violations[0]));
      continue;
    }
    ASSERT_EQ(violations.size(), 1u) << c.name;
    EXPECT_EQ(violations[0].fault, *c.want) << c.name;
    EXPECT_EQ(violations[0].fileTarget, c.wantOwner) << c.name;
  }
}

TEST(LayerCheck, SaysWhichUnitIncludesWhatAndWhereToDeclareIt) {
  const auto table = ParseTargetTable(kTable);
  ASSERT_TRUE(table.has_value());
  const std::string listing =
      std::string(kIssuingObject) + ": #deps 3, deps mtime 1 (VALID)\n    " + std::string(kIssuingSource) +
      "\n    /repo/onpremise-api/Logic/payments/payments.h\n    /repo/onpremise-api/Logic/payments/payments.h\n"
      "\nonpremise-api/Logic/issuing/CMakeFiles/Logic_issuing_test.dir/issue_test.cpp.o: #deps 2, deps mtime 1 "
      "(VALID)\n    /repo/onpremise-api/Logic/issuing/issue_test.cpp\n    /repo/onpremise-api/gRPCLogic/link.h\n";
  const auto violations = Check(*table, ParseNinjaDeps(listing), kRoots);
  ASSERT_EQ(violations.size(), 2u) << "a file read twice by one unit is one fault";

  const auto library = Describe(violations[0]);
  EXPECT_THAT(library, HasSubstr("onpremise-api/Logic/issuing/issue.cpp (target Logic_issuing)"));
  EXPECT_THAT(library, HasSubstr("includes onpremise-api/Logic/payments/payments.h of target Logic_payments"));
  EXPECT_THAT(library, HasSubstr("the dependencies in onpremise-api/Logic/issuing/CMakeLists.txt"));
  EXPECT_THAT(Describe(violations[1]), HasSubstr("the TEST_DEPS in onpremise-api/Logic/issuing/CMakeLists.txt"));
}

TEST(LayerCheck, RefusesATableLineWithoutAnAbsoluteFolder) {
  for (const std::string_view text : {"Logic\n", "Logic\tonpremise-api/Logic\tDB\n", "\t/repo/x\n"}) {
    EXPECT_FALSE(ParseTargetTable(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace LayerCheck
