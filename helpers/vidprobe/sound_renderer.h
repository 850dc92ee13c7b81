// SPDX-License-Identifier: GPL-3.0-or-later
// The sink at the end of vidprobe's decoding: it takes the decoded PCM piece by piece, counts
// it, and writes it as a WAV stream of unknown length to an output descriptor when asked to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/media/sound.h"

namespace vidprobe {

inline constexpr size_t kWavHeaderSize = 44;

// The 44-byte header of a WAV stream whose two lengths are unknown (0xFFFFFFFF).
void MakeWavHeader(const kp::media::PcmFormat& format, uint8_t header[kWavHeaderSize]);

class CVIDPROBESoundRenderer {
 public:
  // Samples go to `output` only when `writeOutput` is set; otherwise they are only counted.
  CVIDPROBESoundRenderer(int output, bool writeOutput) : output_(output), write_output_(writeOutput) {}

  // Whether the renderer takes PCM of this format.
  static bool CheckMediaType(const kp::media::PcmFormat& format);
  // One decoded piece in `format`: the header goes out before the first piece's bytes, once.
  // Write failures are not reported: the decoding goes on to its end.
  void DoRenderSample(const kp::media::PcmFormat& format, const uint8_t* data, size_t size);

  uint64_t total() const { return total_; }
  uint32_t byte_rate() const { return byte_rate_; }

 private:
  int output_;
  bool write_output_;
  bool header_pending_ = true;
  uint64_t total_ = 0;
  uint32_t byte_rate_ = 0;
};

// Writes all of `size` bytes to `fd`, retrying short writes; false on a failure.
bool WriteAll(int fd, const void* data, size_t size);

}  // namespace vidprobe
