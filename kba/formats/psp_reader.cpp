// SPDX-License-Identifier: GPL-3.0-or-later
// The Paint Shop Pro document reader: little-endian blocks (a four-byte mark, an id and the
// length that follows), the image attributes, the composite bank and its composites, and the
// first raster layer as the fallback.
#include <algorithm>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/psp_codec.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr uint8_t kBlockMark[4] = {0x7E, 0x42, 0x4B, 0x00};
constexpr int64_t kBlockHeader = 10;
constexpr int64_t kFirstBlock = 36;
constexpr int64_t kAttributesBytes = 46;

enum BlockId : uint16_t {
  kImageAttributes = 0,
  kPaletteBlock = 2,
  kLayerBank = 3,
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeImage = 9,
  kCompositeBank = 16,
  kCompositeAttributes = 17,
  kJpegComposite = 18,
};

constexpr uint32_t kRasterLayers = 0x1;
constexpr uint32_t kCompositesStored = 0x1000000 | 0x4000000;
constexpr uint16_t kCompressionJpeg = 3;

struct Document {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t compression = 0;
  uint16_t depth = 0;
  uint32_t contents = 0;
  int64_t body = 0;  // the end of the image attributes block
};

struct Block {
  uint16_t id = 0;
  uint32_t length = 0;
};

using Palette = std::vector<RGBQUAD>;

Palette GreyPalette() {
  Palette palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  return palette;
}

class PspReader {
 public:
  PspReader(CodecStream& stream, tagKimLoadContext& context, KimProgressCallback progress, void* user)
      : stream_(stream), context_(context), progress_(progress), user_(user) {}

  int32_t Load(int64_t start);

 private:
  // Reads a 10-byte header; false (stream unmoved past it) when the bytes are no header.
  bool ReadHeader(Block& block) {
    uint8_t bytes[kBlockHeader];
    stream_.Read(bytes, kBlockHeader);
    block.id = LoadLE16(bytes + 4);
    block.length = LoadLE32(bytes + 6);
    return std::memcmp(bytes, kBlockMark, sizeof(kBlockMark)) == 0;
  }
  Block ExpectHeader() {
    Block block;
    if (!ReadHeader(block)) KimFail(kKbaNoImageData);
    return block;
  }
  // Skips blocks until one with `id`; the stream is then just after its header.
  uint32_t FindBlock(uint16_t id) {
    for (;;) {
      const Block block = ExpectHeader();
      if (block.id == id) return block.length;
      SkipBytes(block.length);
    }
  }
  void SkipBytes(int64_t count) {
    if (count > Held()) KimFail(kKbaReadError);
    stream_.Skip(count);
  }
  // Bytes left in the stream from here (a stream that cannot tell answers a large value).
  int64_t Held() {
    const int64_t held = stream_.BytesAfter(stream_.Tell());
    return held < 0 ? INT64_MAX : held;
  }
  std::vector<uint8_t> Bytes(int64_t count) {
    if (count > Held()) KimFail(kKbaReadError);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream_.Read(bytes.data(), count);
    return bytes;
  }
  // A chunk's size field and the part of it above `fixed` bytes, checked.
  uint32_t ChunkSize(uint32_t fixed) {
    const uint32_t size = stream_.ReadU32();
    if (size < fixed) KimFail(kKbaNoImageData);
    return size;
  }

  void ReadAttributes(int64_t start);
  Palette ReadPalette(uint32_t length);
  Palette PaletteBefore(uint16_t stop);
  int32_t ReadComposite();
  int32_t ReadJpegComposite();
  int32_t ReadFirstLayer();
  void ReadBitmap(uint16_t depth, int32_t width, int32_t height);
  void ReadChannel(HIMAGE image, int32_t width, int32_t height);
  int32_t Guarded(int32_t (PspReader::*step)());

  CodecStream& stream_;
  tagKimLoadContext& context_;
  KimProgressCallback progress_;
  void* user_;
  Document document_;
};

