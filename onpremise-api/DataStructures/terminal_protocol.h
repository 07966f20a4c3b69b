// Every message of the card-terminal protocol, for the few units that use most of them. A unit that uses
// one side includes its header instead:
//   terminal_message_parts.h  the parts the messages are built from
//   terminal_requests.h       the requests to the terminal
//   terminal_responses.h      the terminal's responses
#pragma once

#include "onpremise-api/DataStructures/terminal_message_parts.h"
#include "onpremise-api/DataStructures/terminal_requests.h"
#include "onpremise-api/DataStructures/terminal_responses.h"
