// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between RGB images and Lab or CMYK pixels, and from grey images with a
// profile to RGB. RGB pixels of images are always read and written in their own order
// (blue, green, red).
#include <algorithm>
#include <cstring>

#include "kba/imageops/grey_palette.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/icm/icm_conversions.h"
#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_transforms.h"

namespace {

// Each conversion checks depth and pixels, opens a destination handle, passes the source profile's
// bytes and two pixel descriptions to KimICMTranslateWith, and closes the handle again. Lab uses
// the built-in identity profile on its side, as an opened handle when it is the destination and as
// raw bytes when it is the source. The CMYK conversions fall back to plain arithmetic when no
// profile serves.
bool IsRgbDepth(int bits) { return bits == 24 || bits == 48; }

BMFORMAT RgbFormat(int bits) { return bits == 48 ? BM_16b_RGB : BM_RGBTRIPLETS; }
// Any depth other than 48 counts as 8 bits a sample.
BMFORMAT LabFormat(int bits) { return bits == 48 ? BM_16b_Lab : BM_LabTRIPLETS; }
// Lab buffer rows hold four samples a pixel, of which three are used.
DWORD LabBufferStride(int width, int bits) { return static_cast<DWORD>(width) * (bits == 48 ? 8 : 4); }

// Also refuses empty images, so callers need no separate check for a width or height of 0.
bool SameSize(HIMAGE a, HIMAGE b) {
  return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b) && KIMWidth(a) > 0 && KIMHeight(a) > 0;
}

// The arithmetic fallbacks when no CMYK profile serves.
void PlainRgbToCmyk(HIMAGE image, BYTE* cmyk) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  const BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    const BYTE* pixel = bits + static_cast<size_t>(y) * stride;
    // CMYK rows are packed at 4 bytes a pixel without padding, while image rows advance by their
    // own scan width.
    BYTE* out = cmyk + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, pixel += 3, out += 4) {
      const int c = 255 - pixel[2], m = 255 - pixel[1], ye = 255 - pixel[0];
      // Black is the part common to all three inks and is taken out of each. Red 200, green 100,
      // blue 50 gives inks 55, 155, 205, so k is 55 and the pixel is stored as 0, 100, 150, 55.
      const int k = std::min({c, m, ye});
      out[0] = static_cast<BYTE>(c - k);
      out[1] = static_cast<BYTE>(m - k);
      out[2] = static_cast<BYTE>(ye - k);
      out[3] = static_cast<BYTE>(k);
    }
  }
}

void PlainCmykToRgb(const BYTE* cmyk, HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  // Undoes the split above and stops at 0 when ink and black exceed 255. Inks 0, 100, 150 with
  // black 55 give back 200, 100 and 50.
  const auto ink = [](int colour, int black) { return static_cast<BYTE>(colour + black > 255 ? 0 : 255 - (colour + black)); };
  for (int y = 0; y < height; ++y) {
    BYTE* pixel = bits + static_cast<size_t>(y) * stride;
    const BYTE* in = cmyk + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, pixel += 3, in += 4) {
      pixel[0] = ink(in[2], in[3]);
      pixel[1] = ink(in[1], in[3]);
      pixel[2] = ink(in[0], in[3]);
    }
  }
}

KimICMPixels BufferPixels(const void* bits, BMFORMAT format, HIMAGE image, DWORD stride) {
  // One description type serves both sources and destinations, so const is cast away here even for
  // buffers that are only read.
  return {const_cast<void*>(bits), format, static_cast<DWORD>(KIMWidth(image)), static_cast<DWORD>(KIMHeight(image)),
          stride};
}

}  // namespace

