// SPDX-License-Identifier: GPL-3.0-or-later
// The plasma draws its numbers from a generator of its own, with the classic linear
// congruential constants of the C run-time, so that another thread's use of rand() never
// changes an image and a seed gives the same image everywhere.
#include "kba/plasma_texture.h"

#include <cstdint>

namespace {

class PlasmaRandom {
 public:
  explicit PlasmaRandom(int seed) : state_(static_cast<uint32_t>(seed)) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

struct Rect {
  int x0, y0, x1, y1;
};

class Plasma {
 public:
  Plasma(uint8_t* bits, int stride, int width, int height, bool tileable, int seed)
      : bits_(bits), stride_(stride), width_(width), height_(height), tileable_(tileable), random_(seed) {}

  void Run(int roughness) {
    const uint8_t first = static_cast<uint8_t>(random_.Next());
    At(0, 0) = first;
    const int right = width_ - 1, bottom = height_ - 1;
    if (tileable_) {
      At(0, bottom) = At(right, bottom) = At(right, 0) = first;
    } else {
      At(0, bottom) = static_cast<uint8_t>(random_.Next());
      At(right, bottom) = static_cast<uint8_t>(random_.Next());
      At(right, 0) = static_cast<uint8_t>(random_.Next());
    }
    Subdivide({0, 0, right, bottom}, roughness);
  }

 private:
  uint8_t& At(int x, int y) { return bits_[static_cast<size_t>(y) * stride_ + x]; }

  // Writes a computed value; a tileable plasma repeats what lands on its left column or top
  // row on the opposite side, so the edges meet when tiles are laid side by side.
  void Put(int x, int y, uint8_t value) {
    At(x, y) = value;
    if (!tileable_) return;
    if (x == 0) At(width_ - 1, y) = value;
    if (y == 0) At(x, height_ - 1) = value;
  }

  // An edge midpoint between two corners, unless it holds a value already (never 0 once set).
  void Midpoint(int x, int y, int p, int q, int displacement) {
    if (At(x, y) != 0) return;
    int value = ((p + q) >> 1) + displacement;
    if (value <= 0) value = 1;
    if (value >= 256) value = 255;
    Put(x, y, static_cast<uint8_t>(value));
  }

  // Recurses on three quarters and loops on the fourth, so the depth stays the logarithm of
  // the larger side.
  void Subdivide(Rect r, int amplitude) {
    for (;;) {
      const int mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
      if (mx == r.x0 && my == r.y0) return;
      const int tl = At(r.x0, r.y0), tr = At(r.x1, r.y0), bl = At(r.x0, r.y1), br = At(r.x1, r.y1);
      const int r1 = random_.Next(), r2 = random_.Next(), r3 = random_.Next(), r4 = random_.Next();
      const int mask = (amplitude >> 1) & 0x7F, offset = mask >> 1;
      Midpoint(mx, r.y0, tl, tr, (r1 & mask) - offset);
      Midpoint(r.x1, my, tr, br, (r2 & mask) - offset);
      Midpoint(mx, r.y1, bl, br, (r3 & mask) - offset);
      Midpoint(r.x0, my, tl, bl, (r4 & mask) - offset);
      const int sum = At(mx, r.y0) + At(r.x1, my) + At(mx, r.y1) + At(r.x0, my);
      Put(mx, my, static_cast<uint8_t>(sum / 4));
      amplitude = (amplitude >> 1) & 0x7F;
      const Rect top_left{r.x0, r.y0, mx, my}, top_right{mx, r.y0, r.x1, my};
      const Rect bottom_right{mx, my, r.x1, r.y1}, bottom_left{r.x0, my, mx, r.y1};
      if (tileable_) {
        Subdivide(top_left, amplitude);
        Subdivide(bottom_left, amplitude);
        Subdivide(top_right, amplitude);
        r = bottom_right;
      } else {
        Subdivide(top_left, amplitude);
        Subdivide(top_right, amplitude);
        Subdivide(bottom_right, amplitude);
        r = bottom_left;
      }
    }
  }

  uint8_t* bits_;
  int stride_, width_, height_;
  bool tileable_;
  PlasmaRandom random_;
};

}  // namespace

HIMAGE KYTCreatePlasma(int width, int height, int tileable, unsigned char roughness, int seed) {
  if (width <= 0 || height <= 0) return 0;
  const HIMAGE image = KIMCreateImage(width, height, 8);
  if (!image) return 0;
  uint8_t* bits = KIMGetBits(image);
  if (!bits) {
    KIMDeleteImage(image);
    return 0;
  }
  Plasma(bits, KIMGetScanBytes(image), KIMWidth(image), KIMHeight(image), tileable != 0, seed).Run(roughness);
  return image;
}
