// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "platform/media/src/ffmpeg_handles.h"

namespace kp::media {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct ScalerFreer {
  void operator()(SwsContext* sws) const { Ffmpeg()->sws_freeContext(sws); }
};

// How far the reader runs ahead: frames and sound it keeps queued before it waits, and the
// bounds it never passes when the file interleaves its streams sparsely.
constexpr size_t kVideoAhead = 8;
constexpr size_t kVideoMost = 64;
constexpr int64_t kSoundAheadUs = 400'000;
constexpr int64_t kSoundMostUs = 4'000'000;
// The longest wait of a playing player's thread between looks at the clock and at its orders.
constexpr milliseconds kPoll{5};

struct SoundChunk {
  int64_t start_us = 0;
  std::vector<uint8_t> pcm;
};

struct DecodedFrame {
  int64_t start_us = 0;
  Frame frame;
};

// The stream's position of a timestamp, from the file's start, in microseconds.
int64_t MicrosOf(int64_t timestamp, AVRational base, int64_t file_start_us) {
  return Ffmpeg()->av_rescale_q(timestamp, base, AVRational{1, 1000000}) - file_start_us;
}

Status OpenStreamCodec(AVFormatContext* input, AVMediaType type, int* index, Codec* codec) {
  const AVCodec* decoder = nullptr;
  *index = Ffmpeg()->av_find_best_stream(input, type, -1, -1, &decoder, 0);
  if (*index < 0 || !decoder) return Status::kNoSound;
  codec->reset(Ffmpeg()->avcodec_alloc_context3(decoder));
  if (!*codec) return Status::kNoMemory;
  (*codec)->thread_count = 0;  // as many as the machine has
  if (Ffmpeg()->avcodec_parameters_to_context(codec->get(), input->streams[*index]->codecpar) < 0 ||
      Ffmpeg()->avcodec_open2(codec->get(), decoder, nullptr) < 0) {
    codec->reset();
    *index = -1;
    return Status::kDecodeFailed;
  }
  return Status::kOk;
}

}  // namespace

struct Player::State : PlaybackListener {
  Device* device = nullptr;
  Input input;
  int64_t file_start_us = 0;
  int64_t duration_us = 0;

  int video_index = -1;
  Codec video;
  int sound_index = -1;
  Codec sound;
  Resampler resampler;
  PcmFormat pcm;
  int64_t frame_us = 40'000;  // one frame's time, for lateness

  // Everything below is shared by the threads, under `lock`.
  mutable std::mutex lock;
  std::condition_variable changed;
  bool quit = false;
  PlayState play = PlayState::kStopped;
  int64_t target_us = 0;  // where the last restart began
  std::deque<DecodedFrame> frames;
  std::deque<SoundChunk> chunks;
  int64_t queued_sound_us = 0;
  bool input_done = false;
  bool video_done = false;
  bool sound_done = false;
  Status failure = Status::kOk;  // the server dropped the sound stream
  PlayerCounts counts;

  // The clock: the sound stream's played bytes while sound leads, the system clock otherwise.
  std::unique_ptr<PlaybackStream> stream;
  bool sound_leads = false;
  int64_t sound_origin_us = 0;
  int64_t system_base_us = 0;
  SteadyClock::time_point system_since;
  std::atomic<bool> drained{false};

  std::mutex target_lock;
  VideoTarget* target = nullptr;

  std::thread reader, sounder, shower;

  ~State() override { StopThreads(); }

  void OnPeriodPlayed(uint64_t) override {}
  void OnDrained() override {
    drained = true;
    changed.notify_all();
  }

