// SPDX-License-Identifier: GPL-3.0-or-later
// The colour fields of an image: its colour-space code and embedded profile.
#include <cstring>
#include <new>

#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/image_object.h"
#include "kba/res/resource_ids.h"

namespace {

// Reads and changes an image's colour-space code and its embedded ICC profile together, under the
// image's read or write lock. The image owns its profile bytes and frees them with delete[], and
// KimICMSetImageICCProfile stores a profile under the code KIM_ICM_EMBEDDED alone. The comparison
// functions build on these accessors and judge profiles by their bytes, not by their names.
constexpr int kMaxProfileSize = 0xFFFFFF;

DWORD CodeOf(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? static_cast<DWORD>(object->color_space) : 0;
}

// A valid image that holds no pixels at all (an information-only load).
bool ImageWithoutPixels(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && !object->bits;
}

}  // namespace

// The pointer stays the image's own and outlives the lock, so it is valid until the profile is
// replaced or deleted.
BYTE* KimICMGetImageICCProfile(HIMAGE image, int& size) {
  size = 0;
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->icc_profile) return nullptr;
  size = KimICMEffectiveSize(object->icc_profile, object->icc_profile_size);
  return object->icc_profile;
}

// With copy 0, a successful call hands the bytes, which must come from new[], to the image; after
// a failure the caller still owns them. A null profile is accepted with any code and clears the
// stored one.
int KimICMSetImageICCProfile(HIMAGE image, DWORD code, BYTE* profile, int size, int copy) {
  if (!image || (profile && code != KIM_ICM_EMBEDDED)) return 0;
  BYTE* stored = profile;
  if (copy && profile) {
    size = KimICMEffectiveSize(profile, size);
    if (size <= 0 || size > kMaxProfileSize) return 0;
    // The copy is made before the old profile is freed, so passing the image's own profile bytes
    // works.
    stored = KimICMCopyProfile(profile, size);
    if (!stored) return 0;
  }
  KimImageLock object(image, kKimLockWrite);
  if (!object) {
    if (stored != profile) delete[] stored;
    return 0;
  }
  // Storing the same pointer again must not free it.
  if (object->icc_profile != stored) delete[] object->icc_profile;
  object->icc_profile = stored;
  object->color_space = static_cast<int32_t>(code);
  object->icc_profile_size = stored ? size : 0;
  return 1;
}

int KimDeleteImageICCProfile(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  delete[] object->icc_profile;
  object->icc_profile = nullptr;
  object->icc_profile_size = 0;
  object->color_space = KIM_ICM_SRGB;
  return 1;
}

DWORD KimICMGetImageColorspace(HIMAGE image) { return CodeOf(image); }

// Two images with the code KIM_ICM_EMBEDDED count as changed when either holds no profile, since
// KimICMSameProfile is false for null.
int KimICMProfileChanged(HIMAGE a, HIMAGE b) {
  const DWORD code_a = CodeOf(a);
  const DWORD code_b = CodeOf(b);
  if (code_a != code_b) return 1;
  if (code_a != KIM_ICM_EMBEDDED) return 0;
  int size_a = 0, size_b = 0;
  const BYTE* profile_a = KimICMGetImageICCProfile(a, size_a);
  const BYTE* profile_b = KimICMGetImageICCProfile(b, size_b);
  return KimICMSameProfile(profile_a, size_a, profile_b, size_b) ? 0 : 1;
}

int KimICMIsImageInWorkingSpace(HIMAGE image) {
  if (!KimICMGetUseICM()) return 1;
  const DWORD code = CodeOf(image);
  if (code == KIM_ICM_YCBCR) return 0;
  if (code == KIM_ICM_YCC || code == KIM_ICM_CONVERTED) return 1;
  int size = 0, working_size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  const BYTE* working = KimICMGetWorkingProfile(working_size);
  // With neither an image profile nor a working profile, both sides are sRGB and match.
  if (!profile) return working ? 0 : 1;
  if (!working) return 0;
  return KimICMSameProfile(profile, size, working, working_size) ? 1 : 0;
}

wchar_t* KimICMGetImageColorspaceName(HIMAGE image) {
  int size = 0;
  if (const BYTE* profile = KimICMGetImageICCProfile(image, size)) return KimICMGetProfileName(profile, size);
  if (ImageWithoutPixels(image)) return nullptr;
  return KimICMResourceText(IDS_ICM_DEFAULT_COLOR_SPACE);
}

int KimICMSetImageICCProfileTwain(HIMAGE image) {
  int size = 0;
  BYTE* profile = KimICMGetTWAINProfile(size);
  return profile ? KimICMSetImageICCProfile(image, KIM_ICM_EMBEDDED, profile, size, 1) : 0;
}

int KimICMDoesFormatSupportICM(int format_id) {
  return format_id == 30 || format_id == 90 || format_id == 210 || format_id == 290 ? 1 : 0;
}
