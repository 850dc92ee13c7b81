// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG XR reader: the container walk of the shared load sequence, jxrlib's decoding of the
// image codestream (and of a separately coded alpha plane) through the stream, the macroblock
// converters on worker threads, and the steps after them: CMYK to RGB, the alpha image
// attached or composed onto white, and 16-bit results reduced unless they are wanted.
#include <cstdio>
#include <cstring>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/jxr_codec.h"
#include "kba/formats/jxr_container.h"
#include "kba/formats/jxr_converters.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_png.h"
#include "kba/kim_transparency.h"
#include "kba/compositing.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr int kDepthCode8BitGrey = 35;

int SampleBits(JxrDepth depth) {
  switch (depth) {
    case JxrDepth::k8: return 8;
    case JxrDepth::k16:
    case JxrDepth::k16Fixed:
    case JxrDepth::k16Half: return 16;
    default: return 32;
  }
}

void ReportFailure(int code, bool alpha_plane) {
  if (code == kKbaCancelled) {
    std::fputs("JPEG XR load was user interrupted\n", stderr);
  } else if (code == kJxrDecodeTimedOut) {
    std::fputs("JPEG XR decoding did not end within its time limit and was stopped\n", stderr);
  } else if (code == -2 && !alpha_plane) {
    std::fputs("No valid magic number. Not an JPEG XR container or bitstream.\n", stderr);
  } else {
    std::fprintf(stderr, alpha_plane ? " Error %d reading image bitstream\n" : "Error %d reading image bitstream\n", code);
  }
}

HIMAGE NewPlane(int64_t width, int64_t height, int depth, bool plain) {
  const HIMAGE image = KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), depth, 0, plain ? 1 : 0);
  if (image && depth == 8) KimSetGreyRamp(image, 256);
  return image;
}

// Decodes the codestream at `position` in `layout` and runs the converters over it. The
// codestream must have the directory's size. Answers 0 or the decoder's code.
int DecodePlane(CodecStream& stream, int64_t position, const JxrRowLayout& layout, const JxrPixelFormat& format,
                bool alpha_plane, tagJXRDecodeContext& context) {
  JxrCodestreamInfo info;
  if (!JxrReadCodestreamInfo(stream, position, info)) return -2;
  if (info.width != context.width || info.height != context.height) return kKbaFailed;
  const int64_t source_bytes = stream.BytesAfter(0);
  JxrRows rows;
  const int code = JxrDecodeRows(stream, position, layout, false, rows, [&](int64_t width, int64_t height, int64_t bytes) {
    const int32_t verdict = KimCheckImageLimit(width, height, layout.bitsPerPixel, source_bytes);
    if (verdict != kKbaOk) KimFail(verdict);
    if (bytes <= 0) KimFail(kKbaFailed);
  });
  if (code < 0) return code;
  return JxrConvertRows(rows, layout, format, alpha_plane, context);
}

// Formats whose converter copies the decoded samples as they are into the image's own layout:
// 8-bit colour (asked for blue first), 8-bit and 16-bit grey. jxrlib writes them straight into
// the image, which is what the converters would do block by block.
bool CopiesAsDecoded(const JxrPixelFormat& format) {
  const JxrRowLayout& rows = format.rows;
  if (format.alpha) return false;
  if (rows.colour == JxrColour::kRgb) return rows.depth == JxrDepth::k8 && rows.bitsPerPixel == 24;
  return rows.colour == JxrColour::kGrey && (rows.depth == JxrDepth::k8 || rows.depth == JxrDepth::k16);
}

// Decodes a format that CopiesAsDecoded takes; the whole image counts as one step of progress.
int DecodeStraight(CodecStream& stream, int64_t position, const JxrPixelFormat& format, tagJXRDecodeContext& plane) {
  JxrRowLayout layout = format.rows;
  layout.rgbOrder = false;
  const HIMAGE image = plane.image;
  const int code = JxrDecodeIntoImage(stream, position, layout, plane.width, plane.height, KIMGetBits(image),
                                      KIMGetScanBytes(image));
  if (code < 0) return code;
  return KimProgressStops(plane.progress, plane.blocksTotal, plane.blocksTotal, plane.userData) ? kKbaCancelled : 0;
}

