// SPDX-License-Identifier: GPL-3.0-or-later
// Sound devices and their playback and capture streams (see sound.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/export.h"
#include "platform/media/sound.h"

namespace kp::media {

// Told, on the device's thread, how playback goes. Listeners only take note.
class PlaybackListener {
 public:
  virtual ~PlaybackListener() = default;
  // The device has played `played` bytes since the stream opened: each whole period, once.
  virtual void OnPeriodPlayed(uint64_t played) = 0;
  // Everything written before Drain has been played (after the last period reached).
  virtual void OnDrained() = 0;
};

// A stream the caller writes PCM into; it holds at most two periods that are not played yet.
// Playing starts once a period is queued or Drain is asked. Destroying the stream stops it at
// once and drops what is not played; no listener call follows the destructor.
class PlaybackStream {
 public:
  virtual ~PlaybackStream() = default;
  virtual const PcmFormat& format() const = 0;
  virtual uint32_t period_bytes() const = 0;
  // Room for bytes not played yet, in whole frames.
  virtual size_t Writable() = 0;
  // Queues as much of `data` as there is room for (whole frames); returns the bytes taken.
  virtual size_t Write(const uint8_t* data, size_t length) = 0;
  // Nothing more follows: plays what is queued, then OnDrained.
  virtual void Drain() = 0;
  // Holds or resumes playing; what is queued stays.
  virtual void Pause(bool pause) = 0;
  // Drops everything queued and not played yet, a Drain asked included, so that the next
  // write is the next thing heard (a player's seek). The stream stays open, held or not as it
  // was; playing starts again once a period is queued or Drain is asked.
  virtual void Flush() = 0;
  // Bytes played since the stream opened; dropped bytes never count, so after a Flush the
  // count goes on from what was played with the bytes written since.
  virtual uint64_t PlayedBytes() = 0;
  // False once the server dropped the stream.
  virtual bool Healthy() = 0;
};

// Told, on the device's thread, how capture goes. Listeners only take note.
class CaptureListener {
 public:
  virtual ~CaptureListener() = default;
  // The device has captured `captured` bytes since the stream opened: each whole period, once.
  virtual void OnPeriodCaptured(uint64_t captured) = 0;
  // Capture reached the total asked with StopAt and ended (after the last period reached).
  virtual void OnCaptureEnded(uint64_t captured) = 0;
};

// A stream the device fills from its microphone; it keeps the last two periods not read yet
// (older bytes are overwritten, as a looping capture buffer does). Capture runs from opening
// until Stop; destroying the stream stops it.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual const PcmFormat& format() const = 0;
  virtual uint32_t period_bytes() const = 0;
  // Bytes captured and not read yet.
  virtual size_t Readable() = 0;
  // Moves up to `length` captured bytes (whole frames) into `data`; returns the bytes moved.
  virtual size_t Read(uint8_t* data, size_t length) = 0;
  // Ends capturing; what was captured before stays readable, also the part of a period.
  virtual void Stop() = 0;
  // Ends capturing by itself once `total` bytes (whole frames) are captured since opening,
  // keeping none past them, and then tells OnCaptureEnded (at once when they already are).
  virtual void StopAt(uint64_t total) = 0;
  // Bytes captured since the stream opened (read or not, overwritten included).
  virtual uint64_t CapturedBytes() = 0;
  virtual bool Healthy() = 0;
};

// A sound server connection, or the fake device of the tests. Streams end before their device.
class Device {
 public:
  virtual ~Device() = default;
  // `period_bytes` is rounded down to whole frames (at least one). Fails with kBadArgument for
  // an unsupported format or a missing listener, kStreamFailed when the server refuses.
  virtual Status OpenPlayback(const PcmFormat& format, uint32_t period_bytes, PlaybackListener* listener,
                              std::unique_ptr<PlaybackStream>* out) = 0;
  virtual Status OpenCapture(const PcmFormat& format, uint32_t period_bytes, CaptureListener* listener,
                             std::unique_ptr<CaptureStream>* out) = 0;
};

// Whole frames of `bytes`, at least one frame.
inline uint32_t WholePeriod(const PcmFormat& format, uint32_t bytes) {
  const uint32_t align = format.BlockAlign();
  return align == 0 ? 0 : bytes < align ? align : bytes - bytes % align;
}

}  // namespace kp::media
