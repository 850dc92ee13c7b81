// SPDX-License-Identifier: GPL-3.0-or-later
// Preview images: reduction to a preview size keeping the proportions (with transparency and
// a sharpening that makes up for the softness of strong reductions), the preview loader that
// asks the format readers for their embedded or reduced preview, and the trial saves that show
// how an image reads back after a save.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "kba/change_journal.h"
#include "kba/compositing.h"
#include "kba/formats/codec_contract.h"
#include "kba/imageops/auto_rotation.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/kim_sharpen.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kba_error.h"
#include "kba/kim/format_data.h"
#include "kba/kim/format_recognition.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim/temp_files.h"
#include "kba/kim_codecs.h"
#include "kba/kim_effects.h"
#include "kba/kim_png.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/info_container.h"
#include "kba/runtime/last_error.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

// Palette images above this many bytes at 24 bits are drawn small by the system's stretching
// instead of being converted whole.
constexpr int64_t kBigImageBytes = 52428800;
constexpr int kIntermediateFactor = 8;
constexpr UINT kPreviewLoadFlags = KIMLOAD_PREVIEW | KIMLOAD_PIXELS;
constexpr UINT kTrialLoadFlags = 0x2100FFFF;
constexpr UINT kFormatPreviewLoadFlags = 0x2130FFFF;

struct Size {
  int width;
  int height;
};

// The largest size within width x height with the image's proportions; sides of 0 become 1.
Size FittedSize(int w, int h, int width, int height) {
  const double by_width = static_cast<double>(width) / w;
  const double by_height = static_cast<double>(height) / h;
  Size size = by_height > by_width ? Size{width, static_cast<int>(by_width * h)}
                                   : Size{static_cast<int>(by_height * w), height};
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  return size;
}

// Draws the whole image into the target's DIB section, averaging what each target pixel covers.
void DrawStretched(HIMAGE image, HIMAGE target) {
  const kp::gdi::BitmapDC memory(KIMGetBitmap(target));
  const HDC dc = memory.Get();
  if (!dc) return;
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, 0, 0, KIMWidth(target), KIMHeight(target), 0, 0, KIMWidth(image), KIMHeight(image),
                KIMGetBits(image), reinterpret_cast<const BITMAPINFO*>(KIMGetBitmapInfoHeader(image)), DIB_RGB_COLORS,
                SRCCOPY);
}

