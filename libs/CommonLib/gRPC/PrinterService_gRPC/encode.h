// Encode: the one way a payload of the printer-service protocol becomes bytes; CheckTexts, the same check
// for a message that gRPC encodes itself (the envelope).
//
// The protocol is proto3, whose text fields must hold valid UTF-8. The C++ encoder only logs a text that
// is not and writes it anyway, so the printer service would receive a message it cannot decode and the
// failure would show far from its cause. Encode checks every text field first (singular and repeated, in
// nested messages too; bytes fields are not texts) and refuses the message with ErrInvalidUTF8 naming the
// first offending field. Otherwise it returns the standard binary encoding; a message whose fields all
// hold zero values encodes to no bytes.
//
// Thread safety: a pure function; messages may be encoded from any number of threads at once.
#pragma once

#include <google/protobuf/message.h>

#include <string>

#include "libs/platform/errors/error.h"

namespace PrinterService_gRPC {

// A text field holds bytes that are not valid UTF-8. The returned error wraps it with the field's full
// name: "PrintService.Receipt.served: text field holds invalid UTF-8".
extern const platform::Error ErrInvalidUTF8;

platform::Result<std::string> Encode(const google::protobuf::Message& message);

// Encode's refusal without the encoding.
platform::Result<void> CheckTexts(const google::protobuf::Message& message);

}  // namespace PrinterService_gRPC