int KimICMPaletteTosRGB(HIMAGE grey, HIMAGE rgb, DWORD target) {
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(grey, size);
  // Needs colour management switched on, a grey image that carries its own profile, and a 24-bit
  // destination of the same size.
  if (!KimICMGetUseICM() || !grey || !rgb || KIMbpp(grey) != 8 || KIMbpp(rgb) != 24 || !profile ||
      !KimIsGrey8(grey) || !SameSize(grey, rgb)) {
    return 0;
  }
  if (target > KIM_ICM_TARGET_PRINTER) return 0;
  int role_size = 0;
  // A role without a profile leaves null here, which makes the destination sRGB.
  const BYTE* role = target == KIM_ICM_TARGET_WORKING   ? KimICMGetWorkingProfile(role_size)
                     : target == KIM_ICM_TARGET_MONITOR ? KimICMGetMonitorProfile(role_size)
                     : target == KIM_ICM_TARGET_PRINTER ? KimICMGetPrinterProfile(role_size)
                                                        : nullptr;
  HPROFILE destination = KimICMOpenDestination(role, role_size);
  if (!destination) return 0;
  const DWORD flags = target == KIM_ICM_TARGET_PRINTER ? BEST_MODE : NORMAL_MODE;
  const int answer = KimICMTranslateWith(profile, size, 0, destination, nullptr, flags,
                                         KimICMImagePixels(grey, BM_GRAY), KimICMImagePixels(rgb, BM_RGBTRIPLETS));
  CloseColorProfile(destination);
  // Extended data and the profile tag change only after a successful translation.
  if (answer) {
    KimTransferExtendedData(grey, rgb);
    KimICMTagImage(rgb, role, role_size);
  }
  return answer;
}

int KimICMRGB2Lab(HIMAGE rgb, HIMAGE lab, const BYTE* profile) {
  const int rgb_bits = KIMbpp(rgb), lab_bits = KIMbpp(lab);
  // The two depths may differ, so a 24-bit RGB image can fill a 48-bit Lab image.
  if (!KIMGetBits(rgb) || !IsRgbDepth(rgb_bits) || !IsRgbDepth(lab_bits) || !SameSize(rgb, lab)) return 0;
  HPROFILE destination = KimICMOpenLabProfile();
  if (!destination) return 0;
  const int answer = KimICMTranslateWith(profile, 0, 0, destination, nullptr, BEST_MODE,
                                         KimICMImagePixels(rgb, RgbFormat(rgb_bits)),
                                         KimICMImagePixels(lab, LabFormat(lab_bits)));
  CloseColorProfile(destination);
  return answer;
}

int KimICMLab2RGB(HIMAGE lab, HIMAGE rgb, const BYTE* profile) {
  const int lab_bits = KIMbpp(lab), rgb_bits = KIMbpp(rgb);
  if (!KIMGetBits(lab) || !IsRgbDepth(rgb_bits) || !IsRgbDepth(lab_bits) || !SameSize(rgb, lab)) return 0;
  int lab_size = 0;
  // Lab is the source here, so its profile is needed as bytes and must stay alive until the
  // translation is done.
  BYTE* identity = KimICMGetLabProfileData(lab_size);
  if (!identity) return 0;
  HPROFILE destination = KimICMOpenDestination(profile, 0);
  int answer = 0;
  if (destination) {
    answer = KimICMTranslateWith(identity, lab_size, 0, destination, nullptr, BEST_MODE,
                                 KimICMImagePixels(lab, LabFormat(lab_bits)),
                                 KimICMImagePixels(rgb, RgbFormat(rgb_bits)));
    CloseColorProfile(destination);
  }
  // Reached whether or not the destination opened, so the identity bytes are released either way.
  delete[] identity;
  return answer;
}

int KimRGB2AdobeLab(HIMAGE image, void* lab, int lab_bits) {
  const int bits = KIMbpp(image);
  if (!lab || !IsRgbDepth(bits) || !KIMGetBits(image)) return 0;
  HPROFILE destination = KimICMOpenLabProfile();
  if (!destination) return 0;
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  // The image's own profile describes the source. A Lab buffer row takes four samples a pixel: 100
  // pixels need 400 bytes at 8 bits a sample and 800 at 16.
  const int answer = KimICMTranslateWith(
      profile, size, 0, destination, nullptr, BEST_MODE, KimICMImagePixels(image, RgbFormat(bits)),
      BufferPixels(lab, LabFormat(lab_bits), image, LabBufferStride(KIMWidth(image), lab_bits)));
  CloseColorProfile(destination);
  return answer;
}

