// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/decoder.h"

#include <algorithm>

#include "platform/media/src/ffmpeg_handles.h"

namespace kp::media {

// Members are destroyed in reverse order, so the codec goes before the input it was set up from.
// The packet and frame may be null after construction; Open checks them.
struct Decoder::State {
  Input input;
  Codec codec;
  Resampler swr;
  Packet packet{Ffmpeg()->av_packet_alloc()};
  Frame frame{Ffmpeg()->av_frame_alloc()};
  int stream = -1;
  PcmFormat format;
  uint64_t duration_ms = 0;
  uint64_t media_duration_us = 0;
  uint64_t cap_bytes = 0;       // the smaller of the two limits, in output bytes
  uint64_t produced = 0;
  bool input_ended = false;
  bool finished = false;
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

// The reference points into the state: it holds until the next successful Open or the decoder's
// end. Without an open file it names a format of zeros.
const PcmFormat& Decoder::format() const {
  static const PcmFormat none;
  return state_ ? state_->format : none;
}

uint64_t Decoder::DurationMs() const { return state_ ? state_->duration_ms : 0; }
uint64_t Decoder::MediaDurationUs() const { return state_ ? state_->media_duration_us : 0; }

namespace {

Status OpenCodec(AVFormatContext* input, int* stream, Codec* codec) {
  const AVCodec* decoder = nullptr;
  *stream = Ffmpeg()->av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  // A sound stream that has no decoder is answered like a file without sound.
  if (*stream < 0 || !decoder) return Status::kNoSound;
  codec->reset(Ffmpeg()->avcodec_alloc_context3(decoder));
  if (!*codec) return Status::kNoMemory;
  if (Ffmpeg()->avcodec_parameters_to_context(codec->get(), input->streams[*stream]->codecpar) < 0 ||
      Ffmpeg()->avcodec_open2(codec->get(), decoder, nullptr) < 0) {
    return Status::kDecodeFailed;
  }
  return Status::kOk;
}

// The resampler from the decoder's samples to interleaved 16-bit PCM of the same layout and rate.
Resampler MakeToS16(AVCodecContext* codec) {
  SwrContext* raw = nullptr;
  if (Ffmpeg()->swr_alloc_set_opts2(&raw, &codec->ch_layout, AV_SAMPLE_FMT_S16, codec->sample_rate, &codec->ch_layout,
                          codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0) {
    return nullptr;
  }
  Resampler swr(raw);
  if (!swr || Ffmpeg()->swr_init(swr.get()) < 0) return nullptr;
  return swr;
}

}  // namespace

Status Decoder::Open(const std::string& path, const DecodeLimits& limits) {
  // Comes first because constructing State already calls through the function table.
  if (!Ffmpeg()) return Status::kCannotOpen;
  auto state = std::make_unique<State>();
  if (!state->packet || !state->frame) return Status::kNoMemory;
  AVFormatContext* raw = nullptr;
  if (path.empty() || Ffmpeg()->avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return Status::kCannotOpen;
  state->input.reset(raw);
  if (Ffmpeg()->avformat_find_stream_info(raw, nullptr) < 0) return Status::kDecodeFailed;
  if (const Status opened = OpenCodec(raw, &state->stream, &state->codec); opened != Status::kOk) return opened;
  AVCodecContext* codec = state->codec.get();
  // Clamped before narrowing, so an odd count cannot wrap into a supported one: 65538 channels
  // would otherwise turn into 2.
  state->format = PcmFormat{uint16_t(std::clamp(codec->ch_layout.nb_channels, 0, 0xFFFF)),
                            uint32_t(std::max(codec->sample_rate, 0)), 16};
  if (!IsSupported(state->format)) return Status::kDecodeFailed;
  state->swr = MakeToS16(codec);
  if (!state->swr) return Status::kDecodeFailed;
  const AVStream* stream = raw->streams[state->stream];
  // The sound stream's own length is preferred here and the container's below, as the two can
  // differ, for example when a video outlasts its sound. 441000 ticks of 1/44100 s give 10000 ms.
  // With neither stated, both lengths stay 0.
  if (stream->duration > 0) {
    state->duration_ms = uint64_t(Ffmpeg()->av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000}));
  } else if (raw->duration > 0) {
    state->duration_ms = uint64_t(Ffmpeg()->av_rescale(raw->duration, 1000, AV_TIME_BASE));
  }
  if (raw->duration > 0) {
    state->media_duration_us = uint64_t(Ffmpeg()->av_rescale(raw->duration, 1000000, AV_TIME_BASE));
  } else if (stream->duration > 0) {
    state->media_duration_us = uint64_t(Ffmpeg()->av_rescale_q(stream->duration, stream->time_base, AVRational{1, 1000000}));
  }
  const uint64_t byte_rate = state->format.ByteRate();
  // The division tests whether the product would overflow; if so, time sets no bound and max_bytes
  // alone decides. At 48000 Hz stereo the byte rate is 192000, so 10000 ms allow 1920000 bytes.
  const uint64_t cap_by_time = limits.max_milliseconds > UINT64_MAX / byte_rate
                                   ? UINT64_MAX
                                   : limits.max_milliseconds * byte_rate / 1000;
  state->cap_bytes = std::min(limits.max_bytes, cap_by_time);
  // A header that already states more than the cap is refused before anything is decoded.
  if (state->duration_ms > limits.max_milliseconds) return Status::kTooLarge;
  // Replaced only on success: a failed Open leaves the file opened before it readable.
  state_ = std::move(state);
  return Status::kOk;
}

// Appends the next piece to `out`. The end is reported by a call that adds nothing, so the last
// sound arrives with `finished` still false.
Status Decoder::Read(std::vector<uint8_t>* out, bool* finished) {
  if (!out || !finished) return Status::kBadArgument;
  *finished = false;
  if (!state_) return Status::kBadArgument;
  State& s = *state_;
  if (s.finished) {
    *finished = true;
    return Status::kOk;
  }
  const size_t start = out->size();
  try {
    // One frame may yield no output while the resampler holds samples back, so this goes on until
    // bytes arrive or the end is reached. Frames are received before a packet is sent, which
    // leaves the codec room to take it.
    while (out->size() == start) {
      const int received = Ffmpeg()->avcodec_receive_frame(s.codec.get(), s.frame.get());
      if (received == 0) {
        const bool converted = AppendResampled(s.swr.get(), const_cast<const uint8_t**>(s.frame->extended_data),
                                               s.frame->nb_samples, s.format.BlockAlign(), out);
        Ffmpeg()->av_frame_unref(s.frame.get());
        if (!converted) return Status::kDecodeFailed;
      } else if (received == AVERROR_EOF) {
        // The codec is empty, but the resampler may hold a tail. If it gives bytes, the loop ends
        // with them and the next Read comes here again; the first empty answer finishes the
        // decoder.
        if (!AppendResampled(s.swr.get(), nullptr, 0, s.format.BlockAlign(), out)) return Status::kDecodeFailed;
        s.finished = out->size() == start;
        if (s.finished) break;
      } else if (received != AVERROR(EAGAIN)) {
        return Status::kDecodeFailed;
      } else if (s.input_ended) {
        // A draining codec answers with frames or the end, so a request for more input is an
        // error; carrying on would loop without progress.
        return Status::kDecodeFailed;
      } else if (Ffmpeg()->av_read_frame(s.input.get(), s.packet.get()) < 0) {
        // Any read error counts as the end, so a file cut short still gives what was decoded. The
        // null packet makes the codec hand out the frames it holds.
        s.input_ended = true;
        Ffmpeg()->avcodec_send_packet(s.codec.get(), nullptr);
      } else {
        // A damaged packet is skipped, as players do; the decoder reports it through missing frames.
        if (s.packet->stream_index == s.stream) Ffmpeg()->avcodec_send_packet(s.codec.get(), s.packet.get());
        // Packets of other streams hold buffers too, so each one is released.
        Ffmpeg()->av_packet_unref(s.packet.get());
      }
    }
  } catch (const std::bad_alloc&) {
    out->resize(start);
    return Status::kNoMemory;
  }
  s.produced += out->size() - start;
  // Checked after each piece, and reaching the cap exactly is allowed. With a cap of 1000 bytes
  // and pieces of 400, the third makes 1200: it is removed and the caller keeps 800.
  if (s.produced > s.cap_bytes) {
    out->resize(start);
    return Status::kTooLarge;
  }
  *finished = s.finished;
  return Status::kOk;
}

Status DecodeFile(const std::string& path, const DecodeLimits& limits, DecodedSound* out) {
  if (!out) return Status::kBadArgument;
  out->samples.clear();
  Decoder decoder;
  if (const Status opened = decoder.Open(path, limits); opened != Status::kOk) return opened;
  out->format = decoder.format();
  for (bool finished = false; !finished;) {
    // Read appends, so the pieces join up in `samples` without copying; an error drops those
    // already decoded.
    if (const Status read = decoder.Read(&out->samples, &finished); read != Status::kOk) {
      out->samples.clear();
      return read;
    }
  }
  return out->samples.empty() ? Status::kNoSound : Status::kOk;
}

}  // namespace kp::media