// An 8-bit grey image: its values resampled into the 8-bit result, which gets the source's
// colours; answers the result's colours as a new 24-bit image, or 0.
HIMAGE ReduceGrey(HIMAGE image, HIMAGE result, Size size) {
  IPLResizeAlpha(image, result, size.width, size.height, 3);
  std::memcpy(KimColorTable(KIMGetBitmapInfoHeader(result)), KimColorTable(KIMGetBitmapInfoHeader(image)),
              256 * sizeof(RGBQUAD));
  KIMFillDIBColorTable(result);
  return KIMColorConvert(result, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
}

// A large palette image drawn by the system's stretching, through an intermediate of eight
// times the result's size when the reduction is stronger than that in both directions.
void ReduceBig(HIMAGE image, HIMAGE result, Size size) {
  const bool two_steps = KIMWidth(image) / size.width > kIntermediateFactor &&
                         KIMHeight(image) / size.height > kIntermediateFactor;
  const KimImageRef intermediate(
      two_steps ? KIMCreateImage(kIntermediateFactor * size.width, kIntermediateFactor * size.height, 24) : 0);
  if (!intermediate) {
    DrawStretched(image, result);
    return;
  }
  DrawStretched(image, intermediate.Get());
  IPLResize(intermediate.Get(), result, size.width, size.height, 3, 1);
}

// Resamples colour and alpha (8 bits, the working image's size) separately with the colour
// premultiplied, so that transparent pixels do not darken the edges of what stays visible, and
// attaches the reduced alpha.
bool ReduceTransparent(HIMAGE working, HIMAGE alpha, HIMAGE result, Size size) {
  KimImageRef reduced_alpha(KIMCreateImage(size.width, size.height, 8));
  if (!reduced_alpha) return false;
  KimInitAlphaPalette(reduced_alpha.Get());
  Kba::InplacePremultiplyAlpha(working, alpha);
  IPLResize(working, result, size.width, size.height, 3, 1);
  IPLResize(alpha, reduced_alpha.Get(), size.width, size.height, 3, 1);
  Kba::InplaceDemultiplyAlpha(result, reduced_alpha.Get());
  Kba::InplaceDemultiplyAlpha(working, alpha);
  if (KIMSetImageTransparentEx(result, reduced_alpha.Get())) reduced_alpha.Detach();
  return true;
}

// Any other image: an opaque 24-bit image resampled as it is; else resampled from a 24-bit
// working copy (a copy also of a 24-bit image, which premultiplying would otherwise change for
// the caller), through its transparency image or colour keys as opacity. False when no copy
// could be made.
bool ReduceColour(HIMAGE image, HIMAGE result, Size size) {
  const bool transparent = KIMIsImageTransparent(image) != 0;
  if (KIMbpp(image) == 24 && !transparent) {
    IPLResize(image, result, size.width, size.height, 3, 1);
    return true;
  }
  const KimImageRef working(KIMbpp(image) == 24
                                ? KIMCreateImageFrom(image, 0)
                                : KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
  if (!working) return false;
  int owned = 0;
  const HIMAGE alpha = transparent ? KimGetTransparencyAsAlpha(image, 0, &owned) : 0;
  const KimImageRef owned_alpha(owned ? alpha : 0);
  if (!alpha || !ReduceTransparent(working.Get(), alpha, result, size)) {
    IPLResize(working.Get(), result, size.width, size.height, 3, 1);
  }
  return true;
}

// Sharpening that makes up for the softness of a reduction by the factor s.
void SharpenReduced(HIMAGE result, double s) {
  if (s >= 1.0) return;
  KimAIPSharpen(result, 1.3 - 2 * std::min(s * s, 0.5), 0, 0.0, nullptr, nullptr);
}

HIMAGE Normalize(HIMAGE image, int width, int height, bool take_over) {
  const int w = KIMWidth(image);
  const int h = KIMHeight(image);
  if (w <= width && h <= height) return take_over ? image : 0;
  const bool grey = KbaIsGreyPaletteImage(image, 1) != 0;
  const bool big = KIMbpp(image) <= 8 && static_cast<int64_t>(w) * h * 3 > kBigImageBytes;
  if (KIMIsImageTransparent(image) && (grey || big)) {
    // Grey and big palette images are reduced without their transparency: it is composed onto
    // white first.
    const HIMAGE flat = FlattenImageTransparency(image, RGB(255, 255, 255));
    if (flat) {
      if (take_over) KIMDeleteImage(image);
      return Normalize(flat, width, height, true);
    }
  }
  const Size size = FittedSize(w, h, width, height);
  KimImageRef result(KIMCreateImageFast(size.width, size.height, grey ? 8 : 24, 0, nullptr));
  if (!result) return take_over ? image : 0;
  KimImageRef grey_colors(grey ? ReduceGrey(image, result.Get(), size) : 0);
  if (big && !grey) {
    ReduceBig(image, result.Get(), size);
  } else if (!grey && !ReduceColour(image, result.Get(), size)) {
    if (take_over) KIMDeleteImage(image);
    return 0;
  }
  KimImageRef& reduced = grey_colors ? grey_colors : result;
  SharpenReduced(reduced.Get(), std::min(static_cast<double>(size.width) / w, static_cast<double>(size.height) / h));
  if (take_over) KIMDeleteImage(image);
  const HIMAGE plain = KimCreateImageFromEx(reduced.Get(), 1);
  return plain ? plain : reduced.Detach();
}

bool IsCameraRaw(UINT id) {
  return id == kKimFormatRAW || id == kKimFormatDNG || id == kKimFormatCRW || id == kKimFormatRAF ||
         id == kKimFormatX3F || id == kKimFormatRWZ || id == kKimFormatCS1;
}

// Formats whose readers deliver an embedded or reduced preview.
bool HasPreviewPath(UINT id) {
  static constexpr std::array<UINT, 8> kIds = {kKimFormatTIFF, kKimFormatJPEG, kKimFormatPSD, kKimFormatPSP,
                                               kKimFormatJP2,  kKimFormatHDP,  kKimFormatMPO, kKimFormatJXR};
  return IsCameraRaw(id) || std::find(kIds.begin(), kIds.end(), id) != kIds.end();
}

// Closes a stream opened by KimOpenFileStream when it ends.
class OpenedStream {
 public:
  OpenedStream(const wchar_t* path, const wchar_t* mode, int32_t offset) : stream_{} {
    opened_ = KimOpenFileStream(path, mode, offset, &stream_, 0) != 0;
  }
  ~OpenedStream() { Close(); }
  OpenedStream(const OpenedStream&) = delete;
  OpenedStream& operator=(const OpenedStream&) = delete;

  explicit operator bool() const { return opened_; }
  tagSTREAMCB* get() { return &stream_; }
  void Close() {
    if (opened_) KimCloseFileStream(&stream_, 0);
    opened_ = false;
  }
  bool Empty() {
    stream_.seek(&stream_, 0, 2);
    const bool empty = stream_.tell(&stream_) == 0;
    stream_.seek(&stream_, 0, 0);
    return empty;
  }

 private:
  tagSTREAMCB stream_;
  bool opened_ = false;
};

// The image turned upright by its orientation value when automatic rotation is on (the
// passed image is then released), else the image itself.
HIMAGE UprightWhenAsked(HIMAGE image) {
  const HIMAGE upright = KimGetAutoRotateImage() ? KimAutoRotateImage(image) : 0;
  if (!upright) return image;
  KIMDeleteImage(image);
  return upright;
}

// The image that the format's reader makes as its preview (`extra` added to its load flags),
// with the metadata when asked; 0 when the reader gives none (or reports no image data,
// *no_data set).
HIMAGE ReadPreview(const wchar_t* path, int32_t offset, UINT id, int width, int height, bool metadata, UINT extra,
                   bool* no_data) {
  OpenedStream stream(path, L"rb", offset);
  const KimCodecEntries* entries = KimFindCodecEntries(static_cast<int32_t>(id));
  if (!stream || !entries || !entries->read) return 0;
  tagKimLoadContext context{};
  context.flags = kPreviewLoadFlags | extra;
  context.width = width;
  context.height = height;
  if (metadata) context.flags |= KIMLOAD_METADATA;
  const int32_t result = entries->read(stream.get(), &context, nullptr, nullptr);
  stream.Close();
  HIMAGE image = std::exchange(context.image, 0);
  if (image && metadata) {
    KimLoadSideFiles(path, id, &context);
    KimMoveContextToImage(&context, image, id);
    image = UprightWhenAsked(image);
  }
  KimFreeLoadContextData(&context);
  if (image && result == kKbaNoImageData) {
    KIMDeleteImage(image);
    *no_data = true;
    return 0;
  }
  return image;
}

// The size of a file (low 32 bits), 0 when there is none.
DWORD FileSizeOf(const std::wstring& path) {
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  FindClose(find);
  return data.nFileSizeLow;
}

// Deletes a trial file, read-only or not; true when it was deleted.
bool DeleteTrialFile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) != 0;
}

