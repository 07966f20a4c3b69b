/*
 * Blanks the credentials of a record in place. A password held as a typed member is cleared
 * directly, while integration data held as JSON text is copied from a Reader to a Writer that puts
 * an empty string under each secret key. The overloads for larger records pass the call down to
 * the records inside them until it reaches one of these two ways. KeepStoredSecrets runs in the
 * other direction and fills a blank password from a stored payment type.
 */
#include "onpremise-api/DataStructures/answer_secrets.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "libs/platform/json/codec.h"
#include "onpremise-api/DataStructures/business_unit.h"
#include "onpremise-api/DataStructures/issued_bill.h"
#include "onpremise-api/DataStructures/payment_types.h"
#include "onpremise-api/DataStructures/register_settings.h"
#include "onpremise-api/DataStructures/returnable_packaging.h"

namespace DataStructures {
namespace {

namespace json = platform::json;

// The terminal's, the card scheme's and the wallet's secrets in their integration data.
constexpr std::array<std::string_view, 2> kSecretKeys = {"password", "device_key"};

bool isSecret(std::string_view key) {
  for (auto secret : kSecretKeys) {
    if (json::KeysMatch(key, secret)) return true;
  }
  return false;
}

// Copies the next value of `r` to `w` with the empty text under every secret key, at any depth; `found`
// tells whether there was one. False when the value does not parse.
bool copyBlanked(json::Reader& r, json::Writer& w, bool& found) {
  // Each call has its own `first`, so the commas of a nested object or array do not disturb those
  // of the one around it.
  bool first = true;
  const auto separate = [&] {
    if (!first) w.Char(',');
    first = false;
  };
  switch (r.Peek()) {
    case json::Kind::Object: {
      w.Char('{');
      const bool read = r.ReadObject([&](std::string_view key) {
        separate();
        w.String(key);
        w.Char(':');
        if (!isSecret(key)) return copyBlanked(r, w, found);
        found = true;
        w.String("");
        // Skip passes over the whole value, whatever its kind, so {"password":{"nested":true}}
        // becomes {"password":""} and reading goes on at the next key.
        return r.Skip();
      });
      w.Char('}');
      return read;
    }
    case json::Kind::Array: {
      w.Char('[');
      const bool read = r.ReadArray([&] {
        separate();
        return copyBlanked(r, w, found);
      });
      w.Char(']');
      return read;
    }
    default: {
      std::string_view value;
      // Scalars are copied as written, so 1.50 does not turn into 1.5.
      if (!r.RawValue(value)) return false;
      w.Raw(value);
      return true;
    }
  }
}

void blankSecretKeys(platform::RawJSON& data) {
  if (data.text.empty()) return;
  json::Reader r(data.text);
  std::string blanked;
  bool found = false;
  bool read = false;
  {
    json::Writer w(blanked);
    // Finish rejects text after the value: {"password":"p"} x is dropped although its object
    // parses.
    read = copyBlanked(r, w, found) && r.Finish();
  }
  if (!read) {
    data = {};
  } else if (found) {
    // Without a secret the old text stays, spacing included; the copy would have lost the spaces
    // between tokens.
    data.text = std::move(blanked);
  }
}

void blankPassword(std::optional<MyCardsConfig>& config) {
  if (config) config->Password.clear();
}

}  // namespace

void BlankSecrets(PosIntegrationConfiguration& configuration) { blankSecretKeys(configuration.Data); }

void BlankSecrets(PaymentType& paymentType) {
  blankPassword(paymentType.MyCardsConfig);
  blankSecretKeys(paymentType.IntegrationConfig);
}

void BlankSecrets(PaymentTypeOnBill& payment) { blankPassword(payment.MyCardsConfig); }

void BlankSecrets(ProcessPaymentsFrontend& payment) { BlankSecrets(payment.PaymentType); }

void BlankSecrets(QuickPaymentTypesConfig& config) { BlankSecrets(config.PaymentTypes); }

void BlankSecrets(CashRegisterWithBusinessUnit& cashRegister) {
  BlankSecrets(cashRegister.CashRegisterSettings.PosIntegrationConfiguration);
}

void BlankSecrets(IssuedBill& bill) { BlankSecrets(bill.PaymentTypes); }

// PaymentType is a list here despite its singular name, so the list template takes this call.
void BlankSecrets(ReturnablePackagingOnBill& packaging) { BlankSecrets(packaging.PaymentType); }

void KeepStoredSecrets(PaymentTypeOnBill& sent, const PaymentType& stored) {
  if (sent.MyCardsConfig && sent.MyCardsConfig->Password.empty() && stored.MyCardsConfig) {
    sent.MyCardsConfig->Password = stored.MyCardsConfig->Password;
  }
}

}  // namespace DataStructures
