// SPDX-License-Identifier: GPL-3.0-or-later
// The FLIC animation decoder: the file header, frames and their chunks (palettes, byte runs,
// byte and word deltas, black and uncompressed frames). Every frame is read whole and decoded
// from memory; sizes below their headers, and data that ends early, end the frame.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim_flic.h"
#include "kba/kim_streams.h"

namespace {

constexpr uint16_t kMagicFli = 0xAF11;
constexpr uint16_t kMagicFlc = 0xAF12;
constexpr int32_t kFileHeaderBytes = 128;
constexpr uint32_t kFrameHeaderBytes = 16;
constexpr uint32_t kChunkHeaderBytes = 6;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint16_t kPrefixType = 0xF100;
constexpr int32_t kDefaultSpeed = 20;

enum ChunkType : uint16_t {
  kColour256 = 4,
  kDeltaFlc = 7,
  kColour64 = 11,
  kDeltaFli = 12,
  kBlack = 13,
  kByteRun = 15,
  kCopy = 16,
};


// Reads a chunk's data; past its end every read gives 0 and `ended` is set.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() {
    if (at_ >= size_) {
      ended_ = true;
      return 0;
    }
    return data_[at_++];
  }
  uint16_t U16() {
    const uint8_t low = U8();
    return static_cast<uint16_t>(low | U8() << 8);
  }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  bool ended() const { return ended_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool ended_ = false;
};