  // Under the lock.
  int64_t NowUs() const {
    // A held clock stays where it was held, whatever the sound server still plays out.
    if (play != PlayState::kRunning) return system_base_us;
    if (sound_leads && stream) return sound_origin_us + PlayedUs();
    return system_base_us +
           std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - system_since).count();
  }

  // The time the stream has played, with a stream.
  int64_t PlayedUs() const { return int64_t(stream->PlayedBytes() * 1000000 / pcm.ByteRate()); }

  // Under the lock: the system clock takes over from where the sound is.
  void HandClockToSystem() {
    system_base_us = NowUs();
    system_since = SteadyClock::now();
    sound_leads = false;
  }

  // Under the lock: waits for a change of the shared state. While playing the clock moves
  // and the stream drains, so the wait ends after a poll's time too; a held or stopped player's
  // threads sleep until told (Run, a restart or the end of the player notify).
  void WaitForChange(std::unique_lock<std::mutex>& hold) {
    if (play == PlayState::kRunning) {
      changed.wait_for(hold, kPoll);
    } else {
      changed.wait(hold);
    }
  }

  // Under the lock: the server dropped the sound of a file without video, or the frames and the
  // sound are through and the clock has reached the end.
  bool Ended() const {
    return (failure != Status::kOk && !video) || (video_done && sound_done && NowUs() >= duration_us);
  }

  // Under the lock.
  bool ReaderNeedsMore() const {
    if (frames.size() >= kVideoMost || queued_sound_us >= kSoundMostUs) return false;
    return (video && frames.size() < kVideoAhead) || (!sound_done && queued_sound_us < kSoundAheadUs);
  }

  void StopThreads() {
    {
      std::lock_guard hold(lock);
      quit = true;
    }
    changed.notify_all();
    for (std::thread* thread : {&reader, &sounder, &shower}) {
      if (thread->joinable()) thread->join();
    }
  }

  // Stops the threads, moves the file to the time and starts them again from there, the first
  // frame shown at once. The sound stream stays open: what it still held is dropped and its
  // played time counts from the restart's time.
  void Restart(int64_t at_us, PlayState next) {
    StopThreads();
    const int64_t seek_to = file_start_us + at_us;
    Ffmpeg()->av_seek_frame(input.get(), -1, Ffmpeg()->av_rescale_q(seek_to, AVRational{1, 1000000}, AV_TIME_BASE_Q),
                  AVSEEK_FLAG_BACKWARD);
    if (video) Ffmpeg()->avcodec_flush_buffers(video.get());
    if (sound) Ffmpeg()->avcodec_flush_buffers(sound.get());
    if (resampler) Ffmpeg()->swr_init(resampler.get());
    quit = false;
    play = next;
    target_us = at_us;
    frames.clear();
    chunks.clear();
    queued_sound_us = 0;
    input_done = false;
    video_done = !video;
    failure = Status::kOk;
    PrepareSoundStream();
    drained = false;
    sound_done = !stream;
    sound_leads = bool(stream);
    sound_origin_us = stream ? at_us - PlayedUs() : at_us;
    system_base_us = at_us;
    system_since = SteadyClock::now();
    reader = std::thread([this] { ReadLoop(); });
    if (stream) sounder = std::thread([this] { SoundLoop(); });
    if (video) shower = std::thread([this] { VideoLoop(); });
  }

  // With the threads stopped: empties the stream for a new start, or opens one when there is
  // none or the server dropped it; held unless the player plays.
  void PrepareSoundStream() {
    if (stream && !stream->Healthy()) stream.reset();
    if (stream) {
      stream->Flush();
    } else if (!OpenSoundStream()) {
      return;
    }
    stream->Pause(play != PlayState::kRunning);
  }

  bool OpenSoundStream() {
    if (!device || !sound || !resampler) return false;
    const uint32_t period = WholePeriod(pcm, pcm.ByteRate() / 25);
    if (device->OpenPlayback(pcm, period, this, &stream) == Status::kOk) return true;
    stream.reset();
    return false;
  }

  // --- Reading and decoding -------------------------------------------------------------

  void ReadLoop() {
    const Packet packet(Ffmpeg()->av_packet_alloc());
    const Frame decoded(Ffmpeg()->av_frame_alloc());
    if (!packet || !decoded) return FinishInput();
    while (true) {
      bool want_sound = false;
      {
        std::unique_lock hold(lock);
        changed.wait(hold, [&] { return quit || ReaderNeedsMore(); });
        if (quit) return;
        want_sound = !sound_done;
      }
      if (Ffmpeg()->av_read_frame(input.get(), packet.get()) < 0) {
        if (video) DecodeVideo(nullptr, decoded.get());
        if (stream) DecodeSound(nullptr, decoded.get());
        return FinishInput();
      }
      if (packet->stream_index == video_index) {
        DecodeVideo(packet.get(), decoded.get());
      } else if (packet->stream_index == sound_index && want_sound) {
        DecodeSound(packet.get(), decoded.get());
      }
      Ffmpeg()->av_packet_unref(packet.get());
    }
  }

  void FinishInput() {
    {
      std::lock_guard hold(lock);
      input_done = true;
    }
    changed.notify_all();
  }

  // Sends the packet (null: the end) and queues the frames from the restart's time on. A damaged
  // packet is skipped, as players do.
  void DecodeVideo(const AVPacket* packet, AVFrame* decoded) {
    Ffmpeg()->avcodec_send_packet(video.get(), packet);
    const AVRational base = input->streams[video_index]->time_base;
    while (Ffmpeg()->avcodec_receive_frame(video.get(), decoded) == 0) {
      const int64_t stamp = decoded->best_effort_timestamp;
      const int64_t start = stamp == AV_NOPTS_VALUE ? target_us : MicrosOf(stamp, base, file_start_us);
      // Frames before the time only lead the decoder up to it.
      if (start + 500 < target_us) {
        Ffmpeg()->av_frame_unref(decoded);
        continue;
      }
      DecodedFrame entry{start, Frame(Ffmpeg()->av_frame_alloc())};
      if (!entry.frame) return;
      Ffmpeg()->av_frame_move_ref(entry.frame.get(), decoded);
      {
        std::lock_guard hold(lock);
        frames.push_back(std::move(entry));
      }
      changed.notify_all();
    }
  }

  void DecodeSound(const AVPacket* packet, AVFrame* decoded) {
    Ffmpeg()->avcodec_send_packet(sound.get(), packet);
    const AVRational base = input->streams[sound_index]->time_base;
    const uint32_t align = pcm.BlockAlign();
    while (Ffmpeg()->avcodec_receive_frame(sound.get(), decoded) == 0) {
      SoundChunk chunk;
      const int64_t stamp = decoded->best_effort_timestamp;
      chunk.start_us = stamp == AV_NOPTS_VALUE ? target_us : MicrosOf(stamp, base, file_start_us);
      const bool made = AppendResampled(resampler.get(), const_cast<const uint8_t**>(decoded->extended_data),
                                        decoded->nb_samples, align, &chunk.pcm);
      Ffmpeg()->av_frame_unref(decoded);
      if (!made) continue;
      // Samples before the time are cut off.
      if (chunk.start_us < target_us) {
        const uint64_t skip = uint64_t(target_us - chunk.start_us) * pcm.rate / 1000000 * align;
        chunk.pcm.erase(chunk.pcm.begin(), chunk.pcm.begin() + std::min<uint64_t>(skip, chunk.pcm.size()));
        chunk.start_us = target_us;
      }
      if (chunk.pcm.empty()) continue;
      const int64_t length_us = int64_t(chunk.pcm.size() / align) * 1000000 / pcm.rate;
      {
        std::lock_guard hold(lock);
        queued_sound_us += length_us;
        chunks.push_back(std::move(chunk));
      }
      changed.notify_all();
    }
  }

  // --- Sound ------------------------------------------------------------------------------

  void SoundLoop() {
    SoundChunk current;
    size_t offset = 0;
    bool drain_asked = false;
    while (true) {
      if (offset == current.pcm.size()) {
        std::unique_lock hold(lock);
        // Woken by a chunk, the end of the input or the drain's end; while playing also to look
        // at the stream's health.
        if (!quit && chunks.empty() && (!input_done || drain_asked) && !drained) WaitForChange(hold);
        if (quit) return;
        if (!stream->Healthy() || (drain_asked && drained)) {
          const Status result = stream->Healthy() ? Status::kOk : Status::kStreamFailed;
          hold.unlock();
          return FinishSound(result);
        }
        if (chunks.empty()) {
          if (input_done && !drain_asked) {
            drain_asked = true;
            stream->Drain();
          }
          continue;
        }
        current = std::move(chunks.front());
        chunks.pop_front();
        queued_sound_us -= int64_t(current.pcm.size() / pcm.BlockAlign()) * 1000000 / pcm.rate;
        offset = 0;
        hold.unlock();
        changed.notify_all();
      }
      const size_t written = stream->Write(current.pcm.data() + offset, current.pcm.size() - offset);
      offset += written;
      if (written == 0) {
        std::unique_lock hold(lock);
        // The end of the player may have been told while the write was on its way: no wait then,
        // as nothing would wake a held player's thread again.
        if (!quit) WaitForChange(hold);
        if (quit) return;
        if (!stream->Healthy()) {
          hold.unlock();
          return FinishSound(Status::kStreamFailed);
        }
      }
    }
  }

  // The sound has played out, or the server dropped it: the system clock goes on from there for
  // the video. A dropped stream is the player's failure; without video it ends the player, held
  // where the sound stopped.
  void FinishSound(Status result) {
    {
      std::lock_guard hold(lock);
      HandClockToSystem();
      sound_done = true;
      chunks.clear();
      queued_sound_us = 0;
      failure = result;
      if (result != Status::kOk && !video) play = PlayState::kPaused;
    }
    changed.notify_all();
  }

  // --- Video ------------------------------------------------------------------------------

  void VideoLoop() {
    std::unique_ptr<SwsContext, ScalerFreer> scaler;
    std::vector<uint8_t> pixels;
    bool first = true;
    while (true) {
      DecodedFrame next;
      {
        std::unique_lock hold(lock);
        // Each frame waits for its time, but the first after a restart is shown at once.
        const auto ready = [&] {
          if (quit) return true;
          if (frames.empty()) return input_done && NowUs() >= duration_us;
          return first || NowUs() >= frames.front().start_us;
        };
        while (!ready()) WaitForChange(hold);
        if (quit) return;
        if (frames.empty()) {
          video_done = true;
          return;
        }
        next = std::move(frames.front());
        frames.pop_front();
        const int64_t lateness = NowUs() - next.start_us;
        ++counts.frames_shown;
        if (!first && lateness > frame_us) ++counts.frames_late;
      }
      changed.notify_all();
      first = false;
      Show(next, &scaler, &pixels);
    }
  }

  void Show(const DecodedFrame& decoded, std::unique_ptr<SwsContext, ScalerFreer>* scaler,
            std::vector<uint8_t>* pixels) {
    const AVFrame* frame = decoded.frame.get();
    scaler->reset(Ffmpeg()->sws_getCachedContext(scaler->release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!*scaler) return;
    const int stride = frame->width * 4;
    try {
      pixels->resize(size_t(stride) * frame->height);
    } catch (const std::bad_alloc&) {
      return;
    }
    uint8_t* rows[4] = {pixels->data(), nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    Ffmpeg()->sws_scale(scaler->get(), frame->data, frame->linesize, 0, frame->height, rows, strides);
    std::lock_guard hold(target_lock);
    if (target) {
      target->OnFrame(VideoFrame{pixels->data(), frame->width, frame->height, stride, decoded.start_us / 1000});
    }
  }
};

Player::Player(Device* device) : state_(std::make_unique<State>()) { state_->device = device; }
Player::~Player() = default;

Status Player::Open(const std::string& path) {
  if (!Ffmpeg()) return Status::kCannotOpen;
  auto state = std::make_unique<State>();
  state->device = state_->device;
  AVFormatContext* raw = nullptr;
  if (path.empty() || Ffmpeg()->avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return Status::kCannotOpen;
  state->input.reset(raw);
  if (Ffmpeg()->avformat_find_stream_info(raw, nullptr) < 0) return Status::kDecodeFailed;
  state->file_start_us = raw->start_time == AV_NOPTS_VALUE ? 0 : raw->start_time;
  state->duration_us = raw->duration > 0 ? raw->duration : 0;
  const Status video = OpenStreamCodec(raw, AVMEDIA_TYPE_VIDEO, &state->video_index, &state->video);
  const Status sound = OpenStreamCodec(raw, AVMEDIA_TYPE_AUDIO, &state->sound_index, &state->sound);
  if (video == Status::kNoMemory || sound == Status::kNoMemory) return Status::kNoMemory;
  if (!state->video && !state->sound) return Status::kNoSound;
  if (state->video) {
    const AVRational rate = Ffmpeg()->av_guess_frame_rate(raw, raw->streams[state->video_index], nullptr);
    if (rate.num > 0 && rate.den > 0) state->frame_us = Ffmpeg()->av_rescale(1000000, rate.den, rate.num);
  }
  if (state->sound) {
    AVCodecContext* codec = state->sound.get();
    // Sound of more than 16 bits a sample (24-bit PCM among them) plays at 32 bits, whole.
    const uint16_t bits = codec->bits_per_raw_sample > 16 ? 32 : 16;
    state->pcm = PcmFormat{uint16_t(std::clamp(codec->ch_layout.nb_channels, 0, int{kMaxChannels})),
                           uint32_t(std::max(codec->sample_rate, 0)), bits};
    AVChannelLayout layout;
    Ffmpeg()->av_channel_layout_default(&layout, state->pcm.channels);
    SwrContext* swr = nullptr;
    if (IsSupported(state->pcm) &&
        Ffmpeg()->swr_alloc_set_opts2(&swr, &layout, SampleFormatOf(bits), int(state->pcm.rate), &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) == 0) {
      state->resampler.reset(swr);
      if (Ffmpeg()->swr_init(swr) < 0) state->resampler.reset();
    }
  }
  // The previous file's threads end with its state.
  {
    std::lock_guard hold(state_->target_lock);
    state->target = state_->target;
  }
  state_ = std::move(state);
  state_->Restart(0, PlayState::kStopped);
  return Status::kOk;
}

bool Player::HasVideo() const { return bool(state_->video); }
bool Player::HasSound() const { return bool(state_->sound); }
int Player::VideoWidth() const { return state_->video ? state_->video->width : 0; }
int Player::VideoHeight() const { return state_->video ? state_->video->height : 0; }
int64_t Player::DurationMs() const { return state_->duration_us / 1000; }

void Player::SetTarget(VideoTarget* target) {
  std::lock_guard hold(state_->target_lock);
  state_->target = target;
}

void Player::Run() {
  State& s = *state_;
  if (!s.input) return;
  int64_t dropped_at = 0;
  {
    std::lock_guard hold(s.lock);
    if (s.play == PlayState::kRunning) return;
    if (s.failure == Status::kOk) {
      // The clock goes on from where it was held.
      s.system_since = SteadyClock::now();
      s.play = PlayState::kRunning;
      if (s.sound_leads) {
        s.sound_origin_us = s.system_base_us - s.PlayedUs();
        s.stream->Pause(false);
      }
      s.changed.notify_all();
      return;
    }
    dropped_at = std::clamp<int64_t>(s.NowUs(), 0, s.duration_us);
  }
  // After a dropped stream playing starts again where the sound stopped, with a new stream.
  s.Restart(dropped_at, PlayState::kRunning);
}

void Player::Pause() {
  State& s = *state_;
  if (!s.input) return;
  std::lock_guard hold(s.lock);
  if (s.play == PlayState::kRunning) {
    s.system_base_us = s.NowUs();
    if (s.sound_leads) s.stream->Pause(true);
  }
  s.play = PlayState::kPaused;
}

void Player::Stop() {
  if (!state_->input) return;
  state_->Restart(0, PlayState::kStopped);
}

PlayState Player::state() const {
  std::lock_guard hold(state_->lock);
  return state_->play;
}

int64_t Player::PositionMs() const {
  State& s = *state_;
  std::lock_guard hold(s.lock);
  if (!s.input) return 0;
  if (s.Ended() && !(s.failure != Status::kOk && !s.video)) return s.duration_us / 1000;
  return std::clamp<int64_t>(s.NowUs(), 0, s.duration_us) / 1000;
}

void Player::Seek(int64_t milliseconds) {
  State& s = *state_;
  if (!s.input) return;
  const int64_t at = std::clamp<int64_t>(milliseconds * 1000, 0, s.duration_us);
  s.Restart(at, s.play);
}

bool Player::Ended() const {
  std::lock_guard hold(state_->lock);
  return state_->input && state_->Ended();
}

Status Player::failure() const {
  std::lock_guard hold(state_->lock);
  return state_->failure;
}

PlayerCounts Player::counts() const {
  std::lock_guard hold(state_->lock);
  return state_->counts;
}

}  // namespace kp::media
