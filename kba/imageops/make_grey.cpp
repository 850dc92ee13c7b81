// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/make_grey.h"

#include <array>
#include <cmath>

int KimAIPMakeGrey24(HIMAGE image) {
  BYTE* bits = KIMGetBits(image);
  if (!bits || KIMbpp(image) != 24) return 0;
  std::array<double, 256> red{}, green{}, blue{};
  for (int i = 0; i < 256; ++i) red[i] = i * 0.299, green[i] = i * 0.587, blue[i] = i * 0.114;
  const int width = KIMWidth(image), height = KIMHeight(image);
  const int64_t stride = KIMGetScanBytes(image);
#pragma omp parallel for schedule(static) if (static_cast<int64_t>(width) * height >= 65536)
  for (int y = 0; y < height; ++y) {
    BYTE* p = bits + y * stride;
    for (int x = 0; x < width; ++x, p += 3) {
      p[0] = p[1] = p[2] = static_cast<BYTE>(std::trunc(red[p[2]] + green[p[1]] + blue[p[0]] + 0.5));
    }
  }
  return 1;
}
