// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/fake_device.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "platform/media/src/stream_buffers.h"

namespace kp::media {
namespace {

// Plays and records PCM by a clock function the caller supplies, without a thread of its own. The
// device and its streams share one State, in which each open stream is registered by plain pointer
// until its destructor removes it. Sound moves only in the streams' Advance, which Pump calls for
// all of them and a capture stream's Stop for itself: elapsed time becomes frames, bytes move
// between the stream and State, and then the listeners are told. One non-recursive mutex guards
// all of this and is held during listener calls, so a listener must not call stream or device
// methods that lock it.
class FakePlayback;
class FakeCapture;

// Frames a stream of `rate` has passed between its opening and `now`.
uint64_t FramesAt(uint64_t opened, uint64_t now, uint32_t rate) { return (now - opened) * rate / 1000; }

}  // namespace

// The streams hold this by shared pointer too, so the lock and the sets stay valid for a stream
// that ends after its device.
struct FakeDevice::State {
  std::function<uint64_t()> now;
  std::mutex lock;  // held while streams change and while listeners run
  // Not owned. The sets are ordered by address, so Pump does not visit streams in the order they
  // were opened.
  std::set<FakePlayback*> playbacks;
  std::set<FakeCapture*> captures;
  std::vector<uint8_t> capture_source;
  // One position for all capture streams: two open at once divide the source between them. It
  // never passes the source's size.
  size_t capture_used = 0;
  std::vector<uint8_t> played;
  uint64_t playbacks_opened = 0;
  // Used up by the next open whose arguments are good; an open that fails with kBadArgument leaves
  // it set.
  bool refuse_next = false;
};

namespace {

// The time a stream keeps: frames passed since it opened, and those already accounted.
struct StreamClock {
  uint64_t opened;
  uint64_t frames_done = 0;

  // Counts from the opening each time, so that rounding does not add up: at 44100 Hz ten steps of
  // 1 ms give 441 frames in all, where ten separate roundings would give 440. The subtraction is
  // unsigned, so `now` must not go back.
  uint64_t Take(uint64_t now, uint32_t rate) {
    const uint64_t due = FramesAt(opened, now, rate);
    const uint64_t frames = due - frames_done;
    frames_done = due;
    return frames;
  }
};

class FakePlayback : public PlaybackStream {
 public:
  // `device` is moved from first, so the clock reads the time through device_, which must stay
  // declared before clock_.
  FakePlayback(std::shared_ptr<FakeDevice::State> device, const PcmFormat& format, uint32_t period,
               PlaybackListener* listener)
      : device_(std::move(device)), format_(format), period_(period), listener_(listener),
        clock_{device_->now()}, marks_(period) {}
  // Waits for a running Pump to finish; once the stream is out of the set, no listener call can
  // follow.
  ~FakePlayback() override {
    std::lock_guard hold(device_->lock);
    device_->playbacks.erase(this);
  }

  const PcmFormat& format() const override { return format_; }
  uint32_t period_bytes() const override { return period_; }
  size_t Writable() override {
    std::lock_guard hold(device_->lock);
    return Room();
  }
  size_t Write(const uint8_t* data, size_t length) override {
    std::lock_guard hold(device_->lock);
    if (!data || drain_) return 0;
    // With a period of 400 bytes, 100 queued and 4-byte frames, a write of 1001 bytes is cut to
    // 1000 and then to the 700 there is room for.
    const size_t taken = std::min(Room(), length - length % format_.BlockAlign());
    queued_.insert(queued_.end(), data, data + taken);
    return taken;
  }
  void Drain() override {
    std::lock_guard hold(device_->lock);
    drain_ = true;
  }
  void Pause(bool pause) override {
    std::lock_guard hold(device_->lock);
    paused_ = pause;
  }
  void Flush() override {
    std::lock_guard hold(device_->lock);
    queued_.clear();
    // played_ and marks_ are left alone, so positions go on from the bytes already played, and a
    // pause stays in force.
    started_ = drain_ = drained_told_ = false;
  }
  uint64_t PlayedBytes() override {
    std::lock_guard hold(device_->lock);
    return played_;
  }
  bool Healthy() override { return true; }

