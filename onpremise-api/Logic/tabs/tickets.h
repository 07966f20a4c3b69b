// The working records of kitchen and bar tickets: one ticket before it becomes the printer service's
// message, and the lines of one printer while they are gathered. Only the ticket builders use them.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "libs/platform/ids/object_id.h"
#include "libs/platform/time/time.h"
#include "onpremise-api/DataStructures/cash_register.h"
#include "onpremise-api/DataStructures/report.h"

namespace Logic {

// One ticket of one printer.
struct PrintedOrder {
  std::string OrderId;
  platform::Time Date;
  platform::List<DataStructures::PrintedOrderProduct> Products;  // outside course sections
  std::string TableName;
  bool MoreToOrder = false;
  DataStructures::PrintedOrderConfig PrintedOrderConfig;
  std::int64_t TotalPrice = 0;  // every line of the ticket, course sections included
  std::string Employee;
  std::string NameOfOrder;
  platform::List<DataStructures::CourseMenuPrintout> CourseMenu;  // sorted
  platform::ObjectId CashRegisterOrigin;
  platform::ObjectId WorkPremiseOrigin;
  std::string OrderNumber;
};

// The lines one printer gets on an order ticket: plain lines in the order they came and course sections
// by course-menu id.
struct PrintedOrderProductsWithCourseMenu {
  platform::List<DataStructures::PrintedOrderProduct> Products;
  std::map<platform::ObjectId, DataStructures::CourseMenuPrintout> CourseMenus;
};

}  // namespace Logic
