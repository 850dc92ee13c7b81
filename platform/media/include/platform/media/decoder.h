// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding sound files to 16-bit PCM through FFmpeg (see sound.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/export.h"
#include "platform/media/sound.h"

namespace kp::media {

// What one decode may produce. A file whose sound passes either bound fails with kTooLarge
// rather than being cut short silently.
struct DecodeLimits {
  uint64_t max_bytes = 256ull << 20;      // decoded PCM bytes
  uint64_t max_milliseconds = 60ull * 60 * 1000;
};

// Pulls the best sound stream of a file as 16-bit PCM with the file's channels and rate.
class KPLATFORM_MEDIA_API Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  Status Open(const std::string& path, const DecodeLimits& limits = {});
  // The PCM the decoder hands out (valid after a successful Open).
  const PcmFormat& format() const;
  // The stream's duration as the file states it, 0 when unknown.
  uint64_t DurationMs() const;
  // The whole file's duration in microseconds as its container states it (the sound stream's
  // when the container states none), 0 when unknown.
  uint64_t MediaDurationUs() const;
  // Appends the next decoded piece to `out`; kOk with nothing appended at the end of the
  // stream (then `finished` is set). Errors end the decode.
  Status Read(std::vector<uint8_t>* out, bool* finished);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

struct DecodedSound {
  PcmFormat format;
  std::vector<uint8_t> samples;
};

// The whole sound of a file, within the limits; kNoSound when it decodes to no bytes.
KPLATFORM_MEDIA_API Status DecodeFile(const std::string& path, const DecodeLimits& limits, DecodedSound* out);

}  // namespace kp::media
