// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of images and pixel buffers from their profile to another profile or to a
// target space. Each makes and releases its own transform, handles and source file.
#include "kba/kim/icm/icm_conversions.h"

#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/icm/icm_templates.h"
#include "kba/kim/icm/icm_transforms.h"
#include "kba/kim/image_object.h"
#include "platform/win/debug_output.h"

namespace {

// Converts the RGB pixels of images and plain buffers between colour profiles: a target is turned
// into a profile, opened as the destination handle and handed to KimICMTranslateWith, where the
// transform is made, used and freed. A null profile stands for sRGB on either side. Profiles that
// come from the role getters or from an image are borrowed, while handles opened here are closed
// here. An answer of 1 can also mean that no translation was needed, and then the destination has
// not been written. Images are tagged with their new profile after a successful translation.
struct ImageShape {
  int width = 0;
  int height = 0;
  int bits = 0;
};

ImageShape ShapeOf(HIMAGE image) { return {KIMWidth(image), KIMHeight(image), KIMbpp(image)}; }

bool SameShape(const ImageShape& a, const ImageShape& b) {
  return a.width == b.width && a.height == b.height && a.bits == b.bits && a.width > 0 && a.height > 0;
}

// Callers have already checked for 24 or 48 bits, so everything but 48 can map to the 8-bit
// triplets.
BMFORMAT RgbFormat(int bits) { return bits == 48 ? BM_16b_RGB : BM_RGBTRIPLETS; }

// The returned bytes belong to the role and must not be freed here. A role without a profile gives
// null, which the conversions then take as sRGB.
BYTE* RoleProfile(DWORD target, int& size) {
  size = 0;
  switch (target) {
    case KIM_ICM_TARGET_WORKING: return KimICMGetWorkingProfile(size);
    case KIM_ICM_TARGET_MONITOR: return KimICMGetMonitorProfile(size);
    case KIM_ICM_TARGET_PRINTER: return KimICMGetPrinterProfile(size);
    default: return nullptr;
  }
}

// Whether a conversion to the target is to be skipped as "done": colour management off, or
// the working space while converting to it is off.
bool NothingToDo(DWORD target) {
  return !KimICMGetUseICM() || (target == KIM_ICM_TARGET_WORKING && !KimICMGetConvertToWorkingSpace());
}

// Turns a description with a negative stride around, so its rows run upward in memory.
sRGBImageBits4ICM Upward(const sRGBImageBits4ICM& image) {
  sRGBImageBits4ICM up = image;
  if (up.stride < 0) {
    // With a negative stride, bits points at the row with the highest address. For height 3 and
    // stride -12 it moves by 2 * -12 = -24 bytes to the lowest row, and the stride becomes 12; no
    // pixel is moved. The cast keeps the product signed and wide enough for large buffers.
    up.bits = static_cast<BYTE*>(up.bits) + static_cast<ptrdiff_t>(up.height - 1) * up.stride;
    up.stride = -up.stride;
  }
  return up;
}

bool BufferPair(const sRGBImageBits4ICM* a, const sRGBImageBits4ICM* b) {
  return a && b && a->bits && b->bits && (a->bitsPerPixel == 24 || a->bitsPerPixel == 48) &&
         a->bitsPerPixel == b->bitsPerPixel && a->width == b->width && a->height == b->height && a->width > 0 &&
         a->height > 0;
}

}  // namespace

int KimICMTranslateWith(const BYTE* source_profile, int source_size, int intent, HPROFILE destination,
                        HPROFILE proof, DWORD flags, const KimICMPixels& from, const KimICMPixels& to) {
  wchar_t* file = nullptr;
  const LOGCOLORSPACEW space = KimICMSourceTemplate(source_profile, source_size, intent, &file);
  // The template may name a temporary profile file, so that file is released after the transform
  // is deleted, and also when no transform could be made, where the answer stays 0.
  HTRANSFORM transform = CreateColorTransformW(&space, destination, proof, flags);
  int answer = 0;
  if (transform) {
    // Large translations are split over the processors; the bytes are those of one call.
    answer = KimICMTranslateBitmapBitsThreaded(transform, from.bits, from.format, from.width, from.height, from.stride,
                                               to.bits, to.format, to.stride, nullptr, 0);
    DeleteColorTransform(transform);
  }
  KimICMReleaseSourceFile(file);
  return answer;
}

