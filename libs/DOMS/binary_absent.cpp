// Stands in for the binary transport until it is built: every operation answers that it is missing.
#include "libs/DOMS/binary.h"

namespace DOMS {
namespace {

const platform::Error errBinaryAbsent = platform::Error::New("doms: binary transport not available");

class absentTransport final : public transport {
 public:
  platform::Result<void> Close() override { return {}; }
  platform::Result<void> Connect(const platform::Context&) override { return platform::Fail(errBinaryAbsent); }
  ::DOMS::FcInfo FcInfo() const override { return {}; }
  bool IsConnected() const override { return false; }
  platform::Result<message> Request(const platform::Context&, std::string_view, std::string_view,
                                    std::string_view) override {
    return platform::Fail(errBinaryAbsent);
  }
  std::string Version() const override { return {}; }
};

}  // namespace

std::shared_ptr<transport> newBinaryTransport(const Config&, std::shared_ptr<Logger>, EventCallback,
                                              DisconnectCallback) {
  return std::make_shared<absentTransport>();
}

}  // namespace DOMS
