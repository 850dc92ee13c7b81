// SPDX-License-Identifier: GPL-3.0-or-later
// Colour operations on image files: embedding a profile, converting a file's pixels to a
// profile, and removing PrintImage Matching data. Files are replaced through the safe
// replacement beside the target, so a failure never leaves half a file.
#include <strings.h>

#include "kba/formats/jxr_container_rewriter.h"
#include "kba/imageops/filters/plane_swap_rows.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_jpeg_rewrite.h"
#include "kba/kim_loading.h"
#include "kba/kim_metadata.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/metadata_flush.h"

namespace {

// The functions that take a path choose their route by the file's detected format. To embed a
// profile, JPEG and the two HD Photo formats are rewritten from stream to stream, while a TIFF is
// loaded, given the profile and saved again. Converting to a profile instead loads the image for
// all four formats, changes its pixels in memory and saves it over the path. KimICMRemovePIMData
// works on a loaded image and is also the last step of a conversion before the save.
constexpr UINT kFormatTiff = 30;
constexpr UINT kFormatJpeg = 90;
constexpr UINT kFormatHdPhoto = 210;
constexpr UINT kFormatJpegXr = 290;
constexpr UINT kLoadForProfile = 0x200000;
constexpr UINT kLoadForConversion = 0x1200000;
constexpr UINT kColourKindRgb = 4;
constexpr uint32_t kMarkerApp6 = 0xE6;

// Rewrites a JPEG file with the profile through a stream copy into the replacement file.
int RewriteJpeg(const wchar_t* path, const BYTE* profile, int size, int keep) {
  // Paired with KimFileSyncAccessEnd below, which has to be reached whether or not the replacement
  // succeeds.
  KimFileSyncWriteStart();
  const KimReplaceResult result = KimReplaceFileContent(path, [&](const wchar_t* temporary) {
    tagSTREAMCB source{}, target{};
    if (!KimOpenFileStream(path, L"rb", 0, &source, 1)) return false;
    const bool opened = KimOpenFileStream(temporary, L"wb", 0, &target, 1) != 0;
    const bool written = opened && KimJpegReplaceICCProfile(&source, &target, profile, size, keep) >= 0;
    // Both streams are closed before the callback returns, so neither file is still held open here
    // when the replacement goes on. The target is closed only if it was opened.
    if (opened) KimCloseFileStream(&target, 1);
    KimCloseFileStream(&source, 1);
    return written;
  });
  KimFileSyncAccessEnd();
  return result == KimReplaceResult::kReplaced ? 1 : 0;
}

int EmbedInTiff(const wchar_t* path, const BYTE* profile, int size, int keep) {
  KimImageRef image(KdaLoadImageW(path, nullptr, 0, 1, kLoadForProfile, nullptr, nullptr));
  if (!image) return 0;
  // With `keep`, a file that already has an embedded profile counts as done and is not saved
  // again; without it, the new profile is set regardless.
  if (keep && KimICMGetImageColorspace(image.Get()) == KIM_ICM_EMBEDDED) return 1;
  tagKbaFormatInfo info{};
  // Only images of the RGB kind take the profile; others fail with the file unchanged.
  if (!KbaGetFormatInfo(image.Get(), info) || info.mode != kColourKindRgb) return 0;
  if (!KimICMSetImageICCProfile(image.Get(), KIM_ICM_EMBEDDED, const_cast<BYTE*>(profile), size, 1)) return 0;
  return KimSaveImageToFileW(path, image.Get(), nullptr, nullptr, nullptr, nullptr);
}

bool IsPrintImageMatching(const KimSpecialDataRecord& block) {
  // Only the marker's low byte is compared, so 0xE6 and 0xFFE6 both match. The length test comes
  // first and keeps the five-letter comparison inside the data.
  return (block.marker & 0xFF) == kMarkerApp6 && block.length > 6 &&
         strncasecmp(reinterpret_cast<const char*>(block.data), "EPPIM", 5) == 0;
}

}  // namespace

