// SPDX-License-Identifier: GPL-3.0-or-later
// Rate, channel and depth changes between PCM formats (see sound.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/export.h"
#include "platform/media/sound.h"

namespace kp::media {

// Converts `length` bytes of `from` PCM (whole frames; a trailing partial frame is dropped)
// into `to` PCM, replacing `out` with exactly the bytes produced (the resampler's tail
// included). Mono to stereo copies the channel, stereo to mono averages; 24-bit samples widen
// to 32 bits by their low byte and narrow from them to the nearest value. Fails with
// kBadArgument for an unsupported format or no whole frame; `out` is then empty.
KPLATFORM_MEDIA_API Status ConvertPcm(const PcmFormat& from, const uint8_t* data, size_t length,
                                      const PcmFormat& to, std::vector<uint8_t>* out);

}  // namespace kp::media
