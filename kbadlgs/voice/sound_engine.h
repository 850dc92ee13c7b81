// SPDX-License-Identifier: GPL-3.0-or-later
// The sound thread's engine: plays a voice note's samples and records into a note or a file
// through a sound device's streams, in a half-buffer loop. The buffer of B bytes (its
// duration at the engine's format) is two halves of H bytes: a sound is handed over half by
// half, each time the device has played a half, and recorded half by half as the device fills
// them. Each stream tells its own positions; nothing is shared with other processes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/device.h"
#include "platform/win/types.h"
#include "platform/win/wave_format.h"

struct tagSTREAMCB;

// How the engine waits for a position or the stop event, at most `timeout_ms`: answers the
// index of the handle that is set, or WAIT_TIMEOUT. The sound thread's waiter also dispatches
// its window's messages meanwhile (so a stop request is handled while a sound plays); the
// tests' waiter moves a fake device's clock.
class SoundWaiter {
 public:
  virtual ~SoundWaiter() = default;
  virtual DWORD Wait(const HANDLE* handles, DWORD count, DWORD timeout_ms) = 0;
};

// Waits on the handles and the calling thread's message queue, dispatching every message that
// arrives (a WM_QUIT is posted again and ends the dispatching) until a handle is set or the
// time is up.
class DispatchingSoundWaiter : public SoundWaiter {
 public:
  DWORD Wait(const HANDLE* handles, DWORD count, DWORD timeout_ms) override;
};

class CDirectSoundEngine : kp::media::PlaybackListener, kp::media::CaptureListener {
 public:
  // Told after each half played in a streamed playback (bytes handed over, percentage) and
  // after each half recorded into a file (bytes recorded, the sweeping percentage).
  using Progress = std::function<void(uint32_t bytes, uint32_t percent)>;

  // Mono, 22050 Hz, 16 bits, a buffer of 500 ms. A null waiter is the dispatching one.
  explicit CDirectSoundEngine(SoundWaiter* waiter = nullptr);
  ~CDirectSoundEngine() override;
  CDirectSoundEngine(const CDirectSoundEngine&) = delete;
  CDirectSoundEngine& operator=(const CDirectSoundEngine&) = delete;

  void SetProgress(Progress progress) { progress_ = std::move(progress); }
  // The format and the buffer's duration; the buffer length follows them.
  void SetFormat(int channels, int rate, int bits, int milliseconds);
  // The device both sides play and record on (not owned; null: none).
  void SetDevice(kp::media::Device* device) { device_ = device; }
  // A PCM format for what follows; 0 (nothing changed) without a device or for another format.
  BOOL SetPlaybackFormat(const WAVEFORMATEX* format);
  BOOL SetCaptureFormat(const WAVEFORMATEX* format);

  // Plays `length` bytes in the engine's format: a sound shorter than the buffer in one piece,
  // a longer one streamed half by half. Returns when it was played or stopped; 0 when it could
  // not start.
  BOOL Play(const BYTE* data, int32_t length);
  // Records `length` bytes into `data` (a stop ends it early); 0 when it could not start.
  BOOL CaptureToMemory(BYTE* data, int32_t length);
  // Records into the stream until stopped: each whole half, then the part of the last half
  // recorded before the stop. 0 when it could not start or a write fell short.
  BOOL CaptureToFile(tagSTREAMCB* file);
  // Ends the operation that runs (from the waiter's dispatching, or another thread).
  void Stop();

  bool IsBusy() const { return busy_; }
  uint32_t BufferLength() const { return buffer_length_; }
  kp::media::PcmFormat Format() const;

 private:
  struct Operation;
  void OnPeriodPlayed(uint64_t played) override;
  void OnDrained() override;
  void OnPeriodCaptured(uint64_t captured) override;
  void OnCaptureEnded(uint64_t captured) override;

  bool Start(Operation& operation);
  void Finish(const Operation& operation);
  // Waits for the event or the stop event; false when the operation was stopped or replaced.
  bool WaitFor(HANDLE event, const Operation& operation, bool* timed_out);
  bool Stream(const Operation& operation, const BYTE* data, uint32_t total);
  bool WaitDrained(const Operation& operation);

  DispatchingSoundWaiter dispatching_waiter_;
  SoundWaiter* waiter_;
  kp::media::Device* device_ = nullptr;
  Progress progress_;
  int channels_ = 1;
  int rate_ = 22050;
  int bits_ = 16;
  int milliseconds_ = 500;
  uint32_t buffer_length_ = 22050;
  bool busy_ = false;
  uint64_t generation_ = 0;  // of the operation that runs; a newer one ends it
  std::unique_ptr<kp::media::PlaybackStream> playback_;
  std::unique_ptr<kp::media::CaptureStream> capture_;
  HANDLE stop_event_;     // auto-reset
  HANDLE period_event_;   // a half was played or recorded
  HANDLE end_event_;      // playback drained, or the capture of a set length ended
};
