/*
 * Builds a throwaway self-signed TLS certificate with its key through OpenSSL and hands both back
 * as PEM text. MakeTestIdentity fills in the certificate, addExtension attaches the extensions,
 * and pemOf serialises the results. The order matters: the signature covers the contents, so it
 * comes after the last extension. Failures caught by check end the process.
 */
#include "testing/fake_forecourt/test_identity.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>

#include <boost/asio/ip/address.hpp>

namespace fake_forecourt {
namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::cerr << "fake_forecourt: test identity: " << what << " failed\n";
  std::abort();
}

// The text is copied out because the memory BIO owns the buffer and frees it on return.
std::string pemOf(const std::function<int(BIO*)>& write) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  check(bio && write(bio.get()) == 1, "PEM writing");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

// Issuer and subject are the same certificate here. X509_add_ext stores a copy, so ext is still
// ours to free.
void addExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

}  // namespace

TLSIdentity MakeTestIdentity(const std::vector<std::string>& names) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  check(key != nullptr, "key generation");
  std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
  check(cert != nullptr, "certificate");
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starting an hour back tolerates clocks that run slightly behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  const std::string cn = names.empty() ? "fake forecourt" : names.front();
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), subject);
  std::string alt;
  for (const auto& n : names) {
    boost::system::error_code ec;
    (void)boost::asio::ip::make_address(n, ec);
    if (!alt.empty()) alt.push_back(',');
    alt.append(ec ? "DNS:" : "IP:");
    alt.append(n);
  }
  addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  if (!alt.empty()) addExtension(cert.get(), NID_subject_alt_name, alt);
  // X509_sign returns the signature's size, 0 on failure.
  check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");
  TLSIdentity id;
  id.CertPem = pemOf([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()); });
  id.KeyPem = pemOf([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  return id;
}

}  // namespace fake_forecourt
