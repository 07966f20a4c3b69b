/*
 * Holds the translation against wire numbers written out by hand, so that a wrong right-hand side
 * in the table, which the compile-time check there cannot see, fails a test.
 */
#include "onpremise-api/services/PrintRequest/PrintRequestReportType/report_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "onpremise-api/DataStructures/report_types.h"

namespace PrintRequestReportType {
namespace {

// Every local number from one below the first to two above the last, with its wire number.
TEST(FromLocal, TranslatesEveryLocalTypeAndRefusesTheRest) {
  const int wire[] = {
      0,                                   // -1: invalid
      1,  2,  3,  4,  5,  6,  7,  8,  9,   // 0..8
      10, 11, 12, 13, 14, 15, 16, 17,      // 9..16
      19,                                  // 17: inventory sheet
      18,                                  // 18: slip
      23,                                  // 19: working time
      20, 21, 22,                          // 20..22: tips
      24, 25, 26, 27, 28, 29, 30, 31, 32,  // 23..31
      33, 34, 35, 36, 37, 38, 39, 40,      // 32..39
      0,  0,                               // 40, 41: out of range
  };
  // One number below the range, 40 valid ones and two above make 43; a dropped or doubled entry
  // would shift all those after it.
  static_assert(std::size(wire) == 43);
  for (int local = -1; local <= 41; ++local) {
    // The list starts at -1, hence the offset of one: local 17 reads wire[18], which is 19.
    EXPECT_EQ(static_cast<int>(FromLocal(local)), wire[local + 1]) << "local " << local;
  }
  // A cut to 32 bits would turn INT64_MIN into 0, a valid local type, so this also guards the
  // width of the range test.
  EXPECT_EQ(FromLocal(INT64_MIN), PrintService::InvalidPrintout);
  EXPECT_EQ(FromLocal(INT64_MAX), PrintService::InvalidPrintout);
}

// The number 14 is the test printout locally but the cash drawer on the wire, so a number passed
// on untranslated would ask for a different job.
TEST(FromLocal, NamesThatLookAlikeAreDifferentNumbers) {
  EXPECT_EQ(FromLocal(DataStructures::TestPrintout), PrintService::TestPrintout);
  EXPECT_EQ(DataStructures::TestPrintout, 14);
  EXPECT_EQ(PrintService::TestPrintout, 15);
  EXPECT_EQ(FromLocal(DataStructures::OpenCashDrawerConst), PrintService::OpenCashDrawerPrintout);
  EXPECT_EQ(PrintService::OpenCashDrawerPrintout, 14);
}

}  // namespace
}  // namespace PrintRequestReportType
