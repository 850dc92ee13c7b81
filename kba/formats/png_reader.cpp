// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG stream reader. libpng parses, checks and inflates; the reader chooses the
// transformations that give the bitmap core's layouts (bottom-up rows, blue-green-red,
// little-endian 16-bit samples, grey and palette samples of 2 and 4 bits one to a byte),
// keeps transparency as one colour key or a separate alpha mask, and flattens it onto white
// unless the caller keeps it.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/png_header.h"
#include "kba/formats/png_libpng.h"
#include "kba/formats/png_xmp.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_png.h"
#include "kba/metadata/xmp_packet.h"

namespace {

enum class KeyKind { kNone, kIndex, kColour };

// How the image data is turned into the image: libpng's transformations and the image depth.
struct DecodePlan {
  int depth = 0;              // bits per pixel of the image
  bool keep16 = false;        // 16-bit samples stay (and are swapped to little-endian)
  bool unpack = false;        // 2- and 4-bit samples one to a byte
  bool expand = false;        // palette to colour, or 16-bit grey with a tRNS level to grey and alpha
  bool transToAlpha = false;  // tRNS becomes an alpha channel
  KeyKind key = KeyKind::kNone;
  tagKimTransparentKey keyRecord{};
};

// What libpng reports once the transformations are set; plain data, filled in a guarded step.
struct RowLayout {
  int passes = 1;
  size_t rowBytes = 0;
  int channels = 0;
  int bitDepth = 0;
};

tagKimTransparentKey IndexKey(int index) { return tagKimTransparentKey{0, 0, index, 0, 1, 0, 0}; }
// A colour key carries red, green and blue in its first three words, matched exactly.
tagKimTransparentKey ColourKey(int red, int green, int blue) {
  return tagKimTransparentKey{red, green, blue, 0, 0, 0, 0};
}

// A palette whose tRNS gives one alpha value belongs to entry 0: fully transparent, it is a
// colour key; fully opaque, it changes nothing; anything between needs an alpha channel.
void PlanPaletteTransparency(const PngHeader& header, DecodePlan& plan) {
  if (header.transCount == 1 && header.transAlpha[0] == 255) return;
  if (header.transCount == 1 && header.transAlpha[0] == 0) {
    plan.key = KeyKind::kIndex;
    plan.keyRecord = IndexKey(0);
    return;
  }
  plan.expand = true;
  plan.transToAlpha = true;
  plan.unpack = false;
  plan.depth = 24;
}

void PlanTransparency(const PngHeader& header, DecodePlan& plan) {
  const png_uint_16 largest = static_cast<png_uint_16>((1u << std::min(header.bitDepth, 16)) - 1);
  const png_color_16& colour = header.transColour;
  switch (header.colourType) {
    case PNG_COLOR_TYPE_GRAY:
      if (header.bitDepth == 16) {
        plan.expand = true;
        plan.transToAlpha = true;
      } else if (colour.gray <= largest) {
        plan.key = KeyKind::kIndex;
        plan.keyRecord = IndexKey(colour.gray);
      }
      return;
    case PNG_COLOR_TYPE_RGB:
      if (header.bitDepth == 16) {
        plan.transToAlpha = true;
      } else if (colour.red <= largest && colour.green <= largest && colour.blue <= largest) {
        plan.key = KeyKind::kColour;
        plan.keyRecord = ColourKey(colour.red, colour.green, colour.blue);
      }
      return;
    case PNG_COLOR_TYPE_PALETTE:
      PlanPaletteTransparency(header, plan);
      return;
    default:
      return;
  }
}

DecodePlan ChoosePlan(const PngHeader& header, uint32_t flags) {
  DecodePlan plan;
  const int type = header.colourType;
  const bool grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
  plan.keep16 = (flags & KIMLOAD_16BIT) && header.bitDepth == 16 && type != PNG_COLOR_TYPE_PALETTE;
  plan.unpack = (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_PALETTE) &&
                (header.bitDepth == 2 || header.bitDepth == 4);
  if (grey || type == PNG_COLOR_TYPE_PALETTE) plan.depth = header.bitDepth == 1 ? 1 : plan.keep16 ? 16 : 8;
  else plan.depth = plan.keep16 ? 48 : 24;
  if (header.transCount > 0) PlanTransparency(header, plan);
  return plan;
}

void SetTransformations(png_structp png, png_infop info, const PngHeader& header, const DecodePlan& plan,
                        RowLayout& layout) {
  if (header.bitDepth == 16 && !plan.keep16) png_set_strip_16(png);
  png_set_bgr(png);
  if (plan.unpack) png_set_packing(png);
  if (plan.expand) png_set_expand(png);
  if (plan.transToAlpha) png_set_tRNS_to_alpha(png);
  if (plan.keep16) png_set_swap(png);
  layout.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout.rowBytes = png_get_rowbytes(png, info);
  layout.channels = png_get_channels(png, info);
  layout.bitDepth = png_get_bit_depth(png, info);
}

void FillGreyRamp(RGBQUAD* table, int entries) {
  const int step = 255 / (entries - 1);
  for (int i = 0; i < entries; ++i) {
    const BYTE level = static_cast<BYTE>(i * step);
    table[i] = RGBQUAD{level, level, level, 0};
  }
}

void FillColourTable(HIMAGE image, const PngHeader& header, int depth) {
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  if (header.colourType != PNG_COLOR_TYPE_PALETTE) {
    FillGreyRamp(table, 1 << std::min(header.bitDepth, 8));
    return;
  }
  const int entries = 1 << depth;
  for (int i = 0; i < entries; ++i) {
    const png_color entry = i < header.paletteEntries ? header.palette[i] : png_color{0, 0, 0};
    table[i] = RGBQUAD{entry.blue, entry.green, entry.red, 0};
  }
}

// Copies the colour of each pixel of the work buffer into the image and its alpha into the
// mask: a whole 16-bit sample into a 16-bit mask, the high byte of a 16-bit sample or the 8-bit
// sample into an 8-bit mask.
void SplitAlpha(const std::vector<BYTE>& rows, const RowLayout& layout, HIMAGE image, HIMAGE mask) {
  const int sample = layout.bitDepth / 8;
  const int pixel = layout.channels * sample;
  const int colour = pixel - sample;
  const bool wide_mask = KIMbpp(mask) == 16;
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  for (int64_t y = 0; y < height; ++y) {
    const BYTE* source = rows.data() + y * layout.rowBytes;
    BYTE* target = KIMGetBits(image) + y * KIMGetScanBytes(image);
    BYTE* alpha = KIMGetBits(mask) + y * KIMGetScanBytes(mask);
    for (int64_t x = 0; x < width; ++x, source += pixel, target += colour) {
      std::memcpy(target, source, static_cast<size_t>(colour));
      if (wide_mask) std::memcpy(alpha + 2 * x, source + colour, 2);
      else alpha[x] = source[pixel - 1];
    }
  }
}

// Reads the text chunks before the image data for the first XMP packet.
void TakeXmp(const PngHeader& header, tagKimLoadContext& context) {
  for (int i = 0; i < header.textCount; ++i) {
    const png_text& text = header.texts[i];
    if (!text.key || !text.text || strcasecmp(text.key, kPngXmpKeyword) != 0) continue;
    const size_t length = text.itxt_length ? text.itxt_length : text.text_length ? text.text_length
                                                                                  : std::strlen(text.text);
    context.xmp = CXMPPacket::Create(reinterpret_cast<const BYTE*>(text.text), static_cast<int32_t>(length)).release();
    return;
  }
}

void ReportHeader(const PngHeader& header, tagKimLoadContext& context) {
  const int type = header.colourType;
  context.formatId = kKimFormatPNG;
  context.width = static_cast<int32_t>(header.width);
  context.height = static_cast<int32_t>(header.height);
  const bool metric = header.hasPhys && header.physUnit == PNG_RESOLUTION_METER;
  context.xResolution = metric ? header.xPixelsPerUnit : 0;
  context.yResolution = metric ? header.yPixelsPerUnit : 0;
  context.resolutionUnit = 3;
  context.bitsPerPixel = header.PixelDepth();
  context.frameCount = 1;
  context.compression = KIM_COMPRESSION_ZLIB;
  context.quality = 0;
  context.colourKind = type == PNG_COLOR_TYPE_PALETTE ? KIM_COLOUR_INDEXED
                       : (type & PNG_COLOR_MASK_COLOR) ? KIM_COLOUR_RGB
                                                       : KIM_COLOUR_GREY_BLACK_ZERO;
  context.formatFlags = 0;
  if (type & PNG_COLOR_MASK_ALPHA) context.formatFlags |= KIM_FORMATFLAG_GIF_ICO_PNG_ALPHA;
  if (header.interlace != PNG_INTERLACE_NONE) context.formatFlags |= KIM_FORMATFLAG_INTERLACED_PNG;
}

// One decoding of the image data after the header was read.
class PngDecoder {
 public:
  PngDecoder(CodecStream& stream, const PngStructs& structs, const PngHeader& header, uint32_t flags)
      : stream_(stream), structs_(structs), header_(header), flags_(flags), plan_(ChoosePlan(header, flags)) {}

