// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/extended_data.h"

#include "kba/kim/format_data.h"
#include "kba/kim/icm_transfer.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/metadata_transfer.h"
#include "kba/metadata/special_data.h"

// Copies the data beside the pixels from image to image and keeps an image's resolution in step
// with its EXIF block. KimTransferExtendedData runs a table of transfers, this one among them, on
// the same two handles. Setting a resolution stores it in the caller's unit, while reading
// converts it to dots per inch.
int KimTransferResolution(HIMAGE source, HIMAGE target) {
  KimTransferLock images(source, target);
  if (!images) return 0;
  tagKimImage& to = *images.target();
  to.resolution_unit = images.source()->resolution_unit;
  to.x_resolution = images.source()->x_resolution;
  to.y_resolution = images.source()->y_resolution;
  return 1;
}

int KimTransferExtendedData(HIMAGE source, HIMAGE target, int skip_format, int skip_metadata, int skip_resolution,
                            int skip_special_data, int skip_profile) {
  if (!source || !target || source == target) return 0;
  using Transfer = int (*)(HIMAGE, HIMAGE);
  const struct {
    int skip;
    Transfer transfer;
  } steps[] = {{skip_format, KimTransferFormatData},
               {skip_metadata, KimTransferMetadata},
               {skip_resolution, KimTransferResolution},
               {skip_special_data, KimTransferSpecialData},
               {skip_profile, KimICMTransferICMData}};
  int result = 1;
  for (const auto& step : steps) {
    // The try sits inside the loop, so a transfer that fails or throws does not keep the later
    // ones from running; 0 then means that at least one failed, not that nothing was copied.
    try {
      if (!step.skip && !step.transfer(source, target)) result = 0;
    } catch (...) {
      result = 0;
    }
  }
  return result;
}

namespace {

// Dots per inch of a resolution in the unit: per centimetre x 2.54, per metre x 0.0254.
double DotsPerInch(double value, UINT unit) {
  // 100 per centimetre gives 254, and so does 10000 per metre; any other unit passes through
  // unchanged.
  if (unit == kKimResolutionCentimetre) return value * 2.54;
  if (unit == kKimResolutionMetre) return value * 2.54 / 100.0;
  return value;
}

}  // namespace

int KimSetImageResolution(HIMAGE image, double x_resolution, double y_resolution, UINT unit) {
  if (unit > kKimResolutionMetre) return 0;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  object->x_resolution = x_resolution;
  object->y_resolution = y_resolution;
  object->resolution_unit = unit;
  // The EXIF block that a writer embeds states the same resolution, in dots per inch.
  KimExifSetResolution(object->exif_data, DotsPerInch(x_resolution, unit), DotsPerInch(y_resolution, unit), 0);
  return 1;
}

int KimGetImageResolution(HIMAGE image, double& x_dpi, double& y_dpi) {
  x_dpi = 0;
  y_dpi = 0;
  KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  double x = object->x_resolution;
  double y = object->y_resolution;
  UINT unit = object->resolution_unit;
  // One positive axis is enough to keep the stored pair. EXIF values count as dots per inch, so
  // the unit changes with them.
  if (x <= 0 && y <= 0 && object->exif_data) {
    KimEXIFGetResolution(object->exif_data, x, y);
    unit = kKimResolutionInch;
  }
  x_dpi = DotsPerInch(x, unit);
  y_dpi = DotsPerInch(y, unit);
  return 1;
}
