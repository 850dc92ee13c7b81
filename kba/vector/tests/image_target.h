// SPDX-License-Identifier: GPL-3.0-or-later
// A 24-bit image of the bitmap core as the target of a draw context, for the drawing tests, and
// images written as PPM files for the tools that check them, and ImageMagick's difference of two
// pictures.
#pragma once

#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"

// A 24-bit image with a memory context drawing into it, cleared to black.
class ImageTarget {
 public:
  ImageTarget(int width, int height) : image_(KIMCreateImage(width, height, 24)), dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, KIMGetBitmap(image_));
  }
  ~ImageTarget() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    KIMDeleteImage(image_);
  }
  HIMAGE image() const { return image_; }
  HDC dc() const { return dc_; }
  // 0x00BBGGRR.
  COLORREF At(int x, int y) const {
    const BYTE* p = KIMGetBits(image_) + (KIMHeight(image_) - 1 - y) * KIMGetScanBytes(image_) + 3 * x;
    return RGB(p[2], p[1], p[0]);
  }

 private:
  HIMAGE image_;
  HDC dc_;
  HGDIOBJ previous_;
};

// A bottom-up 24-bit image as a binary PPM, top row first.
inline void WritePpm(HIMAGE image, const std::filesystem::path& file) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = height - 1; y >= 0; --y) {
    const BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) bytes += {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
  }
  kelvo::test::WriteFileBytes(file, bytes);
}

// ImageMagick's mean absolute difference of two pictures of one size, normalised to 0 ... 1; -1
// when it cannot compare them.
inline double MagickMeanDifference(const std::filesystem::path& a, const std::filesystem::path& b) {
  const kelvo::test::RunResult compared =
      kelvo::test::RunProgram("/usr/bin/compare", {"-metric", "MAE", a.string(), b.string(), "null:"});
  const size_t open = compared.err.find('(');
  return open == std::string::npos ? -1 : std::stod(compared.err.substr(open + 1));
}
