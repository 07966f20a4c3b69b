#include "onpremise-api/foundation/Seams/print_dispatcher.h"

#include "libs/platform/context/stop.h"
#include "onpremise-api/foundation/Seams/errors.h"

namespace Seams {
namespace {

class AbsentPrinting final : public PrintDispatcher {
 public:
  platform::Result<void> Print(const platform::Context&, const std::string&, std::int64_t, const std::string&,
                               const platform::ObjectId&) override {
    return platform::Fail(NotAvailable("print dispatcher", "Print"));
  }
};

}  // namespace

std::shared_ptr<PrintDispatcher> AbsentPrintDispatcher() { return std::make_shared<AbsentPrinting>(); }

platform::Error PrintFailure(const platform::Context& ctx, const platform::Error& err, const platform::Error& answer) {
  if (!platform::EndedByTheStop(ctx, err)) return answer;
  // The cancellation of a peer call has no text of its own: the wrap carries exactly the answer's.
  return platform::Error::Wrap(platform::ErrCallCanceled, answer.Message());
}

}  // namespace Seams
