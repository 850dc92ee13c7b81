// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_files.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "kba/kim_depth.h"
#include "kba/kim_effects.h"
#include "kba/kim_flic.h"
#include "kba/media/media_player.h"
#include "kba/media_loader.h"
#include "kba/orv_unknown.h"
#include "platform/media/ffmpeg_functions.h"
#include "platform/win/text.h"

using kp::media::Ffmpeg;

namespace {

struct InputClose {
  void operator()(AVFormatContext* input) const { Ffmpeg()->avformat_close_input(&input); }
};
struct CodecFree {
  void operator()(AVCodecContext* codec) const { Ffmpeg()->avcodec_free_context(&codec); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { Ffmpeg()->av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { Ffmpeg()->av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* scaler) const { Ffmpeg()->sws_freeContext(scaler); }
};
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Null also when FFmpeg is not present.
Input OpenInput(const std::string& path) {
  if (!Ffmpeg()) return nullptr;
  AVFormatContext* raw = nullptr;
  if (Ffmpeg()->avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  Input input(raw);
  if (Ffmpeg()->avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  return input;
}

// The stream of the type that has a decoder, or -1.
int DecodableStream(AVFormatContext* input, AVMediaType type, const AVCodec** decoder) {
  const int index = Ffmpeg()->av_find_best_stream(input, type, -1, -1, decoder, 0);
  return index >= 0 && *decoder ? index : -1;
}

int64_t DurationMs(AVFormatContext* input) {
  return input->duration > 0 ? Ffmpeg()->av_rescale(input->duration, 1000, AV_TIME_BASE) : 0;
}

// The frame's pixels as a bottom-up 24-bit image.
HIMAGE ImageOfFrame(const AVFrame* frame) {
  const std::unique_ptr<SwsContext, ScalerFree> scaler(
      Ffmpeg()->sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                     frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
  const HIMAGE image = scaler ? KIMCreateImage(frame->width, frame->height, 24) : 0;
  if (!image) return 0;
  const int stride = KIMGetScanBytes(image);
  uint8_t* bottomRow = KIMGetBits(image) + static_cast<ptrdiff_t>(frame->height - 1) * stride;
  uint8_t* rows[4] = {bottomRow, nullptr, nullptr, nullptr};
  const int strides[4] = {-stride, 0, 0, 0};
  Ffmpeg()->sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, rows, strides);
  return image;
}

// Decodes the video frame shown at the time: the first frame at or after it, or the last
// one when the stream ends first.
HIMAGE DecodeFrameAt(const std::string& path, int64_t milliseconds) {
  const Input input = OpenInput(path);
  const AVCodec* decoder = nullptr;
  const int index = input ? DecodableStream(input.get(), AVMEDIA_TYPE_VIDEO, &decoder) : -1;
  if (index < 0) return 0;
  const AVStream* stream = input->streams[index];
  const Codec codec(Ffmpeg()->avcodec_alloc_context3(decoder));
  if (!codec || Ffmpeg()->avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
      Ffmpeg()->avcodec_open2(codec.get(), decoder, nullptr) < 0) {
    return 0;
  }
  const int64_t target = Ffmpeg()->av_rescale_q(milliseconds, AVRational{1, 1000}, stream->time_base);
  if (milliseconds > 0) Ffmpeg()->av_seek_frame(input.get(), index, target, AVSEEK_FLAG_BACKWARD);
  const Packet packet(Ffmpeg()->av_packet_alloc());
  const Frame frame(Ffmpeg()->av_frame_alloc());
  const Frame kept(Ffmpeg()->av_frame_alloc());
  if (!packet || !frame || !kept) return 0;
  bool have = false;
  bool draining = false;
  while (true) {
    if (!draining) {
      const int read = Ffmpeg()->av_read_frame(input.get(), packet.get());
      if (read < 0) {
        draining = true;
        Ffmpeg()->avcodec_send_packet(codec.get(), nullptr);
      } else {
        if (packet->stream_index == index) Ffmpeg()->avcodec_send_packet(codec.get(), packet.get());
        Ffmpeg()->av_packet_unref(packet.get());
      }
    }
    int received = 0;
    while ((received = Ffmpeg()->avcodec_receive_frame(codec.get(), frame.get())) == 0) {
      Ffmpeg()->av_frame_unref(kept.get());
      Ffmpeg()->av_frame_move_ref(kept.get(), frame.get());
      have = true;
      if (kept->best_effort_timestamp == AV_NOPTS_VALUE || kept->best_effort_timestamp >= target) {
        return ImageOfFrame(kept.get());
      }
    }
    if (draining && received == AVERROR_EOF) break;
    if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) break;
  }
  return have ? ImageOfFrame(kept.get()) : 0;
}

HIMAGE Fit(HIMAGE image, int width, int height) {
  if (!image || width <= 0 || height <= 0) return image;
  return KbaNormalizePreviewSize(image, width, height, TRUE);
}

class CKdaMediaFile : public COrvUnknown<IKdaMediaFile, IID_IKdaMediaFile> {
 public:
  CKdaMediaFile(std::string path, uint32_t kind, int64_t duration)
      : path_(std::move(path)), kind_(kind), duration_(duration) {}
  ~CKdaMediaFile() override {
    if (player_) player_->Release();
  }

  // The player is made at the first query and lives with the file object.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object || !IsEqualIID(iid, IID_IKdaMediaPlayer)) {
      return COrvUnknown<IKdaMediaFile, IID_IKdaMediaFile>::QueryInterface(iid, object);
    }
    std::lock_guard hold(player_lock_);
    if (!player_) player_ = KdaCreateMediaPlayer(path_);
    *object = player_;
    if (!player_) return E_FAIL;
    player_->AddRef();
    return S_OK;
  }

  HRESULT GetKind(uint32_t* kind) override {
    if (!kind) return E_INVALIDARG;
    *kind = kind_;
    return S_OK;
  }
  HRESULT GetDuration(int64_t* milliseconds) override {
    if (!milliseconds) return E_INVALIDARG;
    *milliseconds = duration_;
    return duration_ > 0 ? S_OK : S_FALSE;
  }
  HRESULT GetFrame(int64_t milliseconds, int width, int height, HIMAGE* frame) override {
    if (!frame) return E_INVALIDARG;
    *frame = Fit(DecodeFrameAt(path_, milliseconds), width, height);
    return *frame ? S_OK : E_FAIL;
  }

 private:
  std::string path_;
  uint32_t kind_;
  int64_t duration_;
  std::mutex player_lock_;
  IKdaMediaPlayer* player_ = nullptr;
};

}  // namespace

// Audio needs a decodable sound stream; a video file is playable with any decodable stream,
// as a player renders whatever it holds.
IKdaMediaFile* KdaOpenMediaFileW(const wchar_t* path, uint32_t kind) {
  if (!path || (kind != KDA_LOADED_AUDIO && kind != KDA_LOADED_VIDEO)) return nullptr;
  const std::string file = kp::WideToUtf8(path);
  const Input input = OpenInput(file);
  if (!input) return nullptr;
  const AVCodec* decoder = nullptr;
  const bool audio = DecodableStream(input.get(), AVMEDIA_TYPE_AUDIO, &decoder) >= 0;
  const bool video = kind == KDA_LOADED_VIDEO && DecodableStream(input.get(), AVMEDIA_TYPE_VIDEO, &decoder) >= 0;
  if (!audio && !video) return nullptr;
  auto* media = new (std::nothrow) CKdaMediaFile(file, kind, DurationMs(input.get()));
  if (media) media->AddRef();
  return media;
}

HIMAGE KdaLoadVideoFrameW(const wchar_t* path, int width, int height) {
  if (!path) return 0;
  const std::string file = kp::WideToUtf8(path);
  int64_t duration = 0;
  if (const Input input = OpenInput(file)) duration = DurationMs(input.get());
  return Fit(DecodeFrameAt(file, duration / 10), width, height);
}

HIMAGE KdaLoadFlicFrameW(const wchar_t* path, int width, int height) {
  FLICFile* opened = nullptr;
  if (!path || FLICFileOpen(&opened, kp::WideToUtf8(path).c_str()) != 0) return 0;
  const std::unique_ptr<FLICFile, int (*)(FLICFile*)> flic(opened, FLICFileRelease);
  if (FLICStreamGetNextFrame(flic.get()) != 0) return 0;
  const HIMAGE indexed = KIMCreateImage(flic->width, flic->height, 8);
  HIMAGE frame = 0;
  if (indexed && FLICStreamFillImage8(flic.get(), indexed, 0) == 0) {
    frame = KIMColorConvert(indexed, 24, 0, 0, 0, nullptr, nullptr);
  }
  KIMDeleteImage(indexed);
  return Fit(frame, width, height);
}
