// The errors the seams name: what a collaborator that is not built answers, and the failures that mean
// the cloud can't be reached now.
//
// The business logic always holds one implementation of every seam, never an empty reference. Until a
// collaborator's package is built, its slot holds the seam's absent form, which answers every call with
// the named error ErrNotAvailable, its text naming the collaborator and the operation ("print dispatcher:
// Print: not available"). What a caller would only start in the background (pushes, change notices) it
// skips without error. Every cloud seam's absent form names its collaborator kCloudLink, and counts as an
// unreachable cloud (CloudUnreachable).
//
// Thread safety: constants and pure functions.
#pragma once

#include <string_view>

#include "libs/platform/errors/error.h"

namespace Seams {

// The answer of every operation of an absent collaborator.
inline const platform::Error ErrNotAvailable = platform::Error::New("not available");

// ErrNotAvailable with the collaborator and operation in its text: "<collaborator>: <operation>: not available".
platform::Error NotAvailable(std::string_view collaborator, std::string_view operation);

// The collaborator that every cloud seam's absent form names.
inline constexpr std::string_view kCloudLink = "cloud link";

// A cloud call made while the link has no client of the cloud service (not dialled, or no link at all).
inline const platform::Error ErrNoConnection = platform::Error::New("no connection");

// True for a failure that means the cloud can't be reached now: the gRPC status UNAVAILABLE (code 14) or
// an absent cloud link.
bool CloudUnreachable(const platform::Error& err);

}  // namespace Seams
