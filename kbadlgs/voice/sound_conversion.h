// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a sample buffer from one wave format to another.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "platform/win/wave_format.h"

// Converts `source_length` bytes in `source_format` to `target_format`: a copy between equal
// PCM formats, a rate, channel or depth change between PCM formats (8-bit unsigned, 16- and
// 32-bit signed, through the sound layer), IMA ADPCM encoding of 16-bit PCM and decoding to
// 16-bit PCM (channels and rate unchanged). On success `*out` is a new buffer (freed with delete[]) holding exactly
// the `*out_length` bytes converted, and 1 is returned. Fails (null buffer, length 0) for a
// missing format or source, a source length of 0 or less, a pair of formats it cannot
// convert, a result over 2 GiB or memory that fails.
BOOL AcmConvertBuffer(const WAVEFORMATEX* source_format, const WAVEFORMATEX* target_format, const BYTE* source,
                      int32_t source_length, BYTE** out, int32_t* out_length);
