// SPDX-License-Identifier: GPL-3.0-or-later
// Owning handles of FFmpeg's objects, the mapping of PCM depths to its sample formats, and the
// resampling step the decoder and the converter share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/ffmpeg_functions.h"
#include "platform/media/sound.h"

namespace kp::media {

struct InputCloser {
  void operator()(AVFormatContext* input) const { Ffmpeg()->avformat_close_input(&input); }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { Ffmpeg()->avcodec_free_context(&codec); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { Ffmpeg()->av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { Ffmpeg()->av_packet_free(&packet); }
};
struct ResamplerFreer {
  void operator()(SwrContext* swr) const { Ffmpeg()->swr_free(&swr); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;

// The interleaved sample format of a PCM depth in the resampler; AV_SAMPLE_FMT_NONE for other
// depths. Packed 24-bit samples have none of their own: they go through it at 32 bits.
AVSampleFormat SampleFormatOf(uint16_t bits);

// Runs `frames` input frames through the resampler (null `planes`: its tail) and appends
// the output frames of `align` bytes to `out`; false when the resampler fails.
bool AppendResampled(SwrContext* swr, const uint8_t** planes, int frames, uint32_t align, std::vector<uint8_t>* out);

}  // namespace kp::media
