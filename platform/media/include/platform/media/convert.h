// SPDX-License-Identifier: GPL-3.0-or-later
// Rate, channel and depth changes between PCM formats (see sound.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The same conversion over a stream of pieces: the resampler keeps its state from piece to
// piece, so a sound converted piece by piece gives the bytes it gives converted at once.
// A piece's trailing partial frame waits for the next piece.
class KPLATFORM_MEDIA_API PcmConverter {
 public:
  PcmConverter();
  ~PcmConverter();
  PcmConverter(const PcmConverter&) = delete;
  PcmConverter& operator=(const PcmConverter&) = delete;

  // kBadArgument for an unsupported format; kNoMemory when no resampler can be made.
  Status Open(const PcmFormat& from, const PcmFormat& to);
  // Appends to `out` the bytes that `length` more bytes of input give.
  Status Convert(const uint8_t* data, size_t length, std::vector<uint8_t>* out);
  // Appends the resampler's tail; the converter then takes no more input.
  Status Finish(std::vector<uint8_t>* out);

 private:
  struct State;
  // Runs whole frames (null: the tail) through the resampler and appends what they give.
  Status Append(const uint8_t* frames_data, size_t frames, std::vector<uint8_t>* out);

  std::unique_ptr<State> state_;
};

}  // namespace kp::media
