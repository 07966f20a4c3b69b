// Bill payments, card-terminal data and process payments to the cloud: both forms of the integration,
// the fallbacks of the card data, inputs left untouched, and round trips through the inbound
// converters with every carried field distinct.
#include "onpremise-api/DataConversion/TarnoStructToGrpc/payment_types.h"

#include <gtest/gtest.h>

#include "onpremise-api/DataConversion/TarnoGrpcToStruct/payment_types.h"
#include "onpremise-api/DataConversion/TarnoGrpcToStruct/process_payments.h"
#include "onpremise-api/DataConversion/TarnoStructToGrpc/process_payments.h"
#include "onpremise-api/DataConversion/fixtures_for_testing.h"

namespace TarnoStructToGrpc {
namespace {

using DataConversion::testing::Id;
using DataConversion::testing::RequestContext;
namespace msg = TarnoEndpointAPI_gRPC;

// Card-terminal data with every field set and consistent, so that completing it changes nothing.
DataStructures::PosPaymentData completePosData() {
  // The four card texts differ from one another, so a swap between them would show in a comparison
  // and no fallback between them is needed.
  DataStructures::PosPaymentData d;
  d.PosProviderInfo = {"T-7", "tx-7", "acme", "terminal"};
  d.Slip.PosSlipOutcome = {"slip-uuid", 2, "none", true, DataStructures::PosTransactionStatusSuccess};
  // The figures add up, 4000000 + 500000 = 4500000, and the first is not 0, so completion has no
  // amount to fill in.
  d.Slip.PosSlipAmounts = {4000000, 4500000, 500000, "fixed", "EUR"};
  d.Slip.CardData = {"chip", "card", "debit", "VISA", "****1234", "A0000000031010", "Visa Debit", "AUTH7", "0042"};
  // Transaction id and provider repeat the values given in PosProviderInfo above; if they
  // differed, the record would no longer be consistent. The time ends in 123 milliseconds, so a
  // conversion through whole seconds would be noticed.
  d.Slip.PosTransactionInfo = {platform::Time::UnixMilli(1700000000123), 981, "svc", "sale", "TID", "tx-7", "acme"};
  return d;
}

// Checks three values on the message itself first, because a mistake made the same way in both
// directions would cancel out in the round trip.
TEST(PosDataOut, CompleteDataRoundTrips) {
  const auto data = completePosData();
  const auto out = ConvertPosData(&data);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->slip().amounts().amount(), 4000000);
  EXPECT_EQ(out->slip().card_data().masked_card(), "****1234");
  EXPECT_EQ(out->slip().transaction_info().timestamp(), 1700000000123);
  // The inbound converter takes a pointer, so the message inside the optional is passed by
  // address; the assertion above must come first, as an empty optional may not be dereferenced.
  auto back = TarnoGrpcToStruct::ConvertPosData(&*out);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
  EXPECT_FALSE(ConvertPosData(nullptr));
}

// Starts from a nearly empty record, so each value expected below must come from one of the three
// that are set or from the rule for unset values.
TEST(PosDataOut, CardDataFallsBackAndTheInputStaysAsItWas) {
  DataStructures::PosPaymentData data;
  data.PosProviderInfo.TransactionId = "tx-1";
  // The only card text set; mode, method and option are left empty and have to take this one.
  data.Slip.CardData.CardType = "MASTERCARD";
  data.Slip.PosSlipAmounts.TotalAmount = 3000000;
  // A full copy taken before the call, compared at the end to show that completion worked on the
  // converter's own copy.
  const DataStructures::PosPaymentData before = data;

  const auto out = ConvertPosData(&data);
  ASSERT_TRUE(out);
  // Refers into the message held by out, so it is valid only as long as out is.
  const auto& card = out->slip().card_data();
  EXPECT_EQ(card.mode(), "MASTERCARD");
  EXPECT_EQ(card.card_type(), "MASTERCARD");
  EXPECT_EQ(card.payment_method(), "MASTERCARD");
  EXPECT_EQ(card.payment_option(), "MASTERCARD");
  EXPECT_EQ(out->slip().transaction_info().timestamp(), 0) << "a time never set goes out as 0";
  EXPECT_EQ(out->slip().transaction_info().transaction_id(), "tx-1") << "completed from the provider info";
  EXPECT_EQ(out->slip().amounts().amount(), 3000000) << "a paid amount of 0 takes the total";
  // The outcome was never filled in the record, yet its part of the slip is still sent.
  EXPECT_TRUE(out->slip().has_outcome());
  EXPECT_EQ(data, before) << "the caller's record is not changed";
}

// Builds a payment whose integration name and data are chosen separately, so a test can also pair
// a name with data of another kind. The name is written to both the payment and its data.
DataStructures::PaymentTypeOnBill paymentRecord(std::string integration, DataStructures::PaymentIntegrationData::Value data) {
  DataStructures::PaymentTypeOnBill p;
  p.PaymentTypeID = Id(1);
  p.Name = "Card";
  p.TotalPrice = 12500000;
  p.UseCustomNumbering = true;
  p.CustomNumberingKey = "CN";
  p.TaxCertification = true;
  p.PaymentType = 2;
  p.OpenCashDrawer = true;
  p.TipAmount = 1000000;
  p.Hidden = true;
  p.MyCardsConfig = DataStructures::MyCardsConfig{"https://cards", "user", "secret", 5, 6};
  p.IntegrationType = integration;
  p.PaymentUuid = "pay-9";
  p.DontIncludeInTurnover = true;
  p.FiscalizationData.CroatiaPaymentTypeLabel = "K";
  p.IntegrationData = DataStructures::PaymentIntegrationData{integration, std::move(data)};
  // Both legacy flags follow from the name, just as the converter derives them. A flag that
  // disagreed would be changed on the way out, and the whole-record comparison in the round trip
  // would fail. For "kastrel_cashless" both stay false.
  p.PosIntegration = integration == "pos";
  p.MyCardsIntegration = integration == "moje_karte";
  return p;
}

// Runs one case for each kind of integration data. A new carried field should get a distinct value
// in paymentRecord, otherwise its loss would go unnoticed here.
TEST(PaymentTypeOnBillOut, RoundTripsEachIntegrationWithEveryCarriedField) {
  const DataStructures::PaymentTypeOnBill cases[] = {
      paymentRecord("pos", completePosData()),
      paymentRecord("moje_karte", DataStructures::MojeKarteTransactionData{101, 102, 103, 104, 105}),
      paymentRecord("kastrel_cashless", DataStructures::KastrelCashlessTransactionData{"w-7", "EUR", 2500000}),
  };
  for (const auto& record : cases) {
    // Three fields that do not travel are set on a copy only. The result is compared with the
    // record without them, so equality shows both that they were dropped and that everything else
    // survived.
    DataStructures::PaymentTypeOnBill withUncarried = record;
    withUncarried.TypeOfPayment = 3;
    withUncarried.OwnConsumptionDifferentPrice = true;
    withUncarried.CustomData = platform::Map<std::string>{{"k", "1"}};
    const auto out = ConvertPaymentTypeOnBill(RequestContext(), withUncarried);
    auto back = TarnoGrpcToStruct::ConvertPaymentTypeOnBill(RequestContext(), out);
    ASSERT_TRUE(back) << record.IntegrationType;
    EXPECT_EQ(*back, record) << record.IntegrationType << ": type of payment, own-consumption price and custom data "
                                                          "are not carried";
  }
}

// Covers the legacy field and the one-of side by side, then the narrowing of card numbers, then
// data that disagrees with its payment.
TEST(PaymentTypeOnBillOut, TerminalDataGoesInBothFormsAndCardNumbersNarrow) {
  const auto pos = ConvertPaymentTypeOnBill(RequestContext(), paymentRecord("pos", completePosData()));
  EXPECT_EQ(pos.integration_type(), msg::POS);
  EXPECT_TRUE(pos.unused_pos_integration());
  ASSERT_TRUE(pos.has_unused_pos_data());
  ASSERT_EQ(pos.integration_data_case(), msg::PaymentTypeOnBill::kPosData);
  // Compares the serialized bytes, which covers every field of the two messages at once, including
  // any added later.
  EXPECT_EQ(pos.unused_pos_data().SerializeAsString(), pos.pos_data().SerializeAsString());
  EXPECT_TRUE(pos.fiscalization_data().croatia_payment_type_label() == "K");

  // The last three numbers test the narrowing. 2147483648 + 5 is one bit too wide for a signed
  // 32-bit value and wraps to 0x80000005, or -2147483643; -1 stays -1; 4294967297 is 2^32 + 1, so
  // only the low bits remain and give 1.
  const auto cards = ConvertPaymentTypeOnBill(
      RequestContext(),
      paymentRecord("moje_karte", DataStructures::MojeKarteTransactionData{1, 2, 2147483648LL + 5, -1, 4294967297LL}));
  ASSERT_EQ(cards.integration_data_case(), msg::PaymentTypeOnBill::kMojeKarteTransactionData);
  EXPECT_EQ(cards.moje_karte_transaction_data().id(), static_cast<std::int32_t>(0x80000005u));
  EXPECT_EQ(cards.moje_karte_transaction_data().result_code(), -1);
  EXPECT_EQ(cards.moje_karte_transaction_data().ref_id(), 1);
  EXPECT_FALSE(cards.has_unused_pos_data());

  // Data whose type differs from the payment's own leaves the one-of empty.
  auto mismatched = paymentRecord("kastrel_cashless", DataStructures::MojeKarteTransactionData{1, 2, 3, 4, 5});
  // The data now names its own kind correctly while the payment still says "kastrel_cashless", so
  // the disagreement between the two is the only reason for the empty one-of.
  mismatched.IntegrationData->IntegrationType = "moje_karte";
  EXPECT_EQ(ConvertPaymentTypeOnBill(RequestContext(), mismatched).integration_data_case(),
            msg::PaymentTypeOnBill::INTEGRATION_DATA_NOT_SET);
}

// The record has a legacy flag but no integration type, so the type in the message can only come
// from that flag.
TEST(PaymentTypeOnBillOut, LegacyRecordsAreCompletedOnACopy) {
  DataStructures::PaymentTypeOnBill legacy;
  legacy.PaymentTypeID = Id(4);
  legacy.MyCardsIntegration = true;
  const DataStructures::PaymentTypeOnBill before = legacy;
  const auto out = ConvertPaymentTypeOnBill(RequestContext(), legacy);
  EXPECT_EQ(out.integration_type(), msg::MOJE_KARTE);
  EXPECT_TRUE(out.unused_my_cards_integration());
  EXPECT_FALSE(out.unused_pos_integration());
  // Completing the type does not invent a configuration: one that is absent in the record stays
  // absent in the message.
  EXPECT_FALSE(out.has_unused_my_cards_config());
  EXPECT_TRUE(out.has_fiscalization_data()) << "always present";
  EXPECT_EQ(legacy, before);

  // The two entries have different integrations, so finding POS at index 1 shows that the order is
  // kept.
  platform::List<DataStructures::PaymentTypeOnBill> list{legacy, paymentRecord("pos", completePosData())};
  const auto all = ConvertPaymentTypesOnBill(RequestContext(), list);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[1].integration_type(), msg::POS);
}