void PspReader::ReadAttributes(int64_t start) {
  stream_.Skip(32);
  const uint16_t major = stream_.ReadU16();
  stream_.ReadU16();
  if (major <= 3) KimFail(kKbaUnsupported);
  stream_.SeekTo(start + kFirstBlock);
  const uint32_t length = FindBlock(kImageAttributes);
  if (length < kAttributesBytes) KimFail(kKbaNoImageData);
  document_.body = stream_.Tell() + length;
  uint8_t bytes[kAttributesBytes];
  stream_.Read(bytes, kAttributesBytes);
  document_.width = static_cast<int32_t>(LoadLE32(bytes + 4));
  document_.height = static_cast<int32_t>(LoadLE32(bytes + 8));
  document_.compression = LoadLE16(bytes + 21);
  document_.depth = LoadLE16(bytes + 23);
  document_.contents = LoadLE32(bytes + 42);
  if (document_.width <= 0 || document_.height <= 0) KimFail(kKbaNoImageData);
  if (context_.flags & KIMLOAD_FORMAT_INFO) {
    context_.formatId = kKimFormatPSP;
    constexpr uint32_t kCompressions[] = {KIM_COMPRESSION_NONE, KIM_COMPRESSION_RUN_LENGTH, KIM_COMPRESSION_ZLIB,
                                          KIM_COMPRESSION_JPEG};
    if (document_.compression < 4) context_.compression = kCompressions[document_.compression];
  }
  context_.width = document_.width;
  context_.height = document_.height;
  context_.frameCount = 1;
  if (context_.flags & KIMLOAD_SIZE) {
    double resolution = 0;
    std::memcpy(&resolution, bytes + 12, sizeof(resolution));
    context_.xResolution = context_.yResolution = resolution;
    if (bytes[20] == 1 || bytes[20] == 2) context_.resolutionUnit = bytes[20];
    context_.bitsPerPixel = document_.depth;
  }
}

// Entry count, then blue, green, red, reserved per entry; the first 256 entries are kept.
Palette PspReader::ReadPalette(uint32_t length) {
  const int64_t end = stream_.Tell() + length;
  const uint32_t chunk = ChunkSize(8);
  const uint32_t count = stream_.ReadU32();
  SkipBytes(chunk - 8);
  Palette palette = GreyPalette();
  const std::vector<uint8_t> entries = Bytes(4 * int64_t{std::min<uint32_t>(count, 256)});
  for (size_t i = 0; i < entries.size() / 4; ++i) {
    palette[i] = RGBQUAD{entries[4 * i], entries[4 * i + 1], entries[4 * i + 2], 0};
  }
  stream_.SeekTo(end);
  return palette;
}

// Skips blocks until a palette block, read (the stream then after it), or the block `stop`
// (the stream then at its header); the grey ramp when no palette comes first.
Palette PspReader::PaletteBefore(uint16_t stop) {
  for (;;) {
    const Block block = ExpectHeader();
    if (block.id == kPaletteBlock) return ReadPalette(block.length);
    if (block.id == stop) {
      stream_.Skip(-kBlockHeader);
      return GreyPalette();
    }
    SkipBytes(block.length);
  }
}

// Runs a step that may raise and answers its code, the stream and the context's size put
// back as they were.
int32_t PspReader::Guarded(int32_t (PspReader::*step)()) {
  const int64_t position = stream_.Tell();
  const int32_t width = context_.width;
  const int32_t height = context_.height;
  const int32_t code = KimRunStreamCodec([&] { return (this->*step)(); });
  context_.width = width;
  context_.height = height;
  if (code != kKbaOk || !context_.image) stream_.SeekTo(position);
  return code;
}

int32_t PspReader::ReadComposite() {
  for (;;) {
    const Block block = ExpectHeader();
    if (block.id == kCompositeBank) break;
    if (block.id == kLayerBank) return kKbaFailed;
    SkipBytes(block.length);
  }
  const uint32_t bank_chunk = ChunkSize(8);
  const uint32_t count = stream_.ReadU32();
  if (count == 0) KimFail(kKbaNoImageData);
  SkipBytes(bank_chunk - 8);
  uint32_t chosen = 0;
  uint16_t best_depth = 0;
  int64_t best_area = 0;
  bool found = false;
  for (uint32_t i = 0; i < count; ++i) {
    const Block block = ExpectHeader();
    if (block.id != kCompositeAttributes) KimFail(kKbaNoImageData);
    const int64_t end = stream_.Tell() + block.length;
    uint8_t bytes[24];
    stream_.Read(bytes, sizeof(bytes));
    if (LoadLE32(bytes) < sizeof(bytes) || block.length < sizeof(bytes)) KimFail(kKbaNoImageData);
    const int32_t width = static_cast<int32_t>(LoadLE32(bytes + 4));
    const int32_t height = static_cast<int32_t>(LoadLE32(bytes + 8));
    const uint16_t depth = LoadLE16(bytes + 12);
    const bool candidate = (context_.flags & KIMLOAD_PREVIEW) || LoadLE16(bytes + 22) == 0;
    const int64_t area = int64_t{width} * height;
    if (candidate && depth >= best_depth && area > best_area) {
      chosen = i;
      best_depth = depth;
      best_area = area;
      context_.width = width;
      context_.height = height;
      found = true;
    }
    stream_.SeekTo(end);
  }
  if (!found) return 1;
  for (uint32_t seen = 0;;) {
    const Block block = ExpectHeader();
    if (block.id == kCompositeImage || block.id == kJpegComposite) {
      if (seen++ == chosen) {
        if (block.id == kJpegComposite) return ReadJpegComposite();
        ReadBitmap(best_depth, context_.width, context_.height);
        return kKbaOk;
      }
    }
    SkipBytes(block.length);
  }
}

