// SPDX-License-Identifier: GPL-3.0-or-later
// What the develop interface does to finished pictures: the conversion out of linear ProPhoto
// into the output colour spaces with their ICC profiles, the DNG radial vignette function, and
// the temperature of a white point.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "kba/formats/raw_colour.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/icm/matrix_shaper_transform.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_raw.h"

namespace {

// The ICC profile code of an image's embedded profile.
constexpr DWORD kEmbeddedProfile = 2;

// These deleters let every early return below release its handle. unique_ptr does not call a
// deleter for a null pointer, so a profile or transform that could not be made needs no check of
// its own here.
struct ProfileFree {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileFree>;
struct TransformFree {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformFree>;
// Profile bytes are handed around as plain new[] arrays, so they have to go back through delete[];
// the default deleter of unique_ptr<BYTE> would use delete.
struct BufferFree {
  void operator()(BYTE* bytes) const { delete[] bytes; }
};
using Buffer = std::unique_ptr<BYTE, BufferFree>;

// A D50 RGB space with a pure gamma of 1.8 and the primaries (ProPhoto, ColorMatch RGB).
Buffer GammaProfile(const cmsCIExyYTRIPLE& primaries, const char* model, int& size) {
  const cmsCIExyY d50{0.3457, 0.3585, 1.0};
  const double gammas[3] = {1.8, 1.8, 1.8};
  Profile profile(KimCmsCreateRGBProfile(&d50, &primaries, gammas, "Kelvo", model));
  cmsUInt32Number bytes = 0;
  size = 0;
  // The first save passes no buffer and only asks for the byte count; the second writes into a
  // buffer of exactly that size. The size stays 0 until the second one succeeds, so a null result
  // comes with a size of 0.
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &bytes)) return nullptr;
  Buffer data(new BYTE[bytes]);
  if (!cmsSaveProfileToMem(profile.get(), data.get(), &bytes)) return nullptr;
  size = static_cast<int>(bytes);
  return data;
}

// The caller owns the returned bytes whichever way they were obtained. An unknown code gives null
// and size 0, which makes the conversion fail before it touches a pixel.
Buffer TargetProfile(int code, int& size) {
  switch (code) {
    case KIM_DNG_SPACE_SRGB: return Buffer(KimICMGetBuiltInSRGBProfileData(size));
    case KIM_DNG_SPACE_ADOBE_RGB: return Buffer(KimICMGetBuiltInAdobeRGBProfileData(size));
    case KIM_DNG_SPACE_PROPHOTO:
      return GammaProfile({{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, "ProPhoto RGB", size);
    case KIM_DNG_SPACE_COLORMATCH:
      return GammaProfile({{0.630, 0.340, 1}, {0.295, 0.605, 1}, {0.150, 0.075, 1}}, "ColorMatch RGB", size);
    case KIM_DNG_SPACE_LINEAR_PROPHOTO: return Buffer(KimICMGetLinearProPhotoProfileData(size));
    default: size = 0; return nullptr;
  }
}

}  // namespace

// Converts the pixels in place and then embeds the matching profile. Only 48-bit pictures are
// taken, since both converters below work on three 16-bit samples per pixel. The target profile is
// made first, so that an unknown code returns FALSE with the picture unchanged.
BOOL KimDNGSDKConvertHIMAGEFromLinearProPhoto(HIMAGE image, int code) {
  if (!image || KIMbpp(image) != 48) return FALSE;
  int size = 0;
  Buffer target(TargetProfile(code, size));
  if (!target) return FALSE;
  // The picture is already in linear ProPhoto, so for that target the pixels stay as they are and
  // only the profile is attached.
  if (code != KIM_DNG_SPACE_LINEAR_PROPHOTO) {
    int source_size = 0;
    Buffer source(KimICMGetLinearProPhotoProfileData(source_size));
    Profile from(source ? cmsOpenProfileFromMem(source.get(), static_cast<cmsUInt32Number>(source_size)) : nullptr);
    Profile to(cmsOpenProfileFromMem(target.get(), static_cast<cmsUInt32Number>(size)));
    if (!from || !to) return FALSE;
    // Our own conversion for the matrix-shaper pairs it covers; Little CMS for any other, made
    // without its one-pixel cache so that the threads only read it.
    const std::unique_ptr<KimMatrixShaperTransform> ours = KimMatrixShaperTransform::Make(from.get(), to.get());
    Transform transform(ours ? nullptr
                             : cmsCreateTransform(from.get(), TYPE_BGR_16, to.get(), TYPE_BGR_16,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
    // A missing transform is a failure only when the matrix-shaper conversion is missing too; with
    // that one present the Little CMS transform is null on purpose.
    if (!ours && !transform) return FALSE;
    const int width = KIMWidth(image);
    const int height = KIMHeight(image);
#pragma omp parallel for schedule(static)
    // Each thread works on whole rows, and source and destination are the same memory. Rows are
    // found through the scan-line size, which may include padding, and the offset is computed in
    // 64 bits so that large pictures do not overflow an int.
    for (int y = 0; y < height; ++y) {
      BYTE* row = KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image);
      if (ours) {
        ours->ConvertBgr16(reinterpret_cast<uint16_t*>(row), static_cast<size_t>(width));
      } else {
        cmsDoTransform(transform.get(), row, row, static_cast<cmsUInt32Number>(width));
      }
    }
  }
  // The profile goes in last, once the samples really are in the space it describes; a failure to
  // embed it is reported even though the pixels have been converted by then.
  return KimICMSetImageICCProfile(image, kEmbeddedProfile, target.get(), size, 1) != 0;
}

// Multiplies every sample by a polynomial in the squared distance from the centre. The centre is
// given as fractions of the full frame, and `region` is the part of that frame the image shows, in
// full-frame pixels; null means all of it. The image may be smaller than the region, as in a
// reduced preview. The last parameter is ignored.
BOOL KimAdobeVignette(HIMAGE image, double centre_x, double centre_y, double c0, double c1, double c2, double c3,
                      double c4, const RECT* region, int full_width, int full_height, int) {
  if (!image || full_width <= 0 || full_height <= 0) return FALSE;
  const int depth = KIMbpp(image);
  if (depth != 24 && depth != 48) return FALSE;
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const RECT frame = region ? *region : RECT{0, 0, full_width, full_height};
  if (frame.right <= frame.left || frame.bottom <= frame.top) return FALSE;
  const double cx = centre_x * full_width;
  const double cy = centre_y * full_height;
  // The distance from the centre to the farthest corner of the full frame is radius 1.
  const double reach = std::max(std::hypot(std::max(cx, full_width - cx), std::max(cy, full_height - cy)), 1.0);
  // Full-frame pixels per image pixel. A 1500 pixel wide image of a 6000 pixel wide region has a
  // step of 4, so its first pixel centre lies at 0.5 * 4 = 2 from the region's left edge.
  const double step_x = static_cast<double>(frame.right - frame.left) / width;
  const double step_y = static_cast<double>(frame.bottom - frame.top) / height;
  const int channels = 3;
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    // Here y counts from the top of the picture while the rows are addressed from the last one
    // backwards, so y = 0 takes row height - 1. Without this the centre would be mirrored
    // vertically.
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(image);
    const double dy = frame.top + (y + 0.5) * step_y - cy;
    for (int x = 0; x < width; ++x) {
      const double dx = frame.left + (x + 0.5) * step_x - cx;
      // With a 4000 by 3000 frame and the centre at 0.5, 0.5 the reach is hypot(2000, 1500) =
      // 2500, so a corner has r2 = 1 and the centre r2 = 0.
      const double r2 = (dx * dx + dy * dy) / (reach * reach);
      // Horner form of 1 + c0 r^2 + c1 r^4 + c2 r^6 + c3 r^8 + c4 r^10. The centre always keeps a
      // gain of 1. With c0 = 0.5 and the others 0, a corner gets 1.5.
      const double gain = 1 + r2 * (c0 + r2 * (c1 + r2 * (c2 + r2 * (c3 + r2 * c4))));
      for (int c = 0; c < channels; ++c) {
        if (depth == 24) {
          BYTE& sample = row[channels * x + c];
          // Clamped before the narrowing cast, which would otherwise wrap: at a gain of 1.5 a
          // sample of 100 becomes 150, and 200 becomes 300 and is held at 255.
          sample = static_cast<BYTE>(std::clamp(std::lround(sample * gain), 0L, 255L));
        } else {
          auto* sample = reinterpret_cast<uint16_t*>(row + 2 * (channels * x + c));
          *sample = static_cast<uint16_t>(std::clamp(std::lround(*sample * gain), 0L, 65535L));
        }
      }
    }
  }
  return TRUE;
}

void KimDNGSDKConvertWBXYToTemperature(double x, double y, double* temperature, double* tint) {
  const RawTemperature result = RawTemperatureOfXy({x, y});
  // Either result pointer may be null when the caller wants only the other value.
  if (temperature) *temperature = result.temperature;
  if (tint) *tint = result.tint;
}
