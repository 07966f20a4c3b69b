/*
 * Builds the printer messages for two kinds of stored slip. ConvertSlip draws on the outcome,
 * amounts, card data and transaction info of its input; it settles the amount, the card mode and
 * the copy mark and carries the other fields over. ConvertMojeKarteSlip is nearly a plain copy.
 * Both leave the texts of money to NumberRounding.
 */
#include "onpremise-api/DataConversion/PrinterService/slips.h"

#include <string>

#include "libs/CommonLib/NumberRounding/number_rounding.h"

namespace PrinterService {
namespace {

// The terminal's own copy of a transaction.
constexpr std::int64_t kSlipTypeCopy = 1;

// Takes pointers so that no text is copied on the way. The result refers to one of the given
// texts, which must outlive its use, or to the static empty text, which lasts anyway.
const std::string& firstNonEmpty(std::initializer_list<const std::string*> texts) {
  static const std::string kNone;
  for (const auto* text : texts) {
    if (!text->empty()) return *text;
  }
  return kNone;
}

}  // namespace

PrintService::Slip ConvertSlip(const DataStructures::PosSlip& slip, bool copy, bool hasBill, bool cutPaper) {
  PrintService::Slip out;
  const auto& outcome = slip.PosSlipOutcome;
  const auto& amounts = slip.PosSlipAmounts;
  const auto& card = slip.CardData;
  const auto& info = slip.PosTransactionInfo;
  out.set_type_of_slip(outcome.TypeOfSlip);
  // A total of zero counts as not filled in: with total 0 and paid 12500000 the slip shows
  // "12.50".
  out.set_payed_amount(NumberRounding::Round(amounts.TotalAmount != 0 ? amounts.TotalAmount : amounts.PaidAmount));
  out.set_currency(amounts.Currency);
  auto* data = out.mutable_card_data();
  data->set_mode(firstNonEmpty({&card.Mode, &card.CardType, &card.PaymentOption, &card.PaymentMethod}));
  data->set_card_number_masked(card.CardNumberMasked);
  data->set_aid(card.AID);
  data->set_application_name(card.ApplicationName);
  data->set_authorization_code(card.AuthorizationCode);
  data->set_sequence_number(card.SequenceNumber);
  out.set_signature_required(outcome.SignatureRequired);
  out.set_terminal_id(info.TerminalId);
  out.set_copy(copy || outcome.TypeOfSlip == kSlipTypeCopy);
  out.set_has_bill(hasBill);
  out.set_cut_paper(cutPaper);
  out.set_timestamp(info.Timestamp.Unix());
  out.set_bill_number(std::to_string(info.BillNumber));
  return out;
}

PrintService::MojeKarteSlip ConvertMojeKarteSlip(const DataStructures::MojeKarteSlip& slip, bool cutPaper) {
  PrintService::MojeKarteSlip out;
  out.set_amount(NumberRounding::Round(slip.Amount));
  out.set_card_balance(NumberRounding::Round(slip.CardBalance));
  out.set_typeofslip(slip.TypeOfSlip);
  out.set_cut_paper(cutPaper);
  return out;
}

}  // namespace PrinterService
