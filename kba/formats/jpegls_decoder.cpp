// SPDX-License-Identifier: GPL-3.0-or-later
// CharLS decodes from memory, so the header reader takes the stream's remaining bytes into the
// decoder record; the image decoder lays CharLS's output out as bitmap rows: pixel-interleaved
// for line- and sample-interleaved streams, one plane after another for uninterleaved ones.
#include "kba/formats/jpegls_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kba/formats/charls_functions.h"
#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_streams.h"

namespace {

constexpr charls::jpegls_errc kCharlsOk = charls::jpegls_errc::success;

struct DecoderRelease {
  void operator()(charls_jpegls_decoder* decoder) const { Charls()->charls_jpegls_decoder_destroy(decoder); }
};
using CharlsDecoder = std::unique_ptr<charls_jpegls_decoder, DecoderRelease>;

struct Frame {
  charls_frame_info info{};
  charls_interleave_mode interleave = charls::interleave_mode::none;
};

// A CharLS decoder over the bytes with its header read; null when the header is refused.
CharlsDecoder OpenDecoder(const std::vector<uint8_t>& bytes, Frame& frame) {
  // Without CharLS no header is read, and the image is not decoded.
  if (!Charls() || bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return nullptr;
  CharlsDecoder decoder(Charls()->charls_jpegls_decoder_create());
  if (!decoder || Charls()->charls_jpegls_decoder_set_source_buffer(decoder.get(), bytes.data(), bytes.size()) != kCharlsOk ||
      Charls()->charls_jpegls_decoder_read_header(decoder.get()) != kCharlsOk ||
      Charls()->charls_jpegls_decoder_get_frame_info(decoder.get(), &frame.info) != kCharlsOk ||
      Charls()->charls_jpegls_decoder_get_interleave_mode(decoder.get(), &frame.interleave) != kCharlsOk) {
    return nullptr;
  }
  return decoder;
}

// The stream's bytes from its position to the end (none when they cannot be told or are more
// than an image could come from); the position is restored.
std::vector<uint8_t> RemainingBytes(tagSTREAMCB* stream) {
  std::vector<uint8_t> bytes;
  try {
    CodecStream source(*stream);
    const int64_t start = source.Tell();
    const int64_t size = source.BytesAfter(start);
    if (start < 0 || size <= 0 || size > kKimMaxPixelBytes) return bytes;
    bytes.resize(static_cast<size_t>(size));
    bytes.resize(static_cast<size_t>(source.ReadSome(bytes.data(), size)));
    source.SeekTo(start);
  } catch (...) {
    bytes.clear();
  }
  return bytes;
}

int Depth(const charls_frame_info& info) {
  const int bits = std::max<int>(2, info.bits_per_sample) * static_cast<int>(info.component_count);
  return bits;
}

// Places sample (component c of pixel x) of a decoded row into a bitmap row.
void PutSample(BYTE* row, int components, bool wide, int x, int c, uint16_t value) {
  // Colour bitmaps hold blue, green, red: component c (red first) goes to slot 2 - c.
  const int slot = components == 3 ? 2 - c : c;
  if (wide) {
    BYTE* at = row + (static_cast<size_t>(x) * components + slot) * 2;
    at[0] = static_cast<BYTE>(value & 0xFF);
    at[1] = static_cast<BYTE>(value >> 8);
  } else {
    row[static_cast<size_t>(x) * components + slot] = static_cast<BYTE>(value);
  }
}

// Copies the decoded samples into the image, the first row at the top.
void LayOut(const std::vector<uint8_t>& decoded, const Frame& frame, HIMAGE image) {
  const int width = static_cast<int>(frame.info.width);
  const int height = static_cast<int>(frame.info.height);
  const int components = static_cast<int>(frame.info.component_count);
  const bool wide = frame.info.bits_per_sample > 8;
  const auto sample = [&](size_t index) -> uint16_t {
    return wide ? static_cast<uint16_t>(decoded[2 * index] | decoded[2 * index + 1] << 8) : decoded[index];
  };
  const size_t plane = static_cast<size_t>(width) * height;
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        size_t index = 0;
        if (frame.interleave != charls::interleave_mode::none) {
          index = (static_cast<size_t>(y) * width + x) * components + c;
        } else {
          index = c * plane + static_cast<size_t>(y) * width + x;
        }
        PutSample(row, components, wide, x, c, sample(index));
      }
    }
  }
}

}  // namespace

void KimJlsInitDecoder(KimJlsDecoder* decoder) {
  if (decoder) decoder->bytes.clear();
}

void KimJlsReadHeader(KimJlsDecoder* decoder, KimJlsHeader* header, tagSTREAMCB* stream) {
  if (!header) return;
  *header = KimJlsHeader{};
  if (!decoder || !stream) return;
  decoder->bytes = RemainingBytes(stream);
  Frame frame;
  if (!OpenDecoder(decoder->bytes, frame)) return;
  header->width = static_cast<int32_t>(frame.info.width);
  header->height = static_cast<int32_t>(frame.info.height);
  header->bitsPerPixel = Depth(frame.info);
}

HIMAGE KimJlsDecodeImage(KimJlsDecoder* decoder, tagSTREAMCB* stream, int plain_memory, int bits_per_pixel) {
  if (!decoder) return 0;
  if (decoder->bytes.empty() && stream) decoder->bytes = RemainingBytes(stream);
  Frame frame;
  const CharlsDecoder charls = OpenDecoder(decoder->bytes, frame);
  if (!charls || Depth(frame.info) != bits_per_pixel) return 0;
  const uint32_t components = frame.info.component_count;
  if ((components != 1 && components != 3) || frame.info.bits_per_sample > 16) return 0;
  const int depth = static_cast<int>(components) * (frame.info.bits_per_sample > 8 ? 16 : 8);
  if (KimCheckImageLimit(frame.info.width, frame.info.height, depth, static_cast<int64_t>(decoder->bytes.size())) !=
      kKbaOk) {
    return 0;
  }
  size_t size = 0;
  if (Charls()->charls_jpegls_decoder_get_destination_size(charls.get(), 0, &size) != kCharlsOk) return 0;
  std::vector<uint8_t> decoded(size);
  if (Charls()->charls_jpegls_decoder_decode_to_buffer(charls.get(), decoded.data(), decoded.size(), 0) != kCharlsOk) return 0;
  KimImageRef image(KimCreateImageEx(static_cast<int>(frame.info.width), static_cast<int>(frame.info.height), depth,
                                     1, plain_memory));
  if (!image) return 0;
  if (depth == 8) KimInitAlphaPalette(image.Get());
  LayOut(decoded, frame, image.Get());
  return image.Detach();
}

int32_t KimLoadJpegLsFromStream(tagSTREAMCB* stream, tagKimLoadContext* context) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !context) return kKbaBadArgument;
    KimJlsDecoder decoder;
    KimJlsInitDecoder(&decoder);
    KimJlsHeader header{};
    KimJlsReadHeader(&decoder, &header, stream);
    if (context->flags & KIMLOAD_SIZE) {
      if (header.width == 0 || header.height == 0) return kKbaFailed;
      context->width = header.width;
      context->height = header.height;
      context->bitsPerPixel = header.bitsPerPixel;
    }
    if (!(context->flags & KIMLOAD_PIXELS)) return kKbaOk;
    KimImageRef image(KimJlsDecodeImage(&decoder, stream, (context->flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0,
                                        header.bitsPerPixel));
    if (!image) return kKbaUnsupported;
    context->image = KimReduceDeepImage(image, context->flags);
    return kKbaOk;
  });
}
