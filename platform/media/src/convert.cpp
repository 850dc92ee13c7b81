// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/convert.h"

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

}  // namespace

Status ConvertPcm(const PcmFormat& from, const uint8_t* data, size_t length, const PcmFormat& to,
                  std::vector<uint8_t>* out) {
  if (!out) return Status::kBadArgument;
  out->clear();
  if (!data || !IsSupported(from) || !IsSupported(to)) return Status::kBadArgument;
  const size_t frames = length / from.BlockAlign();
  if (frames == 0 || frames > size_t(std::numeric_limits<int>::max())) return Status::kBadArgument;
  if (!Ffmpeg()) return Status::kBadArgument;  // nothing converts without FFmpeg
  const Resampler swr = MakeResampler(from, to);
  if (!swr) return Status::kNoMemory;
  try {
    out->reserve(size_t(double(frames) * to.rate / from.rate + 64) * to.BlockAlign());
    const uint8_t* planes[1] = {data};
    if (!AppendResampled(swr.get(), planes, int(frames), to.BlockAlign(), out) ||
        !AppendResampled(swr.get(), nullptr, 0, to.BlockAlign(), out)) {
      out->clear();
      return Status::kDecodeFailed;
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return Status::kNoMemory;
  }
  return Status::kOk;
}

}  // namespace kp::media
