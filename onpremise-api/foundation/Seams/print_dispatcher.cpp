#include "onpremise-api/foundation/Seams/print_dispatcher.h"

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

}  // namespace Seams