// The image plane, and the alpha plane when it is coded apart; both images or neither.
int DecodeImages(JxrContainerReader& reader, const JxrImageDirectory& directory, const JxrPixelFormat& format,
                 tagKimLoadContext& context, KimProgressCallback progress, void* user, KimImageRef& image,
                 KimImageRef& alpha) {
  CodecStream& stream = reader.stream();
  const int64_t position = directory.imageOffset > 0 ? reader.start() + directory.imageOffset : stream.Tell();
  const bool plain = (context.flags & KIMLOAD_PLAIN_MEMORY) != 0;
  const int32_t verdict = KimCheckImageLimit(directory.width, directory.height, format.mainDepth, stream.BytesAfter(0));
  if (verdict != kKbaOk) KimFail(verdict);
  image.Reset(NewPlane(directory.width, directory.height, format.mainDepth, plain));
  if (!image) return kKbaFailed;
  if (format.alphaDepth > 0) {
    alpha.Reset(NewPlane(directory.width, directory.height, format.alphaDepth, plain));
    if (!alpha) return kKbaFailed;
    std::memset(KIMGetBits(alpha.Get()), 0xFF, static_cast<size_t>(KIMGetScanBytes(alpha.Get())) * KIMHeight(alpha.Get()));
  }
  JxrCodestreamInfo info;
  if (!JxrReadCodestreamInfo(stream, position, info)) return -2;
  tagJXRDecodeContext plane;
  plane.width = static_cast<int32_t>(directory.width);
  plane.height = static_cast<int32_t>(directory.height);
  plane.image = image.Get();
  plane.alpha = alpha.Get();
  plane.progress = progress;
  plane.userData = user;
  plane.blocksTotal = ((plane.height + 15) / 16) * ((plane.width + 15) / 16);
  JxrRowLayout layout = format.rows;
  layout.withAlpha = format.alpha && info.alphaPlane;
  plane.alphaInterleaved = layout.withAlpha;
  plane.channels = format.channels - (format.alpha && !layout.withAlpha ? 1 : 0);
  const int code = CopiesAsDecoded(format) ? DecodeStraight(stream, position, format, plane)
                                           : DecodePlane(stream, position, layout, format, false, plane);
  if (code < 0) {
    ReportFailure(code, false);
    return code;
  }
  if (format.alphaDepth == 0 || info.alphaPlane || directory.alphaOffset == 0) return 0;

  // The alpha plane coded apart: a grey codestream of the format's sample depth.
  const JxrRowLayout grey{JxrColour::kGrey, format.rows.depth, SampleBits(format.rows.depth), true, false};
  tagJXRDecodeContext alpha_plane;
  alpha_plane.width = plane.width;
  alpha_plane.height = plane.height;
  alpha_plane.image = image.Get();
  alpha_plane.alpha = alpha.Get();
  alpha_plane.progress = progress;
  alpha_plane.userData = user;
  alpha_plane.blocksTotal = plane.blocksTotal;
  alpha_plane.channels = 1;
  const int alpha_code = DecodePlane(stream, reader.start() + directory.alphaOffset, grey, format, true, alpha_plane);
  if (alpha_code < 0) {
    ReportFailure(alpha_code, true);
    return alpha_code;
  }
  if (format.premultiplied) Kba::InplaceDemultiplyAlpha(image.Get(), alpha.Get());
  return 0;
}

// The steps after decoding: CMYK to RGB, the alpha image attached or composed onto white, and
// a reduction to 8 bits per sample unless 16 bits are wanted.
HIMAGE FinishImage(KimImageRef& image, KimImageRef& alpha, const JxrImageDirectory& directory, uint32_t flags) {
  const bool plain = (flags & KIMLOAD_PLAIN_MEMORY) != 0;
  if (KIMbpp(image.Get()) == 32) {
    KimImageRef rgb(NewPlane(KIMWidth(image.Get()), KIMHeight(image.Get()), 24, plain));
    const BYTE* profile = directory.icc.empty() ? nullptr : directory.icc.data();
    if (rgb && KimCMYK2RGB(KIMGetBits(image.Get()), 1, rgb.Get(), profile, static_cast<int>(directory.icc.size()))) {
      image.Reset(rgb.Detach());
    }
  }
  if (alpha && KIMSetImageTransparentEx(image.Get(), alpha.Get())) alpha.Detach();
  const HIMAGE attached = KIMGetImageTransparentImageEx(image.Get());
  if (attached && !(flags & KIMLOAD_KEEP_ALPHA)) {
    if (const HIMAGE flat = FlattenImageTransparency(image.Get(), 0xFFFFFF)) image.Reset(flat);
  }
  const int depth = KIMbpp(image.Get());
  if (!(flags & KIMLOAD_16BIT) && (depth == 48 || depth == 16)) {
    const HIMAGE mask = KIMGetImageTransparentImageEx(image.Get());
    KimImageRef copy;
    if (mask) {
      copy.Reset(KIMbpp(mask) == 16 ? KimConvertColors(mask, 0, kDepthCode8BitGrey, nullptr, 0) : KimCreateImageFrom(mask));
    }
    if (const HIMAGE reduced = KimMakeTrueColor(image.Get(), -1)) {
      if (copy && KIMSetImageTransparentEx(reduced, copy.Get())) copy.Detach();
      image.Reset(reduced);
    }
  }
  return image.Detach();
}

int32_t DecodeJxrDirectory(JxrContainerReader& reader, tagKimLoadContext& context, KimProgressCallback progress,
                           void* user) {
  JxrImageDirectory directory;
  if (!JxrReadImageDirectory(reader, context, directory)) return kKimCodecNoImage;
  const JxrPixelFormat* format = directory.hasPixelFormat ? JxrFindPixelFormat(directory.pixelFormat) : nullptr;
  if (context.flags & KIMLOAD_SIZE) {
    context.width = static_cast<int32_t>(std::min<int64_t>(directory.width, INT32_MAX));
    context.height = static_cast<int32_t>(std::min<int64_t>(directory.height, INT32_MAX));
    context.bitsPerPixel = format ? format->bitsPerPixel : 0;
    context.colourKind = 0;
  }
  bool stopped = false;
  if ((context.flags & KIMLOAD_PIXELS) && !context.image && format && format->mainDepth > 0 && directory.width > 0 &&
      directory.height > 0) {
    KimImageRef image;
    KimImageRef alpha;
    const int code = DecodeImages(reader, directory, *format, context, progress, user, image, alpha);
    stopped = code == kKbaCancelled;
    if (code == 0) context.image = FinishImage(image, alpha, directory, context.flags);
  }
  int32_t result = kKbaOk;
  if ((context.flags & KIMLOAD_PIXELS) && !context.image) result = stopped ? kKbaCancelled : kKbaFailed;
  JxrFinishMetadata(context, directory);
  return result;
}

}  // namespace

int32_t KimLoadJXRFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return JxrLoadContainer(stream, context, progress, user, kKimFormatJXR, &DecodeJxrDirectory);
}

WORD KimGetJXRInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadJXRFromStream, IDS_CODEC_JPEGXR);
}
