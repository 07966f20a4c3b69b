/*
 * Turns protobuf messages into bytes after walking their filled fields through reflection in
 * search of invalid text. Encode and CheckTexts share that walk, so both refuse the same messages
 * with the same error.
 */
#include "libs/CommonLib/gRPC/PrinterService_gRPC/encode.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/common.h>

#include <vector>

namespace PrinterService_gRPC {

const platform::Error ErrInvalidUTF8 = platform::Error::New("text field holds invalid UTF-8");

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

// The same validity test that protobuf applies (and only logs) when it encodes a text field.
bool validUTF8(const std::string& text) {
  return google::protobuf::internal::IsStructurallyValidUTF8(text.data(), static_cast<int>(text.size()));
}

// The first text field of `message` (depth first, in field order) that is not valid UTF-8.
const FieldDescriptor* firstInvalidText(const Message& message) {
  const auto* reflection = message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  // Fields come in number order, and unset nested messages are left out, so the recursion follows
  // only data that is present.
  reflection->ListFields(message, &fields);  // only fields that hold something
  for (const FieldDescriptor* field : fields) {
    // The declared type is tested, not the C++ type: bytes fields are strings in C++ too, but may
    // hold arbitrary bytes.
    if (field->type() == FieldDescriptor::TYPE_STRING) {
      if (field->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
          if (!validUTF8(reflection->GetRepeatedString(message, field, i))) return field;
        }
      } else if (!validUTF8(reflection->GetString(message, field))) {
        return field;
      }
    } else if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
      if (field->is_repeated()) {
        for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
          // The first bad field found below ends the whole walk, passed up unchanged through each
          // level.
          if (const auto* bad = firstInvalidText(reflection->GetRepeatedMessage(message, field, i))) return bad;
        }
      } else if (const auto* bad = firstInvalidText(reflection->GetMessage(message, field))) {
        return bad;
      }
    }
  }
  return nullptr;
}

}  // namespace

platform::Result<void> CheckTexts(const Message& message) {
  if (const FieldDescriptor* bad = firstInvalidText(message)) {
    // The full name identifies the declaring message type and field, not the path to it or the
    // index in a list.
    return platform::Fail(platform::Error::Wrap(ErrInvalidUTF8, bad->full_name()));
  }
  return {};
}

platform::Result<std::string> Encode(const Message& message) {
  // The check comes before serialization, so a refused message yields no bytes at all.
  if (auto checked = CheckTexts(message); !checked) return platform::Fail(checked.error());
  std::string out;
  if (!message.SerializeToString(&out)) {
    return platform::Fail("encoding " + message.GetTypeName() + ": the encoder refused the message");
  }
  return out;
}

}  // namespace PrinterService_gRPC