// The frame buffer, written only inside its rows.
class Frame {
 public:
  explicit Frame(FLICFile& flic) : pixels_(flic.frameBuffer), width_(flic.width), height_(flic.height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  void Put(int line, int x, uint8_t value) {
    if (line >= 0 && line < height_ && x >= 0 && x < width_) pixels_[static_cast<size_t>(line) * width_ + x] = value;
  }
  void Clear() { std::memset(pixels_, 0, static_cast<size_t>(width_) * height_); }

 private:
  uint8_t* pixels_;
  int width_;
  int height_;
};

// Colour packets: entries skipped, then a run of red, green, blue triples (0 entries = 256).
void DecodeColours(Cursor& in, FLICFile& flic, int shift) {
  int packets = in.U16();
  if (packets == 0) packets = 0x10000;
  int entry = 0;
  for (; packets > 0 && !in.ended(); --packets) {
    entry += in.U8();
    int count = in.U8();
    if (count == 0) count = 256;
    for (; count > 0; --count, ++entry) {
      if (entry > 255) return;
      for (int c = 0; c < 3; ++c) flic.palette[3 * entry + c] = static_cast<uint8_t>(in.U8() << shift);
      if (in.ended()) return;
    }
  }
  flic.paletteChanged = 1;
}

// Byte runs: every line is filled by packets of a repeated byte (positive count) or of copied
// bytes (negative count) until it is full; the line's packet count byte is passed over.
void DecodeByteRun(Cursor& in, Frame& frame) {
  for (int line = 0; line < frame.height() && !in.ended(); ++line) {
    in.U8();
    for (int x = 0; x < frame.width() && !in.ended();) {
      const int count = in.S8();
      if (count > 0) {
        const uint8_t value = in.U8();
        for (int i = 0; i < count && x < frame.width(); ++i) frame.Put(line, x++, value);
      } else if (count < 0) {
        for (int i = 0; i < -count && x < frame.width(); ++i) frame.Put(line, x++, in.U8());
      } else {
        break;
      }
    }
  }
}

// Byte deltas: from a first line, a number of lines of packets with a column skip before each;
// a positive count copies bytes, a negative one repeats a byte.
void DecodeDeltaFli(Cursor& in, Frame& frame) {
  int line = in.U16();
  const int lines = in.U16();
  for (int n = 0; n < lines && !in.ended(); ++n, ++line) {
    int x = 0;
    for (int packets = in.U8(); packets > 0 && !in.ended(); --packets) {
      x += in.U8();
      const int count = in.S8();
      if (count > 0) {
        for (int i = 0; i < count; ++i) frame.Put(line, x++, in.U8());
      } else {
        const uint8_t value = in.U8();
        for (int i = 0; i < -count; ++i) frame.Put(line, x++, value);
      }
    }
  }
}

// Word deltas: per coded line, words that skip lines or set the line's last pixel, then a
// packet count; packets skip columns and copy (positive) or repeat (negative) pixel pairs.
void DecodeDeltaFlc(Cursor& in, Frame& frame) {
  int line = 0;
  for (int lines = in.U16(); lines > 0 && !in.ended() && line < frame.height(); --lines, ++line) {
    uint16_t word = in.U16();
    while (!in.ended() && (word & 0x8000)) {
      if (word & 0x4000) {
        line += -static_cast<int16_t>(word);
      } else {
        frame.Put(line, frame.width() - 1, static_cast<uint8_t>(word));
      }
      word = in.U16();
    }
    int x = 0;
    for (int packets = word; packets > 0 && !in.ended(); --packets) {
      x += in.U8();
      const int count = in.S8();
      if (count > 0) {
        for (int i = 0; i < 2 * count; ++i) frame.Put(line, x++, in.U8());
      } else {
        const uint8_t first = in.U8();
        const uint8_t second = in.U8();
        for (int i = 0; i < -count; ++i) {
          frame.Put(line, x++, first);
          frame.Put(line, x++, second);
        }
      }
    }
  }
}

void DecodeCopy(Cursor& in, Frame& frame) {
  for (int line = 0; line < frame.height(); ++line) {
    for (int x = 0; x < frame.width(); ++x) frame.Put(line, x, in.U8());
  }
}

void DecodeChunk(uint16_t type, Cursor& in, FLICFile& flic) {
  Frame frame(flic);
  switch (type) {
    case kColour256: DecodeColours(in, flic, 0); break;
    case kColour64: DecodeColours(in, flic, 2); break;
    case kDeltaFlc: DecodeDeltaFlc(in, frame); break;
    case kDeltaFli: DecodeDeltaFli(in, frame); break;
    case kBlack: frame.Clear(); break;
    case kByteRun: DecodeByteRun(in, frame); break;
    case kCopy: DecodeCopy(in, frame); break;
    default: break;
  }
}

// Reads `count` bytes at `offset`; false when the file ends first.
bool ReadAt(FILE* file, int64_t offset, void* buffer, size_t count) {
  return offset >= 0 && offset <= INT32_MAX && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(buffer, 1, count, file) == count;
}

// Reads the file header into the handle; 0, 1 for a file that is not a FLIC, 2 for a depth
// other than 8.
int ReadFileHeader(FLICFile& flic) {
  uint8_t header[kFileHeaderBytes];
  if (!ReadAt(flic.file, 0, header, sizeof header)) return 1;
  const uint16_t magic = LoadLE16(header + 4);
  if (magic != kMagicFli && magic != kMagicFlc) return 1;
  const uint16_t depth = LoadLE16(header + 12);
  if (depth != 8 && depth != 0) return 2;
  flic.frameCount = LoadLE16(header + 6);
  flic.width = LoadLE16(header + 8);
  flic.height = LoadLE16(header + 10);
  const uint32_t speed = LoadLE32(header + 16);
  flic.speed = static_cast<int32_t>(std::min<uint32_t>(magic == kMagicFli ? speed * 1000u / 70u : speed, INT32_MAX));
  if (flic.speed == 0) flic.speed = kDefaultSpeed;
  const uint32_t first = magic == kMagicFlc ? LoadLE32(header + 80) : 0;
  flic.nextFrameOffset = first >= kFileHeaderBytes && first <= INT32_MAX ? static_cast<int32_t>(first) : kFileHeaderBytes;
  flic.loopFrameOffset = flic.nextFrameOffset;
  flic.currentFrame = 0;
  flic.paletteChanged = 1;
  return 0;
}

// Decodes the chunks of a frame read whole; false when the frame's data ended early.
bool DecodeFrame(const std::vector<uint8_t>& data, uint16_t chunks, FLICFile& flic) {
  size_t at = 0;
  for (uint16_t c = 0; c < chunks; ++c) {
    if (data.size() - at < kChunkHeaderBytes) return false;
    const uint32_t size = LoadLE32(&data[at]);
    const uint16_t type = LoadLE16(&data[at + 4]);
    if (size < kChunkHeaderBytes) return false;
    const size_t end = std::min<size_t>(data.size(), at + size);
    Cursor in(&data[at + kChunkHeaderBytes], end - at - kChunkHeaderBytes);
    DecodeChunk(type, in, flic);
    if (end - at < size) return false;
    at = end;
  }
  return true;
}

void Release(FLICFile* flic) {
  if (!flic) return;
  if (flic->file) std::fclose(flic->file);
  delete[] flic->frameBuffer;
  delete[] flic->palette;
  delete flic;
}

}  // namespace

