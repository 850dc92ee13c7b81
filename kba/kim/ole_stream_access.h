// SPDX-License-Identifier: GPL-3.0-or-later
// Seeking, reading and writing an OLE stream with the library's 32-bit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/com/stream.h"

// Seeks by the sign-extended offset and answers the new position; nothing when the stream
// is null or refused the seek.
std::optional<uint64_t> KimSeekOleStream(IStream* stream, int32_t offset, DWORD origin);

// Move up to `count` bytes and answer how many moved (0 when the call failed).
size_t KimReadOleStream(IStream* stream, void* buffer, size_t count);
size_t KimWriteOleStream(IStream* stream, const void* buffer, size_t count);
