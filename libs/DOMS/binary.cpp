// The binary transport: the client's transport for the protocol "binary", one connection pair at a time.
#include "libs/DOMS/binary.h"

#include <mutex>

#include "libs/DOMS/binaryconns.h"

namespace DOMS {
namespace {

using platform::Error;
using platform::Fail;
using platform::Result;

// Wraps one binaryConns pair in a one-way life: unused, connected, closed. The mutex covers only
// the state fields; dialling, requests and teardown run outside it on a shared copy of the pair.
class binaryTransport final : public transport {
 public:
  binaryTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                  DisconnectCallback onDisconnect)
      : cfg_(cfg), log_(std::move(log)), onEvent_(std::move(onEvent)), onDisconnect_(std::move(onDisconnect)) {}

  Result<void> Close() override {
    std::shared_ptr<binaryConns> pair;
    {
      std::lock_guard lock(mu_);
      closed_ = true;
      pair = conns_;
    }
    // Done without mu_, because waitTasks waits for work that may itself call back into this
    // object and need the mutex through current().
    if (pair) {
      // The empty error marks a deliberate close, as opposed to the cause given when a connection
      // is lost.
      pair->closeWithCause(Error());
      pair->waitTasks();
    }
    return {};
  }

  Result<void> Connect(const platform::Context& ctx) override {
    {
      std::lock_guard lock(mu_);
      if (used_) return Fail("doms: binary transport connects only once");
      // Set before closed_ is tested, so a failed attempt also uses up the transport. After Close,
      // the first Connect gives ErrNotConnected and a second gives the "only once" error.
      used_ = true;
      if (closed_) return Fail(ErrNotConnected);
    }
    // Dialling can take long, so it runs unlocked and Close need not wait for it. The price is
    // that closed_ must be tested again before the pair is stored.
    auto pair = binaryConns::dialBinary(ctx, cfg_, log_, onEvent_, onDisconnect_);
    if (!pair) return Fail(pair.error());
    {
      std::lock_guard lock(mu_);
      if (!closed_) {
        conns_ = *pair;
        return {};
      }
    }
    // Closed while the pair was being opened: it goes down as if it had been there for Close.
    (*pair)->closeWithCause(Error());
    (*pair)->waitTasks();
    return Fail(ErrNotConnected);
  }

  ::DOMS::FcInfo FcInfo() const override {
    auto pair = current();
    return pair ? pair->fcInfo() : ::DOMS::FcInfo{};
  }

  bool IsConnected() const override {
    auto pair = current();
    return pair && pair->connected();
  }

  Result<message> Request(const platform::Context& ctx, std::string_view name, std::string_view subCode,
                          std::string_view data) override {
    auto pair = current();
    if (!pair || !pair->connected()) return Fail(ErrNotConnected);
    return pair->request(ctx, name, subCode, data);
  }

  std::string Version() const override {
    auto pair = current();
    return pair ? pair->version() : std::string();
  }

 private:
  // Returns a copy of the pointer, which keeps the pair alive through a call even when Close runs
  // meanwhile. Close leaves conns_ set, so the version and identity can still be asked for
  // afterwards.
  std::shared_ptr<binaryConns> current() const {
    std::lock_guard lock(mu_);
    return conns_;
  }

  const Config cfg_;
  const std::shared_ptr<Logger> log_;
  const EventCallback onEvent_;
  const DisconnectCallback onDisconnect_;

  mutable std::mutex mu_;  // guards the three fields below
  std::shared_ptr<binaryConns> conns_;
  bool used_ = false;
  bool closed_ = false;
};

}  // namespace

std::shared_ptr<transport> newBinaryTransport(const Config& cfg, std::shared_ptr<Logger> log, EventCallback onEvent,
                                              DisconnectCallback onDisconnect) {
  return std::make_shared<binaryTransport>(cfg, std::move(log), std::move(onEvent), std::move(onDisconnect));
}

}  // namespace DOMS
