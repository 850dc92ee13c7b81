// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/sound_engine.h"

#include <algorithm>
#include <vector>

#include "kba/kim_streams.h"
#include "klu/utils/message_pump.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/sync.h"

DWORD DispatchingSoundWaiter::Wait(const HANDLE* handles, DWORD count, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // What is queued already first: the wait wakes only for messages no call has seen, and a
    // stop posted just after the request was taken from the queue counts as seen.
    PumpMessages();
    const DWORD spent = GetTickCount() - start;
    if (spent >= timeout_ms) return WaitForMultipleObjects(count, handles, FALSE, 0);
    const DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, timeout_ms - spent, QS_ALLINPUT);
    if (result != WAIT_OBJECT_0 + count) return result;
  }
}

struct CDirectSoundEngine::Operation {
  uint64_t generation = 0;
};

CDirectSoundEngine::CDirectSoundEngine(SoundWaiter* waiter)
    : waiter_(waiter ? waiter : &dispatching_waiter_),
      stop_event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      period_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      end_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CDirectSoundEngine::~CDirectSoundEngine() {
  playback_.reset();
  capture_.reset();
  CloseHandle(stop_event_);
  CloseHandle(period_event_);
  CloseHandle(end_event_);
}

kp::media::PcmFormat CDirectSoundEngine::Format() const {
  return {static_cast<uint16_t>(channels_), static_cast<uint32_t>(rate_), static_cast<uint16_t>(bits_)};
}

void CDirectSoundEngine::SetFormat(int channels, int rate, int bits, int milliseconds) {
  channels_ = channels;
  rate_ = rate;
  bits_ = bits;
  milliseconds_ = milliseconds;
  buffer_length_ = static_cast<uint32_t>(milliseconds / 1000.0 * rate * channels * bits / 8);
}

