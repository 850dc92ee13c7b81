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
  // The handle takes the context before the result is checked, so every return below frees it.
  Resampler swr(raw);
  if (made < 0 || !swr) return nullptr;
  // Weights have to be set before swr_init. The stride is the number of input channels, and the
  // weight at i + stride * o is what input i adds to output o: left 1000 and right 3000 give 2000
  // in mono.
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
  // Byte 0 of each sample stays 0 and the three bytes land above it, which puts the sign bit on
  // top: 0xFFFFFF (-1) becomes 0xFFFFFF00 (-256).
  for (size_t i = 0; i < samples; ++i) std::memcpy(wide.data() + i * 4 + 1, data + i * 3, 3);
  return wide;
}

// The 32-bit samples from `start` on packed into 24 bits in place, each rounded to the nearest
// 24-bit value (half up) and held at the largest one.
void Narrow24(std::vector<uint8_t>* pcm, size_t start) {
  const size_t samples = (pcm->size() - start) / 4;
  uint8_t* const base = pcm->data() + start;
  // Packing forward in place works because sample i is read whole before its 3 bytes are written,
  // and they end at i * 3 + 3, short of the next unread sample at i * 4 + 4.
  for (size_t i = 0; i < samples; ++i) {
    int32_t value;
    std::memcpy(&value, base + i * 4, 4);
    // 384 gives (384 + 128) >> 8 = 2, and -384 gives -1. The sum is made in 64 bits because
    // 0x7FFFFFFF + 128 passes 32 bits; it shifts to 8388608 and is held at 8388607.
    const int32_t narrow = int32_t(std::min<int64_t>((int64_t{value} + 128) >> 8, (1 << 23) - 1));
    const uint8_t bytes[3] = {uint8_t(narrow), uint8_t(narrow >> 8), uint8_t(narrow >> 16)};
    std::memcpy(base + i * 3, bytes, 3);
  }
  pcm->resize(start + samples * 3);
}

}  // namespace

struct PcmConverter::State {
  // The caller's formats, with 24-bit samples still packed; the resampler itself runs between
  // their Working forms.
  PcmFormat from, to;
  Resampler swr;
  std::vector<uint8_t> partial;  // the start of a frame that the last piece ended in
  bool finished = false;
};

PcmConverter::PcmConverter() = default;
PcmConverter::~PcmConverter() = default;

Status PcmConverter::Open(const PcmFormat& from, const PcmFormat& to) {
  // The old state goes first, so after a failed Open both Convert and Finish answer kBadArgument.
  state_.reset();
  if (!IsSupported(from) || !IsSupported(to) || !Ffmpeg()) return Status::kBadArgument;
  Resampler swr = MakeResampler(Working(from), Working(to));
  if (!swr) return Status::kNoMemory;
  state_ = std::make_unique<State>(State{from, to, std::move(swr), {}, false});
  return Status::kOk;
}

// Needs an open state. Null `frames_data` with 0 frames draws out the resampler's tail.
Status PcmConverter::Append(const uint8_t* frames_data, size_t frames, std::vector<uint8_t>* out) {
  State& s = *state_;
  if (frames > size_t(std::numeric_limits<int>::max())) return Status::kBadArgument;
  const std::vector<uint8_t> wide =
      frames_data && s.from.bits == 24 ? Widened24(frames_data, frames * s.from.channels) : std::vector<uint8_t>();
  const uint8_t* planes[1] = {s.from.bits == 24 ? wide.data() : frames_data};
  // Bytes before this mark come from earlier calls and are already packed, so only those after it
  // are cut off on failure or narrowed.
  const size_t start = out->size();
  if (!AppendResampled(s.swr.get(), frames_data ? planes : nullptr, int(frames), Working(s.to).BlockAlign(), out)) {
    out->resize(start);
    return Status::kDecodeFailed;
  }
  if (s.to.bits == 24) Narrow24(out, start);
  return Status::kOk;
}

Status PcmConverter::Convert(const uint8_t* data, size_t length, std::vector<uint8_t>* out) {
  if (!state_ || state_->finished || !out || (!data && length)) return Status::kBadArgument;
  State& s = *state_;
  const size_t align = s.from.BlockAlign();
  try {
    std::vector<uint8_t> joined;
    // A piece may end inside a frame. With 4-byte frames, 10 bytes convert 2 frames and keep 2
    // bytes; a next piece of 6 bytes is joined to them and gives 2 more.
    if (!s.partial.empty()) {
      joined = std::move(s.partial);
      joined.insert(joined.end(), data, data + length);
      data = joined.data();
      length = joined.size();
    }
    const size_t frames = length / align;
    s.partial.assign(data + frames * align, data + length);
    return frames ? Append(data, frames, out) : Status::kOk;
  } catch (const std::bad_alloc&) {
    return Status::kNoMemory;
  }
}

Status PcmConverter::Finish(std::vector<uint8_t>* out) {
  if (!state_ || state_->finished || !out) return Status::kBadArgument;
  // Set before the tail is drawn, so a Finish that fails cannot be repeated either.
  state_->finished = true;
  try {
    return Append(nullptr, 0, out);
  } catch (const std::bad_alloc&) {
    return Status::kNoMemory;
  }
}

Status ConvertPcm(const PcmFormat& from, const uint8_t* data, size_t length, const PcmFormat& to,
                  std::vector<uint8_t>* out) {
  if (!out) return Status::kBadArgument;
  out->clear();
  if (!data || !IsSupported(from) || !IsSupported(to)) return Status::kBadArgument;
  const size_t frames = length / from.BlockAlign();
  if (frames == 0 || frames > size_t(std::numeric_limits<int>::max())) return Status::kBadArgument;
  PcmConverter converter;
  Status status = converter.Open(from, to);
  if (status != Status::kOk) return status;
  try {
    // An estimate with 64 frames to spare, to save regrowing: 44100 frames from 44100 to 48000 Hz
    // reserve 48064. Working counts 4 bytes for a 24-bit sample, its size until Narrow24 packs it.
    out->reserve(size_t(double(frames) * to.rate / from.rate + 64) * Working(to).BlockAlign());
  } catch (const std::bad_alloc&) {
    return Status::kNoMemory;
  }
  status = converter.Convert(data, frames * from.BlockAlign(), out);
  if (status == Status::kOk) status = converter.Finish(out);
  if (status != Status::kOk) out->clear();
  return status;
}

}  // namespace kp::media
