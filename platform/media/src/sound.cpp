// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sound.h"

#include <mutex>

#include "platform/media/src/ffmpeg_handles.h"

namespace kp::media {

bool IsSupported(const PcmFormat& format) {
  return format.channels >= 1 && format.channels <= kMaxChannels && format.rate >= kMinRate &&
         format.rate <= kMaxRate && SampleFormatOf(format.bits) != AV_SAMPLE_FMT_NONE;
}

const char* StatusText(Status status) {
  switch (status) {
    case Status::kOk: return "no error";
    case Status::kBadArgument: return "unsupported sound format or missing data";
    case Status::kCannotOpen: return "the sound file cannot be opened";
    case Status::kNoSound: return "the file holds no sound";
    case Status::kTooLarge: return "the sound is longer than allowed";
    case Status::kDecodeFailed: return "the sound data are damaged";
    case Status::kNoServer: return "no sound server answers";
    case Status::kStreamFailed: return "the sound server refused the stream";
    case Status::kNoMemory: return "out of memory";
  }
  return "unknown error";
}

AVSampleFormat SampleFormatOf(uint16_t bits) {
  switch (bits) {
    case 8: return AV_SAMPLE_FMT_U8;
    case 16: return AV_SAMPLE_FMT_S16;
    case 24:
    case 32: return AV_SAMPLE_FMT_S32;
    default: return AV_SAMPLE_FMT_NONE;
  }
}

bool AppendResampled(SwrContext* swr, const uint8_t** planes, int frames, uint32_t align, std::vector<uint8_t>* out) {
  const int room = Ffmpeg()->swr_get_out_samples(swr, frames);
  if (room <= 0) return room == 0;
  const size_t start = out->size();
  out->resize(start + size_t(room) * align);
  uint8_t* target = out->data() + start;
  const int made = Ffmpeg()->swr_convert(swr, &target, room, planes, frames);
  if (made < 0) return false;
  out->resize(start + size_t(made) * align);
  return true;
}

}  // namespace kp::media