BOOL CDirectSoundEngine::SetPlaybackFormat(const WAVEFORMATEX* format) {
  if (!device_ || !format || format->wFormatTag != WAVE_FORMAT_PCM) return FALSE;
  const kp::media::PcmFormat pcm{format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
  if (!kp::media::IsSupported(pcm) || (pcm.bits != 8 && pcm.bits != 16)) return FALSE;
  SetFormat(pcm.channels, static_cast<int>(pcm.rate), pcm.bits, milliseconds_);
  return TRUE;
}

BOOL CDirectSoundEngine::SetCaptureFormat(const WAVEFORMATEX* format) { return SetPlaybackFormat(format); }

void CDirectSoundEngine::Stop() { SetEvent(stop_event_); }

// Listeners, on the device's thread: they only set the loop's events.
void CDirectSoundEngine::OnPeriodPlayed(uint64_t) { SetEvent(period_event_); }
void CDirectSoundEngine::OnDrained() { SetEvent(end_event_); }
void CDirectSoundEngine::OnPeriodCaptured(uint64_t) { SetEvent(period_event_); }
void CDirectSoundEngine::OnCaptureEnded(uint64_t) { SetEvent(end_event_); }

// One operation at a time: a new one (also one dispatched while another waits) takes over the
// streams, and the older one ends at its next wake.
bool CDirectSoundEngine::Start(Operation& operation) {
  if (!device_ || buffer_length_ < 2) return false;
  playback_.reset();
  capture_.reset();
  operation.generation = ++generation_;
  ResetEvent(stop_event_);
  ResetEvent(period_event_);
  ResetEvent(end_event_);
  busy_ = true;
  return true;
}

void CDirectSoundEngine::Finish(const Operation& operation) {
  if (operation.generation != generation_) return;
  playback_.reset();
  capture_.reset();
  ResetEvent(stop_event_);
  busy_ = false;
}

bool CDirectSoundEngine::WaitFor(HANDLE event, const Operation& operation, bool* timed_out) {
  const HANDLE handles[] = {event, stop_event_};
  const DWORD result = waiter_->Wait(handles, 2, static_cast<DWORD>(std::max(milliseconds_, 1)));
  *timed_out = result == WAIT_TIMEOUT;
  if (operation.generation != generation_) return false;  // a newer operation took over
  if (result == WAIT_OBJECT_0 + 1) return false;          // stopped
  ResetEvent(event);
  return true;
}

// Waits until the stream has played everything written; false when stopped, replaced, or
// when the device stopped playing (a wait passed with no byte played).
bool CDirectSoundEngine::WaitDrained(const Operation& operation) {
  playback_->Drain();
  uint64_t played = playback_->PlayedBytes();
  for (;;) {
    bool timed_out = false;
    if (!WaitFor(end_event_, operation, &timed_out)) return false;
    if (!timed_out) return true;
    const uint64_t now = playback_->PlayedBytes();
    if (now == played || !playback_->Healthy()) return false;
    played = now;
  }
}

BOOL CDirectSoundEngine::Play(const BYTE* data, int32_t length) {
  if (!data || length <= 0) return FALSE;
  Operation operation;
  if (!Start(operation)) return FALSE;
  const kp::media::PcmFormat format = Format();
  if (device_->OpenPlayback(format, buffer_length_ / 2, this, &playback_) != kp::media::Status::kOk) {
    Finish(operation);
    return FALSE;
  }
  const uint32_t total = static_cast<uint32_t>(length) - static_cast<uint32_t>(length) % format.BlockAlign();
  if (total < buffer_length_) {
    // A short sound: all of it at once, then its end.
    playback_->Write(data, total);
  } else if (!Stream(operation, data, total)) {
    Finish(operation);
    return TRUE;
  }
  WaitDrained(operation);
  Finish(operation);
  return TRUE;
}

// The first two halves, then the next half each time the device has played one, with the
// progress of what was handed over; false when stopped or replaced.
bool CDirectSoundEngine::Stream(const Operation& operation, const BYTE* data, uint32_t total) {
  const uint32_t half = playback_->period_bytes();
  uint32_t handed = static_cast<uint32_t>(playback_->Write(data, total));
  while (handed < total) {
    bool timed_out = false;
    if (!WaitFor(period_event_, operation, &timed_out)) return false;
    if (!playback_->Healthy()) return false;
    bool wrote = false;
    while (handed < total) {
      const uint32_t piece = std::min(total - handed, half);
      if (playback_->Writable() < piece) break;
      if (progress_) progress_(handed, static_cast<uint32_t>(uint64_t{handed} * 100 / total));
      handed += static_cast<uint32_t>(playback_->Write(data + handed, piece));
      wrote = true;
    }
    if (timed_out && !wrote) return false;  // the device stopped playing
  }
  return true;
}

BOOL CDirectSoundEngine::CaptureToMemory(BYTE* data, int32_t length) {
  if (!data || length <= 0) return FALSE;
  Operation operation;
  if (!Start(operation)) return FALSE;
  const kp::media::PcmFormat format = Format();
  if (device_->OpenCapture(format, buffer_length_ / 2, this, &capture_) != kp::media::Status::kOk) {
    Finish(operation);
    return FALSE;
  }
  const uint32_t total = static_cast<uint32_t>(length) - static_cast<uint32_t>(length) % format.BlockAlign();
  capture_->StopAt(total);
  uint32_t done = 0;
  for (;;) {
    const HANDLE handles[] = {period_event_, end_event_, stop_event_};
    const DWORD result = waiter_->Wait(handles, 3, static_cast<DWORD>(std::max(milliseconds_, 1)));
    if (operation.generation != generation_) return TRUE;
    if (result == WAIT_OBJECT_0 + 2) break;  // stopped: what was recorded stays
    ResetEvent(period_event_);
    const size_t moved = capture_->Read(data + done, total - done);
    done += static_cast<uint32_t>(moved);
    if (result == WAIT_OBJECT_0 + 1) {
      done += static_cast<uint32_t>(capture_->Read(data + done, total - done));
      break;
    }
    if (result == WAIT_TIMEOUT && moved == 0) break;  // the device stopped recording
  }
  Finish(operation);
  return TRUE;
}

BOOL CDirectSoundEngine::CaptureToFile(tagSTREAMCB* file) {
  if (!file) return FALSE;
  Operation operation;
  if (!Start(operation)) return FALSE;
  if (device_->OpenCapture(Format(), buffer_length_ / 2, this, &capture_) != kp::media::Status::kOk) {
    Finish(operation);
    return FALSE;
  }
  const uint32_t half = capture_->period_bytes();
  std::vector<BYTE> transfer(half);
  bool written = true;
  const auto write = [&](size_t bytes) {
    written = written && file->write(file, transfer.data(), static_cast<int32_t>(bytes)) == static_cast<int32_t>(bytes);
  };
  uint32_t halves = 0;
  for (;;) {
    bool timed_out = false;
    if (!WaitFor(period_event_, operation, &timed_out)) {
      if (operation.generation != generation_) return FALSE;
      // Stopped: the part of the half recorded before the stop follows the whole halves.
      capture_->Stop();
      while (const size_t moved = capture_->Read(transfer.data(), half)) write(moved);
      break;
    }
    while (capture_->Readable() >= half) {
      write(capture_->Read(transfer.data(), half));
      ++halves;
      // The marker sweeps the view once every 120 halves.
      if (progress_) progress_(halves * half, halves % 120 * 10 / 12);
    }
    if (!capture_->Healthy()) break;
  }
  Finish(operation);
  return written ? TRUE : FALSE;
}