// Storing a copy leaves the caller's profile in its own hands. Without a profile, the old one is
// freed and the size and code are reset under a single write lock, so the three fields change
// together.
void KimICMTagImage(HIMAGE image, const BYTE* profile, int size) {
  if (profile) {
    KimICMSetImageICCProfile(image, KIM_ICM_EMBEDDED, const_cast<BYTE*>(profile), size, 1);
    return;
  }
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  delete[] object->icc_profile;
  object->icc_profile = nullptr;
  object->icc_profile_size = 0;
  object->color_space = KIM_ICM_SRGB;
}

KimICMPixels KimICMImagePixels(HIMAGE image, BMFORMAT format) {
  return {KIMGetBits(image), format, static_cast<DWORD>(KIMWidth(image)), static_cast<DWORD>(KIMHeight(image)),
          static_cast<DWORD>(KIMGetScanBytes(image))};
}

// Source and destination may be the same image. The checks for profiles that already agree come
// before any handle is opened, so the early returns have no handle to close.
int KimICMColorProfileImage(HIMAGE source, HIMAGE destination, const BYTE* source_profile, int source_size,
                            const BYTE* destination_profile, int destination_size, int best, int intent) {
  const ImageShape shape = ShapeOf(source);
  if (!source || !destination || (shape.bits != 24 && shape.bits != 48) || !SameShape(shape, ShapeOf(destination))) {
    return 0;
  }
  if (!source_profile && !destination_profile) return 1;
  if (KimICMSameProfile(source_profile, source_size, destination_profile, destination_size)) return 1;
  // A null destination means sRGB, so the source is also compared with the actual sRGB profile
  // bytes; that array is owned here and must be deleted on both outcomes.
  if (!destination_profile && source_profile) {
    int srgb_size = 0;
    BYTE* srgb = KimICMGetProfilesRGB(srgb_size);
    const bool same = KimICMSameProfile(source_profile, source_size, srgb, srgb_size);
    delete[] srgb;
    if (same) return 1;
  }
  HPROFILE handle = KimICMOpenDestination(destination_profile, destination_size);
  if (!handle) return 0;
  // The condition groups as (48 bits or best): a 48-bit image gets BEST_MODE even with best 0, and
  // a 24-bit one gets NORMAL_MODE unless best is set.
  const DWORD flags = shape.bits == 48 || best ? BEST_MODE : NORMAL_MODE;
  const BMFORMAT format = RgbFormat(shape.bits);
  const int answer = KimICMTranslateWith(source_profile, source_size, intent, handle, nullptr, flags,
                                         KimICMImagePixels(source, format), KimICMImagePixels(destination, format));
  CloseColorProfile(handle);
  // Tagging comes last because it frees the destination's old profile, which in an in-place
  // conversion can be the very bytes source_profile points to.
  if (answer) KimICMTagImage(destination, destination_profile, destination_size);
  return answer;
}

