/*
 * Turns the body of a reject reply into a RejectError, and that into a platform error that can be
 * recognised later. ToError() wraps the shared rejectTag around the text from Error(), and
 * IsRejectError() looks for that tag, so wording can change without breaking recognition.
 */
#include "libs/DOMS/shapes.h"
#include "libs/DOMS/transport.h"

namespace DOMS {
namespace {

// The identity every reject error carries; empty text, so the reject's own text stands alone.
const platform::Error rejectTag = platform::Error::New("");

struct rejectBody {
  std::string RejectedExtendedMsgCode;
  std::string RejectedMsgSubc;
  enumValue RejectCode;
  std::string RejectInfo;
  std::string RejectInfoText;

  static constexpr auto JsonFields() {
    using namespace platform::json;
    return Fields(Field<&rejectBody::RejectedExtendedMsgCode>("RejectedExtendedMsgCode"),
                  Field<&rejectBody::RejectedMsgSubc>("RejectedMsgSubc"),
                  Field<&rejectBody::RejectCode>("RejectCode"), Field<&rejectBody::RejectInfo>("RejectInfo"),
                  Field<&rejectBody::RejectInfoText>("RejectInfoText"));
  }
};

}  // namespace

const platform::Error ErrNotConnected = platform::Error::New("doms: not connected");

// Searches the name-to-code map by code: with Lost mapped to "05", the value "05" gives "Lost".
// Without a match the code itself is returned.
std::string enumValue::SelectedName() const {
  for (const auto& [name, code] : Enum) {
    if (code == Value) return name;
  }
  return Value;
}

// Code "02H" with info "5" reads "doms: request rejected: syntax_error info=5"; other codes appear
// as they are.
std::string RejectError::Error() const {
  std::string name = Code;
  if (Code == "01H") name = "unknown_MsgCode";
  if (Code == "02H") name = "syntax_error";
  if (Code == "03H") name = "access_error";
  std::string text = "doms: request rejected: " + name;
  if (!Info.empty()) text += " info=" + Info;
  if (!InfoText.empty()) text += " " + InfoText;
  return text;
}

platform::Error RejectError::ToError() const { return platform::Error::Wrap(rejectTag, Error()); }

bool IsRejectError(const platform::Error& err) { return err.Is(rejectTag); }

RejectError rejectFromData(std::string_view body) {
  auto decoded = platform::json::Decode<rejectBody>(body.empty() ? std::string_view("{}") : body);
  // An unreadable body yields a default RejectError instead of a failure.
  if (!decoded) return {};
  return RejectError{decoded->RejectCode.Value, decoded->RejectInfo, decoded->RejectInfoText,
                     decoded->RejectedExtendedMsgCode};
}

}  // namespace DOMS
