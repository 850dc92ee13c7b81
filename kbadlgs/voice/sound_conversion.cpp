// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/sound_conversion.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "kbadlgs/voice/ima_adpcm.h"
#include "platform/media/convert.h"

namespace {

using Buffer = std::unique_ptr<BYTE[]>;

bool SameLayout(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec;
}

bool IsPcm16(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 && format.nChannels >= 1;
}

// Requiring a channel here, as in IsPcm16, keeps the frame division in Encode from dividing by
// zero.
bool IsImaAdpcm(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_IMA_ADPCM && format.wBitsPerSample == 4 && format.nChannels >= 1;
}

// A buffer of `bytes` bytes, or null when that is over 2 GiB or memory fails.
Buffer NewBuffer(size_t bytes) {
  // Refusing zero turns an empty result into a failed conversion; the upper limit lets the length
  // fit the int32_t handed to the caller.
  if (bytes == 0 || bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return nullptr;
  return Buffer(new (std::nothrow) BYTE[bytes]);
}

Buffer Copy(const BYTE* source, size_t length, size_t& out_length) {
  Buffer out = NewBuffer(length);
  if (out) std::memcpy(out.get(), source, length);
  out_length = length;
  return out;
}

Buffer Encode(const WAVEFORMATEX& target, const BYTE* source, size_t length, size_t& out_length) {
  const int channels = target.nChannels;
  // An incomplete last frame is dropped: 1001 bytes of mono give 500 frames.
  const size_t frames = length / (2 * static_cast<size_t>(channels));
  out_length = kbadlgs::ImaAdpcmEncodedSize(frames, target.nBlockAlign, channels);
  // The codec takes int16_t samples, so the bytes are copied into an array of that type rather
  // than cast, as the source may not be aligned.
  std::unique_ptr<int16_t[]> samples(new (std::nothrow) int16_t[frames * channels]);
  Buffer out = NewBuffer(out_length);
  if (!samples || !out) return nullptr;
  std::memcpy(samples.get(), source, frames * channels * sizeof(int16_t));
  if (!kbadlgs::ImaAdpcmEncode(samples.get(), frames, channels, target.nBlockAlign, out.get())) return nullptr;
  return out;
}

Buffer Decode(const WAVEFORMATEX& source_format, const BYTE* source, size_t length, size_t& out_length) {
  const int channels = source_format.nChannels;
  const size_t frames = kbadlgs::ImaAdpcmDecodedFrames(length, source_format.nBlockAlign, channels);
  // Two 256-byte mono blocks give 1010 frames, 2020 bytes. NewBuffer checks this size before the
  // equally large sample array is allocated.
  out_length = frames * channels * sizeof(int16_t);
  Buffer out = NewBuffer(out_length);
  if (!out) return nullptr;
  std::unique_ptr<int16_t[]> samples(new (std::nothrow) int16_t[frames * channels]);
  if (!samples || !kbadlgs::ImaAdpcmDecode(source, length, channels, source_format.nBlockAlign, samples.get()))
    return nullptr;
  std::memcpy(out.get(), samples.get(), out_length);
  return out;
}

kp::media::PcmFormat PcmOf(const WAVEFORMATEX& format) {
  return {format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
}

// A rate, channel or depth change between PCM formats, through the sound layer's resampler.
Buffer Resample(const WAVEFORMATEX& from, const WAVEFORMATEX& to, const BYTE* source, size_t length,
                size_t& out_length) {
  std::vector<uint8_t> converted;
  if (kp::media::ConvertPcm(PcmOf(from), source, length, PcmOf(to), &converted) != kp::media::Status::kOk)
    return nullptr;
  return Copy(converted.data(), converted.size(), out_length);
}

Buffer Convert(const WAVEFORMATEX& from, const WAVEFORMATEX& to, const BYTE* source, size_t length,
               size_t& out_length) {
  const bool both_pcm = from.wFormatTag == WAVE_FORMAT_PCM && to.wFormatTag == WAVE_FORMAT_PCM;
  // The block alignment must match too before the bytes are copied unchanged.
  if (both_pcm && SameLayout(from, to) && from.wBitsPerSample == to.wBitsPerSample &&
      from.nBlockAlign == to.nBlockAlign)
    return Copy(source, length, out_length);
  if (both_pcm) return Resample(from, to, source, length, out_length);
  // The codec changes neither rate nor channels. Compressed 44100 Hz sound going to 22050 Hz PCM
  // is refused here; it takes two calls, first to 16-bit PCM at 44100 Hz, then a resampling.
  if (!SameLayout(from, to)) return nullptr;
  if (IsPcm16(from) && IsImaAdpcm(to)) return Encode(to, source, length, out_length);
  if (IsImaAdpcm(from) && IsPcm16(to)) return Decode(from, source, length, out_length);
  return nullptr;
}

}  // namespace

// On success the caller owns *out and must release it with delete[].
BOOL AcmConvertBuffer(const WAVEFORMATEX* source_format, const WAVEFORMATEX* target_format, const BYTE* source,
                      int32_t source_length, BYTE** out, int32_t* out_length) {
  // The outputs are cleared before the arguments are checked, so after a failure they hold null
  // and 0 wherever the pointers were given.
  if (out) *out = nullptr;
  if (out_length) *out_length = 0;
  // A negative length must be refused before the cast to size_t, which would make it huge.
  if (!source_format || !target_format || !source || source_length <= 0 || !out || !out_length) return FALSE;
  size_t converted = 0;
  Buffer result = Convert(*source_format, *target_format, source, static_cast<size_t>(source_length), converted);
  if (!result) return FALSE;
  *out = result.release();
  *out_length = static_cast<int32_t>(converted);
  return TRUE;
}
