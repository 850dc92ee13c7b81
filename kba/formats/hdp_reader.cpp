// SPDX-License-Identifier: GPL-3.0-or-later
// The HD Photo reader: the container walk of the shared load sequence, jxrlib's decoding of
// whole rows (at a quarter of the size for small previews of large files) and the conversion
// of those rows into 8-, 16-, 24- or 48-bit images. Alpha channels are dropped.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/jxr_container.h"
#include "kba/formats/jxr_converters.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/res/resource_ids.h"

namespace {

// The largest screen of a screen preview, and the size of a VGA preview.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kVgaWidth = 800;
constexpr int kVgaHeight = 600;

enum class RowRule {
  kCopy,         // 8-bit grey and colour rows as they are
  kDropAlpha8,   // the first three bytes of each pixel
  kCmyk8,        // the first four bytes of each pixel, then CMYK to RGB
  kGrey16,
  kRgb16,        // the first three words of each pixel
  kCmyk16,       // the high bytes of the first four words, then CMYK to RGB
  kFixed16,
  kHalf,
  kFixed32,
  kFloat,
  k555,
  k565,
  k101010,
};

// The rows the decoder writes (B bits per pixel, 0: none) and what becomes of them.
struct RowPlan {
  int bufferBits = 0;
  int resultDepth = 0;
  RowRule rule = RowRule::kCopy;
};

RowPlan PlanRows(const JxrPixelFormat& format, bool sixteen) {
  const int n = format.channels;
  const bool rgb_alpha = format.rows.colour == JxrColour::kRgb && format.alpha;
  const bool other_four = format.rows.colour == JxrColour::kCmyk || format.rows.colour == JxrColour::kChannels;
  switch (format.rows.depth) {
    case JxrDepth::k8:
      if (format.rows.colour == JxrColour::kRgbe) return {};
      if (n == 1) return {8, 8, RowRule::kCopy};
      if (n == 3) return {24, 24, RowRule::kCopy};
      if (n == 4 && rgb_alpha) return {32, 24, RowRule::kDropAlpha8};
      if (n == 4 && other_four) return {32, 24, RowRule::kCmyk8};
      if (n == 5 && other_four) return {40, 24, RowRule::kCmyk8};
      return {};
    case JxrDepth::k16:
      if (n == 1) return {16, sixteen ? 16 : 8, RowRule::kGrey16};
      if (n == 3) return {48, sixteen ? 48 : 24, RowRule::kRgb16};
      if (n == 4 && rgb_alpha) return {64, sixteen ? 48 : 24, RowRule::kRgb16};
      if (n == 4 && other_four) return {64, 24, RowRule::kCmyk16};
      if (n == 5 && other_four) return {80, 24, RowRule::kCmyk16};
      return {};
    // Packed pixels are delivered as they are coded: 16 bits for 5-5-5 and 5-6-5.
    case JxrDepth::k555: return {16, 24, RowRule::k555};
    case JxrDepth::k565: return {16, 24, RowRule::k565};
    case JxrDepth::k101010: return {32, 24, RowRule::k101010};
    case JxrDepth::k16Fixed:
      return n == 3 ? RowPlan{48, sixteen ? 48 : 24, RowRule::kFixed16} : RowPlan{};
    case JxrDepth::k16Half: return n == 3 ? RowPlan{48, sixteen ? 48 : 24, RowRule::kHalf} : RowPlan{};
    case JxrDepth::k32Fixed:
      return n == 3 ? RowPlan{96, sixteen ? 48 : 24, RowRule::kFixed32} : RowPlan{};
    case JxrDepth::k32Float: return n == 3 ? RowPlan{96, sixteen ? 48 : 24, RowRule::kFloat} : RowPlan{};
    default: return {};
  }
}

int ColourKind(const JxrPixelFormat& format) {
  switch (format.rows.colour) {
    case JxrColour::kGrey: return 2;
    case JxrColour::kRgb: return 4;
    case JxrColour::kCmyk: return 5;
    default: return -1;
  }
}

// Whether the request decodes at a quarter of the size; switches 16-bit results off for a
// reduced request.
bool QuarterSize(const tagKimLoadContext& context, int64_t width, int64_t height, bool& sixteen) {
  const uint32_t flags = context.flags;
  const bool screen = (flags & KIMLOAD_SCREEN_PREVIEW) && (flags & KIMLOAD_PIXELS);
  if (!(flags & KIMLOAD_PREVIEW) && !screen) return false;
  int target_width = screen ? kScreenWidth : context.width;
  int target_height = screen ? kScreenHeight : context.height;
  if (flags & KIMLOAD_VGA_PREVIEW) {
    target_width = kVgaWidth;
    target_height = kVgaHeight;
  }
  if (target_width < 1 || target_height < 1) return false;
  sixteen = false;
  const float ratio = std::min(static_cast<float>(width) / static_cast<float>(target_width),
                               static_cast<float>(height) / static_cast<float>(target_height));
  return ratio > 4;
}


uint32_t ClampValue(double value, uint32_t top) {
  if (!(value > 0)) return 0;
  return value >= top ? top : static_cast<uint32_t>(value);
}

// One sample of the fixed-point, half and float rules into 8 or 16 bits.
uint32_t Sample(RowRule rule, const uint8_t* p, bool sixteen) {
  switch (rule) {
    case RowRule::kFixed16: {
      const auto v = static_cast<int16_t>(LoadLE16(p));
      if (sixteen) return v < 0 ? 0 : v < 8192 ? 8 * static_cast<uint32_t>(v) : 65535;
      return v < 0 ? 0 : v > 8191 ? 255 : static_cast<uint32_t>(v) >> 5;
    }
    case RowRule::kHalf: return ClampValue(static_cast<double>(JxrHalfToFloat(LoadLE16(p))) * (sixteen ? 65535 : 255),
                                           sixteen ? 65535 : 255);
    case RowRule::kFixed32: {
      const auto v = static_cast<int32_t>(LoadLE32(p));
      if (sixteen) return v < 0 ? 0 : v > 0xFFFFFF ? 65535 : static_cast<uint32_t>(v) >> 8;
      return static_cast<uint32_t>(std::clamp(v >> 16, 0, 255));
    }
    default:
      return ClampValue(static_cast<double>(std::bit_cast<float>(LoadLE32(p))) * (sixteen ? 65535 : 255) + 0.5,
                        sixteen ? 65535 : 255);
  }
}

void StoreSample(BYTE* pixel, int index, uint32_t value, bool sixteen) {
  if (sixteen) {
    StoreLE16(pixel + 2 * index, static_cast<uint16_t>(value));
  } else {
    pixel[index] = static_cast<BYTE>(value);
  }
}

uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>(v << 3 | v >> 2); }
uint8_t Widen6(uint32_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// One row of decoded samples into one scan line of the result (or of the CMYK buffer).
void ConvertRow(const RowPlan& plan, const uint8_t* source, BYTE* target, int64_t width) {
  const bool sixteen = plan.resultDepth == 16 || plan.resultDepth == 48;
  const int source_bytes = plan.bufferBits / 8;
  for (int64_t x = 0; x < width; ++x) {
    const uint8_t* p = source + x * source_bytes;
    switch (plan.rule) {
      case RowRule::kCopy: std::memcpy(target, source, static_cast<size_t>(width * source_bytes)); return;
      case RowRule::kDropAlpha8: std::memcpy(target + 3 * x, p, 3); break;
      case RowRule::kCmyk8: std::memcpy(target + 4 * x, p, 4); break;
      case RowRule::kCmyk16:
        for (int c = 0; c < 4; ++c) target[4 * x + c] = p[2 * c + 1];
        break;
      case RowRule::kGrey16:
        if (sixteen) {
          StoreLE16(target + 2 * x, LoadLE16(p));
        } else {
          target[x] = p[1];
        }
        break;
      case RowRule::kRgb16: {
        BYTE* pixel = target + x * (sixteen ? 6 : 3);
        for (int c = 0; c < 3; ++c) StoreSample(pixel, 2 - c, sixteen ? LoadLE16(p + 2 * c) : p[2 * c + 1], sixteen);
        break;
      }
      case RowRule::k555:
      case RowRule::k565: {
        const uint32_t v = LoadLE16(p);
        const bool wide = plan.rule == RowRule::k565;
        BYTE* pixel = target + 3 * x;
        pixel[0] = Widen5(v & 31);
        pixel[1] = wide ? Widen6(v >> 5 & 63) : Widen5(v >> 5 & 31);
        pixel[2] = Widen5(v >> (wide ? 11 : 10) & 31);
        break;
      }
      case RowRule::k101010: {
        const uint32_t v = LoadLE32(p);
        BYTE* pixel = target + 3 * x;
        pixel[0] = static_cast<BYTE>(v >> 2);
        pixel[1] = static_cast<BYTE>(v >> 12);
        pixel[2] = static_cast<BYTE>(v >> 22);
        break;
      }
      default: {
        // Fixed point, half and float: red from the first sample, blue from the third.
        const int sample_bytes = plan.rule == RowRule::kFixed16 || plan.rule == RowRule::kHalf ? 2 : 4;
        BYTE* pixel = target + x * (sixteen ? 6 : 3);
        for (int c = 0; c < 3; ++c) StoreSample(pixel, 2 - c, Sample(plan.rule, p + c * sample_bytes, sixteen), sixteen);
        break;
      }
    }
  }
}

// How often the rule reports progress: every row, every 32nd row, or never.
int ProgressEvery(RowRule rule) {
  switch (rule) {
    case RowRule::kCopy: return 32;
    case RowRule::kGrey16:
    case RowRule::kRgb16:
    case RowRule::k555:
    case RowRule::k565:
    case RowRule::k101010: return 1;
    default: return 0;
  }
}

BYTE* ScanLine(HIMAGE image, int64_t y_from_top) {
  return KIMGetBits(image) + (KIMHeight(image) - 1 - y_from_top) * static_cast<int64_t>(KIMGetScanBytes(image));
}

// The decoded rows into a new image; 0 when the caller stopped it.
HIMAGE ConvertRows(const JxrRows& rows, const RowPlan& plan, const JxrImageDirectory& directory, bool plain,
                   KimProgressCallback progress, void* user) {
  const bool cmyk = plan.rule == RowRule::kCmyk8 || plan.rule == RowRule::kCmyk16;
  KimImageRef image(KimCreateImageEx(static_cast<int>(rows.width), static_cast<int>(rows.height), plan.resultDepth, 0,
                                     plain ? 1 : 0));
  if (!image) KimFail(kKbaFailed);
  std::vector<BYTE> cmyk_rows(cmyk ? static_cast<size_t>(rows.width * rows.height * 4) : 0);
  const int every = ProgressEvery(plan.rule);
  for (int64_t y = 0; y < rows.height; ++y) {
    if (every > 0 && y % every == 0 && KimProgressStops(progress, static_cast<int>(y), static_cast<int>(rows.height), user)) {
      return 0;
    }
    // CMYK rows are gathered bottom-up, as the CMYK conversion reads them.
    BYTE* target = cmyk ? cmyk_rows.data() + (rows.height - 1 - y) * rows.width * 4 : ScanLine(image.Get(), y);
    ConvertRow(plan, rows.Row(y), target, rows.width);
  }
  if (cmyk) {
    const BYTE* profile = directory.icc.empty() ? nullptr : directory.icc.data();
    if (!KimCMYK2RGB(cmyk_rows.data(), 1, image.Get(), profile, static_cast<int>(directory.icc.size()))) {
      KimFail(kKbaFailed);
    }
  }
  if (plan.resultDepth <= 8) KimSetGreyRamp(image.Get(), 256);
  return image.Detach();
}

int32_t DecodeHdpDirectory(JxrContainerReader& reader, tagKimLoadContext& context, KimProgressCallback progress,
                           void* user) {
  JxrImageDirectory directory;
  if (!JxrReadImageDirectory(reader, context, directory)) return kKimCodecNoImage;
  const JxrPixelFormat* format = directory.hasPixelFormat ? JxrFindPixelFormat(directory.pixelFormat) : nullptr;
  if (!format) return kKbaNoImageData;
  CodecStream& stream = reader.stream();
  const int64_t position = directory.imageOffset > 0 ? reader.start() + directory.imageOffset : stream.Tell();
  JxrCodestreamInfo info;
  if (!JxrReadCodestreamInfo(stream, position, info)) return kKbaNoImageData;
  bool sixteen = (context.flags & KIMLOAD_16BIT) != 0;
  if (context.flags & KIMLOAD_SIZE) {
    context.width = static_cast<int32_t>(std::min<int64_t>(info.width, INT32_MAX));
    context.height = static_cast<int32_t>(std::min<int64_t>(info.height, INT32_MAX));
    context.bitsPerPixel = format->bitsPerPixel;
    if (const int kind = ColourKind(*format); kind >= 0) context.colourKind = kind;
  }
  int32_t result = kKbaOk;
  if ((context.flags & KIMLOAD_PIXELS) && !context.image && PlanRows(*format, sixteen).bufferBits > 0) {
    const bool quarter = QuarterSize(context, info.width, info.height, sixteen);
    const RowPlan plan = PlanRows(*format, sixteen);
    JxrRowLayout layout = format->rows;
    layout.bitsPerPixel = plan.bufferBits;
    layout.rgbOrder = layout.depth != JxrDepth::k8;
    layout.withAlpha = format->alpha && info.alphaPlane;
    JxrRows rows;
    const int64_t source_bytes = stream.BytesAfter(0);
    const int code = JxrDecodeRows(stream, position, layout, quarter, rows, [&](int64_t width, int64_t height, int64_t) {
      const int32_t verdict = KimCheckImageLimit(width, height, std::max(plan.bufferBits, plan.resultDepth), source_bytes);
      if (verdict != kKbaOk) KimFail(verdict);
    });
    if (code < 0) {
      result = kKbaFailed;
    } else {
      context.image = ConvertRows(rows, plan, directory, (context.flags & KIMLOAD_PLAIN_MEMORY) != 0, progress, user);
      if (!context.image) result = kKbaCancelled;
    }
  }
  JxrFinishMetadata(context, directory);
  return result;
}

}  // namespace

int32_t KimLoadHDPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return JxrLoadContainer(stream, context, progress, user, kKimFormatHDP, &DecodeHdpDirectory);
}

WORD KimGetHDPInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadHDPFromStream, IDS_CODEC_JPEGXR);
}
