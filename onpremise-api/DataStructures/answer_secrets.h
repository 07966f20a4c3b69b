// BlankSecrets: the one rule for which integration credentials a front end never reads. Anyone on the
// venue's network can call the HTTP API, so an answer that carries one of these records holds the empty
// text in place of each secret and keeps every other key and value:
// - the card terminal's "password" in the data of a cash register's PosIntegrationConfiguration;
// - the card scheme's password: Password of MyCardsConfig, on a payment type (its legacy place) and on a
//   payment of an issued bill, and "password" in a payment type's IntegrationConfig;
// - the wallet's "device_key" in a payment type's IntegrationConfig.
// Keys inside integration data are matched as the settings are read, without regard to case, and every
// occurrence at any depth is blanked. Data that does not parse is dropped whole (written as null):
// nothing can read it, and it may still hold a secret.
//
// Only the copy an answer is made from goes through here: the store, the card scheme, the wallet and the
// cloud get the records as the cloud sent them. The HTTP API applies BlankSecrets to every answer that is
// one of these records or a list of them (endpoint.h); an answer that embeds them otherwise, or that is
// encoded before it reaches the HTTP API, calls BlankSecrets itself.
//
// KeepStoredSecrets goes the other way: a front end sends back the payments it was answered, with the
// card scheme's password blank; before such a payment is stored (and sent to the cloud), its blank
// password is taken from the stored payment type it names.
//
// Thread safety: functions over values the caller owns.
#pragma once

#include "libs/platform/json/values.h"

namespace DataStructures {

struct PosIntegrationConfiguration;
struct PaymentType;
struct PaymentTypeOnBill;
struct ProcessPaymentsFrontend;
struct QuickPaymentTypesConfig;
struct CashRegisterWithBusinessUnit;
struct IssuedBill;
struct ReturnablePackagingOnBill;

void BlankSecrets(PosIntegrationConfiguration& configuration);
void BlankSecrets(PaymentType& paymentType);
void BlankSecrets(PaymentTypeOnBill& payment);
void BlankSecrets(ProcessPaymentsFrontend& payment);
void BlankSecrets(QuickPaymentTypesConfig& config);
void BlankSecrets(CashRegisterWithBusinessUnit& cashRegister);
void BlankSecrets(IssuedBill& bill);
void BlankSecrets(ReturnablePackagingOnBill& packaging);

template <class T>
  requires requires(T& record) { BlankSecrets(record); }
void BlankSecrets(platform::List<T>& records) {
  for (auto& record : records) BlankSecrets(record);
}

// Whether a record of type T goes through BlankSecrets before it is answered.
template <class T>
concept HoldsSecrets = requires(T& record) { DataStructures::BlankSecrets(record); };

// A card-scheme password that `sent` carries blank becomes that of `stored`, the payment type it names.
void KeepStoredSecrets(PaymentTypeOnBill& sent, const PaymentType& stored);

}  // namespace DataStructures