int FLICFileOpen(FLICFile** out, const char* path) {
  if (!out) return -1;
  *out = nullptr;
  if (!path) return -1;
  auto* flic = new (std::nothrow) FLICFile{};
  if (!flic) return -1;
  flic->file = KimFOpen(path, "rb");
  if (!flic->file) {
    Release(flic);
    return -1;
  }
  const int header = ReadFileHeader(*flic);
  if (header != 0) {
    Release(flic);
    return header;
  }
  // A frame the file is far too small to describe is not allocated.
  if (flic->width == 0 || flic->height == 0 ||
      KimCheckImageLimit(flic->width, flic->height, 8, KimOlderFileLength(flic->file)) != 0) {
    Release(flic);
    return 1;
  }
  flic->frameBuffer = new (std::nothrow) uint8_t[static_cast<size_t>(flic->width) * flic->height]();
  flic->palette = new (std::nothrow) uint8_t[768]();
  if (!flic->frameBuffer || !flic->palette) {
    Release(flic);
    return -1;
  }
  *out = flic;
  return 0;
}

int FLICFileRelease(FLICFile* flic) {
  Release(flic);
  return 0;
}

int FLICStreamGetNextFrame(FLICFile* flic) {
  if (!flic || !flic->file) return -1;
  flic->paletteChanged = 0;
  uint8_t header[kFrameHeaderBytes];
  for (;;) {
    if (!ReadAt(flic->file, flic->nextFrameOffset, header, sizeof header)) return 1;
    const uint32_t size = LoadLE32(header);
    // A frame smaller than its header would be read again and again.
    if (size < kFrameHeaderBytes || static_cast<int64_t>(flic->nextFrameOffset) + size > INT32_MAX) return 1;
    const uint16_t type = LoadLE16(header + 4);
    if (type == kPrefixType) {
      flic->nextFrameOffset += static_cast<int32_t>(size);
      continue;
    }
    if (type != kFrameType) return 1;
    const size_t claimed = size - kFrameHeaderBytes;
    std::vector<uint8_t> data(KimBytesLeft(flic->file, claimed));
    const size_t got = std::fread(data.data(), 1, data.size(), flic->file);
    data.resize(got);
    const bool whole = DecodeFrame(data, LoadLE16(header + 6), *flic) && got == claimed;
    if (!whole) return 1;
    flic->nextFrameOffset += static_cast<int32_t>(size);
    break;
  }
  ++flic->currentFrame;
  if (flic->currentFrame == 1) flic->loopFrameOffset = flic->nextFrameOffset;
  if (flic->currentFrame > flic->frameCount) {
    // The ring frame turned the last frame back into the first: go on with the second.
    flic->currentFrame = 1;
    flic->nextFrameOffset = flic->loopFrameOffset;
  }
  return 0;
}

int FLICStreamFillImage8(FLICFile* flic, HIMAGE image, int palette_if_changed) {
  if (!flic || !image || KIMbpp(image) != 8 || KIMWidth(image) != flic->width || KIMHeight(image) != flic->height) {
    return -1;
  }
  const int64_t stride = KIMGetScanBytes(image);
  for (int row = 0; row < flic->height; ++row) {
    std::memcpy(KIMGetBits(image) + (flic->height - 1 - row) * stride,
                flic->frameBuffer + static_cast<size_t>(row) * flic->width, flic->width);
  }
  if (palette_if_changed && !flic->paletteChanged) return 0;
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{flic->palette[3 * i + 2], flic->palette[3 * i + 1], flic->palette[3 * i], 0};
  KIMFillDIBColorTable(image);
  return 0;
}

int FLICStreamSetCurFrame(FLICFile* flic, int) {
  if (flic && flic->file) ReadFileHeader(*flic);
  return 0;
}