// Leaves Timestamp unset on purpose: the time is not sent, so a record that had one could not
// equal what comes back.
DataStructures::ProcessPayments processPayment(std::optional<DataStructures::PaymentIntegrationData> data) {
  DataStructures::ProcessPayments p;
  p.BillUuid = "bill-3";
  p.PaymentTypeId = Id(2);
  p.CashRegisterId = Id(3);
  p.Amount = 7000000;
  p.CustomData = {{"note", "split"}, {"seat", "4"}};
  p.Hidden = true;
  p.PaymentUuid = "pay-3";
  p.AlreadyProcessed = true;
  p.IntegrationData = std::move(data);
  return p;
}

// Includes a payment without integration data, which has to come back with none, next to one case
// for each kind.
TEST(ProcessPaymentOut, RoundTripsWithoutItsTime) {
  const DataStructures::ProcessPayments cases[] = {
      processPayment(std::nullopt),
      processPayment(DataStructures::PaymentIntegrationData{"pos", completePosData()}),
      processPayment(DataStructures::PaymentIntegrationData{"moje_karte",
                                                            DataStructures::MojeKarteTransactionData{7, 8, 9, 10, 11}}),
      processPayment(DataStructures::PaymentIntegrationData{
          "kastrel_cashless", DataStructures::KastrelCashlessTransactionData{"w-1", "EUR", 900}}),
  };
  for (const auto& record : cases) {
    DataStructures::ProcessPayments timed = record;
    // The time goes on a copy; the comparison below is with the untimed record, so the 0 in the
    // message must also be read back as a time never set.
    timed.Timestamp = platform::Time::Unix(1700000000);
    auto out = ConvertProcessPayment(RequestContext(), timed);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->timestamp(), 0) << "the time is not sent";
    auto back = TarnoGrpcToStruct::ConvertProcessPayment(RequestContext(), *out);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record) << record.GetIntegrationType();
  }
}

