// SPDX-License-Identifier: GPL-3.0-or-later
// The merged image of a layered document: channel planes one after another, each from its top
// row down, raw or PackBits with a table of compressed row lengths before the planes. Each
// channel lands in its own byte (or 16-bit slot) of the image's pixels; CMYK and Lab go
// through an interleaving buffer to the colour converters.
#include "kba/formats/psd_composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/psd_codec.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"

namespace {

PsdPlan GreyPlan(const PsdHeader& header, bool sixteen_bits) {
  const bool keep16 = sixteen_bits && header.depth == 16 && header.channels == 1;
  return {PsdLayout::kGrey, 1, keep16 ? 16 : 8, KIM_COLOUR_GREY_BLACK_ZERO};
}

// Bytes of one plane row: packed bits at depth 1, else width x depth / 8.
int64_t PlaneRowBytes(const PsdHeader& header) {
  return header.depth == 1 ? (int64_t{header.width} + 7) / 8 : int64_t{header.width} * header.depth / 8;
}

// A 32-bit float sample (big-endian) times `scale`, rounded to the nearest (ties to even) and
// held in 0 to `scale`.
uint32_t ScaledFloat(const uint8_t* bytes, float scale) {
  const uint32_t bits = LoadBE32(bytes);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  const float scaled = value * scale;
  if (!(scaled > 0)) return 0;
  if (scaled >= scale) return static_cast<uint32_t>(scale);
  return static_cast<uint32_t>(std::nearbyint(scaled));
}

// Sample x of a plane row as 8 bits: the byte, the high byte of a 16-bit sample, or a float.
uint8_t Sample8(const uint8_t* row, int64_t x, int depth) {
  if (depth == 8) return row[x];
  if (depth == 16) return row[2 * x];
  return static_cast<uint8_t>(ScaledFloat(row + 4 * x, 255.0f));
}

// Sample x of a plane row as 16 bits.
uint16_t Sample16(const uint8_t* row, int64_t x, int depth) {
  if (depth == 8) return static_cast<uint16_t>(row[x] * 257);
  if (depth == 16) return LoadBE16(row + 2 * x);
  return static_cast<uint16_t>(ScaledFloat(row + 4 * x, 65535.0f));
}

// Refuses what has no decoding: run-length planes deeper than 8 bits, raw 8-bit Lab, 24-bit
// samples, and 32-bit samples other than RGB.
void CheckDecodable(const PsdDocument& document) {
  const int depth = document.header.depth;
  const PsdLayout layout = document.plan.layout;
  if (document.runLength && depth > 8) KimFail(kKbaUnsupported);
  if (layout == PsdLayout::kLab && depth == 8 && !document.runLength) KimFail(kKbaUnsupported);
  if (depth == 24 || (depth == 32 && layout != PsdLayout::kRgb)) KimFail(kKbaUnsupported);
}

// Rows of the channel planes in file order, raw or unpacked from PackBits.
class PlaneRows {
 public:
  PlaneRows(CodecStream& stream, int64_t end, const PsdDocument& document)
      : stream_(stream), end_(end), header_(document.header), runLength_(document.runLength) {
    rowBytes_ = PlaneRowBytes(header_);
    row_.resize(static_cast<size_t>(rowBytes_));
    if (runLength_) ReadLengths(document.plan.planes);
  }

  const uint8_t* Next(int plane, int64_t row) {
    if (!runLength_) {
      stream_.Read(row_.data(), rowBytes_);
      return row_.data();
    }
    const uint32_t packed = lengths_[static_cast<size_t>(plane * int64_t{header_.height} + row)];
    // A row that claims more than twice its raw size is damaged.
    if (packed > packed_.size()) KimFail(kKbaFailed);
    stream_.Read(packed_.data(), packed);
    const int64_t filled = PsdUnpackBitsRow(packed_.data(), packed, row_.data(), rowBytes_, 1);
    std::fill(row_.begin() + filled, row_.end(), 0);
    return row_.data();
  }

 private:
  // The table gives every row of every channel; those of the planes read are kept and the
  // rest passed.
  void ReadLengths(int planes) {
    const int64_t entry = header_.large() ? 4 : 2;
    const int64_t rows = header_.height;
    const int64_t entries = int64_t{header_.channels} * rows;
    if (end_ >= 0 && entries * entry > end_ - stream_.Tell()) KimFail(kKbaReadError);
    std::vector<uint8_t> table(static_cast<size_t>(planes * rows * entry));
    stream_.Read(table.data(), static_cast<int64_t>(table.size()));
    stream_.Skip((entries - planes * rows) * entry);
    lengths_.resize(static_cast<size_t>(planes * rows));
    for (size_t i = 0; i < lengths_.size(); ++i) {
      lengths_[i] = entry == 4 ? LoadBE32(table.data() + 4 * i) : LoadBE16(table.data() + 2 * i);
    }
    packed_.resize(static_cast<size_t>(2 * rowBytes_));
  }