  // The decoded image, flattened unless the caller keeps transparency; raises the codes of
  // the stream reader.
  HIMAGE Decode(KimProgressCallback progress, void* user) {
    // Image data that the rest of the stream cannot hold is refused before any pixels are made.
    if (!PngDataCanFit(header_, stream_.BytesAfter(stream_.Tell()))) KimFail(kKbaNoImageData);
    auto transform = [this] { SetTransformations(png(), structs_.info(), header_, plan_, layout_); };
    if (!PngGuarded(png(), transform)) KimFail(kKbaNoImageData);
    if (FlattensRows()) return DecodeFlattened(progress, user);
    const bool alpha_rows = layout_.channels == 2 || layout_.channels == 4;
    KimImageRef image(CreateImage());
    if (!alpha_rows && static_cast<int64_t>(layout_.rowBytes) > KIMGetScanBytes(image.Get())) KimFail(kKbaCodecFailure);
    std::vector<BYTE> work;
    if (alpha_rows) work = WorkBuffer();
    // Bottom-up rows: the image's own, or the work buffer's in the same order.
    BYTE* bottom = alpha_rows ? work.data() : KIMGetBits(image.Get());
    const int64_t stride = alpha_rows ? static_cast<int64_t>(layout_.rowBytes) : KIMGetScanBytes(image.Get());
    PngRowReading reading{png(), bottom + (static_cast<int64_t>(header_.height) - 1) * stride, -stride,
                          header_.height, layout_.passes, progress, user, false};
    auto read = [&reading] { PngReadPasses(reading); };
    if (!PngGuarded(png(), read)) KimFail(kKbaNoImageData);
    if (reading.cancelled) KimFail(kKbaCancelled);
    if (alpha_rows) AttachAlpha(image.Get(), work);
    ReadEnd();
    if (plan_.depth < 24) KIMFillDIBColorTable(image.Get());
    return Finish(image);
  }

