// ConvertSlip and ConvertMojeKarteSlip: the printer-service messages of a stored card-terminal slip and of
// a stored card-service slip. Amounts become money texts (two decimals, half to even); the card's mode is
// the first of mode, card type, payment option and payment method that is not empty; a slip of type 1 is
// always printed as a copy.
//
// Thread safety: pure functions; safe from any thread.
#pragma once

#include "libs/CommonLib/gRPC/PrinterService_gRPC/printerService_gRPC.pb.h"
#include "onpremise-api/DataStructures/card_terminal.h"
#include "onpremise-api/DataStructures/wallet.h"

namespace PrinterService {

PrintService::Slip ConvertSlip(const DataStructures::PosSlip& slip, bool copy, bool hasBill, bool cutPaper);

PrintService::MojeKarteSlip ConvertMojeKarteSlip(const DataStructures::MojeKarteSlip& slip, bool cutPaper);

}  // namespace PrinterService
