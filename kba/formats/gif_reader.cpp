// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF stream reader: every frame becomes an image of its own size, chained behind the
// first, with its placement, timing, transparency, texts and blocks in its CGifData.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_extensions.h"
#include "kba/formats/gif_lzw.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"

namespace {

// The transparency code folded into the frame record's form: high byte as in the code,
// the index in the low byte.
int32_t FrameTransparency(uint32_t code) {
  const uint32_t high = GifHasTransparentIndex(code) ? 0x01000000u : 0xFF000000u;
  return static_cast<int32_t>(high | GifTransparentIndex(code));
}

void ClearContext(tagKimLoadContext& context) {
  const uint32_t flags = context.flags;
  context = tagKimLoadContext{};
  context.flags = flags;
}

// Gives the frame the suite's block records of the collector.
void AttachSuiteBlocks(HIMAGE frame, const CGifData& collector) {
  KimImageLock object(frame, kKimLockWrite);
  if (!object || !object->gif_data) return;
  CGifData& data = *object->gif_data;
  data.transparency = collector.transparency;
  GifCopySuiteBlocks(collector, data);
}

// Hands the titles of the title list, separated by vertical bars, to the frames in order; an
// empty piece leaves its frame without a title.
void SplitTitles(HIMAGE first, const char* list) {
  if (!list) return;
  std::string rest(list);
  for (HIMAGE frame = first; frame; frame = KIMGetImageFramesImage(frame, 1)) {
    const size_t bar = rest.find('|');
    const std::string piece = rest.substr(0, bar);
    KimImageLock object(frame, kKimLockWrite);
    if (object && object->gif_data) object->gif_data->frame_title = piece.empty() ? nullptr : GifCopyText(piece.c_str());
    if (bar == std::string::npos) return;
    rest.erase(0, bar + 1);
  }
}

class StreamLoad {
 public:
  StreamLoad(tagSTREAMCB& stream, tagKimLoadContext& context) : raw_(stream), stream_(stream), context_(context) {}
  ~StreamLoad() { KIMDeleteImage(first_); }
  StreamLoad(const StreamLoad&) = delete;
  StreamLoad& operator=(const StreamLoad&) = delete;

  int32_t Run() {
    StreamPositionGuard position(stream_);
    ClearContext(context_);
    GifHeader header;
    if (!GifReadHeader(raw_, header)) KimFail(kKbaWrongFormat);
    ReadScreen(header);
    WalkBlocks();
    Finish();
    if (context_.image) position.Keep();
    // A load that asked for pixels and got no frame has no image to give.
    if (Wants(KIMLOAD_PIXELS) && !context_.image) return kKbaNoImageData;
    return kKbaOk;
  }

 private:
  bool Wants(uint32_t flag) const { return (context_.flags & flag) != 0; }

  void ReadScreen(const GifHeader& header) {
    if (Wants(KIMLOAD_FORMAT_INFO)) {
      context_.formatId = kKimFormatGIF;
      context_.compression = KIM_COMPRESSION_LZW;
      context_.colourKind = KIM_COLOUR_INDEXED;
    }
    if (Wants(KIMLOAD_SIZE) || Wants(KIMLOAD_PREVIEW)) {
      context_.width = header.screenWidth;
      context_.height = header.screenHeight;
    }
    collector_.screen_width = header.screenWidth;
    collector_.screen_height = header.screenHeight;
    working_width_ = header.screenWidth;
    working_height_ = header.screenHeight;
    global_bits_ = header.bitsPerPixel();
    background_ = header.backgroundIndex;
    if (header.hasGlobalTable()) GifReadColourTable(raw_, header.bitsPerPixel(), global_);
    working_ = global_;
  }

  void WalkBlocks() {
    const GifExtensionOptions options{GifTextMode::kJoin, Wants(KIMLOAD_GIF_BLOCKS), true};
    for (;;) {
      uint8_t introducer = 0;
      if (raw_.read(&raw_, &introducer, 1) != 1) return;
      if (introducer == kGifFillByte) continue;
      if (introducer == kGifExtensionIntroducer) {
        GifReadExtension(raw_, collector_, options);
      } else if (introducer != kGifImageIntroducer || !ReadImage()) {
        return;
      }
    }
  }

  // Reads one image; false when the stream ended inside it.
  bool ReadImage() {
    const GifDescriptor descriptor = GifReadDescriptor(raw_);
    if (Wants(KIMLOAD_SIZE) && (working_width_ == 0 || working_height_ == 0)) {
      working_width_ = descriptor.width;
      working_height_ = descriptor.height;
    }
    if (Wants(KIMLOAD_PIXELS)) {
      collector_.frame_left = descriptor.left;
      collector_.frame_top = descriptor.top;
      working_width_ = descriptor.width;
      working_height_ = descriptor.height;
      working_ = global_;
      if (descriptor.hasLocalTable()) GifReadColourTable(raw_, descriptor.bitsPerPixel(), working_);
    } else if (descriptor.hasLocalTable()) {
      GifSkipColourTable(raw_, descriptor.bitsPerPixel());
    }
    uint8_t code_size = 0;
    stream_.Read(&code_size, 1);
    if (Wants(KIMLOAD_FRAME_COUNT)) ++context_.frameCount;
    if (!Wants(KIMLOAD_PIXELS)) return SkipImage(descriptor);
    context_.bitsPerPixel = descriptor.hasLocalTable() ? descriptor.bitsPerPixel() : global_bits_;
    return DecodeFrame(descriptor, code_size);
  }

