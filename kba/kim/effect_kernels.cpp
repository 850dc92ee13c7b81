// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel kernels of the bitmap effects: contrast and brightness, hue rotation and saturation of
// one colour, the 5x5 convolution and the mosaic of 24-bit images.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <tuple>
#include <vector>

#include "kba/kim/fast_memory.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_effects.h"

namespace {

BYTE ClipByte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

void Tick(KimTickCallback tick) {
  if (tick) tick();
}

// The object of a live 24-bit image, write-locked for the lifetime of the holder.
class WritableTrueColorImage {
 public:
  explicit WritableTrueColorImage(HIMAGE image) : lock_(image, kKimLockWrite) {}

  tagKimImage* Get() const {
    if (!lock_ || !lock_->header || !lock_->bits || lock_->header->biBitCount != 24) return nullptr;
    return lock_.Get();
  }

 private:
  KimImageLock lock_;
};

// Interpolates between a channel and its neighbour in the rotation order.
int Blend(int own, int next, double d) { return static_cast<int>(own * d + next * (1 - d) + 0.5); }

// Rotates (red, green, blue) one step forward ((green, blue, red) into their places) or back.
void RotateChannels(int& red, int& green, int& blue, int steps, bool forward) {
  for (int i = 0; i < steps; ++i) {
    if (forward) {
      std::tie(red, green, blue) = std::make_tuple(green, blue, red);
    } else {
      std::tie(red, green, blue) = std::make_tuple(blue, red, green);
    }
  }
}

// The pass of the convolution: five source rows of the window in copies, read once each.
class KernelPass {
 public:
  KernelPass(tagKimImage& object, const KimEffectKernel& kernel)
      : object_(object),
        kernel_(kernel),
        width_(object.header->biWidth),
        height_(std::abs(object.header->biHeight)),
        stride_(static_cast<size_t>(CalcDibScanBytes(width_, 24))) {
    for (auto& buffer : buffers_) buffer.resize(stride_);
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 5; ++k) {
        const int weight = kernel.weights[j * 5 + k];
        if (weight != 0) taps_.push_back(Tap{j, k - 2, weight});
      }
    }
  }

  void Run(KimTickCallback tick) {
    int loaded = -1;
    for (int y = 0; y < height_; ++y) {
      // Source row r lives in buffer r % 5 until row r + 5 needs that buffer; rows are loaded
      // before the pass writes them, since row r is read at output row r - 2 at the latest.
      for (const int last = std::min(y + 2, height_ - 1); loaded < last;) {
        ++loaded;
        KimFastMemCopy(buffers_[loaded % 5].data(), Row(loaded), stride_);
      }
      WriteRow(y);
      Tick(tick);
    }
  }

 private:
  struct Tap {
    int row;     // window row 0 to 4 (memory row y - 2 to y + 2)
    int column;  // -2 to 2
    int weight;
  };

  BYTE* Row(int y) const { return object_.bits + static_cast<size_t>(y) * stride_; }

  const BYTE* WindowRow(int y, int window_row) const {
    return buffers_[std::clamp(y + window_row - 2, 0, height_ - 1) % 5].data();
  }

  void WriteRow(int y) {
    std::array<const BYTE*, 5> window{};
    for (int j = 0; j < 5; ++j) window[j] = WindowRow(y, j);
    BYTE* target = Row(y);
    for (int x = 0; x < width_; ++x) {
      int sums[3] = {0, 0, 0};  // blue, green, red
      for (const Tap& tap : taps_) {
        const BYTE* pixel = window[tap.row] + 3 * std::clamp(x + tap.column, 0, width_ - 1);
        for (int c = 0; c < 3; ++c) sums[c] += tap.weight * pixel[c];
      }
      if (kernel_.grey == 1) std::fill(sums, sums + 3, (sums[0] + sums[1] + sums[2]) / 3);
      const int offsets[3] = {kernel_.blue_offset, kernel_.green_offset, kernel_.red_offset};
      for (int c = 0; c < 3; ++c) target[3 * x + c] = ClipByte(sums[c] / kernel_.divisor + offsets[c]);
    }
  }

  tagKimImage& object_;
  const KimEffectKernel& kernel_;
  int width_;
  int height_;
  size_t stride_;
  std::array<std::vector<BYTE>, 5> buffers_;
  std::vector<Tap> taps_;
};