// The 14-byte chunk, then the JPEG stream, read from memory by the JPEG reader.
int32_t PspReader::ReadJpegComposite() {
  const uint32_t chunk = ChunkSize(14);
  const uint32_t size = stream_.ReadU32();
  if (size == 0) KimFail(kKbaReadError);
  stream_.Skip(6);
  SkipBytes(chunk - 14);
  std::vector<uint8_t> jpeg = Bytes(size);
  tagSTREAMCB memory{};
  if (!KimOpenMemoryStream(jpeg.data(), size, &memory, 0)) KimFail(kKbaOutOfMemory);
  const uint32_t flags = context_.flags;
  const int32_t result = KimLoadJPEGFromStream(&memory, &context_, progress_, user_);
  KimCloseMemoryStream(&memory);
  context_.flags = flags;
  if (context_.formatId == kKimFormatJPEG) context_.formatId = kKimFormatPSP;
  return result;
}

int32_t PspReader::ReadFirstLayer() {
  stream_.SeekTo(document_.body);
  const Palette palette = PaletteBefore(kLayerBank);
  FindBlock(kLayerBank);
  FindBlock(kLayerBlock);
  const int64_t chunk_start = stream_.Tell();
  const uint32_t chunk = stream_.ReadU32();
  const uint16_t name_length = stream_.ReadU16();
  if (chunk < 7 + uint32_t{name_length}) KimFail(kKbaNoImageData);
  SkipBytes(name_length);
  uint8_t type = 0;
  stream_.Read(&type, 1);
  if (type != 1) return kKbaFailed;
  stream_.SeekTo(chunk_start + chunk);
  ReadBitmap(document_.depth, document_.width, document_.height);
  if (KIMbpp(context_.image) <= 8) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(context_.image));
    std::copy(palette.begin(), palette.end(), table);
    KIMFillDIBColorTable(context_.image);
  }
  return kKbaOk;
}