  bool SkipImage(const GifDescriptor& descriptor) {
    if (context_.frameCount == 1) {
      context_.width = working_width_;
      context_.height = working_height_;
      context_.bitsPerPixel = descriptor.hasLocalTable() ? descriptor.bitsPerPixel() : global_bits_;
      context_.compression = descriptor.interlaced() ? KIM_COMPRESSION_GIF_INTERLACED : KIM_COMPRESSION_LZW;
    }
    return GifSkipSubBlocks(raw_);
  }

  // A frame image, or 0 for a frame of no pixels, one larger than the rest of the stream could
  // describe or one beyond the readers' size limit; such a frame is left out.
  HIMAGE CreateFrame(const GifDescriptor& descriptor, int depth) {
    const int64_t pixels = int64_t{descriptor.width} * descriptor.height;
    if (pixels == 0) return 0;
    const int64_t remaining = stream_.BytesAfter(stream_.Tell());
    if (remaining >= 0 && pixels > (remaining + 1) * kGifMaxPixelsPerDataByte) return 0;
    if (KimCheckImageLimit(descriptor.width, descriptor.height, depth, remaining) != kKbaOk) return 0;
    return KIMCreateImageFast(descriptor.width, descriptor.height, static_cast<WORD>(depth), 1, nullptr);
  }

  bool DecodeFrame(const GifDescriptor& descriptor, int code_size) {
    const int depth = std::clamp(code_size, 2, 8);
    KimImageRef frame(CreateFrame(descriptor, depth));
    GifSubBlockReader blocks(raw_);
    WORD status = kGifLzwBadData;
    if (frame) {
      DescribeFrame(frame.Get(), depth);
      status = Decode(blocks, frame.Get(), descriptor, code_size);
      Chain(frame);
    }
    GifDropFrameTexts(collector_);
    if (status == kGifLzwNoMemory) throw std::bad_alloc();
    return status == kGifLzwDone ? PassTerminator(blocks) : PassRest(blocks);
  }

  void DescribeFrame(HIMAGE frame, int depth) {
    KimFrameInfo info{};
    info.left = static_cast<uint32_t>(collector_.frame_left);
    info.top = static_cast<uint32_t>(collector_.frame_top);
    info.delay = collector_.frame_delay;
    info.disposal = collector_.disposal;
    info.transparency = FrameTransparency(collector_.transparency);
    info.note = collector_.frame_note.get();
    KIMSetImageFramesInfo(frame, &info);
    AttachSuiteBlocks(frame, collector_);
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(frame));
    const int entries = std::min(1 << depth, 1 << KIMbpp(frame));
    for (int i = 0; i < entries; ++i) {
      const KimPaletteEntry& entry = working_.entries[i];
      table[i] = RGBQUAD{entry.blue, entry.green, entry.red, 0};
    }
    KIMFillDIBColorTable(frame);
  }

  WORD Decode(GifSubBlockReader& blocks, HIMAGE frame, const GifDescriptor& descriptor, int code_size) {
    BYTE* bits = KIMGetBits(frame);
    const int64_t stride = KIMGetScanBytes(frame);
    const int32_t height = descriptor.height;
    const int depth = KIMbpp(frame);
    return GifDecodeLZW(blocks, code_size, descriptor.width, height, descriptor.interlaced(),
                        [&](const uint8_t* pixels, int32_t row) {
                          GifPackRow(pixels, descriptor.width, depth, background_, bits + (height - 1 - row) * stride);
                          return true;
                        });
  }

  void Chain(KimImageRef& frame) {
    if (!first_) {
      first_ = frame.Detach();
      return;
    }
    if (KIMAddImageFrame(first_, frame.Get(), -1)) frame.Detach();
  }

  // After the end code: the byte that follows is the data terminator and is passed over.
  bool PassTerminator(GifSubBlockReader& blocks) {
    if (blocks.terminated()) return true;
    uint8_t terminator = 0;
    return raw_.read(&raw_, &terminator, 1) == 1;
  }

  // After damaged or undecoded data: the rest of the frame's sub-blocks are passed over so
  // that reading goes on at the next block.
  bool PassRest(GifSubBlockReader& blocks) { return blocks.SkipToTerminator(); }

  void Finish() {
    if (!first_) return;
    KimImageRef first(first_);
    first_ = 0;
    KimAnimateInfo animation{collector_.screen_width, collector_.screen_height, 0, collector_.loop_count,
                             collector_.frame_note.get()};
    KIMSetAnimateInfo(first.Get(), &animation);
    SplitTitles(first.Get(), collector_.frame_title.get());
    context_.image = first.Detach();
  }

  tagSTREAMCB& raw_;
  CodecStream stream_;
  tagKimLoadContext& context_;
  CGifData collector_;
  GifPalette global_;
  GifPalette working_;
  int32_t working_width_ = 0;
  int32_t working_height_ = 0;
  int global_bits_ = 1;
  uint8_t background_ = 0;
  HIMAGE first_ = 0;
};

}  // namespace

int32_t KimLoadGIFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !context || context->flags == 0 || !stream->read) return kKbaBadArgument;
    StreamLoad load(*stream, *context);
    return load.Run();
  });
}
