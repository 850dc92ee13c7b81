// SPDX-License-Identifier: GPL-3.0-or-later
// Saving into a caller's OLE stream or callback stream through the row-by-row BMP or BMI
// writer, the image first and then its transparency image as its mask.
#include <functional>

#include "kba/formats/bmi_codec.h"
#include "kba/formats/bmp_codec.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_saving.h"
#include "kba/kim_saving.h"

namespace {

constexpr int16_t kImageRecord = 0;
constexpr int16_t kMaskRecord = 1;

// Writes the image and, when it was written, its mask (whose result does not count). 1 when
// the image was written. Only BMP and BMI have writers here; other formats write nothing and
// give 0.
WORD SaveToCallerStream(HIMAGE image, WORD format_id, const std::function<WORD(tagKimFileRecord*)>& write) {
  try {
    if (!image || (format_id != kKimFormatBMP && format_id != kKimFormatBMI)) return 0;
    if (KimWriteOlderRecord(image, format_id, 0, 0, kImageRecord, write) != KIM_OLD_OK) return 0;
    HIMAGE mask = 0;
    {
      const KimImageLock object(image, kKimLockRead);
      if (!object) return 0;
      mask = object->transparency_image;
    }
    if (!mask) return 1;
    if (!KimIsLiveImage(mask)) return 0;
    KimWriteOlderRecord(mask, format_id, 0, 0, kMaskRecord, write);
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace

WORD KIMSaveImageOleStream(HIMAGE image, IStream* stream, WORD format_id) {
  if (!stream) return 0;
  int key_count = 0;
  const tagKimTransparentKey* keys = KIMGetImageTransparentData(image, &key_count);
  BmiSlots slots;
  return SaveToCallerStream(image, format_id, [&](tagKimFileRecord* record) {
    return format_id == kKimFormatBMI ? KimSaveBMIToOle(record, stream, keys, key_count, &slots)
                                      : KimSaveBMPToOleStream(record, stream);
  });
}

WORD KIMSaveImageStreamCB(HIMAGE image, tagSTREAMCB* stream, WORD format_id) {
  if (!stream) return 0;
  int key_count = 0;
  const tagKimTransparentKey* keys = KIMGetImageTransparentData(image, &key_count);
  BmiSlots slots;
  return SaveToCallerStream(image, format_id, [&](tagKimFileRecord* record) {
    return format_id == kKimFormatBMI ? KimSaveBMIToCallback(record, stream, keys, key_count, &slots)
                                      : KimSaveBMPToCallbackStream(record, stream);
  });
}
