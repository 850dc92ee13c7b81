// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/sonorel/sound_mixer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/media/convert.h"
#include "platform/media/decoder.h"

namespace sonorel {
namespace {

using kp::media::PcmFormat;
using kp::media::Status;

constexpr PcmFormat kTrackFormat{2, kTrackRate, 16};
constexpr size_t kFrameBytes = 4;
// Frames of silence written at a time.
constexpr int64_t kSilencePiece = kTrackRate / 4;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

int64_t FrameAt(double seconds) { return std::llround(seconds * kTrackRate); }

// One line's frames going out: counts them, fades the last ones and stops at the end.
class LineWriter {
 public:
  LineWriter(int output, int64_t frames, int64_t fade_frames, const std::function<bool()>& stopped)
      : output_(output), frames_(frames), fade_start_(frames - fade_frames), fade_frames_(fade_frames),
        stopped_(stopped) {}

  bool Full() const { return done_ == frames_; }
  bool Failed() const { return failed_; }

  // Writes as much of `pcm` (track format) as the line still takes; false once writing ends.
  bool Put(std::vector<uint8_t>& pcm) {
    if (failed_ || stopped_()) return Fail();
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(pcm.size() / kFrameBytes), frames_ - done_);
    Fade(pcm.data(), frames);
    if (!WriteAll(output_, pcm.data(), static_cast<size_t>(frames) * kFrameBytes)) return Fail();
    done_ += frames;
    return true;
  }

  // Fills the rest of the line with silence; false when writing ended.
  bool PadWithSilence() {
    std::vector<uint8_t> quiet;
    while (!Full()) {
      quiet.assign(static_cast<size_t>(std::min(kSilencePiece, frames_ - done_)) * kFrameBytes, 0);
      if (!Put(quiet)) return false;
    }
    return !failed_;
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  // A linear fade from the full level at the fade's first frame to nothing after its last.
  void Fade(uint8_t* data, int64_t frames) const {
    for (int64_t i = 0; i < frames; ++i) {
      const int64_t at = done_ + i;
      if (at < fade_start_) continue;
      const double gain = double(fade_frames_ - (at - fade_start_)) / double(fade_frames_);
      for (int channel = 0; channel < 2; ++channel) {
        int16_t sample;
        std::memcpy(&sample, data + i * kFrameBytes + channel * 2, 2);
        sample = static_cast<int16_t>(std::lround(sample * gain));
        std::memcpy(data + i * kFrameBytes + channel * 2, &sample, 2);
      }
    }
  }

  int output_;
  int64_t frames_, fade_start_, fade_frames_;
  int64_t done_ = 0;
  bool failed_ = false;
  const std::function<bool()>& stopped_;
};

// Decodes the sound into the line until the line is full or the sound ends; false when the
// file cannot be decoded (what went out stays).
bool PlaySound(const std::string& path, LineWriter& line) {
  const kp::media::DecodeLimits unbounded{std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()};
  kp::media::Decoder decoder;
  kp::media::PcmConverter converter;
  if (decoder.Open(path, unbounded) != Status::kOk || converter.Open(decoder.format(), kTrackFormat) != Status::kOk) {
    return false;
  }
  std::vector<uint8_t> piece, pcm;
  for (bool finished = false; !line.Full() && !line.Failed();) {
    piece.clear();
    pcm.clear();
    if (decoder.Read(&piece, &finished) != Status::kOk) return false;
    const Status converted = finished ? converter.Finish(&pcm) : converter.Convert(piece.data(), piece.size(), &pcm);
    if (converted != Status::kOk) return false;
    line.Put(pcm);
    if (finished) break;
  }
  return true;
}

}  // namespace

MixResult WriteTrack(const std::vector<MixLine>& lines, int output, const std::function<bool()>& stopped) {
  MixResult result;
  double start = 0;
  for (const MixLine& mix : lines) {
    const int64_t first = FrameAt(start), end = FrameAt(start + mix.length);
    start += mix.length;
    const int64_t frames = end - first;
    LineWriter line(output, frames, std::min(frames, FrameAt(mix.fade_out)), stopped);
    if (!mix.silence && !PlaySound(mix.path, line) && !line.Failed()) result.failed.push_back(mix.path);
    if (!line.PadWithSilence()) return result;
  }
  result.complete = true;
  return result;
}

}  // namespace sonorel
