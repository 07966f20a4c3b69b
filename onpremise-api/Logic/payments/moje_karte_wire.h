// The card scheme's wire records: the JSON bodies of its balance query ("/APIPayment/Info") and its
// capture ("/APIPayment/Capture"), and the conversions between money amounts and the scheme's numbers.
// Never stored.
//
// Thread safety: plain values and pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "libs/platform/errors/error.h"
#include "libs/platform/json/codec.h"

namespace Logic {

// The scheme's result codes; any other value is a failure.
inline constexpr std::int64_t kMojeKarteResultOk = 0;
inline constexpr std::int64_t kMojeKarteInsufficientFunds = -6;
inline constexpr std::int64_t kMojeKarteInvalidCard = -12;

struct MojeKarteHeader {
  std::int64_t MerchantID = 0;
  std::int64_t DeviceID = 0;
  std::int64_t Id = 0;  // always 1 in requests

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteHeader;
    return Fields(Field<&T::MerchantID>("merchantID"), Field<&T::DeviceID>("deviceID"), Field<&T::Id>("id"));
  }
};

struct MyCardsInfoPayment {
  std::string CcNo;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MyCardsInfoPayment::CcNo>("ccNo"));
  }
};

struct MojeKarteInfoRequest {
  MojeKarteHeader Header;
  MyCardsInfoPayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteInfoRequest;
    return Fields(Field<&T::Header>("header"), Field<&T::Payment>("payment"));
  }
};

struct MojeKarteInfoCapture {
  MojeKarteInfoRequest Request;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteInfoCapture::Request>("request"));
  }
};

struct MojeKartePayment {
  std::string CcNo;
  std::string Pin;  // always empty
  double Amount = 0;
  std::string RefId;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKartePayment;
    return Fields(Field<&T::CcNo>("ccNo"), Field<&T::Pin>("pin"), Field<&T::Amount>("amount"),
                  Field<&T::RefId>("refId"));
  }
};

struct MojeKarteRequest {
  MojeKarteHeader Header;
  MojeKartePayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteRequest;
    return Fields(Field<&T::Header>("header"), Field<&T::Payment>("payment"));
  }
};

struct MojeKarteCaptureRequest {
  MojeKarteRequest Request;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteCaptureRequest::Request>("request"));
  }
};

struct MojeKarteInfoResponsePayment {
  std::int64_t ResultCode = 0;
  double AmountAvailable = 0;
  std::string DateAvailable;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteInfoResponsePayment;
    return Fields(Field<&T::ResultCode>("result_code"), Field<&T::AmountAvailable>("amount_available"),
                  Field<&T::DateAvailable>("date_available"));
  }
};

struct MojeKarteInfoResult {
  MojeKarteHeader Header;
  MojeKarteInfoResponsePayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteInfoResult;
    return Fields(Field<&T::Header>("header"), Field<&T::Payment>("payment"));
  }
};

struct MojeKarteInfoResponse {
  MojeKarteInfoResult Result;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteInfoResponse::Result>("result"));
  }
};

struct MojeKarteCaptureResponsePayment {
  std::int64_t ResultCode = 0;
  std::int64_t RefID = 0;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteCaptureResponsePayment;
    return Fields(Field<&T::ResultCode>("result_code"), Field<&T::RefID>("refID"));
  }
};

struct MojeKarteCaptureResult {
  MojeKarteHeader Header;
  MojeKarteCaptureResponsePayment Payment;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    using T = MojeKarteCaptureResult;
    return Fields(Field<&T::Header>("header"), Field<&T::Payment>("payment"));
  }
};

struct MojeKarteCaptureResponse {
  MojeKarteCaptureResult Result;

  template <int = 0>
  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&MojeKarteCaptureResponse::Result>("result"));
  }
};

// A money amount (6 implied decimals) as the scheme's number: rounded half to even to 2 decimals, then
// read as a double (12345678 gives 12.35). Fails only when the rounded text does not read as a number.
platform::Result<double> MojeKarteAmount(std::int64_t amount);

// A scheme number (a balance) as a money amount, rounded to the nearest unit: the scheme's 12.34 is
// 12.339999... as a double, and cutting it would lose a unit. Values beyond the int64 range fail.
platform::Result<std::int64_t> MoneyFromMojeKarte(double value);

}  // namespace Logic
