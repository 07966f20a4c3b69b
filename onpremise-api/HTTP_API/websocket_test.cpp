// The WebSocket hub through the real server: notices to front ends, what front ends send, and the ways a
// connection ends.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <poll.h>
#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>

#include "onpremise-api/HTTP_API/service_binary.h"

namespace HTTP_API {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

const std::string kSocketPath = std::string(kAPIPath) + "/ws/sync_client";

// A front end. It writes from the test's thread before it starts reading; once reading (on a thread of
// its own, which also answers the server's pings) it only collects what arrives.
class FrontEnd {
 public:
  explicit FrontEnd(int receiveBuffer = 0) {
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(net::ip::tcp::v4());
    if (receiveBuffer > 0) socket.set_option(net::socket_base::receive_buffer_size(receiveBuffer));
    // The reader's own ending closes the socket object: the end of the test wakes a reader still reading
    // through the descriptor taken here, and never touches that object beside it.
    descriptor_ = socket.native_handle();
  }
  ~FrontEnd() {
    bool ended = false;
    {
      std::lock_guard lock(mu_);
      ended = ended_;
    }
    if (!ended) ::shutdown(descriptor_, SHUT_RDWR);
    if (reader_.joinable()) reader_.join();
  }

  bool Connect(std::uint16_t port) {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().connect({net::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return false;
    ws_.handshake("127.0.0.1", kSocketPath, ec);
    return !ec;
  }

  void Write(const std::string& text) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(net::buffer(text), ec);
  }

  void StartReading() {
    reader_ = std::thread([this] {
      beast::flat_buffer buffer;
      for (;;) {
        beast::error_code ec;
        ws_.read(buffer, ec);
        std::lock_guard lock(mu_);
        if (ec) {
          ended_ = true;
          closeCode_ = ws_.reason().code;
          arrived_.notify_all();
          return;
        }
        messages_.push_back(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        arrived_.notify_all();
      }
    });
  }

  // The next message; nothing when none came within `timeout` or the connection ended.
  std::optional<std::string> Read(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock lock(mu_);
    arrived_.wait_for(lock, timeout, [&] { return !messages_.empty() || ended_; });
    if (messages_.empty()) return std::nullopt;
    std::string out = std::move(messages_.front());
    messages_.pop_front();
    return out;
  }

  bool Ended() {
    std::lock_guard lock(mu_);
    return ended_;
  }
  // Waits until the connection has ended; false when it did not within `timeout`.
  bool EndsWithin(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return arrived_.wait_for(lock, timeout, [&] { return ended_; });
  }
  std::uint16_t CloseCode() {
    std::lock_guard lock(mu_);
    return closeCode_;
  }

  // The bare socket, for the tests that end the connection by hand instead of through the WebSocket layer.
  net::ip::tcp::socket& Socket() { return beast::get_lowest_layer(ws_).socket(); }

 private:
  net::io_context ioc_;
  websocket::stream<beast::tcp_stream> ws_{ioc_};
  int descriptor_ = -1;  // the connection's, for waking the reader at the end
  std::thread reader_;
  std::mutex mu_;
  std::condition_variable arrived_;
  std::deque<std::string> messages_;
  bool ended_ = false;
  std::uint16_t closeCode_ = 0;
};

class WebSocketTest : public ServiceTest {
 protected:
  // Waits until the hub counts `n` clients; false when it did not within ten seconds.
  bool clientsBecome(std::size_t n) {
    for (int i = 0; i < 1000; ++i) {
      if (http_->Hub()->ClientCount() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Connects each front end, waits until the hub counts `total` clients, then starts their reading.
  ::testing::AssertionResult connectAndRead(std::initializer_list<FrontEnd*> frontEnds, std::size_t total) {
    for (FrontEnd* f : frontEnds) {
      if (!f->Connect(port_)) return ::testing::AssertionFailure() << "no connection";
    }
    if (!clientsBecome(total)) return ::testing::AssertionFailure() << "the hub did not count " << total;
    for (FrontEnd* f : frontEnds) f->StartReading();
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WebSocketTest, EveryFrontEndGetsEveryNoticeInOrder) {
  Start();
  http_->Hub()->BroadcastMessage("refreshAll", "");  // nobody listens yet: dropped, no error
  FrontEnd a, b;
  ASSERT_TRUE(connectAndRead({&a, &b}, 2));

  const std::vector<std::pair<std::string, std::string>> notices = {
      {"refreshAll", ""}, {"updateTab", "3f1c"}, {"deleteTab", "3f1c"}, {"employee_time_changed", "000000000000000000000000"}};
  for (const auto& [type, id] : notices) http_->Hub()->BroadcastMessage(type, id);
  for (FrontEnd* f : {&a, &b}) {
    EXPECT_EQ(f->Read(), R"({"type":"refreshAll","id":""})");
    EXPECT_EQ(f->Read(), R"({"type":"updateTab","id":"3f1c"})");
    EXPECT_EQ(f->Read(), R"({"type":"deleteTab","id":"3f1c"})");
    EXPECT_EQ(f->Read(), R"({"type":"employee_time_changed","id":"000000000000000000000000"})");
  }
}

TEST_F(WebSocketTest, WhatFrontEndsSendIsReadAndIgnored) {
  Start();
  FrontEnd a;
  ASSERT_TRUE(a.Connect(port_));
  ASSERT_TRUE(clientsBecome(1));
  std::string exactlyMax = R"({"type":"hello","data":")";
  exactlyMax += std::string(512 - exactlyMax.size() - 2, 'x') + "\"}";
  ASSERT_EQ(exactlyMax.size(), 512u);
  a.Write(R"({"type":"hello","data":{"any":[1,2]}})");
  a.Write("not json at all");  // reported, the connection stays
  a.Write(exactlyMax);
  a.StartReading();
  http_->Hub()->BroadcastMessage("refreshAll", "");
  EXPECT_EQ(a.Read(), R"({"type":"refreshAll","id":""})");
  EXPECT_EQ(http_->Hub()->ClientCount(), 1u);
  // The notice may overtake the reading of what the front end sent: wait for the one report.
  auto messageReports = [this] {
    auto reports = Reports();
    return std::count_if(reports.begin(), reports.end(),
                         [](const std::string& m) { return m.find("websocket message") != std::string::npos; });
  };
  for (int i = 0; i < 500 && messageReports() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(messageReports(), 1);
  EXPECT_EQ(http_->Hub()->ClientCount(), 1u);
}

TEST_F(WebSocketTest, AMessageOverTheLimitEndsTheConnection) {
  Start();
  FrontEnd a;
  ASSERT_TRUE(a.Connect(port_));
  ASSERT_TRUE(clientsBecome(1));
  a.Write(std::string(513, ' '));
  a.StartReading();
  EXPECT_EQ(a.Read(), std::nullopt);
  EXPECT_TRUE(a.Ended());
  EXPECT_EQ(a.CloseCode(), websocket::close_code::too_big);
  EXPECT_TRUE(clientsBecome(0));
}

TEST_F(WebSocketTest, AFrontEndThatStopsAnsweringPingsIsDropped) {
  Options options;
  options.Hub.pongWait = std::chrono::milliseconds(300);
  options.Hub.pingPeriod = std::chrono::milliseconds(100);
  Start({}, options);
  FrontEnd silent, answering;
  ASSERT_TRUE(silent.Connect(port_));
  ASSERT_TRUE(answering.Connect(port_));
  ASSERT_TRUE(clientsBecome(2));
  answering.StartReading();
  // Reading answers the pings; the silent one never reads, so it never answers.
  EXPECT_EQ(answering.Read(std::chrono::milliseconds(1500)), std::nullopt);
  EXPECT_FALSE(answering.Ended());
  EXPECT_TRUE(clientsBecome(1));
  http_->Hub()->BroadcastMessage("refreshAll", "");
  EXPECT_EQ(answering.Read(), R"({"type":"refreshAll","id":""})");
}

TEST_F(WebSocketTest, ASlowFrontEndIsDroppedAndTheOthersGetEveryNotice) {
  Start();
  FrontEnd stalled(4096), reading;
  ASSERT_TRUE(stalled.Connect(port_));
  ASSERT_TRUE(reading.Connect(port_));
  ASSERT_TRUE(clientsBecome(2));
  reading.StartReading();
  // Large notices fill the stalled front end's socket buffers, then its queue of 256.
  const std::string bulk(64 * 1024, 'x');
  int sent = 0;
  for (; sent < 3000 && http_->Hub()->ClientCount() == 2; ++sent) {
    http_->Hub()->BroadcastMessage("updateTab", std::to_string(sent) + bulk);
    auto got = reading.Read();
    ASSERT_TRUE(got.has_value()) << "notice " << sent;
    ASSERT_EQ(got->substr(0, 40), (R"({"type":"updateTab","id":")" + std::to_string(sent) + bulk).substr(0, 40));
  }
  EXPECT_GT(sent, 256);
  EXPECT_EQ(http_->Hub()->ClientCount(), 1u);
  http_->Hub()->BroadcastMessage("refreshAll", "");
  EXPECT_EQ(reading.Read(), R"({"type":"refreshAll","id":""})");
}

TEST_F(WebSocketTest, APlainRequestIsNoUpgrade) {
  Start();
  auto reply = Get(port_, kSocketPath);
  EXPECT_EQ(reply.status, 400u);
  EXPECT_EQ(reply.body, "Bad Request\n" + ErrorObject("websocket: the request is not a WebSocket handshake"));
}

// A handshake as a front end writes it, with `fields` in place of the WebSocket fields when given.
std::string handshake(const std::string& fields = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                                  "Sec-WebSocket-Version: 13\r\n") {
  return "GET " + kSocketPath + " HTTP/1.1\r\nHost: test\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n" +
         fields + "\r\n";
}

// Every refused upgrade says it closes the connection, so that a client that keeps connections alive
// does not send its next request on it, and carries the error object after the status text.
TEST_F(WebSocketTest, RefusedUpgradesCloseTheConnectionAndSayWhy) {
  Start();
  const std::string version = "Sec-WebSocket-Version: 13\r\n";
  struct Case {
    std::string name;
    std::string request;
    unsigned wantStatus;
    std::string wantWhy;
  } cases[] = {
      {"a plain GET", "GET " + kSocketPath + " HTTP/1.1\r\nHost: test\r\n\r\n", 400,
       "websocket: the request is not a WebSocket handshake"},
      {"no key", handshake(version), 400, "websocket: the handshake has no Sec-WebSocket-Key"},
      {"a key of 15 bytes", handshake("Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAA\r\n" + version), 400,
       "websocket: Sec-WebSocket-Key is not 16 bytes in base64"},
      {"a key of 17 bytes", handshake("Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAAA=\r\n" + version), 400,
       "websocket: Sec-WebSocket-Key is not 16 bytes in base64"},
      {"a key that is no base64", handshake("Sec-WebSocket-Key: not base64 at all!!!!!==\r\n" + version), 400,
       "websocket: Sec-WebSocket-Key is not 16 bytes in base64"},
      {"an empty key", handshake("Sec-WebSocket-Key:\r\n" + version), 400,
       "websocket: Sec-WebSocket-Key is not 16 bytes in base64"},
      {"no version", handshake("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"), 400,
       "websocket: the handshake has no Sec-WebSocket-Version"},
      {"another version", handshake("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 8\r\n"),
       426, "websocket: Sec-WebSocket-Version is not 13"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port_);
    ASSERT_TRUE(connection.Write(c.request)) << c.name;
    auto answer = connection.Read();
    EXPECT_EQ(answer.status, c.wantStatus) << c.name;
    EXPECT_EQ(answer.headers["connection"], "close") << c.name;
    const std::string statusText = c.wantStatus == 426 ? "Upgrade Required" : "Bad Request";
    EXPECT_EQ(answer.body, statusText + "\n" + ErrorObject(c.wantWhy)) << c.name;
    if (c.wantStatus == 426) {
      EXPECT_EQ(answer.headers["sec-websocket-version"], "13") << c.name;
    }
    EXPECT_TRUE(connection.ClosedWithin(std::chrono::seconds(10))) << c.name;
  }
  EXPECT_EQ(http_->Hub()->ClientCount(), 0u);

  RawConnection upgraded(port_);
  ASSERT_TRUE(upgraded.Write(handshake()));
  auto answer = upgraded.Read();
  EXPECT_EQ(answer.status, 101u);
  EXPECT_EQ(answer.headers["sec-websocket-accept"], "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_TRUE(clientsBecome(1));
}

// Frames from a front end are masked; a mask of zeros leaves the payload as it is. This one is a close
// message with status 1000 (normal closure).
const std::string kMaskedNormalClose("\x88\x82\x00\x00\x00\x00\x03\xe8", 8);

// What the server sends until it ends the connection, read straight off the socket; what came when it did
// not end it within ten seconds of quiet.
std::string readSocketToEnd(net::ip::tcp::socket& socket) {
  std::string got;
  char chunk[16384];
  for (;;) {
    pollfd ready{socket.native_handle(), POLLIN, 0};
    if (::poll(&ready, 1, 10'000) <= 0) return got;
    const ssize_t n = ::recv(socket.native_handle(), chunk, sizeof chunk, 0);
    if (n <= 0) return got;
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

// However a front end's socket ends after its close message, the connection ends normally: the peer
// that closes at once leaves the server's answering close unwritable or its socket no longer connected,
// which is no failure. A reset is a peer that left as well. An end of stream without a close message
// and a message over the limit stay failures.
TEST_F(WebSocketTest, APeerThatClosesOrResetsEndsWithoutAReport) {
  Start();
  const std::string serverNormalClose("\x88\x02\x03\xe8", 4);  // the server's answer, unmasked
  const std::string bulk(64 * 1024, 'x');
  const auto reset = [](net::ip::tcp::socket& socket) {
    socket.set_option(net::socket_base::linger(true, 0));
    socket.close();
  };
  struct Case {
    std::string name;
    std::function<void(FrontEnd&)> end;
    bool reported;
  } cases[] = {
      {"close message, then the socket closed at once",
       [](FrontEnd& f) {
         net::write(f.Socket(), net::buffer(kMaskedNormalClose));
         f.Socket().close();
       },
       false},
      {"close message, then the socket closed at once, while notices are on their way",
       [&](FrontEnd& f) {
         for (int i = 0; i < 200; ++i) http_->Hub()->BroadcastMessage("updateTab", bulk);
         net::write(f.Socket(), net::buffer(kMaskedNormalClose));
         f.Socket().close();
       },
       false},
      {"close message, then the write side shut, reading to the end",
       [&](FrontEnd& f) {
         net::write(f.Socket(), net::buffer(kMaskedNormalClose));
         f.Socket().shutdown(net::socket_base::shutdown_send);
         EXPECT_EQ(readSocketToEnd(f.Socket()), serverNormalClose);
       },
       false},
      {"close message, then waiting for the answer before closing",
       [&](FrontEnd& f) {
         net::write(f.Socket(), net::buffer(kMaskedNormalClose));
         EXPECT_EQ(readSocketToEnd(f.Socket()), serverNormalClose);
         f.Socket().close();
       },
       false},
      {"close message, then a reset",
       [&](FrontEnd& f) {
         net::write(f.Socket(), net::buffer(kMaskedNormalClose));
         reset(f.Socket());
       },
       false},
      {"a reset without a close message", [&](FrontEnd& f) { reset(f.Socket()); }, false},
      {"a reset while notices are on their way",
       [&](FrontEnd& f) {
         for (int i = 0; i < 200; ++i) http_->Hub()->BroadcastMessage("updateTab", bulk);
         reset(f.Socket());
       },
       false},
      {"end of stream without a close message", [](FrontEnd& f) { f.Socket().close(); }, true},
      {"a message over the limit, then answering the close",
       [](FrontEnd& f) {
         f.Write(std::string(513, ' '));
         f.StartReading();
       },
       true},
  };
  for (const auto& c : cases) {
    reports_.Clear();
    FrontEnd f;
    ASSERT_TRUE(f.Connect(port_)) << c.name;
    ASSERT_TRUE(clientsBecome(1)) << c.name;
    c.end(f);
    ASSERT_TRUE(clientsBecome(0)) << c.name;
    // The reader reports before it unregisters the client.
    EXPECT_EQ(reports_.CountContaining("websocket"), c.reported ? 1u : 0u)
        << c.name << ": " << ::testing::PrintToString(Reports());
  }
}

// At the stop every front end is told that the service goes away, and its connection ends within the
// stop's time; one whose socket takes nothing more is cut then, although its writes may wait far longer.
TEST_F(WebSocketTest, TheStopSaysGoingAwayToEveryFrontEnd) {
  Options options;
  options.Hub.writeWait = std::chrono::minutes(10);
  options.ShutdownTimeout = std::chrono::milliseconds(500);
  Start({}, options);
  FrontEnd stalled(4096);
  ASSERT_TRUE(stalled.Connect(port_));
  ASSERT_TRUE(clientsBecome(1));
  // More than its socket buffers take, fewer than its queue holds: its writer waits, it is not dropped.
  const std::string bulk(64 * 1024, 'x');
  for (int i = 0; i < 200; ++i) http_->Hub()->BroadcastMessage("updateTab", bulk);
  FrontEnd a, b;
  ASSERT_TRUE(connectAndRead({&a, &b}, 3));

  http_->Stop();
  for (FrontEnd* f : {&a, &b}) {
    EXPECT_TRUE(f->EndsWithin(std::chrono::seconds(10)));
    EXPECT_EQ(f->CloseCode(), websocket::close_code::going_away);
  }
  // Cut by the time Stop returned: reading it now finds its end, not the rest of the notices and a close.
  const std::string rest = readSocketToEnd(stalled.Socket());
  EXPECT_LT(rest.size(), 200 * bulk.size());
  EXPECT_EQ(http_->Hub()->ClientCount(), 0u);
  EXPECT_EQ(reports_.CountContaining("websocket"), 0u) << ::testing::PrintToString(Reports());
}

// A front end whose upgrade ends after the hub was told of the stop is not taken in: it hears at once that
// the service goes away.
TEST_F(WebSocketTest, AfterTheStopTheHubTakesNoNewFrontEnds) {
  Start();
  http_->Hub()->GoAway();
  FrontEnd late;
  ASSERT_TRUE(connectAndRead({&late}, 0));
  EXPECT_TRUE(late.EndsWithin(std::chrono::seconds(10)));
  EXPECT_EQ(late.CloseCode(), websocket::close_code::going_away);
  EXPECT_EQ(http_->Hub()->ClientCount(), 0u);
  http_->Hub()->BroadcastMessage("refreshAll", "");  // reaches nobody, without error
}

// A front end that misses the pong deadline is told so with a close message, and its connection ends
// even though it never answers that either (the close, like any write, has `writeWait`).
TEST_F(WebSocketTest, AMissedPongDeadlineSendsACloseMessageThenEndsTheConnection) {
  Options options;
  options.Hub.pongWait = std::chrono::milliseconds(300);
  options.Hub.pingPeriod = std::chrono::milliseconds(100);
  options.Hub.writeWait = std::chrono::milliseconds(300);
  Start({}, options);
  RawConnection silent(port_);
  ASSERT_TRUE(silent.Write(handshake()));
  ASSERT_EQ(silent.Read().status, 101u);
  ASSERT_TRUE(clientsBecome(1));
  EXPECT_TRUE(clientsBecome(0));

  // Frames from the server are not masked: a ping is 0x89 0x00, a close with no body 0x88 0x00.
  const std::string frames = silent.ReadToEnd(std::chrono::seconds(10));
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.substr(frames.size() - 2), std::string("\x88\x00", 2));
  for (std::size_t i = 0; i + 2 < frames.size(); i += 2) {
    EXPECT_EQ(frames.substr(i, 2), std::string("\x89\x00", 2)) << "frame at " << i;
  }
  auto reports = Reports();
  EXPECT_EQ(std::count(reports.begin(), reports.end(), "websocket read: read deadline passed without a pong"), 1)
      << ::testing::PrintToString(reports);
}

}  // namespace
}  // namespace HTTP_API
