// SPDX-License-Identifier: GPL-3.0-or-later
// A transform keeps its own copies of the profiles and makes one Little CMS transform per
// pair of pixel formats on first use, so threads may share it.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/icm/src/lcms_support.h"

namespace {

struct PixelFormat {
  cmsUInt32Number type;
  DWORD bytes;  // per pixel
};

bool LookUpFormat(BMFORMAT format, PixelFormat& pixel) {
  switch (format) {
    case BM_RGBTRIPLETS: pixel = {TYPE_BGR_8, 3}; return true;
    case BM_BGRTRIPLETS: pixel = {TYPE_RGB_8, 3}; return true;
    case BM_xRGBQUADS: pixel = {TYPE_BGRA_8, 4}; return true;
    case BM_16b_RGB: pixel = {TYPE_BGR_16, 6}; return true;
    case BM_GRAY: pixel = {TYPE_GRAY_8, 1}; return true;
    case BM_16b_GRAY: pixel = {TYPE_GRAY_16, 2}; return true;
    case BM_LabTRIPLETS: pixel = {TYPE_Lab_8, 3}; return true;
    case BM_16b_Lab: pixel = {TYPE_Lab_16, 6}; return true;  // rows are re-encoded, see below
    case BM_CMYKQUADS: pixel = {TYPE_KYMC_8, 4}; return true;
    case BM_KYMCQUADS: pixel = {TYPE_CMYK_8, 4}; return true;
    default: return false;
  }
}

cmsUInt32Number LcmsIntent(LCSGAMUTMATCH intent) {
  switch (intent) {
    case LCS_GM_BUSINESS: return INTENT_SATURATION;
    case LCS_GM_GRAPHICS: return INTENT_RELATIVE_COLORIMETRIC;
    case LCS_GM_ABS_COLORIMETRIC: return INTENT_ABSOLUTE_COLORIMETRIC;
    default: return INTENT_PERCEPTUAL;
  }
}

DWORD PaddedStride(DWORD width, DWORD bytesPerPixel) {
  return static_cast<DWORD>((static_cast<uint64_t>(width) * bytesPerPixel + 3) / 4 * 4);
}

// 16-bit Lab rows are stored in the version 2 encoding (100 and 127.996 at 0xFF00) and handed
// to Little CMS in the version 4 one (at 0xFFFF), whose reading is exact.
// The rows are copied through an aligned buffer, as a caller's rows need not be aligned.
void LabV2ToV4(const void* row, std::vector<uint16_t>& samples) {
  std::memcpy(samples.data(), row, samples.size() * 2);
  for (uint16_t& v : samples) v = static_cast<uint16_t>(std::min<uint32_t>((v * 257u + 128) / 256, 0xFFFF));
}

void LabV4ToV2(void* row, std::vector<uint16_t>& samples) {
  std::memcpy(samples.data(), row, samples.size() * 2);
  for (uint16_t& v : samples) v = static_cast<uint16_t>((v * 256u + 128) / 257);
  std::memcpy(row, samples.data(), samples.size() * 2);
}

void CloseProfile(cmsHPROFILE profile) {
  if (profile) cmsCloseProfile(profile);
}

}  // namespace

struct KpColorTransform {
  cmsHPROFILE source = nullptr;
  cmsHPROFILE destination = nullptr;
  cmsHPROFILE proof = nullptr;
  cmsUInt32Number intent = INTENT_PERCEPTUAL;
  cmsUInt32Number flags = 0;
  bool relativeProof = false;
  std::mutex lock;
  std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> made;

  ~KpColorTransform() {
    for (auto& entry : made) cmsDeleteTransform(entry.second);
    CloseProfile(source);
    CloseProfile(destination);
    CloseProfile(proof);
  }

