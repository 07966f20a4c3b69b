// Readers of the controller's reply bodies (JSON text) into records. Keys match without regard to
// letter case, missing keys leave fields empty, unknown keys are ignored; a body that is no JSON or
// holds a value of the wrong kind fails with the decoder's error. An empty body reads as {}.
//
// Thread safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "libs/DOMS/records.h"
#include "libs/DOMS/values/replies.h"
#include "libs/platform/errors/error.h"

namespace DOMS {

// The name of a pump main state code ("0AH" is "Fuelling_paused"); an unknown code is its own name.
std::string mainStateName(std::string_view code);

platform::Result<FpStatus> parseFpStatus(std::string_view body);
platform::Result<std::vector<TransactionBufferEntry>> parseTransBuffer(std::string_view body);
// The pump a buffer report is about: the first entry's, else the body's "FpId" (empty when neither).
std::string transBufFpID(std::string_view body, const std::vector<TransactionBufferEntry>& entries);
platform::Result<PriceStatus> parsePriceStatus(std::string_view body);
// `fallback` stands in when the reply reports no decimals of its own.
platform::Result<CollectedTransaction> parseCollected(std::string_view body, const Decimals& fallback);
platform::Result<std::vector<Grade>> parseGrades(std::string_view body);
platform::Result<PriceSet> parsePriceSet(std::string_view body);
platform::Result<FcStatus> parseFcStatus(std::string_view body);
platform::Result<FpGradeTotals> parseGradeTotals(std::string_view body);
platform::Result<FpError> parseFpError(std::string_view body);
platform::Result<TgError> parseTgError(std::string_view body);
// Volume and money of a running fuelling ("Vol_e", "Money_e").
platform::Result<std::pair<std::string, std::string>> parseFuellingData(std::string_view body);
// The bodies of the messages of a "MultiMessage_resp".
platform::Result<std::vector<std::string>> parseMultiBodies(std::string_view body);

}  // namespace DOMS