 private:
  png_structp png() const { return structs_.png(); }

  // Rows of 8-bit samples with alpha, read in one pass, for a caller that does not keep
  // transparency: each row is composed onto white as it is read, so neither the rows with
  // alpha nor an alpha mask are kept whole.
  bool FlattensRows() const {
    return !(flags_ & KIMLOAD_KEEP_ALPHA) && plan_.key == KeyKind::kNone && layout_.passes == 1 &&
           layout_.bitDepth == 8 && (layout_.channels == 2 || layout_.channels == 4);
  }

  HIMAGE DecodeFlattened(KimProgressCallback progress, void* user) {
    const int width = static_cast<int>(header_.width);
    const int height = static_cast<int>(header_.height);
    const int32_t verdict = KimCheckImageLimit(width, height, 24, stream_.BytesAfter(stream_.Tell()));
    if (verdict != kKbaOk) KimFail(verdict);
    KimImageRef image(KimCreateImageEx(width, height, 24, 0, PlainMemory()));
    if (!image) KimFail(kKbaOutOfMemory);
    if (static_cast<int64_t>(layout_.rowBytes) < static_cast<int64_t>(layout_.channels) * width) {
      KimFail(kKbaCodecFailure);
    }
    std::vector<BYTE> row(layout_.rowBytes);
    BYTE* const bottom = KIMGetBits(image.Get());
    const int64_t stride = KIMGetScanBytes(image.Get());
    PngRowReading reading{png(), row.data(), 0, header_.height, 1, progress, user, false};
    reading.row_read = [&](png_uint_32 y) {
      FlattenAlphaRowOnColor(row.data(), layout_.channels, width, RGB(255, 255, 255), bottom + (height - 1 - y) * stride);
    };
    auto read = [&reading] { PngReadPasses(reading); };
    if (!PngGuarded(png(), read)) KimFail(kKbaNoImageData);
    if (reading.cancelled) KimFail(kKbaCancelled);
    ReadEnd();
    return image.Detach();
  }

  // A keyed image is a DIB section whatever the caller asked for; when that fails it is made
  // like any other.
  HIMAGE CreateImage() const {
    const int width = static_cast<int>(header_.width);
    const int height = static_cast<int>(header_.height);
    const int32_t verdict = KimCheckImageLimit(width, height, plan_.depth, stream_.BytesAfter(stream_.Tell()));
    if (verdict != kKbaOk) KimFail(verdict);
    HIMAGE image = 0;
    if (plan_.key != KeyKind::kNone) {
      image = KIMCreateImageFast(width, height, static_cast<WORD>(plan_.depth), 0, nullptr);
    }
    if (!image) image = KimCreateImageEx(width, height, plan_.depth, 0, PlainMemory());
    if (!image) KimFail(kKbaOutOfMemory);
    if (plan_.depth <= 8) FillColourTable(image, header_, plan_.depth);
    if (plan_.key != KeyKind::kNone) KIMSetImageTransparent(image, &plan_.keyRecord, 1);
    return image;
  }

