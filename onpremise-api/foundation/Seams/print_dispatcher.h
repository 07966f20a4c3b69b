// PrintDispatcher: the seam through which every printout leaves the business logic (its implementation
// is the dispatcher of package PrintRequest, which prints locally or through the cloud).
//
// Absent form (AbsentPrintDispatcher()): every printout answers "print dispatcher: Print: not available".
//
// A printout whose wait the stop ended (platform::EndedByTheStop) fails as any other, with the same text,
// and is no fault: the dispatcher and every caller above it leave it out of the error reports. Callers that
// answer a failed printout with a text of their own make it with PrintFailure, which keeps that mark.
//
// Thread safety: every implementation may be called from any number of threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/platform/context/context.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/ids/object_id.h"

namespace DataStructures {
struct CashRegisterWithBusinessUnit;
struct Employee;
struct PrinterConfig;
}  // namespace DataStructures

namespace Seams {

// What a caller has read in its own request already and the dispatcher would otherwise read again: the
// catalogue set's name, the acting employee, the register and the target printer, each as the store gave
// it in this request (nullptr: not read). The dispatcher uses a record only where it is the one it would
// read (the same set, the acting employee's id, the target printer's id), and reads the rest.
struct PrintFacts {
  const std::string* database = nullptr;
  const DataStructures::Employee* employee = nullptr;
  const DataStructures::CashRegisterWithBusinessUnit* cashRegister = nullptr;
  const DataStructures::PrinterConfig* printer = nullptr;
};

class PrintDispatcher {
 public:
  virtual ~PrintDispatcher() = default;
  // Prints `payload` (an encoded printer-service message) as local report type `reportType` on
  // `printerId`, locally or through the cloud.
  virtual platform::Result<void> Print(const platform::Context& ctx, const std::string& payload,
                                       std::int64_t reportType, const std::string& language,
                                       const platform::ObjectId& printerId) = 0;
  // Print for a caller that holds some of what the envelope is made of (`known`). The same printout and
  // the same route as Print; an implementation that reads nothing prints as Print does.
  virtual platform::Result<void> PrintKnowing(const platform::Context& ctx, const std::string& payload,
                                              std::int64_t reportType, const std::string& language,
                                              const platform::ObjectId& printerId, const PrintFacts& known) {
    (void)known;
    return Print(ctx, payload, reportType, language, printerId);
  }
};

std::shared_ptr<PrintDispatcher> AbsentPrintDispatcher();

// What a caller answers for a printout that failed with `err`, once it has reported `err` as its rules
// ask: `answer` (the text the front ends show). When the stop caused `err`, a failure with `answer`'s text
// that the stop caused too, so that the callers above, reporting what they are answered, leave it out as
// well; it then is not `answer` itself (Is), only its text.
platform::Error PrintFailure(const platform::Context& ctx, const platform::Error& err, const platform::Error& answer);

}  // namespace Seams