int KimICMRemovePIMData(HIMAGE image) {
  if (!image) return 0;
  if (CExifData* exif = KbaExifGetDataPtr(image)) exif->RemovePrintIMTag();
  // The block walk below applies to JPEG data only; for other formats the Exif tag is all there is
  // to remove, and that is a success.
  if (KimGetSpecialDataFormat(image) != kFormatJpeg) return 1;
  for (uint32_t at = KimGetSpecialDataPosFirst(image); at; at = KimGetSpecialDataPosNext(image, at)) {
    KimSpecialDataRecord block{};
    if (KimGetSpecialDataAt(image, at, &block) && IsPrintImageMatching(block)) {
      KimDeleteSpecialDataAt(image, at);
      // The walk ends with the deletion, so the position of the deleted block is not used to find
      // a next one. At most one block is removed per call.
      break;
    }
  }
  return 1;
}

// Formats other than the four handled here give 0, unlike in KimICMConvertImageToProfile, which
// answers 1 for them.
int KimICMAddProfileToImage(const wchar_t* path, const BYTE* profile, int size, int keep) {
  if (!path) return 0;
  switch (KIMGetFormatFileNDAW(path)) {
    case kFormatTiff: return EmbedInTiff(path, profile, size, keep);
    case kFormatJpeg: return RewriteJpeg(path, profile, size, keep);
    case kFormatHdPhoto:
    case kFormatJpegXr: {
      // The container is rewritten with the profile; the coded image is copied as it is.
      const BYTE* embedded = size > 0 ? profile : nullptr;
      // A size of 0 or less passes a null profile on to the rewriter.
      const int result = KimRewriteFileContent(path, [embedded, keep](tagSTREAMCB* source, tagSTREAMCB* destination) {
        return KimHDPSetICCProfile(source, destination, embedded, keep != 0);
      });
      return result == kKbaOk ? 1 : 0;
    }
    default: return 0;
  }
}

int KimICMConvertImageToProfile(const wchar_t* path, const BYTE* profile, int size, int intent) {
  if (!path) return 0;
  const UINT format = KIMGetFormatFileNDAW(path);
  // A format that is not handled is no error: the file stays as it is and the answer is 1. The
  // same holds below for depths other than 24 and 48 bits.
  if (format != kFormatTiff && format != kFormatJpeg && format != kFormatHdPhoto && format != kFormatJpegXr) return 1;
  KimImageRef image(KdaLoadImageW(path, nullptr, 0, 1, kLoadForConversion, nullptr, nullptr));
  if (!image) return 0;
  if (KIMbpp(image.Get()) != 24 && KIMbpp(image.Get()) != 48) return 1;
  int own_size = 0;
  const BYTE* own = KimICMGetImageICCProfile(image.Get(), own_size);
  // Source and destination are the same image, so the pixels are converted in place, from the
  // image's own profile to the given one.
  if (!KimICMColorProfileImage(image.Get(), image.Get(), own, own_size, profile, size, 1, intent)) return 0;
  tagKbaFormatInfo info{};
  if (KbaGetFormatInfo(image.Get(), info)) {
    // The recorded colour kind is set to RGB before the save, to agree with the converted pixels.
    // If the format information cannot be read, this step is skipped and the save still goes
    // ahead.
    info.mode = kColourKindRgb;
    KbaSetFormatInfo(image.Get(), info);
  }
  // PrintImage Matching data describes how to print the colours as they were before the
  // conversion, so it is removed before saving.
  KimICMRemovePIMData(image.Get());
  return KimSaveImageToFileW(path, image.Get(), nullptr, nullptr, nullptr, nullptr);
}

// The vector kernels of the image operations, on the processor's widest unit.
void KimSwapRedBlue(const BYTE* source, BYTE* destination, unsigned count) {
  SwapOuterSamples8(source, destination, count);
}

// The counterpart for 48-bit pixels, whose samples are 16 bits wide.
void KimSwapRedBlue48(const BYTE* source, BYTE* destination, unsigned count) {
  SwapOuterSamples16(source, destination, count);
}
