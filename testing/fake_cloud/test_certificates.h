// A certificate authority made for one test run and a server certificate it signed, so that tests can
// serve TLS on loopback and have the client trust exactly this authority (for gRPC: write CaCertificate
// to a file and name it in GRPC_DEFAULT_SSL_ROOTS_FILE_PATH before the process makes its first TLS
// channel). Nothing is read from or written to the machine's trust store.
//
// The server certificate names "localhost" and 127.0.0.1; keys are P-256, valid for a day.
//
// Thread safety: MakeTestCertificates may be called from any thread.
#pragma once

#include <string>

#include "libs/platform/errors/error.h"
#include "testing/fake_cloud/fake_cloud.h"

namespace fake_cloud {

struct TestCertificates {
  std::string CaCertificate;  // PEM
  FakeCloudTLS Server;        // the server's certificate (PEM) and key (PEM, PKCS#8)
};

platform::Result<TestCertificates> MakeTestCertificates();

}  // namespace fake_cloud