// Does for bare buffers what KimICMColorProfileImage does for images, but tags nothing and does
// not compare the source with the sRGB bytes when the destination is null, so an sRGB source
// profile is translated all the same.
int KimICMColorProfileImageBits(sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination,
                                const BYTE* source_profile, int source_size, const BYTE* destination_profile,
                                int destination_size, int best, int intent) {
  if (!BufferPair(source, destination)) return 0;
  if (!source_profile && !destination_profile) return 1;
  if (KimICMSameProfile(source_profile, source_size, destination_profile, destination_size)) return 1;
  HPROFILE handle = KimICMOpenDestination(destination_profile, destination_size);
  if (!handle) return 0;
  // Rows are translated with their exact width, so a buffer whose last row ends without
  // spare bytes is never read or written beyond its pixels.
  const sRGBImageBits4ICM from = Upward(*source), to = Upward(*destination);
  const BMFORMAT format = RgbFormat(static_cast<int>(from.bitsPerPixel));
  const DWORD flags = from.bitsPerPixel == 48 || best ? BEST_MODE : NORMAL_MODE;
  // Strides go to the translation as unsigned values, which is why both sides pass through Upward
  // first.
  const auto pixels = [format](const sRGBImageBits4ICM& side) {
    return KimICMPixels{side.bits, format, static_cast<DWORD>(side.width), static_cast<DWORD>(side.height),
                        static_cast<DWORD>(side.stride)};
  };
  const int answer =
      KimICMTranslateWith(source_profile, source_size, intent, handle, nullptr, flags, pixels(from), pixels(to));
  CloseColorProfile(handle);
  return answer;
}

int KimICMProofImageBits(sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination, const BYTE* source_profile,
                         int source_size) {
  if (!BufferPair(source, destination) || source->bitsPerPixel != 24) return 0;
  int monitor_size = 0, printer_size = 0;
  const BYTE* monitor = KimICMGetMonitorProfile(monitor_size);
  const BYTE* printer = KimICMGetPrinterProfile(printer_size);
  HPROFILE handle = KimICMOpenDestination(monitor, monitor_size);
  if (!handle) return 0;
  // Without a printer profile the proof handle stays null and the picture is translated straight
  // to the monitor's space.
  HPROFILE proof = printer ? KimICMOpenProfile(printer, printer_size) : nullptr;
  const sRGBImageBits4ICM from = Upward(*source), to = Upward(*destination);
  const KimICMPixels in{from.bits, BM_RGBTRIPLETS, static_cast<DWORD>(from.width), static_cast<DWORD>(from.height),
                        static_cast<DWORD>(from.stride)};
  const KimICMPixels out{to.bits, BM_RGBTRIPLETS, in.width, in.height, static_cast<DWORD>(to.stride)};
  const int answer = KimICMTranslateWith(source_profile, source_size, 0, handle, proof,
                                         NORMAL_MODE | USE_RELATIVE_COLORIMETRIC, in, out);
  if (proof) CloseColorProfile(proof);
  CloseColorProfile(handle);
  return answer;
}

int KimICMConvertImageBitsToSpace(sRGBImageBits4ICM* source, sRGBImageBits4ICM* destination, DWORD target) {
  if (!source || !destination || !source->bits || !destination->bits) return 0;
  if (source->colorSpace == KIM_ICM_YCC || source->colorSpace == KIM_ICM_CONVERTED ||
      source->colorSpace == KIM_ICM_YCBCR) {
    return 0;
  }
  if (NothingToDo(target)) return 1;
  const BYTE* profile = source->profile;
  const int size = static_cast<int>(source->profileSize);
  // Proofing is settled before the range check and the role lookup, because it needs the monitor
  // and the printer profile together instead of a single role.
  if (target == KIM_ICM_TARGET_PROOF) return KimICMProofImageBits(source, destination, profile, size);
  if (target > KIM_ICM_TARGET_PRINTER) return 0;
  int role_size = 0;
  const BYTE* role = RoleProfile(target, role_size);
  // Best quality is requested for the printer alone: 24-bit pixels for the monitor are translated
  // in NORMAL_MODE, while 48-bit ones get BEST_MODE for either target.
  return KimICMColorProfileImageBits(source, destination, profile, size, role, role_size,
                                     target == KIM_ICM_TARGET_PRINTER ? 1 : 0, 0);
}