// Sets every pixel of the block (columns left..right - 1, rows top..bottom - 1 from the top) to
// the block's mean colour.
void AverageBlock(const tagKimImage& object, int left, int right, int top, int bottom) {
  int64_t sums[3] = {0, 0, 0};
  for (int row = top; row < bottom; ++row) {
    const BYTE* line = KimRowFromTop(object, row);
    for (int x = left; x < right; ++x) {
      for (int c = 0; c < 3; ++c) sums[c] += line[3 * x + c];
    }
  }
  const int64_t count = static_cast<int64_t>(right - left) * (bottom - top);
  BYTE mean[3];
  for (int c = 0; c < 3; ++c) mean[c] = static_cast<BYTE>(sums[c] / count);
  for (int row = top; row < bottom; ++row) {
    BYTE* line = KimRowFromTop(object, row);
    for (int x = left; x < right; ++x) std::copy(mean, mean + 3, line + 3 * x);
  }
}

}  // namespace

void KimAdjustBrightnessContrast(BYTE* red, BYTE* green, BYTE* blue, int contrast, int brightness) {
  for (BYTE* channel : {red, green, blue}) {
    *channel = ClipByte((*channel - 128) * (contrast + 128) / 128 + brightness + 128);
  }
}

void KimAdjustHueSaturation(BYTE* red, BYTE* green, BYTE* blue, int hue, int saturation, int brightness) {
  int r = *red;
  int g = *green;
  int b = *blue;
  int a = hue % 360;
  if (a > 120) {
    const int steps = (a - 121) / 120 + 1;
    RotateChannels(r, g, b, steps, true);
    a -= 120 * steps;
  }
  if (a < 0) {
    const int steps = (-a - 1) / 120 + 1;
    RotateChannels(r, g, b, steps, false);
    a += 120 * steps;
  }
  // The angle constant is the one the effect has always used, slightly above pi.
  const double d = (std::cos(a * 3.141596 / 120) + 1) * 0.5;
  const int h = Blend(r, g, d);
  const int l = Blend(g, b, d);
  const int m = Blend(b, r, d);
  const int o = (h + l + m) / 3;
  const double t = saturation < 0 ? (saturation + 127) * 0.0078125 : saturation * 0.015625 + 1;
  // Deviations round half up (floor of x + 0.5), so that neutral settings keep every colour:
  // rounding toward zero would lift each channel below the mean by one.
  const auto scaled = [&](int value) {
    return ClipByte(o + static_cast<int>(std::floor((value - o) * t + 0.5)) + brightness);
  };
  *red = scaled(h);
  *green = scaled(l);
  *blue = scaled(m);
}

void KimApplyKernel5x5(HIMAGE image, const KimEffectKernel* kernel, KimTickCallback tick) {
  if (!kernel || kernel->divisor == 0) return;
  const WritableTrueColorImage holder(image);
  tagKimImage* object = holder.Get();
  if (!object) return;
  try {
    KernelPass(*object, *kernel).Run(tick);
  } catch (const std::bad_alloc&) {
    // Without memory for the row buffers the image stays as it was.
  }
}

void KimMosaic(HIMAGE image, int n, KimTickCallback tick) {
  if (n < 2) return;
  const WritableTrueColorImage holder(image);
  const tagKimImage* object = holder.Get();
  if (!object) return;
  const int width = object->header->biWidth;
  const int height = std::abs(object->header->biHeight);
  n = std::min(n, height);
  Tick(tick);
  for (int top = 0; top < height; top += n) {
    const int bottom = std::min(top + n, height);
    for (int left = 0; left < width; left += n) AverageBlock(*object, left, std::min(left + n, width), top, bottom);
    for (int row = top; row < bottom; ++row) Tick(tick);
  }
}