  // Under the device's lock.
  void Advance(uint64_t now) {
    // Time is taken even when nothing will play; otherwise the frames of a pause or of the wait
    // for a first period would all be played at once afterwards.
    const uint64_t frames = clock_.Take(now, format_.rate);
    if (paused_ || drained_told_) return;
    // Stays set once reached: a queue that later falls below a period, or runs dry, goes on with
    // the next write without waiting for a full period.
    if (!started_) started_ = drain_ || queued_.size() >= period_;
    if (!started_) return;
    const size_t bytes = std::min<uint64_t>(frames * format_.BlockAlign(), queued_.size());
    device_->played.insert(device_->played.end(), queued_.begin(), queued_.begin() + bytes);
    queued_.erase(queued_.begin(), queued_.begin() + bytes);
    played_ += bytes;
    // Comes after played_ is updated and before the drain check, so the last period is told ahead
    // of OnDrained.
    marks_.Reach(played_, [this](uint64_t at) { listener_->OnPeriodPlayed(at); });
    if (drain_ && queued_.empty()) {
      drained_told_ = true;
      listener_->OnDrained();
    }
  }

 private:
  // Cannot wrap below zero, because Write never queues more than this. The cast widens the period
  // before it is doubled.
  size_t Room() const { return 2 * size_t(period_) - queued_.size(); }

  std::shared_ptr<FakeDevice::State> device_;
  PcmFormat format_;
  uint32_t period_;
  PlaybackListener* listener_;
  StreamClock clock_;
  PeriodMarks marks_;
  std::deque<uint8_t> queued_;
  uint64_t played_ = 0;
  bool started_ = false, paused_ = false, drain_ = false, drained_told_ = false;
};

class FakeCapture : public CaptureStream {
 public:
  FakeCapture(std::shared_ptr<FakeDevice::State> device, const PcmFormat& format, uint32_t period,
              CaptureListener* listener)
      : device_(std::move(device)), format_(format), period_(period), listener_(listener),
        clock_{device_->now()}, marks_(period), ring_(2 * size_t(period)) {}
  ~FakeCapture() override {
    std::lock_guard hold(device_->lock);
    device_->captures.erase(this);
  }

  const PcmFormat& format() const override { return format_; }
  uint32_t period_bytes() const override { return period_; }
  size_t Readable() override {
    std::lock_guard hold(device_->lock);
    return ring_.size();
  }
  size_t Read(uint8_t* data, size_t length) override {
    std::lock_guard hold(device_->lock);
    return data ? ring_.Pop(data, length - length % format_.BlockAlign()) : 0;
  }
  void Stop() override {
    std::lock_guard hold(device_->lock);
    // Records up to the present moment before the stream closes, so the part since the last Pump
    // is kept. Period calls may therefore come from within Stop.
    Advance(device_->now());
    stopped_ = true;
  }
  void StopAt(uint64_t total) override {
    std::lock_guard hold(device_->lock);
    // Only notes the total, and the next Advance acts on it. If that much is already captured,
    // Advance adds no bytes and tells the end then.
    stop_at_ = total - total % format_.BlockAlign();
  }
  uint64_t CapturedBytes() override {
    std::lock_guard hold(device_->lock);
    return captured_;
  }
  bool Healthy() override { return true; }

  // Under the device's lock.
  void Advance(uint64_t now) {
    const uint64_t frames = clock_.Take(now, format_.rate);
    if (stopped_) return;
    // Takes the bytes due, but none past the stop total: with 1000 asked, 900 captured and 200
    // due, 100 remain. The inner minimum keeps the subtraction from wrapping when more was
    // captured already. The buffer starts as silence, which is 128 for unsigned 8-bit samples and
    // 0 otherwise.
    std::vector<uint8_t> bytes(std::min(frames * format_.BlockAlign(), stop_at_ - std::min(stop_at_, captured_)),
                               format_.bits == 8 ? 128 : 0);
    FakeDevice::State& device = *device_;
    // What the source cannot fill stays silence, so the stream's length follows the clock and not
    // the source.
    const size_t from_source = std::min(bytes.size(), device.capture_source.size() - device.capture_used);
    std::copy_n(device.capture_source.begin() + device.capture_used, from_source, bytes.begin());
    device.capture_used += from_source;
    ring_.Push(bytes.data(), bytes.size());
    captured_ += bytes.size();
    marks_.Reach(captured_, [this](uint64_t at) { listener_->OnPeriodCaptured(at); });
    if (captured_ >= stop_at_) {
      stopped_ = true;
      listener_->OnCaptureEnded(captured_);
    }
  }

