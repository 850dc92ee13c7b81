// SPDX-License-Identifier: GPL-3.0-or-later
// The sound layer: its own library (kplatform_media), which needs no window host, so sound
// plays, records and decodes in programs and tests without a desktop.
//
// What it offers, and who stands on it:
// - PcmFormat: interleaved little-endian integer PCM (8-bit unsigned, 16-, packed 24- and
//   32-bit signed), the working format of voice notes and of everything a device plays or records.
// - Decoder (decoder.h): any sound file FFmpeg reads, decoded to 16-bit PCM at the file's own
//   rate and channels, pulled in pieces; every decode has a cap on its output, so a foreign
//   file cannot make it decode without end. DecodeFile joins the pieces into one buffer.
// - ConvertPcm (convert.h): rate, channel and depth changes between PcmFormats through
//   libswresample, answering exactly the bytes it produced.
// - Device (device.h): a connection to a sound server (PulseAudio's client library, which also
//   reaches PipeWire) or the fake device (fake_device.h, its own library for tests), opening
//   - playback streams: the caller writes bytes into a buffer of two periods and hears, on the
//     device's thread, each period the device has played and the end of a drained stream, so a
//     half-buffer loop keeps its positions (half, full, the last partial piece);
//   - capture streams: the device fills a buffer of two periods, the caller hears each period
//     captured and reads the bytes, also the part of a period captured before a stop; a
//     capture of a set length ends by itself and says so.
// Listeners are called on the device's thread: they only take note (set an event, post a
// message) and never call back into their stream.
#pragma once

#include <cstdint>
#include <string>

#include "platform/media/export.h"

namespace kp::media {

// Interleaved little-endian integer PCM.
struct PcmFormat {
  uint16_t channels = 0;
  uint32_t rate = 0;   // frames per second
  uint16_t bits = 0;   // 8 (unsigned), 16, 24 (three bytes a sample) or 32 (signed)

  uint32_t BlockAlign() const { return uint32_t{channels} * bits / 8; }
  uint32_t ByteRate() const { return rate * BlockAlign(); }
  bool operator==(const PcmFormat&) const = default;
};

// Channels and rates the layer accepts: what the sound formats in use carry, and a bound on
// what a foreign file header can ask for.
inline constexpr uint16_t kMaxChannels = 8;
inline constexpr uint32_t kMinRate = 1000;
inline constexpr uint32_t kMaxRate = 384000;

// Whether the format is one the layer can convert, play and record.
KPLATFORM_MEDIA_API bool IsSupported(const PcmFormat& format);

enum class Status {
  kOk = 0,
  kBadArgument,      // a missing buffer, an unsupported format, an empty source
  kCannotOpen,       // the file is missing or no reader knows it
  kNoSound,          // the file has no sound stream, or it decodes to nothing
  kTooLarge,         // the decoded sound would pass the caller's cap
  kDecodeFailed,     // the file's data are damaged
  kNoServer,         // no sound server answered
  kStreamFailed,     // the server refused or dropped the stream
  kNoMemory,
};

// A short English description of a status, for logs and messages.
KPLATFORM_MEDIA_API const char* StatusText(Status status);

}  // namespace kp::media
