// Named errors of the bucket layer. Each is one shared value recognised with err.Is(...).
//
// A store file that cannot be opened safely gives ErrNotAStoreFile or ErrFileTruncated (file_header.h).
//
// Misuse by the caller (an empty or over-long key, a write in a read transaction, a bucket that does
// not exist) gives one of these and leaves the transaction usable. A failure of the engine itself is a
// fresh error naming the engine's code; it fails the whole transaction (see env.h).
//
// Thread safety: immutable values, safe to read from any thread after static initialisation.
#pragma once

#include "libs/platform/errors/error.h"

namespace platform::kv {

inline const Error ErrDatabaseNotOpen = Error::New("database not open");
inline const Error ErrTxNotWritable = Error::New("tx not writable");
inline const Error ErrKeyRequired = Error::New("key required");
inline const Error ErrKeyTooLarge = Error::New("key too large");
inline const Error ErrValueTooLarge = Error::New("value too large");
inline const Error ErrBucketNameRequired = Error::New("bucket name required");
inline const Error ErrBucketExists = Error::New("bucket already exists");
inline const Error ErrBucketNotFound = Error::New("bucket not found");
inline const Error ErrNotAStoreFile = Error::New("not a store file");
inline const Error ErrFileTruncated = Error::New("store file truncated");

}  // namespace platform::kv