  CodecStream& stream_;
  int64_t end_;
  const PsdHeader& header_;
  bool runLength_;
  int64_t rowBytes_ = 0;
  std::vector<uint8_t> row_;
  std::vector<uint8_t> packed_;
  std::vector<uint32_t> lengths_;
};

// Puts plane rows into the image, or into the interleaving buffer of CMYK and Lab.
class CompositeWriter {
 public:
  CompositeWriter(HIMAGE image, const PsdDocument& document)
      : image_(image), document_(document), width_(document.header.width), height_(document.header.height) {
    const PsdLayout layout = document.plan.layout;
    if (layout == PsdLayout::kCmyk || layout == PsdLayout::kLab) {
      bufferStride_ = width_ * (layout == PsdLayout::kLab && document.header.depth == 16 ? 8 : 4);
      buffer_.assign(static_cast<size_t>(bufferStride_ * height_), 0);
    }
  }

  void Put(int plane, int64_t row, const uint8_t* samples) {
    const int depth = document_.header.depth;
    const int bits = KIMbpp(image_);
    BYTE* out = ImageRow(row);
    switch (document_.plan.layout) {
      case PsdLayout::kBitmap: std::memcpy(out, samples, static_cast<size_t>((width_ + 7) / 8)); break;
      case PsdLayout::kGrey:
      case PsdLayout::kIndexed:
        for (int64_t x = 0; x < width_; ++x) {
          if (bits == 16) {
            StoreLE16(out + 2 * x, Sample16(samples, x, depth));
          } else {
            out[x] = Sample8(samples, x, depth);
          }
        }
        break;
      case PsdLayout::kRgb:
        // The image keeps blue, green, red.
        for (int64_t x = 0; x < width_; ++x) {
          if (bits == 48) {
            StoreLE16(out + 6 * x + 2 * (2 - plane), Sample16(samples, x, depth));
          } else {
            out[3 * x + 2 - plane] = Sample8(samples, x, depth);
          }
        }
        break;
      case PsdLayout::kCmyk:
        for (int64_t x = 0; x < width_; ++x) BufferRow(row)[4 * x + plane] = Sample8(samples, x, depth);
        break;
      case PsdLayout::kLab:
        for (int64_t x = 0; x < width_; ++x) {
          if (depth == 16) {
            StoreLE16(BufferRow(row) + 6 * x + 2 * plane, Sample16(samples, x, depth));
          } else {
            BufferRow(row)[3 * x + plane] = samples[x];
          }
        }
        break;
    }
  }

  void Finish() {
    switch (document_.plan.layout) {
      case PsdLayout::kBitmap: SetBlackAndWhite(); break;
      case PsdLayout::kGrey:
        if (KIMbpp(image_) == 8) KimSetGreyRamp(image_, 256);
        break;
      case PsdLayout::kIndexed: SetPalette(); break;
      case PsdLayout::kRgb: break;
      case PsdLayout::kCmyk: ConvertCmyk(); break;
      case PsdLayout::kLab: ConvertLab(); break;
    }
  }

 private:
  // The file's top row is the image's top row; the image keeps its rows bottom-up, and the
  // interleaving buffer follows the image's order for the converters.
  BYTE* ImageRow(int64_t row) const {
    return KIMGetBits(image_) + (height_ - 1 - row) * static_cast<int64_t>(KIMGetScanBytes(image_));
  }
  uint8_t* BufferRow(int64_t row) { return buffer_.data() + (height_ - 1 - row) * bufferStride_; }

  void SetBlackAndWhite() {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image_));
    table[0] = RGBQUAD{255, 255, 255, 0};
    table[1] = RGBQUAD{0, 0, 0, 0};
    KIMFillDIBColorTable(image_);
  }

  // Entry i from red byte i, green byte 256 + i and blue byte 512 + i; a document without
  // palette gets the grey ramp.
  void SetPalette() {
    const std::vector<uint8_t>& palette = document_.palette;
    if (palette.size() < kPsdPaletteBytes) {
      KimSetGreyRamp(image_, 256);
      return;
    }
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image_));
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{palette[512 + i], palette[256 + i], palette[i], 0};
    KIMFillDIBColorTable(image_);
  }

  // Without a profile each pixel is 0.75 x (ink + black) - 127 of its stored bytes, which
  // hold 255 minus the ink; with one, the inks go through the profile.
  void ConvertCmyk() {
    const std::vector<uint8_t>& profile = document_.profile;
    if (!profile.empty()) {
      for (uint8_t& byte : buffer_) byte = static_cast<uint8_t>(255 - byte);
      if (KimCMYK2RGB(buffer_.data(), 1, image_, profile.data(), static_cast<int>(profile.size()))) return;
      for (uint8_t& byte : buffer_) byte = static_cast<uint8_t>(255 - byte);
    }
    const auto channel = [](int ink, int black) {
      const double value = 0.75 * ink + 0.75 * black - 127;
      return static_cast<BYTE>(std::clamp(static_cast<int>(value), 0, 255));
    };
    for (int64_t y = 0; y < height_; ++y) {
      const uint8_t* in = buffer_.data() + y * bufferStride_;
      BYTE* out = KIMGetBits(image_) + y * static_cast<int64_t>(KIMGetScanBytes(image_));
      for (int64_t x = 0; x < width_; ++x, in += 4, out += 3) {
        out[0] = channel(in[2], in[3]);
        out[1] = channel(in[1], in[3]);
        out[2] = channel(in[0], in[3]);
      }
    }
  }

  void ConvertLab() {
    const std::vector<uint8_t>& profile = document_.profile;
    const int lab_bits = document_.header.depth == 16 ? 48 : 24;
    if (!KimAdobeLab2RGB(buffer_.data(), lab_bits, image_, profile.empty() ? nullptr : profile.data(),
                         static_cast<int>(profile.size()))) {
      KimFail(kKbaFailed);
    }
  }

  HIMAGE image_;
  const PsdDocument& document_;
  int64_t width_;
  int64_t height_;
  int64_t bufferStride_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace

PsdPlan PlanPsdComposite(const PsdHeader& header, bool sixteen_bits) {
  const bool deep = header.depth >= 8;
  const bool wide = sixteen_bits && header.depth >= 16;
  const int channels = header.channels;
  switch (header.mode) {
    case kPsdModeBitmap:
      if (header.depth == 1 && channels >= 1) return {PsdLayout::kBitmap, 1, 1, KIM_COLOUR_UNKNOWN};
      break;
    case kPsdModeGrey:
    case kPsdModeDuotone:
      if (deep && channels >= 1) return GreyPlan(header, sixteen_bits);
      break;
    case kPsdModeIndexed:
      if (header.depth == 8 && channels >= 1) return {PsdLayout::kIndexed, 1, 8, KIM_COLOUR_INDEXED};
      break;
    case kPsdModeRgb:
      if (deep && channels >= 3) return {PsdLayout::kRgb, 3, wide ? 48 : 24, KIM_COLOUR_RGB};
      break;
    case kPsdModeCmyk:
      if (deep && channels >= 4) return {PsdLayout::kCmyk, 4, 24, KIM_COLOUR_CMYK};
      break;
    case kPsdModeMultichannel:
      if (deep && channels >= 3) return {PsdLayout::kRgb, 3, wide ? 48 : 24, KIM_COLOUR_UNKNOWN};
      if (deep && channels >= 1) return {PsdLayout::kGrey, 1, 8, KIM_COLOUR_GREY_BLACK_ZERO};
      break;
    case kPsdModeLab:
      if (deep && channels >= 3) {
        const bool keep16 = sixteen_bits && header.depth == 16 && channels == 3;
        return {PsdLayout::kLab, 3, keep16 ? 48 : 24, KIM_COLOUR_CIE_LAB};
      }
      break;
    default: break;
  }
  KimFail(kKbaUnsupported);
}

HIMAGE DecodePsdComposite(CodecStream& stream, int64_t end, const PsdDocument& document, uint32_t flags) {
  CheckDecodable(document);
  const PsdHeader& header = document.header;
  const int bits = document.plan.imageBits;
  const int32_t verdict =
      KimCheckImageLimit(header.width, header.height, bits, end < 0 ? -1 : std::max<int64_t>(0, end - stream.Tell()));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(KimCreateImageEx(static_cast<int>(header.width), static_cast<int>(header.height), bits, 0,
                                     (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!image) KimFail(kKbaOutOfMemory);
  PlaneRows rows(stream, end, document);
  CompositeWriter writer(image.Get(), document);
  for (int plane = 0; plane < document.plan.planes; ++plane) {
    for (int64_t row = 0; row < header.height; ++row) writer.Put(plane, row, rows.Next(plane, row));
  }
  writer.Finish();
  return image.Detach();
}

int64_t PsdUnpackBitsRow(const uint8_t* packed, int64_t packed_size, uint8_t* out, int64_t count, int step) {
  int64_t in = 0;
  int64_t done = 0;
  while (in < packed_size && done < count) {
    const auto header = static_cast<int8_t>(packed[in++]);
    if (header >= 0) {
      const int64_t copy = std::min<int64_t>({header + 1, packed_size - in, count - done});
      for (int64_t i = 0; i < copy; ++i) out[(done + i) * step] = packed[in + i];
      in += header + 1;
      done += copy;
    } else if (header != -128) {
      if (in >= packed_size) break;
      const int64_t repeat = std::min<int64_t>(1 - header, count - done);
      for (int64_t i = 0; i < repeat; ++i) out[(done + i) * step] = packed[in];
      ++in;
      done += repeat;
    }
  }
  return done;
}
