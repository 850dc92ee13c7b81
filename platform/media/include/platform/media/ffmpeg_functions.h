// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of FFmpeg's libraries that the sound layer, the media player and the video
// frame reader call, loaded on the first use of any of them: FFmpeg and what it pulls in (its
// codecs, the video acceleration and X libraries) are mapped only by a process that opens a
// sound or a video.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/media/export.h"
#include "platform/win/library_functions.h"

#define KP_FFMPEG_FUNCTIONS(X)                                                                                     \
  X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) \
  X(av_frame_move_ref) X(av_frame_unref) X(av_guess_frame_rate) X(av_log_set_level) X(av_packet_alloc)               \
  X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_rescale) X(av_rescale_q) X(av_seek_frame)               \
  X(avcodec_alloc_context3) X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)                        \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_close_input)           \
  X(avformat_find_stream_info) X(avformat_open_input) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free)              \
  X(swr_get_out_samples) X(swr_init) X(swr_set_matrix) X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext)  \
  X(sws_scale)

namespace kp::media {

struct FfmpegFunctions {
  KP_FFMPEG_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when FFmpeg's libraries are not present; then no sound or video file opens. FFmpeg logs
// nothing once loaded: failures come back as statuses.
KPLATFORM_MEDIA_API const FfmpegFunctions* Ffmpeg();

}  // namespace kp::media
