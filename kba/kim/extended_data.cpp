// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/extended_data.h"

#include "kba/kim/format_data.h"
#include "kba/kim/icm_transfer.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/metadata_transfer.h"
#include "kba/metadata/special_data.h"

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
    if (!step.skip && !step.transfer(source, target)) result = 0;
  }
  return result;
}
