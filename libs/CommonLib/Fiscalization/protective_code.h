// The signing core shared by the Slovenian and Croatian protective codes: the signed text of a bill and
// the code = MD5 of the RSA PKCS#1 v1.5 signature over it, as 32 lower-case hexadecimal digits.
//
// The key text is standard base64 of an unencrypted PKCS#8 DER key and must be an RSA key. Decoding,
// parsing and signing errors are returned as they come; the key itself never appears in an error.
// Certificate expiry is not looked at: an expired certificate still signs.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "libs/CommonLib/NumberRounding/number_rounding.h"
#include "libs/platform/errors/error.h"
#include "libs/platform/json/base64.h"
#include "libs/platform/time/time.h"

namespace Fiscalization::detail {

// The last OpenSSL error's own text, or `fallback` when the queue is empty.
inline std::string OpenSSLError(std::string_view fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

inline std::string TwoDigits(int v) {
  return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// Tax number, "dd.MM.yyyy HH:mm:ss" in `localZone`, invoice number, premise, device and the amount (money
// with 6 implied decimals) as Round's two-decimal text, with no separators between them.
inline std::string SignedText(std::int64_t taxNumber, const platform::Time& issueTime, std::string_view invoiceNumber,
                              std::string_view businessPremiseId, std::string_view electronicDeviceId,
                              std::int64_t invoiceAmount, const platform::Zone& localZone) {
  const platform::CivilTime c = issueTime.In(localZone).Civil();
  std::string year = std::to_string(c.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  std::string text = std::to_string(taxNumber);
  text += TwoDigits(c.day) + "." + TwoDigits(c.month) + "." + year + " " + TwoDigits(c.hour) + ":" +
          TwoDigits(c.minute) + ":" + TwoDigits(c.second);
  text += invoiceNumber;
  text += businessPremiseId;
  text += electronicDeviceId;
  text += NumberRounding::Round(invoiceAmount);
  return text;
}

// The RSA key of a PKCS#8 key text, parsed.
inline platform::Result<std::shared_ptr<EVP_PKEY>> ParseRsaKey(std::string_view privateKeyPkcs8) {
  auto der = platform::Base64Decode(privateKeyPkcs8);
  if (!der) return platform::Fail(der.error());

  ERR_clear_error();
  const auto* p = reinterpret_cast<const unsigned char*>(der->data());
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der->size())), PKCS8_PRIV_KEY_INFO_free);
  // The decoded key bytes are not needed any more; wipe them rather than leave them on the heap.
  OPENSSL_cleanse(der->data(), der->size());
  if (!info) return platform::Fail(OpenSSLError("cannot parse the PKCS#8 private key"));
  std::shared_ptr<EVP_PKEY> key(EVP_PKCS82PKEY(info.get()), EVP_PKEY_free);
  if (!key) return platform::Fail(OpenSSLError("cannot parse the PKCS#8 private key"));
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return platform::Fail("wrong private key format");
  return key;
}

// ParseRsaKey, remembering the last key parsed. Parsing costs several signatures and a register signs every
// bill with the one certificate it has for months, so the parsed key is kept, known by the SHA-256 of its
// text (the text itself is not copied). Parsed keys are only read when signing, so threads share them.
inline platform::Result<std::shared_ptr<EVP_PKEY>> CachedRsaKey(std::string_view privateKeyPkcs8) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_Digest(privateKeyPkcs8.data(), privateKeyPkcs8.size(), digest, &digestLen, EVP_sha256(), nullptr) != 1) {
    return ParseRsaKey(privateKeyPkcs8);
  }
  const std::string fingerprint(reinterpret_cast<const char*>(digest), digestLen);
  static std::mutex mutex;
  static std::string lastFingerprint;
  static std::shared_ptr<EVP_PKEY> lastKey;
  {
    std::lock_guard lock(mutex);
    if (lastKey && lastFingerprint == fingerprint) return lastKey;
  }
  auto key = ParseRsaKey(privateKeyPkcs8);
  if (!key) return key;
  std::lock_guard lock(mutex);
  lastFingerprint = fingerprint;
  lastKey = *key;
  return key;
}

inline platform::Result<std::string> ProtectiveCode(const EVP_MD* digest, std::string_view text,
                                                    std::string_view privateKeyPkcs8) {
  auto key = CachedRsaKey(privateKeyPkcs8);
  if (!key) return platform::Fail(key.error());

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;
  std::size_t sigLen = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, digest, nullptr, key->get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &sigLen, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size()) != 1) {
    return platform::Fail(OpenSSLError("signing failed"));
  }
  std::string signature(sigLen, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &sigLen,
                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
    return platform::Fail(OpenSSLError("signing failed"));
  }
  signature.resize(sigLen);

  unsigned char md5[EVP_MAX_MD_SIZE];
  unsigned int md5Len = 0;
  if (EVP_Digest(signature.data(), signature.size(), md5, &md5Len, EVP_md5(), nullptr) != 1) {
    return platform::Fail(OpenSSLError("MD5 digest failed"));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string code;
  for (unsigned int i = 0; i < md5Len; ++i) {
    code += kHex[md5[i] >> 4];
    code += kHex[md5[i] & 15];
  }
  return code;
}

}  // namespace Fiscalization::detail
