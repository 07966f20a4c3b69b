#include "testing/fake_forecourt/jpl_listener.h"

#include <atomic>
#include <iostream>
#include <thread>

#include <boost/asio.hpp>

namespace fake_forecourt {
namespace {

namespace asio = boost::asio;
namespace json = boost::json;
using tcp = asio::ip::tcp;

struct connection {
  tcp::socket socket;
  std::mutex writeMu;
  std::atomic<bool> open{true};
  explicit connection(asio::io_context& io) : socket(io) {}

  void write(const std::string& bytes, bool split) {
    std::lock_guard lock(writeMu);
    boost::system::error_code ec;
    if (split && bytes.size() > 2) {
      asio::write(socket, asio::buffer(bytes.data(), bytes.size() / 2), ec);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      asio::write(socket, asio::buffer(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2), ec);
    } else {
      asio::write(socket, asio::buffer(bytes), ec);
    }
  }
  void close() {
    open = false;
    boost::system::error_code ec;
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
  }
};

}  // namespace

struct JPLListener::Impl : std::enable_shared_from_this<JPLListener::Impl> {
  std::shared_ptr<Station> station;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  int port = 0;
  int subscription = 0;
  std::atomic<bool> stopped{false};
  std::thread acceptThread;

  mutable std::mutex mu;
  JPLFaults faults;
  std::vector<Received> requests;
  std::vector<std::shared_ptr<connection>> conns;
  std::vector<std::thread> threads;
  int accepted = 0;

  std::vector<std::shared_ptr<connection>> openConnections() {
    std::lock_guard lock(mu);
    std::vector<std::shared_ptr<connection>> out;
    for (auto& c : conns) {
      if (c->open) out.push_back(c);
    }
    return out;
  }

  JPLFaults currentFaults() {
    std::lock_guard lock(mu);
    return faults;
  }

  void sendFrame(const std::shared_ptr<connection>& c, std::string frame) {
    const JPLFaults f = currentFaults();
    if (f.JunkBeforeFrames) frame = "junk" + frame;
    c->write(frame, f.SplitFrames);
  }

  void serve(std::shared_ptr<connection> c) {
    const JPLFaults start = currentFaults();
    if (start.SendVersion) sendFrame(c, Frame({"jpl", "00H", json::object{{"version", "1.0"}}}, "", false));
    std::thread heartbeat;
    if (start.Heartbeat.count() > 0) {
      heartbeat = std::thread([c, period = start.Heartbeat] {
        while (c->open) {
          std::this_thread::sleep_for(period);
          if (c->open) c->write(Frame({"heartbeat", "00H", json::object{}}, "", false), false);
        }
      });
    }
    std::string inbox;
    std::array<char, 4096> chunk{};
    std::vector<std::thread> late;
    for (;;) {
      boost::system::error_code ec;
      const std::size_t n = c->socket.read_some(asio::buffer(chunk), ec);
      if (ec) break;
      inbox.append(chunk.data(), n);
      for (std::size_t end; (end = inbox.find('\x03')) != std::string::npos;) {
        std::string frame = inbox.substr(0, end);
        inbox.erase(0, end + 1);
        if (auto s = frame.find('\x02'); s != std::string::npos) frame.erase(0, s + 1);
        handle(c, frame, late);
      }
    }
    c->close();
    if (heartbeat.joinable()) heartbeat.join();
    for (auto& t : late) t.join();
  }

