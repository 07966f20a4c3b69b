// What the printouts of the reports area hand the print frame: the message they built, owned. Included
// only by the area's units.
#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <utility>

#include "libs/platform/errors/error.h"

namespace Logic::reports_printing {

using Built = platform::Result<std::unique_ptr<google::protobuf::Message>>;

template <class Message>
Built built(Message message) {
  return std::make_unique<Message>(std::move(message));
}

}  // namespace Logic::reports_printing