 private:
  std::shared_ptr<FakeDevice::State> device_;
  PcmFormat format_;
  uint32_t period_;
  CaptureListener* listener_;
  StreamClock clock_;
  PeriodMarks marks_;
  ByteRing ring_;
  uint64_t captured_ = 0;
  uint64_t stop_at_ = UINT64_MAX;
  bool stopped_ = false;
};

}  // namespace

FakeDevice::FakeDevice(std::function<uint64_t()> now_ms) : state_(std::make_shared<State>()) {
  state_->now = std::move(now_ms);
}

FakeDevice::~FakeDevice() = default;

void FakeDevice::Pump() {
  std::lock_guard hold(state_->lock);
  // Read once, so that all streams move to the same moment.
  const uint64_t now = state_->now();
  for (FakePlayback* playback : state_->playbacks) playback->Advance(now);
  for (FakeCapture* capture : state_->captures) capture->Advance(now);
}

void FakeDevice::SetCaptureSource(std::vector<uint8_t> bytes) {
  std::lock_guard hold(state_->lock);
  state_->capture_source = std::move(bytes);
  // Goes back to the start under the same lock, since the old position could lie past the end of a
  // shorter source.
  state_->capture_used = 0;
}

std::vector<uint8_t> FakeDevice::TakePlayed() {
  std::lock_guard hold(state_->lock);
  return std::exchange(state_->played, {});
}

uint64_t FakeDevice::PlaybacksOpened() {
  std::lock_guard hold(state_->lock);
  return state_->playbacks_opened;
}

void FakeDevice::RefuseNextOpen() {
  std::lock_guard hold(state_->lock);
  state_->refuse_next = true;
}

namespace {

// The checks every open makes; kOk when the stream may open.
Status CheckOpen(FakeDevice::State& state, const PcmFormat& format, const void* listener, const void* out) {
  // Tested ahead of the refusal, so a bad call does not use it up.
  if (!IsSupported(format) || !listener || !out) return Status::kBadArgument;
  if (std::exchange(state.refuse_next, false)) return Status::kStreamFailed;
  return Status::kOk;
}

}  // namespace

Status FakeDevice::OpenPlayback(const PcmFormat& format, uint32_t period_bytes, PlaybackListener* listener,
                                std::unique_ptr<PlaybackStream>* out) {
  // Declared outside the locked block so that it can be handed over after the lock is released. A
  // refused open returns with it still null and `out` untouched.
  std::unique_ptr<FakePlayback> stream;
  {
    std::lock_guard hold(state_->lock);
    if (const Status checked = CheckOpen(*state_, format, listener, out); checked != Status::kOk) return checked;
    stream = std::make_unique<FakePlayback>(state_, format, WholePeriod(format, period_bytes), listener);
    state_->playbacks.insert(stream.get());
    ++state_->playbacks_opened;
  }
  // Handed out without the lock: a stream the caller's pointer held ends here and takes it.
  *out = std::move(stream);
  return Status::kOk;
}

// Follows the same steps as OpenPlayback and can use up the same refusal, but is not counted in
// playbacks_opened.
Status FakeDevice::OpenCapture(const PcmFormat& format, uint32_t period_bytes, CaptureListener* listener,
                               std::unique_ptr<CaptureStream>* out) {
  std::unique_ptr<FakeCapture> stream;
  {
    std::lock_guard hold(state_->lock);
    if (const Status checked = CheckOpen(*state_, format, listener, out); checked != Status::kOk) return checked;
    stream = std::make_unique<FakeCapture>(state_, format, WholePeriod(format, period_bytes), listener);
    state_->captures.insert(stream.get());
  }
  *out = std::move(stream);
  return Status::kOk;
}

}  // namespace kp::media