  void handle(const std::shared_ptr<connection>& c, const std::string& frame, std::vector<std::thread>& late) {
    json::value v;
    try {
      v = json::parse(frame);
    } catch (const std::exception&) {
      std::cerr << "fake_forecourt: undecodable frame: " << frame << "\n";
      return;
    }
    if (!v.is_object()) return;
    const json::object& env = v.as_object();
    auto field = [&](std::string_view k) -> std::string {
      const auto* x = env.if_contains(k);
      return x && x->is_string() ? std::string(x->as_string()) : std::string();
    };
    Received r{field("name"), field("correlationId"), "{}", frame};
    json::object body;
    if (const auto* d = env.if_contains("data"); d && d->is_object()) {
      body = d->as_object();
      r.Data = json::serialize(*d);
    }
    {
      std::lock_guard lock(mu);
      requests.push_back(r);
    }
    if (r.Name == "heartbeat") return;
    const JPLFaults f = currentFaults();
    if (f.DropOn.contains(r.Name)) {
      c->close();
      return;
    }
    if (f.Silent.contains(r.Name)) return;
    Message reply = station->Handle(r.Name, field("subCode"), body);
    if (auto it = f.Rename.find(reply.Name); it != f.Rename.end()) reply.Name = it->second;
    std::string out = Frame(reply, f.EchoCorrelation ? r.CorrelationID : "", f.MarkSolicited);
    auto delay = f.Delay.find(r.Name);
    if (delay == f.Delay.end()) return sendFrame(c, std::move(out));
    late.emplace_back([self = shared_from_this(), c, out = std::move(out), d = delay->second] {
      std::this_thread::sleep_for(d);
      if (c->open) self->sendFrame(c, out);
    });
  }

  void acceptLoop() {
    for (;;) {
      auto c = std::make_shared<connection>(io);
      boost::system::error_code ec;
      acceptor.accept(c->socket, ec);
      if (ec || stopped) return;
      std::lock_guard lock(mu);
      ++accepted;
      conns.push_back(c);
      threads.emplace_back([self = shared_from_this(), c] { self->serve(c); });
    }
  }
};

JPLListener::JPLListener(std::shared_ptr<Station> station) : impl_(std::make_shared<Impl>()) {
  impl_->station = std::move(station);
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(ep.protocol());
  impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl_->acceptor.bind(ep);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  std::weak_ptr<Impl> weak = impl_;
  impl_->subscription = impl_->station->Subscribe([weak](const Message& m) {
    if (auto self = weak.lock()) {
      for (auto& c : self->openConnections()) self->sendFrame(c, Frame(m, "", false));
    }
  });
  impl_->acceptThread = std::thread([impl = impl_] { impl->acceptLoop(); });
}

JPLListener::~JPLListener() { Stop(); }

void JPLListener::Stop() {
  if (impl_->stopped.exchange(true)) return;
  impl_->station->Unsubscribe(impl_->subscription);
  boost::system::error_code ec;
  // Wakes the blocking accept.
  {
    tcp::socket poke(impl_->io);
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(impl_->port)), ec);
  }
  impl_->acceptor.close(ec);
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  DropAll();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(impl_->mu);
    threads.swap(impl_->threads);
  }
  for (auto& t : threads) t.join();
}

int JPLListener::Port() const { return impl_->port; }

void JPLListener::SetFaults(JPLFaults faults) {
  std::lock_guard lock(impl_->mu);
  impl_->faults = std::move(faults);
}

JPLFaults JPLListener::Faults() const { return impl_->currentFaults(); }

std::vector<Received> JPLListener::Requests() const {
  std::lock_guard lock(impl_->mu);
  return impl_->requests;
}

int JPLListener::Connections() const {
  std::lock_guard lock(impl_->mu);
  return impl_->accepted;
}

void JPLListener::SendRaw(const std::string& bytes) {
  for (auto& c : impl_->openConnections()) c->write(bytes, false);
}

void JPLListener::Send(const Message& m, const std::string& correlationID, bool solicited) {
  for (auto& c : impl_->openConnections()) impl_->sendFrame(c, Frame(m, correlationID, solicited));
}

void JPLListener::DropAll() {
  for (auto& c : impl_->openConnections()) c->close();
}

std::string JPLListener::Frame(const Message& m, const std::string& correlationID, bool solicited) {
  json::object env;
  env["name"] = m.Name;
  env["subCode"] = m.SubCode;
  if (solicited) env["solicited"] = true;
  if (!correlationID.empty()) env["correlationId"] = correlationID;
  env["data"] = m.Data;
  std::string frame(1, '\x02');
  frame += json::serialize(env);
  frame.push_back('\x03');
  return frame;
}

}  // namespace fake_forecourt