void PspReader::ReadBitmap(uint16_t depth, int32_t width, int32_t height) {
  Block block;
  while (ReadHeader(block)) SkipBytes(block.length);
  stream_.Skip(-kBlockHeader);
  const uint32_t chunk = ChunkSize(8);
  stream_.ReadU16();
  const uint16_t channels = stream_.ReadU16();
  SkipBytes(chunk - 8);
  int image_depth = channels >= 3 ? (depth == 48 ? 48 : 24) : (depth == 16 ? 16 : 8);
  const Palette palette = channels < 3 ? PaletteBefore(kChannelBlock) : GreyPalette();
  const int32_t verdict = KimCheckImageLimit(width, height, image_depth, Held());
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(
      KimCreateImageEx(width, height, image_depth, 1, (context_.flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!image) KimFail(kKbaOutOfMemory);
  if (image_depth == 8) {
    std::copy(palette.begin(), palette.end(), KimColorTable(KIMGetBitmapInfoHeader(image.Get())));
  }
  for (int channel = 0; channel < channels; ++channel) {
    if (progress_) progress_(channel + 1, channels, user_);
    const uint32_t length = FindBlock(kChannelBlock);
    const int64_t end = stream_.Tell() + length;
    ReadChannel(image.Get(), width, height);
    stream_.SeekTo(end);
  }
  if (image_depth == 8) KIMFillDIBColorTable(image.Get());
  context_.image = image.Detach();
}

// The 16-byte chunk, then the compressed samples of one channel, placed from the top row.
void PspReader::ReadChannel(HIMAGE image, int32_t width, int32_t height) {
  const uint32_t chunk = ChunkSize(16);
  const uint32_t packed = stream_.ReadU32();
  const uint32_t unpacked = stream_.ReadU32();
  const uint16_t bitmap_type = stream_.ReadU16();
  const uint16_t channel_type = stream_.ReadU16();
  if (packed == 0 || unpacked == 0) KimFail(kKbaNoImageData);
  if (bitmap_type != 0 && bitmap_type != 5 && bitmap_type != 8) return;
  const int depth = KIMbpp(image);
  const int samples = depth >= 24 ? 3 : 1;
  const int sample_bytes = depth == 16 || depth == 48 ? 2 : 1;
  int place = 0;
  if (samples == 3) {
    if (channel_type < 1 || channel_type > 3) return;
    place = 3 - channel_type;  // red into the third sample, blue into the first
  } else if (channel_type != 0) {
    return;
  }
  SkipBytes(chunk - 16);
  const std::vector<uint8_t> source = Bytes(packed);
  const int64_t row_samples = int64_t{width} * sample_bytes;
  std::vector<uint8_t> plane(static_cast<size_t>(row_samples * height));
  const int32_t code = PspDecompress(document_.compression, source.data(), packed, plane.data(), unpacked,
                                     static_cast<int64_t>(plane.size()));
  if (code != kKbaOk) KimFail(code);
  const int64_t scan = KIMGetScanBytes(image);
  const int step = samples * sample_bytes;
  for (int64_t y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + (height - 1 - y) * scan + place * sample_bytes;
    const uint8_t* from = plane.data() + y * row_samples;
    for (int64_t x = 0; x < width; ++x) std::memcpy(row + x * step, from + x * sample_bytes, sample_bytes);
  }
}

int32_t PspReader::Load(int64_t start) {
  const int32_t width = context_.width;
  const int32_t height = context_.height;
  const uint32_t flags = context_.flags;
  if (flags == 0) return kKbaBadArgument;
  context_ = tagKimLoadContext{};
  context_.flags = flags;
  ReadAttributes(start);
  int32_t result = kKbaOk;
  if (flags & (KIMLOAD_PREVIEW | KIMLOAD_PIXELS)) {
    stream_.SeekTo(document_.body);
    const bool raster = document_.contents & kRasterLayers;
    if (!raster) context_.flags |= KIMLOAD_PREVIEW;
    if (document_.contents & kCompositesStored) {
      result = Guarded(&PspReader::ReadComposite);
      if (result != kKbaOk && raster) {
        KIMDeleteImage(context_.image);
        context_.image = 0;
        result = Guarded(&PspReader::ReadFirstLayer);
      }
    }
  }
  if (!(flags & KIMLOAD_SIZE)) {
    context_.width = width;
    context_.height = height;
  }
  if (result < 0 || !context_.image) {
    KIMDeleteImage(context_.image);
    context_.image = 0;
    return result;
  }
  if (result == kKbaOk) {
    KimImageRef held(context_.image);
    context_.image = 0;
    context_.image = KimReduceDeepImage(held, flags);
  }
  return result;
}

// The run-length form: counts above 128 repeat, others copy.
int32_t UnpackRuns(const uint8_t* source, int64_t source_size, uint8_t* out, int64_t out_size, int64_t capacity) {
  int64_t in = 0;
  int64_t at = 0;
  const auto put = [&](uint8_t value) {
    if (at < capacity) out[at] = value;
    ++at;
  };
  while (in < source_size && at < out_size) {
    const int count = source[in++];
    if (count > 128) {
      const int run = count - 128;
      if (in >= source_size || at + run > out_size) return kKbaFailed;
      const uint8_t value = source[in++];
      for (int i = 0; i < run; ++i) put(value);
    } else {
      if (in + count > source_size || at + count > out_size) return kKbaFailed;
      for (int i = 0; i < count; ++i) put(source[in++]);
    }
  }
  return kKbaOk;
}

int32_t Inflate(const uint8_t* source, int64_t source_size, uint8_t* out, int64_t capacity) {
  z_stream zip{};
  if (inflateInit(&zip) != Z_OK) return kKbaFailed;
  zip.next_in = const_cast<Bytef*>(source);
  zip.avail_in = static_cast<uInt>(std::min<int64_t>(source_size, UINT32_MAX));
  zip.next_out = out;
  zip.avail_out = static_cast<uInt>(std::min<int64_t>(capacity, UINT32_MAX));
  const int result = inflate(&zip, Z_FULL_FLUSH);
  inflateEnd(&zip);
  return result == Z_OK || result == Z_STREAM_END ? kKbaOk : kKbaFailed;
}

}  // namespace

int32_t PspDecompress(uint16_t compression, const uint8_t* source, int64_t source_size, uint8_t* out,
                      int64_t out_size, int64_t capacity) {
  capacity = std::min(capacity, out_size);
  std::fill(out, out + capacity, uint8_t{0});
  switch (compression) {
    case 0: std::memcpy(out, source, static_cast<size_t>(std::min(source_size, capacity))); return kKbaOk;
    case 1: return UnpackRuns(source, source_size, out, out_size, capacity);
    case 2: return Inflate(source, source_size, out, capacity);
    case kCompressionJpeg: return kKbaFailed;
    default: return kKbaUnsupported;
  }
}

int32_t KimLoadPSPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return PspReader(source, *context, progress, user).Load(start);
  });
}

WORD KimGetInfoPSP(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  const WORD result = KimStreamReaderFileInfo(record, path, offset, &KimLoadPSPFromStream, IDS_COMPRESSION_NONE);
  if (result != KIM_OLD_OK) return result;
  KimSetGreyPalette(*record);
  return result;
}
