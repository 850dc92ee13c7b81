// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server device over PulseAudio's client library with its threaded main loop: every
// call into the library runs under the loop's lock, listeners run on the loop's thread.
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/media/sound_server.h"
#include "platform/media/src/pulse_functions.h"
#include "platform/media/src/stream_buffers.h"

namespace kp::media {
namespace {

constexpr pa_usec_t kConnectTimeout = 5 * PA_USEC_PER_SEC;
constexpr pa_usec_t kPositionTick = 10 * PA_USEC_PER_MSEC;  // how often played positions are read

// Holds the main loop's lock for a scope (not on the loop's own thread).
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { Pulse()->pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { Pulse()->pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

pa_sample_spec SpecOf(const PcmFormat& format) {
  pa_sample_spec spec{};
  spec.format = format.bits == 8    ? PA_SAMPLE_U8
                : format.bits == 16 ? PA_SAMPLE_S16LE
                : format.bits == 24 ? PA_SAMPLE_S24LE
                                    : PA_SAMPLE_S32LE;
  spec.rate = format.rate;
  spec.channels = uint8_t(format.channels);
  return spec;
}

// Waits under the lock until `done` holds; the callbacks that change it signal the loop.
template <typename Done>
void WaitFor(pa_threaded_mainloop* loop, Done done) {
  while (!done()) Pulse()->pa_threaded_mainloop_wait(loop);
}

void SignalLoop(pa_threaded_mainloop* loop) { Pulse()->pa_threaded_mainloop_signal(loop, 0); }

// The end of a stream operation that a caller waits for: wakes it.
void SignalStreamDone(pa_stream*, int, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }

// Runs an operation of the stream to its end, under the lock. A stream the server drops meanwhile
// ends the wait too: its state callback wakes the loop before the library cancels the stream's
// operations, so the operation alone may still look running and nothing would wake the loop again.
void Complete(pa_threaded_mainloop* loop, pa_stream* stream, pa_operation* operation) {
  if (!operation) return;
  WaitFor(loop, [&] {
    return Pulse()->pa_operation_get_state(operation) != PA_OPERATION_RUNNING ||
           Pulse()->pa_stream_get_state(stream) != PA_STREAM_READY;
  });
  if (Pulse()->pa_operation_get_state(operation) == PA_OPERATION_RUNNING) Pulse()->pa_operation_cancel(operation);
  Pulse()->pa_operation_unref(operation);
}

// What both stream kinds share: the stream, its connection and its periodic position tick.
class PulseStream {
 protected:
  PulseStream(pa_threaded_mainloop* loop, pa_context* context, const PcmFormat& format, uint32_t period)
      : loop_(loop), context_(context), format_(format), period_(period) {}

  // Under the lock: creates the stream and waits until it is ready or failed.
  bool Create(const char* name, const std::function<int(pa_stream*)>& connect) {
    const pa_sample_spec spec = SpecOf(format_);
    stream_ = Pulse()->pa_stream_new(context_, name, &spec, nullptr);
    if (!stream_) return false;
    Pulse()->pa_stream_set_state_callback(stream_, [](pa_stream*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
                                 loop_);
    if (connect(stream_) < 0) return false;
    WaitFor(loop_, [&] {
      const pa_stream_state_t state = Pulse()->pa_stream_get_state(stream_);
      return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
    });
    if (Pulse()->pa_stream_get_state(stream_) != PA_STREAM_READY) return false;
    Tick();
    return true;
  }

  // Under the lock: ends the tick and the stream; no callback of ours runs afterwards.
  void Destroy() {
    if (timer_) Pulse()->pa_threaded_mainloop_get_api(loop_)->time_free(timer_);
    timer_ = nullptr;
    if (!stream_) return;
    Pulse()->pa_stream_set_state_callback(stream_, nullptr, nullptr);
    Pulse()->pa_stream_set_read_callback(stream_, nullptr, nullptr);
    Pulse()->pa_stream_set_write_callback(stream_, nullptr, nullptr);
    if (Pulse()->pa_stream_get_state(stream_) == PA_STREAM_READY) Pulse()->pa_stream_disconnect(stream_);
    Pulse()->pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  bool Ready() const { return stream_ && Pulse()->pa_stream_get_state(stream_) == PA_STREAM_READY; }

  // Called on the loop's thread every position tick.
  virtual void OnTick() = 0;

  pa_threaded_mainloop* loop_;
  pa_context* context_;
  PcmFormat format_;
  uint32_t period_;
  pa_stream* stream_ = nullptr;

 private:
  void Tick() {
    const auto fire = [](pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* self) {
      auto* stream = static_cast<PulseStream*>(self);
      stream->OnTick();
      Pulse()->pa_context_rttime_restart(stream->context_, event, Pulse()->pa_rtclock_now() + kPositionTick);
    };
    timer_ = Pulse()->pa_context_rttime_new(context_, Pulse()->pa_rtclock_now() + kPositionTick, fire, this);
  }

  pa_time_event* timer_ = nullptr;
};

// The caller's two periods wait in a queue of ours; the server gets them as it asks, with a
// short buffer of its own, so the positions told follow what is heard within a few ticks.
class PulsePlayback : public PlaybackStream, PulseStream {
 public:
  PulsePlayback(pa_threaded_mainloop* loop, pa_context* context, const PcmFormat& format, uint32_t period,
                PlaybackListener* listener)
      : PulseStream(loop, context, format, period), listener_(listener), marks_(period), queue_(2 * size_t(period)) {}
  ~PulsePlayback() override {
    LoopLock hold(loop_);
    CancelDrain();
    Destroy();
  }

  // Under the lock.
  bool Open() {
    return Create("Playback", [this](pa_stream* stream) {
      Pulse()->pa_stream_set_write_callback(stream, [](pa_stream*, size_t, void* self) { static_cast<PulsePlayback*>(self)->Feed(); },
                                   this);
      pa_buffer_attr attr{};
      attr.maxlength = uint32_t(-1);
      attr.tlength = WholePeriod(format_, format_.ByteRate() / 1000 * kServerBufferMs);
      attr.prebuf = uint32_t(-1);
      attr.minreq = uint32_t(-1);
      attr.fragsize = uint32_t(-1);
      const auto flags =
          pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
      return Pulse()->pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
    });
  }

  const PcmFormat& format() const override { return format_; }
  uint32_t period_bytes() const override { return period_; }

  size_t Writable() override {
    LoopLock hold(loop_);
    return Room();
  }

  size_t Write(const uint8_t* data, size_t length) override {
    LoopLock hold(loop_);
    if (!data || drain_asked_ || !Ready()) return 0;
    const size_t bytes = std::min(Room(), length - length % format_.BlockAlign());
    queue_.Push(data, bytes);
    written_ += bytes;
    Feed();
    return bytes;
  }

  void Drain() override {
    LoopLock hold(loop_);
    if (drain_asked_ || !Ready()) return;
    drain_asked_ = true;
    Feed();
  }

  void Pause(bool pause) override {
    LoopLock hold(loop_);
    if (Ready()) Complete(loop_, stream_, Pulse()->pa_stream_cork(stream_, pause, SignalStreamDone, loop_));
  }

  // The server drops what it holds too; its write index then marks where the next write will
  // be heard, so the played count follows the stream's time from there. Our own queue and drain
  // are forgotten first: the loop runs its callbacks while the flush is waited for.
  void Flush() override {
    LoopLock hold(loop_);
    if (!Ready()) return;
    CancelDrain();
    queue_.Clear();
    written_ = segment_played_ = played_;
    drain_asked_ = drain_sent_ = drained_ = drained_told_ = false;
    Complete(loop_, stream_, Pulse()->pa_stream_flush(stream_, SignalStreamDone, loop_));
    Complete(loop_, stream_, Pulse()->pa_stream_update_timing_info(stream_, SignalStreamDone, loop_));
    const pa_timing_info* timing = Pulse()->pa_stream_get_timing_info(stream_);
    segment_start_ = timing ? timing->write_index : 0;
  }

  uint64_t PlayedBytes() override {
    LoopLock hold(loop_);
    return played_;
  }

  bool Healthy() override {
    LoopLock hold(loop_);
    return Ready();
  }

 private:
  static constexpr uint32_t kServerBufferMs = 40;

  // Under the lock: two periods less what is written and not played yet.
  size_t Room() const {
    if (!Ready()) return 0;
    const uint64_t pending = written_ - played_, capacity = 2 * uint64_t(period_);
    const size_t room = pending >= capacity ? 0 : size_t(capacity - pending);
    return std::min(room - room % format_.BlockAlign(), 2 * size_t(period_) - queue_.size());
  }

  // Under the lock: hands the server what it asks for; once the queue ran out after a drain was
  // asked, the server is told to drain.
  void Feed() {
    if (!Ready()) return;
    std::vector<uint8_t> piece(std::min(queue_.size(), Pulse()->pa_stream_writable_size(stream_)));
    piece.resize(queue_.Pop(piece.data(), piece.size()));
    if (!piece.empty()) Pulse()->pa_stream_write(stream_, piece.data(), piece.size(), nullptr, 0, PA_SEEK_RELATIVE);
    if (drain_asked_ && queue_.size() == 0 && !drain_sent_) {
      drain_sent_ = true;
      const auto drained = [](pa_stream*, int, void* self) { static_cast<PulsePlayback*>(self)->drained_ = true; };
      drain_operation_ = Pulse()->pa_stream_drain(stream_, drained, this);
    }
  }

  // Under the lock: a drain asked of the server tells nothing any more.
  void CancelDrain() {
    if (!drain_operation_) return;
    Pulse()->pa_operation_cancel(drain_operation_);
    Pulse()->pa_operation_unref(drain_operation_);
    drain_operation_ = nullptr;
  }

  void OnTick() override {
    if (drained_told_) return;
    pa_usec_t time = 0;
    if (drained_) {
      played_ = written_;
    } else if (Pulse()->pa_stream_get_time(stream_, &time) == 0) {
      const uint64_t handed = written_ - queue_.size();
      const int64_t heard = int64_t(time * format_.rate / PA_USEC_PER_SEC * format_.BlockAlign()) - segment_start_;
      played_ = std::clamp<uint64_t>(segment_played_ + uint64_t(std::max<int64_t>(heard, 0)), played_, handed);
    }
    marks_.Reach(played_, [this](uint64_t at) { listener_->OnPeriodPlayed(at); });
    if (drained_) {
      drained_told_ = true;
      listener_->OnDrained();
    }
  }

  PlaybackListener* listener_;
  PeriodMarks marks_;
  ByteRing queue_;
  uint64_t written_ = 0, played_ = 0;
  // Where the bytes written since the last flush begin: in the server's stream, and in played_.
  int64_t segment_start_ = 0;
  uint64_t segment_played_ = 0;
  pa_operation* drain_operation_ = nullptr;
  bool drain_asked_ = false, drain_sent_ = false, drained_ = false, drained_told_ = false;
};

class PulseCapture : public CaptureStream, PulseStream {
 public:
  PulseCapture(pa_threaded_mainloop* loop, pa_context* context, const PcmFormat& format, uint32_t period,
               CaptureListener* listener)
      : PulseStream(loop, context, format, period), listener_(listener), marks_(period), ring_(2 * size_t(period)) {}
  ~PulseCapture() override {
    LoopLock hold(loop_);
    Destroy();
  }

  // Under the lock. Small fragments keep what a stop leaves in the server small.
  bool Open() {
    return Create("Capture", [this](pa_stream* stream) {
      Pulse()->pa_stream_set_read_callback(stream, [](pa_stream*, size_t, void* self) { static_cast<PulseCapture*>(self)->Take(); },
                                  this);
      pa_buffer_attr attr{};
      attr.maxlength = uint32_t(-1);
      attr.fragsize = WholePeriod(format_, std::min(period_ / 10, format_.ByteRate() / 1000 * kFragmentMs));
      attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
      return Pulse()->pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY);
    });
  }

  const PcmFormat& format() const override { return format_; }
  uint32_t period_bytes() const override { return period_; }

  size_t Readable() override {
    LoopLock hold(loop_);
    return ring_.size();
  }

  size_t Read(uint8_t* data, size_t length) override {
    LoopLock hold(loop_);
    return data ? ring_.Pop(data, length - length % format_.BlockAlign()) : 0;
  }

  // Corks the stream and keeps what the server captured up to then.
  void Stop() override {
    LoopLock hold(loop_);
    if (stopped_ || !Ready()) return;
    Complete(loop_, stream_, Pulse()->pa_stream_cork(stream_, 1, SignalStreamDone, loop_));
    Take();
    stopped_ = true;
  }

  void StopAt(uint64_t total) override {
    LoopLock hold(loop_);
    if (stopped_ || !Ready()) return;
    stop_at_ = total - total % format_.BlockAlign();
    if (captured_ >= stop_at_) {
      End();
    } else {
      Take();
    }
  }

  uint64_t CapturedBytes() override {
    LoopLock hold(loop_);
    return captured_;
  }

  bool Healthy() override {
    LoopLock hold(loop_);
    return Ready();
  }

 private:
  // Under the lock: moves every fragment the server has into the ring (a hole as silence).
  // Up to the total StopAt asked for; reaching it ends the capture (told at the next tick).
  void Take() {
    const void* data = nullptr;
    size_t length = 0;
    while (!stopped_ && Pulse()->pa_stream_readable_size(stream_) > 0 && Pulse()->pa_stream_peek(stream_, &data, &length) == 0 &&
           length > 0) {
      const size_t kept = size_t(std::min<uint64_t>(length, stop_at_ - captured_));
      if (data) {
        ring_.Push(static_cast<const uint8_t*>(data), kept);
      } else {
        const std::vector<uint8_t> silence(kept, format_.bits == 8 ? 128 : 0);
        ring_.Push(silence.data(), kept);
      }
      captured_ += kept;
      Pulse()->pa_stream_drop(stream_);
      if (captured_ >= stop_at_) End();
    }
  }

  // Under the lock: the total asked for is reached.
  void End() {
    stopped_ = ended_ = true;
    if (pa_operation* operation = Pulse()->pa_stream_cork(stream_, 1, nullptr, nullptr)) Pulse()->pa_operation_unref(operation);
  }

  void OnTick() override {
    marks_.Reach(captured_, [this](uint64_t at) { listener_->OnPeriodCaptured(at); });
    if (ended_ && !ended_told_) {
      ended_told_ = true;
      listener_->OnCaptureEnded(captured_);
    }
  }

  static constexpr uint32_t kFragmentMs = 20;

  CaptureListener* listener_;
  PeriodMarks marks_;
  ByteRing ring_;
  uint64_t captured_ = 0;
  uint64_t stop_at_ = UINT64_MAX;
  bool stopped_ = false, ended_ = false, ended_told_ = false;
};

class PulseDevice : public Device {
 public:
  PulseDevice() : loop_(Pulse()->pa_threaded_mainloop_new()) {}
  ~PulseDevice() override {
    if (!loop_) return;
    if (context_) {
      {
        LoopLock hold(loop_);
        Pulse()->pa_context_set_state_callback(context_, nullptr, nullptr);
        Pulse()->pa_context_disconnect(context_);
      }
      Pulse()->pa_threaded_mainloop_stop(loop_);
      Pulse()->pa_context_unref(context_);
    }
    Pulse()->pa_threaded_mainloop_free(loop_);
  }

  Status Connect(const std::string& program) {
    if (!loop_) return Status::kNoMemory;
    context_ = Pulse()->pa_context_new(Pulse()->pa_threaded_mainloop_get_api(loop_), program.c_str());
    if (!context_ || Pulse()->pa_threaded_mainloop_start(loop_) < 0) return Status::kNoMemory;
    LoopLock hold(loop_);
    Pulse()->pa_context_set_state_callback(context_, [](pa_context*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
                                  loop_);
    if (Pulse()->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return Status::kNoServer;
    struct Deadline {
      pa_threaded_mainloop* loop;
      bool passed = false;
    } deadline{loop_};
    const auto pass = [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
      auto* deadline = static_cast<Deadline*>(data);
      deadline->passed = true;
      SignalLoop(deadline->loop);
    };
    pa_time_event* timeout = Pulse()->pa_context_rttime_new(context_, Pulse()->pa_rtclock_now() + kConnectTimeout, pass, &deadline);
    WaitFor(loop_, [&] {
      const pa_context_state_t state = Pulse()->pa_context_get_state(context_);
      return deadline.passed || state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    Pulse()->pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
    return Pulse()->pa_context_get_state(context_) == PA_CONTEXT_READY ? Status::kOk : Status::kNoServer;
  }

  Status OpenPlayback(const PcmFormat& format, uint32_t period_bytes, PlaybackListener* listener,
                      std::unique_ptr<PlaybackStream>* out) override {
    return Open<PulsePlayback>(format, period_bytes, listener, out);
  }

  Status OpenCapture(const PcmFormat& format, uint32_t period_bytes, CaptureListener* listener,
                     std::unique_ptr<CaptureStream>* out) override {
    return Open<PulseCapture>(format, period_bytes, listener, out);
  }

 private:
  template <typename Stream, typename Listener, typename Out>
  Status Open(const PcmFormat& format, uint32_t period_bytes, Listener* listener, std::unique_ptr<Out>* out) {
    if (!IsSupported(format) || !listener || !out) return Status::kBadArgument;
    auto stream = std::make_unique<Stream>(loop_, context_, format, WholePeriod(format, period_bytes), listener);
    bool opened;
    {
      LoopLock hold(loop_);
      opened = stream->Open();
    }
    if (!opened) return Status::kStreamFailed;
    *out = std::move(stream);
    return Status::kOk;
  }

  pa_threaded_mainloop* loop_;
  pa_context* context_ = nullptr;
};

}  // namespace

std::unique_ptr<Device> ConnectSoundServer(const std::string& program, Status* status) {
  if (!Pulse()) {
    if (status) *status = Status::kNoServer;
    return nullptr;
  }
  auto device = std::make_unique<PulseDevice>();
  const Status connected = device->Connect(program);
  if (status) *status = connected;
  if (connected != Status::kOk) return nullptr;
  return device;
}

}  // namespace kp::media
