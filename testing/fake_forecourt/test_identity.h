// Test-only TLS identities for the simulator, made afresh at run time: a self-signed certificate (its own
// authority, so a client trusts it by taking the certificate as its CA) for the given host names and
// IP addresses, and its private key.
//
// Thread safety: a pure function.
#pragma once

#include <string>
#include <vector>

#include "testing/fake_forecourt/jpl_listener.h"

namespace fake_forecourt {

// A P-256 key and a certificate valid for a day with the names as subject alternative names; an entry that
// reads as an IP address becomes an IP name. Aborts on an OpenSSL failure (a broken test set-up).
TLSIdentity MakeTestIdentity(const std::vector<std::string>& names);

}  // namespace fake_forecourt