HIMAGE SaveAndReloadJpeg(HIMAGE image, int quality, const std::wstring& jpeg_name) {
  OpenedStream stream(jpeg_name.c_str(), L"wb+", 0);
  if (!stream) return 0;
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatJPEG;
  settings.quality = quality;
  settings.mode = KIMbpp(image) == 8 ? 2 : 0;
  if (!KimSaveImageToStream(stream.get(), image, &settings, nullptr, nullptr, nullptr)) return 0;
  stream.get()->seek(stream.get(), 0, 0);
  return KimLoadImageFromStream(stream.get(), kKimFormatJPEG, kTrialLoadFlags, nullptr, nullptr, nullptr);
}

// The caller's progress callback seen through a save and a reload as one run: the save fills
// the first half and the reload the second. The caller's answer is not passed on.
struct FormatPreviewProgress {
  KimProgressCallback callback;
  void* data;
};

int KimFormatPreviewSaveProgress(int position, int total, void* user) {
  const auto* progress = static_cast<const FormatPreviewProgress*>(user);
  if (progress->callback) progress->callback(position, 2 * total, progress->data);
  return 0;
}

int KimFormatPreviewLoadProgress(int position, int total, void* user) {
  const auto* progress = static_cast<const FormatPreviewProgress*>(user);
  if (progress->callback) progress->callback(position + total, 2 * total, progress->data);
  return 0;
}

HIMAGE ReloadTrialFile(const std::wstring& name, UINT id, FormatPreviewProgress& progress) {
  OpenedStream stream(name.c_str(), L"rb", 0);
  if (!stream) {
    KbaSetLastError(kKbaCannotOpen);
    return 0;
  }
  if (stream.Empty()) {
    KbaSetLastError(kKbaNoImageData);
    return 0;
  }
  HIMAGE image = KimLoadImageFromStream(stream.get(), id, kFormatPreviewLoadFlags, nullptr,
                                        KimFormatPreviewLoadProgress, &progress);
  const int32_t error = KbaGetLastError();
  stream.Close();
  if (image) {
    InfoDataAccessContainerCheckSoundFile(image, name.c_str());
    return image;
  }
  if (error == kKbaCancelled) {
    KbaSetLastError(kKbaCancelled);
    return 0;
  }
  return KIMLoadImageOffsetW(nullptr, name.c_str(), 0, nullptr, 0, 0);
}

template <typename Body>
HIMAGE Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace

int KbaIsGreyPaletteImage(HIMAGE image, int also_inverted) {
  if (KIMbpp(image) != 8) return 0;
  BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  // A colour table of fewer entries cannot hold the whole ramp.
  if (!header || (header->biClrUsed != 0 && header->biClrUsed < 256)) return 0;
  const RGBQUAD* table = KimColorTable(header);
  const auto ramp = [table](bool inverted) {
    for (int i = 0; i < 256; ++i) {
      const int v = inverted ? 255 - i : i;
      if (table[i].rgbRed != v || table[i].rgbGreen != v || table[i].rgbBlue != v) return false;
    }
    return true;
  };
  return ramp(false) || (also_inverted && ramp(true)) ? 1 : 0;
}