// Follows one record out and back with its custom data absent and its card-terminal data untyped;
// the untyped data is dropped although it is completely filled.
TEST(ProcessPaymentOut, AbsentCustomDataAndUntypedDataSendNothing) {
  DataStructures::ProcessPayments p = processPayment(DataStructures::PaymentIntegrationData{"", completePosData()});
  p.CustomData = {};
  const DataStructures::ProcessPayments before = p;
  auto out = ConvertProcessPayment(RequestContext(), p);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->custom_data(), "");
  EXPECT_EQ(out->integration_type(), msg::NONE);
  EXPECT_EQ(out->integration_data_case(), msg::ProcessPaymentSync::INTEGRATION_DATA_NOT_SET);
  auto back = TarnoGrpcToStruct::ConvertProcessPayment(RequestContext(), *out);
  ASSERT_TRUE(back);
  // Absent custom data must come back as a null map, since the outbound side distinguishes present
  // from absent.
  EXPECT_TRUE(back->CustomData.IsNull());
  EXPECT_EQ(p, before);

  platform::List<DataStructures::ProcessPayments> list{p, processPayment(std::nullopt)};
  auto all = ConvertProcessPayments(RequestContext(), list);
  // Checked before the size, because a list stopped by a failure still holds empty messages and
  // could have the expected length.
  ASSERT_TRUE(all.Ok());
  ASSERT_EQ(all.Value.size(), 2);
  // Both records carry the same bill, so this shows that the second message was filled, not that
  // the order was kept.
  EXPECT_EQ(all.Value[1].uuid(), "bill-3");
}

}  // namespace
}  // namespace TarnoStructToGrpc
