// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/builtin_profiles.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/temp_files.h"
#include "kba/media/util.h"
#include "kba/metadata/exif_data.h"
#include "platform/icm/lcms_profiles.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

constexpr uint16_t kTagPrimaryChromaticities = 319;
constexpr uint16_t kTagWhitePoint = 318;
constexpr uint16_t kTagTransferFunction = 301;
constexpr uint16_t kTagGamma = 42240;
constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagModel = 272;
constexpr double kDefaultGamma = 0x0233 / 256.0;  // 2.2 as an 8.8 number
constexpr size_t kDescriptionLimit = 96;

void WriteText(cmsHPROFILE profile, cmsTagSignature tag, const std::string& text) {
  kp::icm::WriteProfileText(profile, tag, text.c_str());
}

bool IsAdobeRGB(const cmsCIExyYTRIPLE& p) {
  const double values[6] = {p.Red.x, p.Red.y, p.Green.x, p.Green.y, p.Blue.x, p.Blue.y};
  const double adobe[6] = {0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
  for (int i = 0; i < 6; ++i) {
    if (std::fabs(values[i] - adobe[i]) > 0.00001) return false;
  }
  return true;
}

std::string Description(const cmsCIExyYTRIPLE* primaries, const char* manufacturer) {
  if (primaries && IsAdobeRGB(*primaries)) return "Adobe RGB";
  if (!manufacturer) return "Custom RGB";
  std::string text = std::string(manufacturer, strnlen(manufacturer, 128)) + " RGB";
  return text.substr(0, kDescriptionLimit);
}

bool AddColorants(cmsHPROFILE profile, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries) {
  // Colorants of the primaries under the white point, adapted to D50 (Bradford).
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE helper = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(linear);
  if (!helper) return false;
  bool ok = true;
  for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(helper, tag));
    ok = ok && colorant && cmsWriteTag(profile, tag, colorant);
  }
  cmsCloseProfile(helper);
  return ok;
}

// The bytes of a Little CMS profile as a new[] buffer, the profile closed.
BYTE* ProfileBytes(cmsHPROFILE profile, int& size) {
  size = 0;
  if (!profile) return nullptr;
  cmsUInt32Number length = 0;
  BYTE* bytes = nullptr;
  if (cmsSaveProfileToMem(profile, nullptr, &length) && length > 0) {
    bytes = new (std::nothrow) BYTE[length];
    if (bytes && !cmsSaveProfileToMem(profile, bytes, &length)) {
      delete[] bytes;
      bytes = nullptr;
    }
  }
  cmsCloseProfile(profile);
  if (bytes) size = static_cast<int>(length);
  return bytes;
}

bool Rationals(const ExifEntry* entry, uint32_t count, double* values) {
  if (!entry || entry->type != kExifTypeRational || entry->count != count) return false;
  bool any_numerator = false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t numerator = entry->Number(2 * i);
    const uint32_t denominator = entry->Number(2 * i + 1);
    if (denominator == 0) return false;
    any_numerator = any_numerator || numerator != 0;
    values[i] = static_cast<double>(numerator) / denominator;
  }
  return any_numerator;
}

std::string AsciiText(const ExifEntry* entry) {
  if (!entry || entry->type != kExifTypeAscii || entry->count == 0) return "Unknown";
  const size_t bound = std::min<size_t>({entry->count, 256, entry->data.size()});
  const char* text = reinterpret_cast<const char*>(entry->data.data());
  return std::string(text, strnlen(text, bound));
}

// The gamma of the Gamma tag as an 8.8 number; a tag of another form counts as absent.
double ExifGamma(const ExifEntry* entry) {
  if (!entry || entry->type != kExifTypeRational || entry->count != 1 || entry->Number(1) == 0) {
    return kDefaultGamma;
  }
  const float g = static_cast<float>(entry->Number(0)) / static_cast<float>(entry->Number(1));
  const double whole = std::floor(g);
  const int fixed = static_cast<int>(whole) * 256 + static_cast<int>((g - whole) * 256);
  return fixed / 256.0;
}

std::wstring NewTempName() {
  wchar_t folder[MAX_PATH_ICM] = {};
  wchar_t name[MAX_PATH_ICM] = {};
  if (!GetTempPathW(MAX_PATH_ICM, folder) || !GetTempFileNameW(folder, L"kim", 0, name)) return {};
  DeleteFileW(name);
  return name;
}

BYTE* LinearProfile(const cmsCIExyYTRIPLE& primaries, const char* model, int& size) {
  const double gammas[3] = {1.0, 1.0, 1.0};
  return ProfileBytes(KimCmsCreateRGBProfile(cmsD50_xyY(), &primaries, gammas, "Kelvo", model), size);
}

}  // namespace