  // The Little CMS transform between two formats, made on first use; null when the
  // profiles do not fit the formats.
  cmsHTRANSFORM For(cmsUInt32Number in, cmsUInt32Number out) {
    std::lock_guard guard(lock);
    auto found = made.find({in, out});
    if (found != made.end()) return found->second;
    // Lab and CMYK pixels go through the profiles unoptimised: a precalculated table of such
    // inputs loses up to several units (at the gamut's edges for Lab, inside lookup-table
    // CMYK profiles).
    const cmsUInt32Number space = T_COLORSPACE(in);
    const bool exact = space == PT_Lab || space == PT_LabV2 || space == PT_CMYK;
    cmsHTRANSFORM transform =
        proof ? cmsCreateProofingTransform(source, in, destination, out, proof, intent,
                                           relativeProof ? INTENT_RELATIVE_COLORIMETRIC : intent,
                                           flags | (exact ? cmsFLAGS_NOOPTIMIZE : 0) | cmsFLAGS_SOFTPROOFING)
              : cmsCreateTransform(source, in, destination, out, intent, flags | (exact ? cmsFLAGS_NOOPTIMIZE : 0));
    if (transform) made.emplace(std::make_pair(in, out), transform);
    return transform;
  }
};

HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* source, HPROFILE destination, HPROFILE target, DWORD flags) {
  if (!source || !destination) return nullptr;
  auto transform = std::make_unique<KpColorTransform>();
  transform->source = kp::icm::ProfileFromLogColorSpace(*source);
  transform->destination = kp::icm::OpenFromBytes(destination->bytes);
  if (target) transform->proof = kp::icm::OpenFromBytes(target->bytes);
  if (!transform->source || !transform->destination || (target && !transform->proof)) return nullptr;
  transform->intent = LcmsIntent(source->lcsIntent);
  transform->flags = (flags & 0xFFFF) == BEST_MODE ? cmsFLAGS_HIGHRESPRECALC : 0;
  transform->relativeProof = (flags & USE_RELATIVE_COLORIMETRIC) != 0;
  return transform.release();
}

BOOL DeleteColorTransform(HTRANSFORM transform) {
  if (!transform) return FALSE;
  delete transform;
  return TRUE;
}

BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, BMFORMAT sourceFormat, DWORD width, DWORD height,
                         DWORD sourceStride, PVOID destination, BMFORMAT destinationFormat, DWORD destinationStride,
                         PBMCALLBACKFN callback, ULONG_PTR data) {
  PixelFormat in{}, out{};
  if (!transform || !source || !destination || width == 0 || height == 0) return FALSE;
  if (!LookUpFormat(sourceFormat, in) || !LookUpFormat(destinationFormat, out)) return FALSE;
  cmsHTRANSFORM lcms = transform->For(in.type, out.type);
  if (!lcms) return FALSE;
  if (sourceStride == 0) sourceStride = PaddedStride(width, in.bytes);
  if (destinationStride == 0) destinationStride = PaddedStride(width, out.bytes);
  const bool lab_in = sourceFormat == BM_16b_Lab;
  const bool lab_out = destinationFormat == BM_16b_Lab;
  if (!callback && !lab_in && !lab_out) {
    cmsDoTransformLineStride(lcms, source, destination, width, height, sourceStride, destinationStride, 0, 0);
    return TRUE;
  }
  auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  std::vector<uint16_t> scratch_in(lab_in ? static_cast<size_t>(width) * 3 : 0);
  std::vector<uint16_t> scratch_out(lab_out ? static_cast<size_t>(width) * 3 : 0);
  for (DWORD row = 0; row < height; ++row) {
    const void* in = from + static_cast<size_t>(row) * sourceStride;
    void* out = to + static_cast<size_t>(row) * destinationStride;
    if (lab_in) {
      LabV2ToV4(in, scratch_in);
      in = scratch_in.data();
    }
    cmsDoTransform(lcms, in, out, width);
    if (lab_out) LabV4ToV2(out, scratch_out);
    if (callback && !callback(row + 1, height, data)) return FALSE;
  }
  return TRUE;
}
