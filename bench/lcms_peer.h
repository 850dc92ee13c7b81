// SPDX-License-Identifier: GPL-3.0-or-later
// Little CMS in the benchmark's own process: the peer of the colour benchmarks, transforming
// the same 48-bit pixels in memory that our code transforms, with no file read or written on
// either side.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

class LcmsTransform48 {
 public:
  // From the profile `from` into the profile `to` (sRGB when empty), 16-bit RGB in and out,
  // with high-resolution precalculation.
  LcmsTransform48(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, int intent) {
    const cmsHPROFILE source = cmsOpenProfileFromMem(from.data(), static_cast<cmsUInt32Number>(from.size()));
    const cmsHPROFILE target =
        to.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromMem(to.data(), static_cast<cmsUInt32Number>(to.size()));
    if (source && target) {
      transform_ = cmsCreateTransform(source, TYPE_RGB_16, target, TYPE_RGB_16, static_cast<cmsUInt32Number>(intent),
                                      cmsFLAGS_HIGHRESPRECALC);
    }
    if (source) cmsCloseProfile(source);
    if (target) cmsCloseProfile(target);
  }
  ~LcmsTransform48() {
    if (transform_) cmsDeleteTransform(transform_);
  }
  LcmsTransform48(const LcmsTransform48&) = delete;
  LcmsTransform48& operator=(const LcmsTransform48&) = delete;

  // Rows of `width` pixels `stride` bytes apart; false when the transform could not be made.
  bool Apply(const void* in, void* out, int width, int height, int stride) const {
    if (!transform_) return false;
    cmsDoTransformLineStride(transform_, in, out, static_cast<cmsUInt32Number>(width),
                             static_cast<cmsUInt32Number>(height), static_cast<cmsUInt32Number>(stride),
                             static_cast<cmsUInt32Number>(stride), 0, 0);
    return true;
  }

 private:
  cmsHTRANSFORM transform_ = nullptr;
};
