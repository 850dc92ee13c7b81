// SPDX-License-Identifier: GPL-3.0-or-later
// The save-format settings that an image carries and the compression values of the older
// save calls.
#include "kba/kim/format_table.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_settings.h"

namespace {

// The image stores the subsampling with 0 and 3 swapped, so that the zero of a fresh image
// reads as 3 (full chroma). The swap is its own inverse.
UINT SwapStoredSubsampling(UINT value) {
  const UINT low_bits = value & 3;
  if (low_bits == 0) return 3;
  if (low_bits == 3) return 0;
  return low_bits;
}

}  // namespace

int KbaSetFormatInfo(HIMAGE image, const tagKbaFormatInfo& info) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  KimFormatSettings& stored = object->format;
  stored.format_id = info.format_id;
  stored.compression = info.compression;
  stored.quality = info.quality;
  stored.mode = info.mode;
  stored.flags = info.flags;
  stored.chroma_subsampling = SwapStoredSubsampling(info.chroma_subsampling);
  return 1;
}

int KbaGetFormatInfo(HIMAGE image, tagKbaFormatInfo& info) {
  KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  const KimFormatSettings& stored = object->format;
  info.format_id = stored.format_id;
  info.compression = stored.compression;
  info.quality = stored.quality;
  info.mode = stored.mode;
  info.flags = stored.flags;
  info.chroma_subsampling = KimGetPreserveSubsamplingSetting() ? SwapStoredSubsampling(stored.chroma_subsampling) : 0;
  return 1;
}

UINT KbaGetCompressionOld(UINT code) { return KimCompressionOldValue(code); }