// Simulates the printer's colours in the monitor's space, for 24-bit images only. The destination
// may be the source itself; on success it is tagged with the monitor's profile, or as sRGB when
// the monitor role is empty.
int KimICMColorProofImage(HIMAGE source, HIMAGE destination, const BYTE* source_profile, int source_size) {
  const ImageShape shape = ShapeOf(source);
  if (!source || !destination || shape.bits != 24 || !SameShape(shape, ShapeOf(destination))) return 0;
  int monitor_size = 0, printer_size = 0;
  const BYTE* monitor = KimICMGetMonitorProfile(monitor_size);
  const BYTE* printer = KimICMGetPrinterProfile(printer_size);
  const DWORD code = KimICMGetImageColorspace(source);
  if (code == KIM_ICM_YCBCR || code == KIM_ICM_YCC) KimICMConvertImageToSpace(source, KIM_ICM_TARGET_PRINTER);
  HPROFILE handle = KimICMOpenDestination(monitor, monitor_size);
  if (!handle) return 0;
  HPROFILE proof = printer ? KimICMOpenProfile(printer, printer_size) : nullptr;
  const int answer = KimICMTranslateWith(source_profile, source_size, 0, handle, proof,
                                         NORMAL_MODE | USE_RELATIVE_COLORIMETRIC,
                                         KimICMImagePixels(source, BM_RGBTRIPLETS),
                                         KimICMImagePixels(destination, BM_RGBTRIPLETS));
  if (proof) CloseColorProfile(proof);
  CloseColorProfile(handle);
  if (answer) KimICMTagImage(destination, monitor, monitor_size);
  return answer;
}

int KimICMConvertImageToSpace(HIMAGE image, DWORD target) {
  const DWORD code = KimICMGetImageColorspace(image);
  if (code == KIM_ICM_YCC || code == KIM_ICM_CONVERTED || code == KIM_ICM_YCBCR) {
    if (target == KIM_ICM_TARGET_PROOF) return KimICMColorProofImage(image, image, nullptr, 0);
    // Such pixels hold no RGB to convert; for the printer they stay as they are.
    return target == KIM_ICM_TARGET_PRINTER ? 1 : 0;
  }
  if (NothingToDo(target)) return 1;
  int size = 0;
  // This pointer belongs to the image and becomes invalid once a successful conversion tags the
  // image anew, so it must not be used after the calls below.
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  if (target == KIM_ICM_TARGET_PROOF) return KimICMColorProofImage(image, image, profile, size);
  if (target > KIM_ICM_TARGET_PRINTER) return 0;
  int role_size = 0;
  const BYTE* role = RoleProfile(target, role_size);
  return KimICMColorProfileImage(image, image, profile, size, role, role_size, 1, 0);
}

// The monitor role comes first; the device context is asked just when that role has no profile,
// and then proof has no effect.
int KimICMConvertImageToSpace(HIMAGE image, HDC dc, int proof) {
  if (!KimICMGetUseICM()) return 1;
  int monitor_size = 0;
  if (KimICMGetMonitorProfile(monitor_size)) {
    return KimICMConvertImageToSpace(image, proof ? KIM_ICM_TARGET_PROOF : KIM_ICM_TARGET_MONITOR);
  }
  wchar_t name[MAX_PATH_ICM] = {};
  DWORD length = MAX_PATH_ICM;
  int device_size = 0;
  // A failed lookup or load leaves device null, and the image is then converted to sRGB. Unlike a
  // role's profile, a loaded one is owned here and deleted after the conversion.
  BYTE* device = KimICMGetICMProfileW(dc, &length, name) ? KimICMLoadProfile(name, device_size) : nullptr;
  if (!name[0]) OutputDebugStringW(L"No color profile in DC - is it intentional?\n");
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  const int answer = KimICMColorProfileImage(image, image, profile, size, device, device_size, 1, 0);
  delete[] device;
  return answer;
}
