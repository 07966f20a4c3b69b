/*
 * Builds a two-level certificate chain in memory: a self-signed authority, then a server
 * certificate signed with the authority's key. One builder makes both, a null issuer meaning
 * self-signed and a flag choosing the extension set. The authority must come first, since the
 * server certificate takes its issuer name and key identifier from it. Only PEM text leaves; the
 * authority's private key is freed on return, so nothing more can be signed under it.
 */
#include "testing/fake_cloud/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace fake_cloud {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

Key newKey() { return Key(EVP_EC_gen("P-256"), EVP_PKEY_free); }

bool addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (extension == nullptr) return false;
  // X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

// A certificate for `subject` with `key`, signed by `issuerKey` under `issuer` (itself when null).
Certificate newCertificate(const char* subject, long serial, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                           bool authority) {
  Certificate certificate(X509_new(), X509_free);
  if (!certificate) return certificate;
  X509* c = certificate.get();
  // X.509 counts versions from zero: 2 means v3, the version that allows extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  // Starting a minute in the past keeps the certificate valid for a peer whose clock runs slightly
  // behind.
  X509_gmtime_adj(X509_getm_notBefore(c), -60);
  X509_gmtime_adj(X509_getm_notAfter(c), 24 * 60 * 60);
  X509_set_pubkey(c, key);
  X509_NAME* name = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(subject), -1, -1, 0);
  X509_set_issuer_name(c, issuer != nullptr ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer != nullptr ? issuer : c;
  // The public key must already be set, as "hash" digests it. "keyid:always" copies the issuer's
  // subject key identifier and fails if there is none, which is why the authority carries one.
  const bool extended =
      authority ? addExtension(c, signer, NID_basic_constraints, "critical,CA:TRUE") &&
                      addExtension(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                      addExtension(c, signer, NID_subject_key_identifier, "hash")
                : addExtension(c, signer, NID_basic_constraints, "critical,CA:FALSE") &&
                      addExtension(c, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
                      addExtension(c, signer, NID_ext_key_usage, "serverAuth") &&
                      addExtension(c, signer, NID_authority_key_identifier, "keyid:always");
  // Signing comes last because the signature covers every field and extension set above.
  if (!extended || X509_sign(c, issuerKey, EVP_sha256()) == 0) certificate.reset();
  return certificate;
}

std::string pem(X509* certificate) {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_X509(out.get(), certificate);
  char* data = nullptr;
  // The BIO owns the memory behind `data`, so the string copies it before `out` is destroyed.
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

std::string pem(EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

platform::Result<TestCertificates> MakeTestCertificates() {
  Key caKey = newKey();
  Key serverKey = newKey();
  if (!caKey || !serverKey) return platform::Fail("test certificates: no key");
  Certificate ca = newCertificate("test authority", 1, caKey.get(), nullptr, caKey.get(), true);
  if (!ca) return platform::Fail("test certificates: the authority was not made");
  Certificate server = newCertificate("localhost", 2, serverKey.get(), ca.get(), caKey.get(), false);
  if (!server) return platform::Fail("test certificates: the server certificate was not made");
  return TestCertificates{pem(ca.get()), FakeCloudTLS{pem(server.get()), pem(serverKey.get())}};
}

}  // namespace fake_cloud