  int PlainMemory() const { return (flags_ & KIMLOAD_PLAIN_MEMORY) ? 1 : 0; }

  std::vector<BYTE> WorkBuffer() const {
    const int64_t bytes = static_cast<int64_t>(layout_.rowBytes) * header_.height;
    if (bytes > kKimMaxPixelBytes) KimFail(kKbaOutOfMemory);
    return std::vector<BYTE>(static_cast<size_t>(bytes), 0);
  }

  void AttachAlpha(HIMAGE image, const std::vector<BYTE>& work) const {
    const int64_t colour_bytes = static_cast<int64_t>(layout_.channels - 1) * (layout_.bitDepth / 8);
    if (colour_bytes * header_.width > KIMGetScanBytes(image)) KimFail(kKbaCodecFailure);
    const bool wide = layout_.bitDepth == 16 && KimHasAllFlags(flags_, KIMLOAD_16BIT | KIMLOAD_KEEP_ALPHA);
    KimImageRef mask(KimCreateImageEx(KIMWidth(image), KIMHeight(image), wide ? 16 : 8, 0, PlainMemory()));
    if (!mask) KimFail(kKbaOutOfMemory);
    SplitAlpha(work, layout_, image, mask.Get());
    KimInitAlphaPalette(mask.Get());
    if (KIMSetImageTransparentEx(image, mask.Get())) mask.Detach();
  }

  // The chunks after the image data are read only when the stream goes on past it; a file
  // that ends right after its image data is taken as it is.
  void ReadEnd() {
    const int64_t here = stream_.Tell();
    uint8_t peek[8];
    tagSTREAMCB& raw = stream_.raw();
    const bool more = here >= 0 && raw.read && raw.read(&raw, peek, sizeof peek) == static_cast<int32_t>(sizeof peek);
    if (here >= 0) stream_.SeekTo(here);
    if (!more) return;
    auto end = [this] { png_read_end(png(), nullptr); };
    if (!PngGuarded(png(), end)) KimFail(kKbaNoImageData);
  }

  HIMAGE Finish(KimImageRef& image) const {
    const bool transparent = KIMGetImageTransparentImageEx(image.Get()) != 0 || plan_.key != KeyKind::kNone;
    if (!transparent || (flags_ & KIMLOAD_KEEP_ALPHA)) return image.Detach();
    const HIMAGE flat = FlattenImageTransparency(image.Get(), RGB(255, 255, 255));
    if (!flat) KimFail(kKbaOutOfMemory);
    return flat;
  }

  CodecStream& stream_;
  const PngStructs& structs_;
  const PngHeader& header_;
  uint32_t flags_;
  DecodePlan plan_;
  RowLayout layout_;
};

constexpr int32_t kIccStateKnown = 3;

int32_t ReadPng(CodecStream& source, tagKimLoadContext& context, KimProgressCallback progress, void* user) {
  PngStructs structs(PngStructs::Kind::kRead);
  if (!structs.png()) return kKbaWrongFormat;
  if (!structs.CreateInfo()) return kKbaNoImageData;
  PngHeader header;
  auto read_info = [&] {
    PngReadFromStream(structs.png(), &source.raw());
    ReadPngHeader(structs.png(), structs.info(), header);
  };
  if (!PngGuarded(structs.png(), read_info)) return kKbaNoImageData;
  ReportHeader(header, context);
  if (KimHasAllFlags(context.flags, KIMLOAD_METADATA)) {
    TakeXmp(header, context);
    context.iccState = header.profile.empty() ? 0 : kIccStateKnown;
  }
  KimCodecNameProfile(context, header.profile);
  if (!(context.flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW))) return kKbaOk;
  PngDecoder decoder(source, structs, header, context.flags);
  context.image = decoder.Decode(progress, user);
  KimCodecAttachProfile(context.image, header.profile);
  KimCodecConvertLoadedImage(context);
  return kKbaOk;
}

}  // namespace

int32_t KimLoadPNGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context,
                            [&](CodecStream& source, int64_t) { return ReadPng(source, *context, progress, user); });
}
