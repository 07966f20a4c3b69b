// CatalogueStoreTest: a started store with the catalogue set kSet set up, for the tests of products,
// price lists and the reference lists of a set, and the small helpers those tests share.
//
// Thread safety: one test thread.
#pragma once

#include <string>
#include <vector>

#include "libs/platform/json/values.h"
#include "onpremise-api/DB/BoltDB/configuration_fixture.h"

namespace BoltDB {

class CatalogueStoreTest : public ConfigurationStoreTest {
 protected:
  void SetUp() override {
    ConfigurationStoreTest::SetUp();
    SetUpSet();
  }
};

namespace catalogue_testing {

// The names of the records, in list order.
template <class T>
std::vector<std::string> Names(const platform::List<T>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) out.push_back(r.Name);
  return out;
}

}  // namespace catalogue_testing

}  // namespace BoltDB