cmsHPROFILE KimCmsCreateRGBProfile(const cmsCIExyY* white, const cmsCIExyYTRIPLE* primaries, const double* gammas,
                                   const char* manufacturer, const char* model) {
  cmsHPROFILE profile = kp::icm::NewDisplayProfile();
  if (!profile) return nullptr;
  cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
  WriteText(profile, cmsSigDeviceMfgDescTag, manufacturer ? manufacturer : "(lcms internal)");
  WriteText(profile, cmsSigProfileDescriptionTag, Description(primaries, manufacturer));
  WriteText(profile, cmsSigDeviceModelDescTag, model ? model : "rgb built-in");
  WriteText(profile, cmsSigCopyrightTag, "No copyright, use freely");
  if (white) {
    cmsCIEXYZ white_xyz, black{0, 0, 0};
    cmsxyY2XYZ(&white_xyz, white);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, &white_xyz);
    cmsWriteTag(profile, cmsSigMediaBlackPointTag, &black);
    if (primaries && !AddColorants(profile, *white, *primaries)) {
      cmsCloseProfile(profile);
      return nullptr;
    }
  }
  if (gammas) {
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int i = 0; i < 3; ++i) {
      cmsToneCurve* curve = cmsBuildGamma(nullptr, gammas[i]);
      if (curve) cmsWriteTag(profile, tags[i], curve);
      cmsFreeToneCurve(curve);
    }
  }
  if (primaries) {
    cmsCIExyYTRIPLE chromaticities = *primaries;
    cmsWriteTag(profile, cmsSigChromaticityTag, &chromaticities);
  }
  return profile;
}

cmsHPROFILE KimCmsCreateLabIdentityProfile(const cmsCIExyY* white) {
  kp::icm::QuietErrors();
  // Little CMS's own Lab identity (version 2 encoding) carries the identity tables.
  cmsHPROFILE profile = cmsCreateLab2Profile(white ? white : cmsD50_xyY());
  if (!profile) return nullptr;
  WriteText(profile, cmsSigDeviceMfgDescTag, "(lcms internal)");
  WriteText(profile, cmsSigProfileDescriptionTag, "lcms Lab identity");
  WriteText(profile, cmsSigDeviceModelDescTag, "Lab built-in");
  return profile;
}

BYTE* KimICMGetLabProfileData(int& size) {
  size = 0;
  const std::wstring existing = KimICMLabIdentityFile();
  if (!existing.empty() && KdaUtilFileExistsW(existing.c_str())) {
    if (BYTE* bytes = KimICMLoadProfile(existing.c_str(), size)) return bytes;
    DeleteFileW(existing.c_str());
    KimICMSetLabIdentityFile(L"");
  }
  // The identity is kept in a temporary file until the colour layer stops.
  const std::wstring name = NewTempName();
  cmsHPROFILE profile = KimCmsCreateLabIdentityProfile(cmsD50_xyY());
  if (name.empty() || !profile) {
    if (profile) cmsCloseProfile(profile);
    return nullptr;
  }
  const bool saved = cmsSaveProfileToFile(profile, kp::WideToUtf8(name).c_str());
  cmsCloseProfile(profile);
  BYTE* bytes = saved ? KimICMLoadProfile(name.c_str(), size) : nullptr;
  if (bytes) {
    KimICMSetLabIdentityFile(name);
  } else {
    DeleteFileW(name.c_str());
  }
  return bytes;
}

BYTE* KimICMGetBuiltInSRGBProfileData(int& size) {
  kp::icm::QuietErrors();
  return ProfileBytes(cmsCreate_sRGBProfile(), size);
}

BYTE* KimICMGetBuiltInAdobeRGBProfileData(int& size) {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  const double gamma = 563.0 / 256.0;
  const double gammas[3] = {gamma, gamma, gamma};
  return ProfileBytes(KimCmsCreateRGBProfile(&d65, &primaries, gammas, nullptr, nullptr), size);
}

BYTE* KimICMGetLinearProPhotoProfileData(int& size) {
  return LinearProfile({{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}}, "Linear ProPhoto", size);
}

BYTE* KimICMGetLinearSRGBProfileData(int& size) {
  return LinearProfile({{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}}, "Linear sRGB", size);
}

BYTE* KimICMCreateProfileFromExif(CExifData* exif, int& size, int remove) {
  size = 0;
  if (!exif) return nullptr;
  double chromaticities[6] = {};
  double white_point[2] = {};
  if (!Rationals(exif->FindMainTag(kTagPrimaryChromaticities), 6, chromaticities) ||
      !Rationals(exif->FindMainTag(kTagWhitePoint), 2, white_point)) {
    return nullptr;
  }
  const cmsCIExyYTRIPLE primaries{{chromaticities[0], chromaticities[1], 1.0},
                                  {chromaticities[2], chromaticities[3], 1.0},
                                  {chromaticities[4], chromaticities[5], 1.0}};
  const cmsCIExyY white{white_point[0], white_point[1], 1.0};
  const double gamma = ExifGamma(exif->FindExifTag(kTagGamma));
  const double gammas[3] = {gamma, gamma, gamma};
  const std::string make = AsciiText(exif->FindMainTag(kTagMake));
  const std::string model = AsciiText(exif->FindMainTag(kTagModel));
  BYTE* bytes = ProfileBytes(KimCmsCreateRGBProfile(&white, &primaries, gammas, make.c_str(), model.c_str()), size);
  if (bytes && remove) {
    for (uint16_t tag : {kTagPrimaryChromaticities, kTagWhitePoint, kTagTransferFunction}) exif->RemoveMainTag(tag);
    exif->RemoveExifTag(kTagGamma);
  }
  return bytes;
}

BYTE* KimICMGetColorProfileFromExif(CExifData* exif, int remove) {
  int size = 0;
  return KimICMCreateProfileFromExif(exif, size, remove);
}
