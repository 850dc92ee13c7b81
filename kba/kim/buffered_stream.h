// SPDX-License-Identifier: GPL-3.0-or-later
// The read cache of buffered-file streams: many small reads of a codec are served from
// blocks read at once, which matters on network drives.
#pragma once

#include "kba/kim_streams.h"

// Bytes of the cache's buffer.
constexpr int32_t kKimReadCacheCapacity = 0x20000;

// Puts a read cache in front of the FILE of an open file stream, which becomes a buffered
// stream. When memory is short the stream stays a plain file stream and the answer is false.
bool KimAttachReadCache(tagSTREAMCB& stream);

// Frees the cache of a buffered stream and answers its FILE, which the caller closes.
FILE* KimDetachReadCache(tagSTREAMCB& stream);
