// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/image_tables.h"

#include <cstdint>

namespace {

// One row of `pixels` samples of type T with `stride` samples a pixel, blue, green, red first.
template <typename T>
void MapRow(const T* from, T* to, int pixels, int stride, const T* const channel[3], const T* master) {
  for (int x = 0; x < pixels; ++x, from += stride, to += stride) {
    for (int c = 0; c < 3; ++c) {
      T v = from[c];
      if (channel[c]) v = channel[c][v];
      if (master) v = master[v];
      to[c] = v;
    }
    for (int c = 3; c < stride; ++c) to[c] = from[c];
  }
}

template <typename T>
int MapImage(HIMAGE source, HIMAGE destination, int stride, const void* master, const void* red, const void* green,
             const void* blue, KimTableProgress progress, void* user) {
  const T* const channel[3] = {static_cast<const T*>(blue), static_cast<const T*>(green), static_cast<const T*>(red)};
  const int width = KIMWidth(source), height = KIMHeight(source);
  const int from_line = KIMGetScanBytes(source), to_line = KIMGetScanBytes(destination);
  const BYTE* from = KIMGetBits(source);
  BYTE* to = KIMGetBits(destination);
  if (!from || !to) return 0;
  for (int y = 0; y < height; ++y) {
    MapRow(reinterpret_cast<const T*>(from + static_cast<size_t>(y) * from_line),
           reinterpret_cast<T*>(to + static_cast<size_t>(y) * to_line), width, stride, channel,
           static_cast<const T*>(master));
    if (progress && progress(y + 1, height, user)) return 0;
  }
  return 1;
}

}  // namespace

int KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, const void* master, const void* red,
                              const void* green, const void* blue, KimTableProgress progress, void* user) {
  if (!source || !destination) return 0;
  const int depth = KIMbpp(source);
  if (KIMbpp(destination) != depth || KIMWidth(destination) != KIMWidth(source) ||
      KIMHeight(destination) != KIMHeight(source)) {
    return 0;
  }
  switch (depth) {
    case 24: return MapImage<uint8_t>(source, destination, 3, master, red, green, blue, progress, user);
    case 32: return MapImage<uint8_t>(source, destination, 4, master, red, green, blue, progress, user);
    case 48: return MapImage<uint16_t>(source, destination, 3, master, red, green, blue, progress, user);
    default: return 0;
  }
}
