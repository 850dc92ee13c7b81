// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of images prepared for printing: in Adobe RGB for printers that manage colour, and
// in the printer's own space for those that do not.
#include <cstring>

#include "kba/imageops/kim/true_color.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/icm/icm_conversions.h"
#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_templates.h"
#include "kba/kim/icm/icm_transforms.h"
#include "kba/kim/image_object.h"

namespace {

// Makes new images for the printer from a given one. One path converts to Adobe RGB, falls back to
// a plain pixel copy when that conversion fails, and flattens deeper images to 24 bits; the other
// runs the pixels or the palette through a transform into the printer's own profile and reports a
// failed translation. KimImageRef releases a half-made copy on an early return, and Detach passes
// a finished one to the caller.
void CopyPixels(HIMAGE from, HIMAGE to) {
  std::memcpy(KIMGetBits(to), KIMGetBits(from), static_cast<size_t>(KIMGetScanBytes(from)) * KIMHeight(from));
}

// The printer's profile: the printer role's, else the one the platform names for the device.
HPROFILE OpenPrinterProfile(HDC printer) {
  int size = 0;
  if (const BYTE* profile = KimICMGetPrinterProfile(size)) return KimICMOpenProfile(profile, size);
  wchar_t name[2 * MAX_PATH_ICM] = {};
  DWORD length = 2 * MAX_PATH_ICM;
  if (!GetICMProfileW(printer, &length, name)) name[0] = L'\0';
  PROFILE file{PROFILE_FILENAME, name, static_cast<DWORD>((wcslen(name) + 1) * 2)};
  return OpenColorProfileW(&file, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

// The copy the printer's transform fills: the 8-bit image with its palette translated, or a
// new 24-bit image of 24- and 48-bit ones; 0 for other depths or a failed translation.
HIMAGE TranslateForPrinter(HIMAGE image, HTRANSFORM transform) {
  const int bits = KIMbpp(image);
  if (bits == 8) {
    KimImageRef copy(KimCreateImageFromEx(image, 0));
    BITMAPINFOHEADER* from = KIMGetBitmapInfoHeader(image);
    BITMAPINFOHEADER* to = copy ? KIMGetBitmapInfoHeader(copy.Get()) : nullptr;
    if (!from || !to) return 0;
    // The colour table starts right after the header, biSize bytes in. It is translated as a
    // bitmap 256 wide and 1 high, so just the palette entries change and the pixels keep their
    // indices.
    BYTE* from_table = reinterpret_cast<BYTE*>(from) + from->biSize;
    BYTE* to_table = reinterpret_cast<BYTE*>(to) + to->biSize;
    if (!TranslateBitmapBits(transform, from_table, BM_xRGBQUADS, 256, 1, 0, to_table, BM_xRGBQUADS, 0, nullptr, 0)) {
      return 0;
    }
    KIMFillDIBColorTable(copy.Get());
    return copy.Detach();
  }
  if (bits != 24 && bits != 48) return 0;
  // The target has 24 bits even for a 48-bit source, so the transform also reduces the depth.
  KimImageRef copy(KIMCreateImageFast(KIMWidth(image), KIMHeight(image), 24, 0, nullptr));
  if (!copy || !TranslateBitmapBits(transform, KIMGetBits(image), bits == 48 ? BM_16b_RGB : BM_RGBTRIPLETS,
                                    KIMWidth(image), KIMHeight(image), KIMGetScanBytes(image), KIMGetBits(copy.Get()),
                                    BM_RGBTRIPLETS, KIMGetScanBytes(copy.Get()), nullptr, 0)) {
    return 0;
  }
  return copy.Detach();
}

}  // namespace

HIMAGE KimICMGetImageForPrint(HIMAGE image) {
  LOGCOLORSPACEW adobe{};
  KimICMFillAdobeRGBLogColorSpace(adobe);
  // The new image is described from the start by the Adobe RGB end points and gammas, whichever
  // way its pixels are filled below.
  const KimColorSpaceRecord record{LCS_CALIBRATED_RGB, static_cast<DWORD>(adobe.lcsIntent), nullptr, 0,
                                   adobe.lcsEndpoints, adobe.lcsGammaRed, adobe.lcsGammaGreen, adobe.lcsGammaBlue};
  KimImageRef copy(KIMCreateImageFast(KIMWidth(image), KIMHeight(image), static_cast<WORD>(KIMbpp(image)), 0, &record));
  if (!copy) return 0;
  KimTransferExtendedData(image, copy.Get(), 0, 0, 0, 0, 0);
  int adobe_size = 0;
  BYTE* adobe_profile = KimICMGetProfileAdobeRGB(adobe_size);
  int size = 0;
  const BYTE* own = KimICMGetImageICCProfile(image, size);
  // A depth other than 24 or 48 bits makes the conversion answer 0, so an 8-bit image, for
  // example, takes the plain pixel copy.
  if (!adobe_profile || !KimICMColorProfileImage(image, copy.Get(), own, size, adobe_profile, adobe_size, 1, 0)) {
    CopyPixels(image, copy.Get());
  }
  delete[] adobe_profile;
  if (KIMbpp(copy.Get()) > 24) {
    KimImageRef flat(KimMakeTrueColor(copy.Get(), -1));
    // If flattening fails, the deeper copy is returned instead of nothing.
    if (flat) return flat.Detach();
  }
  return copy.Detach();
}

HIMAGE KimICMGetImageForPrintOutsideDC(HIMAGE image, HDC printer, int& failed) {
  failed = 0;
  const int bits = KIMbpp(image);
  if (!image || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 48)) return 0;
  int size = 0;
  const BYTE* own = KimICMGetImageICCProfile(image, size);
  // This handle only checks that the image's profile opens; the transform takes its source from
  // the logical colour space built below.
  HPROFILE source = own ? KimICMOpenProfile(own, size) : KimICMOpenSRGBProfile();
  HPROFILE destination = OpenPrinterProfile(printer);
  HIMAGE result = 0;
  if (source && destination) {
    wchar_t* file = nullptr;
    const LOGCOLORSPACEW space = KimICMSourceTemplate(own, size, 0, &file);
    HTRANSFORM transform = CreateColorTransformW(&space, destination, nullptr, BEST_MODE);
    if (transform) {
      result = TranslateForPrinter(image, transform);
      DeleteColorTransform(transform);
    }
    // Tells a failed translation from a refusal: a 16-bit image returns 0 with failed 0, as does a
    // profile that will not open, while a transform that cannot be made sets failed to 1.
    failed = result ? 0 : 1;
    KimICMReleaseSourceFile(file);
  }
  if (source) CloseColorProfile(source);
  if (destination) CloseColorProfile(destination);
  return result;
}
