// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an animation frame by frame through the GIF writer by path: frame 0 starts the file,
// every frame but the last announces a further image.
#include <cstring>
#include <new>

#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_saving.h"
#include "kba/kim_gif.h"
#include "kba/kim_pages.h"

namespace {

// A copy of the frame's GIF data (a new record for a frame without one) carrying the frame's
// transparent palette index.
void CopyFrameData(HIMAGE frame, CGifData& copy) {
  KimImageLock object(frame, kKimLockRead);
  if (!object) return;
  if (object->gif_data) {
    copy = *object->gif_data;
    KIMDeleteImage(copy.background);
    copy.background = 0;
  }
  const bool keyed = object->color_key_count == 1 && object->color_keys[0].kind == 1;
  copy.transparency = keyed ? GifTransparencyCode(static_cast<uint8_t>(object->color_keys[0].palette_index))
                            : kGifNoTransparency;
}

bool SamePalette(const tagKimFileRecord& record, const KimPaletteEntry* first, int first_bits) {
  if (record.bitsPerPixel > first_bits) return false;
  return std::memcmp(record.palette, first, sizeof(KimPaletteEntry) * (1u << record.bitsPerPixel)) == 0;
}

WORD SaveFrame(HIMAGE frame, const char* path, int16_t index, bool last, KimPaletteEntry* first_palette,
               int& first_bits, const CGifData& animation) {
  const KimImageRef reduced(KIMbpp(frame) > 8 ? KimReduceDepth(frame, 8) : 0);
  if (KIMbpp(frame) > 8 && !reduced) return KIM_OLD_NO_MEMORY;
  CGifData data;
  CopyFrameData(frame, data);
  data.screen_width = animation.screen_width ? animation.screen_width : static_cast<uint32_t>(KIMWidth(frame));
  data.screen_height = animation.screen_height ? animation.screen_height : static_cast<uint32_t>(KIMHeight(frame));
  data.loop_count = animation.loop_count;
  return KimWriteOlderRecord(reduced ? reduced.Get() : frame, 0, 0, index, [&](tagKimFileRecord* record) {
    record->gifData = &data;
    record->variantBits = last ? 0 : 1;
    // Every frame carries its timing and disposal, transparent or not.
    record->gifBlocks = 1;
    if (index == 0) {
      std::memcpy(first_palette, record->palette, sizeof record->palette);
      first_bits = record->bitsPerPixel;
    } else {
      record->localPalette = SamePalette(*record, first_palette, first_bits) ? 0 : 1;
    }
    const WORD result = KimSaveGIFToFile(record, path, nullptr);
    record->gifData = nullptr;
    return result;
  });
}

WORD SaveAnimation(HIMAGE animation, const char* path) {
  CGifData first;
  CopyFrameData(animation, first);
  const int count = KIMGetImageFramesNum(animation);
  KimPaletteEntry first_palette[256] = {};
  int first_bits = 8;
  for (int i = 0; i < count; ++i) {
    const HIMAGE frame = KIMGetImageFramesImage(animation, i);
    const WORD result = SaveFrame(frame, path, static_cast<int16_t>(i), i + 1 == count, first_palette, first_bits,
                                  first);
    if (result != KIM_OLD_OK) {
      std::remove(path);
      return result;
    }
  }
  return KIM_OLD_OK;
}

}  // namespace

WORD KimSaveGIFAnimation(HIMAGE animation, const char* path) {
  if (!animation || !path || KIMGetImageFramesNum(animation) < 1) return KIM_OLD_CANNOT_CREATE;
  try {
    return SaveAnimation(animation, path);
  } catch (...) {
    return KIM_OLD_NO_MEMORY;
  }
}
