// The fixture that starts the service binary, against what it promises the tests: the service a test talks
// to is its own, and it never outlives the test process.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <cerrno>

#include "onpremise-api/HTTP_API/service_binary.h"
#include "testing/http_fake/http_fake.h"

namespace HTTP_API {
namespace {

// What the stand-in test process tells this one about the service it started.
struct Started {
  pid_t pid = -1;
  std::uint16_t port = 0;
};

// The service counts as serving only where it listens itself, beside a peer of the test's that answers
// /ping with 200 as well (a fake answers everything so): it holds none of the test's listening sockets,
// and one that could not listen on the port the test gave it is not taken for the peer there.
TEST_F(ServiceBinaryTest, OnlyTheServiceItselfCountsAsServing) {
  http_fake::Server peer;
  const auto peerPort = static_cast<std::uint16_t>(peer.Port());
  ASSERT_EQ(Get(peerPort, std::string(kAPIPath) + "/ping").status, 200u);

  const std::uint16_t port = StartService();
  ASSERT_NE(port, 0);
  EXPECT_NE(port, peerPort) << "the peer was taken for the service";
  EXPECT_EQ(test_support::ListeningPorts(pid_), std::vector<std::uint16_t>{port});
  ASSERT_EQ(kill(pid_, SIGTERM), 0);
  EXPECT_EQ(WaitExit(), 1) << ReadFile(err_);

  Spawn(dir_.File("bolt.db"), "127.0.0.1:" + std::to_string(peerPort));
  EXPECT_FALSE(Serves(peerPort));
  EXPECT_EQ(NotServing(), "it exited with status 1 before it served") << ReadFile(err_);
  EXPECT_NE(ReadFile(err_).find("start-up failed: HTTP server: listen tcp 127.0.0.1:" + std::to_string(peerPort)),
            std::string::npos)
      << ReadFile(err_);
}

// A test process that ends without its destructors (killed, as a time-out or a sanitizer's halt ends it)
// leaves no service running: the kernel kills the service with the thread that started it. A child of
// this process stands in for that test process: it starts the service as a test does, says which one, and
// is killed. This process is the orphaned service's subreaper meanwhile, so that it can reap the service
// and tell how it ended.
TEST_F(ServiceBinaryTest, AServiceEndsWithTheTestProcessThatStartedIt) {
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct SubreaperEnds {
    ~SubreaperEnds() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } subreaperEnds;
  const pid_t parent = ::getpid();
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    test_support::TieToParent(parent);
    ::close(report[0]);
    const std::uint16_t port = StartService();
    const Started started{pid_, port};
    if (port == 0 || ::write(report[1], &started, sizeof started) != static_cast<ssize_t>(sizeof started)) {
      ::_exit(1);
    }
    for (;;) ::pause();
  }
  ::close(report[1]);
  Started started;
  ssize_t n = 0;
  while ((n = ::read(report[0], &started, sizeof started)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n != static_cast<ssize_t>(sizeof started)) {
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    FAIL() << "the stand-in test process did not start the service\n" << ReadFile(err_);
  }
  EXPECT_EQ(Get(started.port, std::string(kAPIPath) + "/ping").status, 200u);

  ASSERT_EQ(::kill(test, SIGKILL), 0);
  ASSERT_EQ(::waitpid(test, nullptr, 0), test);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 3000 && !ended; ++i) {
    ended = ::waitpid(started.pid, &status, WNOHANG) == started.pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(started.pid, SIGKILL);
    ::waitpid(started.pid, nullptr, 0);
  }
  ASSERT_TRUE(ended) << "the service outlived the test process that started it by 30 s";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

}  // namespace
}  // namespace HTTP_API