int KimAdobeLab2RGB(const void* lab, int lab_bits, HIMAGE image, const BYTE* profile, int size) {
  const int bits = KIMbpp(image);
  if (!lab || !IsRgbDepth(bits) || !KIMGetBits(image)) return 0;
  BYTE* identity = nullptr;
  int source_size = size;
  if (!profile) {
    // Replaces the caller's size with that of the identity profile, so the size always belongs to
    // the profile passed below.
    identity = KimICMGetLabProfileData(source_size);
    if (!identity) return 0;
  }
  int working_size = 0;
  const BYTE* working = KimICMGetUseICM() ? KimICMGetWorkingProfile(working_size) : nullptr;
  HPROFILE destination = working ? KimICMOpenProfile(working, working_size) : nullptr;
  if (!destination) {
    // The pixels now become sRGB, so the working profile is dropped to keep the tag below from
    // naming it.
    working = nullptr;
    destination = KimICMOpenSRGBProfile();
  }
  int answer = 0;
  if (destination) {
    answer = KimICMTranslateWith(
        profile ? profile : identity, source_size, 0, destination, nullptr, BEST_MODE,
        BufferPixels(lab, LabFormat(lab_bits), image, LabBufferStride(KIMWidth(image), lab_bits)),
        KimICMImagePixels(image, RgbFormat(bits)));
    CloseColorProfile(destination);
  }
  // Still null when the caller gave a profile, and delete[] on null does nothing.
  delete[] identity;
  if (answer) KimICMTagImage(image, working, working_size);
  return answer;
}

int KimRGB2CMYK(HIMAGE image, BYTE* cmyk, const BYTE* profile, int size, int kymc) {
  if (!cmyk || KIMbpp(image) != 24 || !KIMGetBits(image)) return 0;
  HPROFILE destination = profile ? KimICMOpenProfile(profile, size) : nullptr;
  // Covers both a missing profile and one that does not open. A translation that fails later does
  // not come back here; its answer is returned as it is.
  if (!destination) {
    PlainRgbToCmyk(image, cmyk);
    return 1;
  }
  int image_size = 0;
  const BYTE* source = KimICMGetImageICCProfile(image, image_size);
  const int answer = KimICMTranslateWith(source, image_size, 0, destination, nullptr, BEST_MODE,
                                         KimICMImagePixels(image, BM_RGBTRIPLETS),
                                         BufferPixels(cmyk, kymc ? BM_KYMCQUADS : BM_CMYKQUADS, image,
                                                      static_cast<DWORD>(KIMWidth(image)) * 4));
  CloseColorProfile(destination);
  return answer;
}

int KimCMYK2RGB(const BYTE* cmyk, int kymc, HIMAGE image, const BYTE* profile, int size) {
  if (!cmyk || KIMbpp(image) != 24 || !KIMGetBits(image)) return 0;
  // The CMYK input role stands in for a missing profile and overwrites size to match. If the role
  // has none either, the arithmetic conversion is used.
  if (!profile) profile = KimICMGetCMYKInProfile(size);
  if (!profile) {
    PlainCmykToRgb(cmyk, image);
    return 1;
  }
  int working_size = 0;
  const BYTE* working = KimICMGetUseICM() ? KimICMGetWorkingProfile(working_size) : nullptr;
  // sRGB is used only when there is no working profile. One that does not open ends the call with
  // 0, unlike in KimAdobeLab2RGB.
  HPROFILE destination = KimICMOpenDestination(working, working_size);
  if (!destination) return 0;
  const int answer = KimICMTranslateWith(
      profile, size, 0, destination, nullptr, BEST_MODE,
      BufferPixels(cmyk, kymc ? BM_KYMCQUADS : BM_CMYKQUADS, image, static_cast<DWORD>(KIMWidth(image)) * 4),
      KimICMImagePixels(image, BM_RGBTRIPLETS));
  CloseColorProfile(destination);
  if (answer) KimICMTagImage(image, working, working_size);
  return answer;
}
