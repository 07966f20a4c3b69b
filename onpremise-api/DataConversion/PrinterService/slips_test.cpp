/*
 * Checks both slip conversions against fixed inputs. Slip builds a terminal slip whose amounts,
 * card and type vary, and the table of cases runs ConvertSlip over such slips; the card-service
 * slip has a test of its own. The fields that Slip fills the same way each time are checked again
 * for every case.
 */
#include "onpremise-api/DataConversion/PrinterService/slips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PrinterService {
namespace {

// The type defaults to 0, so a case comes out as a copy just when it asks for one or passes type
// 1.
DataStructures::PosSlip Slip(std::int64_t total, std::int64_t paid, DataStructures::PosCardData card,
                             std::int64_t type = 0) {
  DataStructures::PosSlip slip;
  slip.PosSlipOutcome.TypeOfSlip = type;
  slip.PosSlipOutcome.SignatureRequired = true;
  slip.PosSlipAmounts.TotalAmount = total;
  slip.PosSlipAmounts.PaidAmount = paid;
  slip.PosSlipAmounts.Currency = "EUR";
  slip.CardData = std::move(card);
  slip.PosTransactionInfo.TerminalId = "T-1";
  slip.PosTransactionInfo.BillNumber = 42;
  slip.PosTransactionInfo.Timestamp = platform::Time::Unix(1772719620);
  return slip;
}

TEST(SlipConversion, AmountModeAndCopyFollowTheSlip) {
  struct Case {
    std::string name;
    DataStructures::PosSlip slip;
    bool copy;
    std::string amount, mode;
    bool printedCopy;
  };
  // Two of the four mode fields are filled, so the card type has to win over the payment method;
  // once Mode is added, it wins over both.
  DataStructures::PosCardData typed;
  typed.CardType = "VISA";
  typed.PaymentMethod = "card";
  DataStructures::PosCardData moded = typed;
  moded.Mode = "contactless";
  const std::vector<Case> cases = {
      {"no total: the paid amount", Slip(0, 12500000, typed), false, "12.50", "VISA", false},
      {"a total wins", Slip(13000000, 12500000, moded), false, "13.00", "contactless", false},
      {"type 1 is a copy", Slip(1000000, 0, {}, 1), false, "1.00", "", true},
      {"asked for a copy", Slip(1000000, 0, {}), true, "1.00", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = ConvertSlip(c.slip, c.copy, true, false);
    EXPECT_EQ(out.payed_amount(), c.amount);
    EXPECT_EQ(out.card_data().mode(), c.mode);
    EXPECT_EQ(out.copy(), c.printedCopy);
    EXPECT_TRUE(out.has_bill());
    EXPECT_FALSE(out.cut_paper());
    EXPECT_EQ(out.currency(), "EUR");
    EXPECT_TRUE(out.signature_required());
    EXPECT_EQ(out.terminal_id(), "T-1");
    EXPECT_EQ(out.bill_number(), "42");
    EXPECT_EQ(out.timestamp(), 1772719620);
  }
}

TEST(SlipConversion, CardServiceSlipCarriesMoneyTexts) {
  DataStructures::MojeKarteSlip slip;
  slip.Uuid = "ref-1";
  slip.Amount = 2125000;  // 2.125: half to even
  // Negative balances are allowed: -500000 is minus half a unit and keeps its sign in the text.
  slip.CardBalance = -500000;
  slip.TypeOfSlip = 2;
  auto out = ConvertMojeKarteSlip(slip, true);
  EXPECT_EQ(out.amount(), "2.12");
  EXPECT_EQ(out.card_balance(), "-0.50");
  EXPECT_EQ(out.typeofslip(), 2);
  EXPECT_TRUE(out.cut_paper());
}

}  // namespace
}  // namespace PrinterService
