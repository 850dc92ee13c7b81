// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an animation frame by frame through the GIF writer by path: frame 0 starts the file,
// every frame but the last announces a further image.
#include <cstring>
#include <new>

#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim/older_saving.h"
#include "kba/kim_gif.h"
#include "kba/kim_pages.h"

namespace {

// The data of the whole animation, from its first frame.
struct AnimationData {
  uint32_t screen_width = 0;
  uint32_t screen_height = 0;
  int32_t loop_count = -1;
};

AnimationData ReadAnimationData(HIMAGE animation) {
  AnimationData data;
  const KimImageLock object(animation, kKimLockRead);
  if (!object || !object->gif_data) return data;
  data.screen_width = object->gif_data->screen_width;
  data.screen_height = object->gif_data->screen_height;
  data.loop_count = object->gif_data->loop_count;
  return data;
}

bool SamePalette(const tagKimFileRecord& record, const KimPaletteEntry* first, int first_bits) {
  if (record.bitsPerPixel > first_bits) return false;
  return std::memcmp(record.palette, first, sizeof(KimPaletteEntry) * (1u << record.bitsPerPixel)) == 0;
}

WORD SaveFrame(HIMAGE frame, const char* path, int16_t index, bool last, KimPaletteEntry* first_palette,
               int& first_bits, const AnimationData& animation) {
  const KimImageRef reduced(KIMbpp(frame) > 8 ? KimReduceDepth(frame, 8) : 0);
  if (KIMbpp(frame) > 8 && !reduced) return KIM_OLD_NO_MEMORY;
  return KimWriteOlderRecord(reduced ? reduced.Get() : frame, kKimFormatGIF, 0, 0, index,
                             [&](tagKimFileRecord* record) {
    CGifData& data = *record->gifData;
    if (animation.screen_width) data.screen_width = animation.screen_width;
    if (animation.screen_height) data.screen_height = animation.screen_height;
    data.loop_count = animation.loop_count;
    record->variantBits = last ? 0 : 1;
    // Every frame carries its timing and disposal, transparent or not.
    record->gifBlocks = 1;
    if (index == 0) {
      std::memcpy(first_palette, record->palette, sizeof record->palette);
      first_bits = record->bitsPerPixel;
    } else {
      record->localPalette = SamePalette(*record, first_palette, first_bits) ? 0 : 1;
    }
    return KimSaveGIFToFile(record, path, nullptr);
  });
}

WORD SaveAnimation(HIMAGE animation, const char* path) {
  const AnimationData first = ReadAnimationData(animation);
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
