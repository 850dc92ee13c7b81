// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icc_profile_header.h"
#include "kba/kim/icm_transfer.h"

#include <cstring>
#include <new>

#include "kba/kim/image_object.h"

int KimICMTransferICMData(HIMAGE source, HIMAGE destination) {
  KimTransferLock images(source, destination);
  if (!images) return 0;
  const tagKimImage& from = *images.source();
  tagKimImage& to = *images.target();
  to.color_space = from.color_space;
  delete[] to.icc_profile;
  to.icc_profile = nullptr;
  to.icc_profile_size = 0;
  if (!from.icc_profile) return 1;
  const int32_t size = from.icc_profile_size > 0 ? from.icc_profile_size : static_cast<int32_t>(KimIccProfileHeaderSize(from.icc_profile));
  if (size <= 0) return 0;
  to.icc_profile = new (std::nothrow) BYTE[size];
  if (!to.icc_profile) return 0;
  std::memcpy(to.icc_profile, from.icc_profile, size);
  to.icc_profile_size = size;
  return 1;
}