HIMAGE KbaNormalizePreviewSize(HIMAGE image, int width, int height, int take_over) {
  if (!KIMGetBits(image)) return take_over ? image : 0;
  return Guarded([&] { return Normalize(image, width, height, take_over != 0); });
}

namespace {

// The image without its 8- or 16-bit alpha image when that is opaque everywhere (as many
// files' alpha is), so neither its reduction nor its drawing has transparency to handle.
HIMAGE DropOpaqueAlpha(HIMAGE image) {
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  const int bits = KIMbpp(alpha);
  if (!alpha || (bits != 8 && bits != 16)) return image;
  const size_t row_bytes = static_cast<size_t>(KIMWidth(alpha)) * (bits / 8);
  for (int y = 0; y < KIMHeight(alpha); ++y) {
    const BYTE* row = KIMGetBits(alpha) + static_cast<size_t>(y) * KIMGetScanBytes(alpha);
    if (std::any_of(row, row + row_bytes, [](BYTE value) { return value != 0xFF; })) return image;
  }
  KIMSetImageTransparentEx(image, 0);
  return image;
}

// The preview of KIMLoadImagePreviewOffsetW; `extra` adds load flags to the reader's preview
// load and to the whole image's load.
HIMAGE LoadReducedPreview(LPCWSTR path, int32_t offset, int width, int height, int metadata,
                          KimOldProgressFunction progress, UINT extra) {
  if (!path) return 0;
  return Guarded([&]() -> HIMAGE {
    const UINT id = KimFormatFromExtension(path);
    if (HasPreviewPath(id)) {
      bool no_data = false;
      const HIMAGE image =
          ReadPreview(path, offset, id, width, height, metadata || KimGetAutoRotateImage(), extra, &no_data);
      if (no_data) return 0;
      if (image) return KbaNormalizePreviewSize(DropOpaqueAlpha(image), width, height, 1);
    }
    // The whole image from the same offset, reduced.
    const HIMAGE image = KIMLoadImageOffsetW(nullptr, path, offset, progress, 0, static_cast<int>(extra));
    return image ? KbaNormalizePreviewSize(DropOpaqueAlpha(image), width, height, 1) : 0;
  });
}

}  // namespace

HIMAGE KIMLoadImagePreviewOffsetW(HWND, LPCWSTR path, int32_t offset, int width, int height, int metadata,
                                  KimOldProgressFunction progress) {
  return LoadReducedPreview(path, offset, width, height, metadata, progress, 0);
}

HIMAGE KimLoadImagePreviewKeepingAlphaW(LPCWSTR path, int32_t offset, int width, int height, int metadata) {
  return LoadReducedPreview(path, offset, width, height, metadata, nullptr, KIMLOAD_KEEP_ALPHA);
}

HIMAGE KimGetJPGQualityPreview(HIMAGE image, int quality, DWORD* file_size) {
  if (file_size) *file_size = 0;
  if (!image || quality < 1 || quality > 100) return 0;
  return Guarded([&]() -> HIMAGE {
    const std::wstring reserved = KimReserveTempFile();
    if (reserved.empty()) return 0;
    const std::wstring jpeg_name = reserved.substr(0, reserved.rfind(L'.')) + L".jpg";
    KimRegisterTempFile(jpeg_name);
    const HIMAGE result = SaveAndReloadJpeg(image, quality, jpeg_name);
    if (file_size) *file_size = FileSizeOf(jpeg_name);
    DeleteTrialFile(jpeg_name);
    DeleteTrialFile(reserved);
    return result;
  });
}

HIMAGE KimGetFormatPreview(HIMAGE image, const tagKbaFormatInfo* settings, DWORD* file_size, int reload,
                           KimProgressCallback callback, void* data) {
  if (file_size) *file_size = 0;
  if (!image || !settings || settings->format_id == 0) return 0;
  return Guarded([&]() -> HIMAGE {
    const std::wstring name = KimReserveTempFile();
    if (name.empty()) return 0;
    DeleteFileW(name.c_str());
    HIMAGE result = 0;
    if (reload) {
      FormatPreviewProgress progress{callback, data};
      KimSaveImageToFileW(name.c_str(), image, settings, nullptr, KimFormatPreviewSaveProgress, &progress);
      result = ReloadTrialFile(name, settings->format_id, progress);
    } else {
      KimSaveImageToFileW(name.c_str(), image, settings, nullptr, callback, data);
    }
    if (file_size) *file_size = FileSizeOf(name);
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES && DeleteTrialFile(name)) {
      KluJournalNotifyRemoveFileOrFolder(name.c_str(), 0, nullptr);
    }
    return result;
  });
}
