// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/convert.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/media/src/ffmpeg_handles.h"

namespace kp::media {
namespace {

// A resampler between two supported formats, with the channel mixes the voice notes need
// made explicit: mono to stereo copies, stereo to mono averages.
Resampler MakeResampler(const PcmFormat& from, const PcmFormat& to) {
  AVChannelLayout in_layout, out_layout;
  Ffmpeg()->av_channel_layout_default(&in_layout, from.channels);
  Ffmpeg()->av_channel_layout_default(&out_layout, to.channels);
  SwrContext* raw = nullptr;
  const int made = Ffmpeg()->swr_alloc_set_opts2(&raw, &out_layout, SampleFormatOf(to.bits), static_cast<int>(to.rate),
                                       &in_layout, SampleFormatOf(from.bits), static_cast<int>(from.rate), 0, nullptr);
  Ffmpeg()->av_channel_layout_uninit(&in_layout);
  Ffmpeg()->av_channel_layout_uninit(&out_layout);
  Resampler swr(raw);
  if (made < 0 || !swr) return nullptr;
  if (from.channels == 1 && to.channels == 2) {
    const double copy[2] = {1.0, 1.0};
    if (Ffmpeg()->swr_set_matrix(swr.get(), copy, 1) < 0) return nullptr;
  } else if (from.channels == 2 && to.channels == 1) {
    const double average[2] = {0.5, 0.5};
    if (Ffmpeg()->swr_set_matrix(swr.get(), average, 2) < 0) return nullptr;
  }
  if (Ffmpeg()->swr_init(swr.get()) < 0) return nullptr;
  return swr;
}

// The format the resampler works in for a format: packed 24-bit samples at 32 bits.
PcmFormat Working(const PcmFormat& format) {
  return format.bits == 24 ? PcmFormat{format.channels, format.rate, 32} : format;
}

// Packed 24-bit samples as 32-bit ones, each moved up by a low byte of 0.
std::vector<uint8_t> Widened24(const uint8_t* data, size_t samples) {
  std::vector<uint8_t> wide(samples * 4);
  for (size_t i = 0; i < samples; ++i) std::memcpy(wide.data() + i * 4 + 1, data + i * 3, 3);
  return wide;
}

// 32-bit samples packed into 24 bits in place, each rounded to the nearest 24-bit value (half
// up) and held at the largest one.
void Narrow24(std::vector<uint8_t>* pcm) {
  const size_t samples = pcm->size() / 4;
  for (size_t i = 0; i < samples; ++i) {
    int32_t value;
    std::memcpy(&value, pcm->data() + i * 4, 4);
    const int32_t narrow = int32_t(std::min<int64_t>((int64_t{value} + 128) >> 8, (1 << 23) - 1));
    const uint8_t bytes[3] = {uint8_t(narrow), uint8_t(narrow >> 8), uint8_t(narrow >> 16)};
    std::memcpy(pcm->data() + i * 3, bytes, 3);
  }
  pcm->resize(samples * 3);
}

}  // namespace

Status ConvertPcm(const PcmFormat& from, const uint8_t* data, size_t length, const PcmFormat& to,
                  std::vector<uint8_t>* out) {
  if (!out) return Status::kBadArgument;
  out->clear();
  if (!data || !IsSupported(from) || !IsSupported(to)) return Status::kBadArgument;
  const size_t frames = length / from.BlockAlign();
  if (frames == 0 || frames > size_t(std::numeric_limits<int>::max())) return Status::kBadArgument;
  if (!Ffmpeg()) return Status::kBadArgument;  // nothing converts without FFmpeg
  const PcmFormat source = Working(from), target = Working(to);
  const Resampler swr = MakeResampler(source, target);
  if (!swr) return Status::kNoMemory;
  try {
    const std::vector<uint8_t> wide = from.bits == 24 ? Widened24(data, frames * from.channels) : std::vector<uint8_t>();
    out->reserve(size_t(double(frames) * to.rate / from.rate + 64) * target.BlockAlign());
    const uint8_t* planes[1] = {from.bits == 24 ? wide.data() : data};
    if (!AppendResampled(swr.get(), planes, int(frames), target.BlockAlign(), out) ||
        !AppendResampled(swr.get(), nullptr, 0, target.BlockAlign(), out)) {
      out->clear();
      return Status::kDecodeFailed;
    }
    if (to.bits == 24) Narrow24(out);
  } catch (const std::bad_alloc&) {
    out->clear();
    return Status::kNoMemory;
  }
  return Status::kOk;
}

}  // namespace kp::media
