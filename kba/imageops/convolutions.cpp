// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/convolutions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Row `y` (from the top) of a copy of the source's rows in memory order.
struct Rows {
  std::vector<BYTE> bytes;
  int64_t stride;
  int height;
  const BYTE* FromTop(int y) const { return bytes.data() + (height - 1 - y) * stride; }
};

// The neighbour's coordinate along one axis of n, by the border mode; -1 for black.
int64_t Fetch(int64_t v, int64_t n, int mode) {
  if (v >= 0 && v < n) return v;
  if (mode == 0) return ((v % n) + n) % n;
  if (mode == 2) return -1;
  return std::clamp<int64_t>(v, 0, n - 1);
}

}  // namespace

void KimConvolve3x3(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[3][3], int redBias, int greenBias,
                    int blueBias, float divisor, int borderMode, KimProgressCallback callback, void* user) {
  const int bits = KIMbpp(source);
  if (!kernel || !KIMGetBits(source) || !KIMGetBits(destination) || bits != KIMbpp(destination) ||
      (bits != 8 && bits != 24 && bits != 32) || divisor == 0 || std::isnan(divisor)) {
    return;
  }
  const int width = KIMWidth(source), height = KIMHeight(source);
  const int bytes = bits / 8;
  const int left = std::max<LONG>(std::min(rect.left, rect.right), 0);
  const int top = std::max<LONG>(std::min(rect.top, rect.bottom), 0);
  const int right = std::min<LONG>({std::max(rect.left, rect.right), width - 1, KIMWidth(destination) - 1});
  const int bottom = std::min<LONG>({std::max(rect.top, rect.bottom), height - 1, KIMHeight(destination) - 1});
  if (left > right || top > bottom) return;
  Rows in{{}, static_cast<int64_t>(KIMGetScanBytes(source)), height};
  in.bytes.assign(KIMGetBits(source), KIMGetBits(source) + in.stride * height);
  const int64_t out_stride = KIMGetScanBytes(destination);
  BYTE* out_bits = KIMGetBits(destination);
  const int biases[4] = {bytes == 1 ? redBias : blueBias, greenBias, redBias, 0};
  const double reciprocal = 1.0 / divisor;
  const int rows = bottom - top + 1;
  for (int y = top; y <= bottom; ++y) {
    if (callback && (y - top) % 64 == 0 && callback(y - top, rows, user) < 0) return;
    BYTE* out = out_bits + (KIMHeight(destination) - 1 - y) * out_stride;
    for (int x = left; x <= right; ++x) {
      for (int b = 0; b < bytes; ++b) {
        int64_t sum = 0;
        for (int j = 0; j < 3; ++j) {
          const int64_t sy = Fetch(y + j - 1, height, borderMode);
          for (int i = 0; i < 3; ++i) {
            const int64_t sx = Fetch(x + i - 1, width, borderMode);
            if (sx >= 0 && sy >= 0) sum += int64_t{kernel[j][i]} * in.FromTop(static_cast<int>(sy))[sx * bytes + b];
          }
        }
        const double v = std::nearbyint(static_cast<double>(sum) * reciprocal) + biases[b];
        out[static_cast<int64_t>(x) * bytes + b] = static_cast<BYTE>(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  if (callback) callback(rows, rows, user);
}
