// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_colour.h"

#include <memory>

#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/metadata/exif_data.h"

namespace {

constexpr uint16_t kExifTagCustomRendered = 0xA401;

}  // namespace

void KimCodecNameProfile(tagKimLoadContext& context, const std::vector<uint8_t>& profile) {
  if (!KimHasAllFlags(context.flags, KIMLOAD_METADATA) || profile.empty()) return;
  delete[] context.iccProfileName;
  context.iccProfileName = KimICMGetProfileName(profile.data(), static_cast<int>(profile.size()));
}

std::vector<uint8_t> KimCodecExifProfile(tagKimLoadContext& context) {
  if (!context.exif || !KimICMGetUseICM()) return {};
  const std::unique_ptr<BYTE[]> bytes(
      KimICMGetColorProfileFromExif(context.exif, (context.flags & KIMLOAD_PIXELS) ? 1 : 0));
  if (!bytes) return {};
  return std::vector<uint8_t>(bytes.get(), bytes.get() + KimICMGetProfileSize(bytes.get()));
}

void KimCodecAttachProfile(HIMAGE image, const std::vector<uint8_t>& profile) {
  if (!image || profile.empty()) return;
  const DWORD code = KimICMGetImageColorspace(image);
  if (code != KIM_ICM_NOT_SET && code != KIM_ICM_SRGB) return;
  KimICMSetImageICCProfile(image, KIM_ICM_EMBEDDED, const_cast<uint8_t*>(profile.data()),
                           static_cast<int>(profile.size()), 1);
}

void KimCodecConvertLoadedImage(tagKimLoadContext& context) {
  if (!context.image || !KimICMGetUseICM() || (context.flags & KIMLOAD_NO_ICM)) return;
  int size = 0;
  if (KIMbpp(context.image) < 24 && KimICMGetImageICCProfile(context.image, size)) {
    KimImageRef rgb(KIMCreateImageFast(KIMWidth(context.image), KIMHeight(context.image), 24, 0, nullptr));
    if (rgb && KimICMPaletteTosRGB(context.image, rgb.Get(), KIM_ICM_TARGET_SRGB)) {
      KIMDeleteImage(context.image);
      context.image = rgb.Detach();
    }
  }
  KimICMConvertImageToSpace(context.image, KIM_ICM_TARGET_SRGB);
  if (context.exif) {
    const uint16_t rendered = 1;
    context.exif->SetEntry(ExifEntry(kExifTagCustomRendered, kExifTypeShort, 1, &rendered));
  }
}

HIMAGE KimReduceDeepImage(KimImageRef& image, uint32_t flags) {
  constexpr unsigned long kGreyDepth = 35;  // the grey-ramp 8-bit target of the conversion
  if (flags & KIMLOAD_16BIT) return image.Detach();
  const int depth = KIMbpp(image.Get());
  if (depth == 48) {
    const HIMAGE reduced = KimMakeTrueColor(image.Get(), -1);
    if (!reduced) KimFail(kKbaOutOfMemory);
    return reduced;
  }
  if (depth != 16) return image.Detach();
  KimImageRef grey(
      KimCreateImageEx(KIMWidth(image.Get()), KIMHeight(image.Get()), 8, 1, (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!grey) KimFail(kKbaOutOfMemory);
  if (!KimConvertColors(image.Get(), grey.Get(), 0, kGreyDepth, 0, nullptr, nullptr, 0)) KimFail(kKbaFailed);
  return grey.Detach();
}
