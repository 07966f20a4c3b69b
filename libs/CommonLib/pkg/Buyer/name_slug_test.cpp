/*
 * Holds the buyer-name key to one table of names and expected keys, first on a single thread, then
 * on eight threads that share the read-only table.
 */
#include "libs/CommonLib/pkg/Buyer/name_slug.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Buyer {
namespace {

struct Case {
  std::string_view name;
  std::string_view want;
};

const Case kCases[] = {
    {"", ""},
    {"   ", ""},
    {"Acme d.o.o.", "acmedoo"},
    {"  ACME   D.O.O. ", "acmedoo"},
    {"Tom & Jerry", "tomandjerry"},
    {"Tom&Jerry", "tomandjerry"},
    {"info@acme", "infoatacme"},
    {"& Co", "andco"},
    {"Ana-Marija Novak", "anamarijanovak"},
    {"snake_case_Name", "snake_case_name"},
    {"__-Name-__", "name"},
    {"Čevapčići Đuro Straße Œuvre", "cevapcicidurostrasseoeuvre"},
    {"ŠKODA Žalec ćevap", "skodazaleccevap"},
    {"Café Müller", "cafemuller"},
    {"Москва", "moskva"},
    {"Pizzeria \u00a0Napoli\u2003", "pizzerianapoli"},
    {"Bar \xF0\x9F\x8D\xBA 24/7", "bar247"},
    // Bytes that are not UTF-8 separate words and never crash.
    {"\xff\xfe" "abc", "abc"},
    {"ab\xc3" "cd", "abcd"},
    {"ab\xe2\x82", "ab"},
};

TEST(Buyer, NameSlugMatchesNamesThatDifferInCaseAccentsAndPunctuation) {
  for (const auto& c : kCases) EXPECT_EQ(NameSlug(c.name), c.want) << c.name;
  // Compares two keys with each other, not with a literal: both sides reduce to "cevapcicidoo".
  EXPECT_EQ(NameSlug("Čevapčići, d.o.o."), NameSlug("cevapcici d o o"));
}

TEST(Buyer, NameSlugIsSafeFromManyThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, sized before any thread starts, so the threads need no lock and the
  // references they hold stay valid.
  std::vector<int> mismatches(8, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([t, &mismatches] {
      for (int round = 0; round < 50; ++round) {
        for (const auto& c : kCases) {
          if (NameSlug(c.name) != c.want) ++mismatches[t];
        }
      }
    });
  }
  // Joining first makes the counters final before they are read.
  for (auto& thread : threads) thread.join();
  for (int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace Buyer
