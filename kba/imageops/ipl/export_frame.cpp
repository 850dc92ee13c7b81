// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/export_frame.h"

#include <algorithm>
#include <cstdlib>

int KimBppToIplFormat(int bits_per_pixel, int* channels, int* depth) {
  switch (bits_per_pixel) {
    case 4: return 0;
    case 1: *channels = 1, *depth = IPL_DEPTH_1U; break;
    case 8: *channels = 1, *depth = IPL_DEPTH_8U; break;
    case 16: *channels = 1, *depth = IPL_DEPTH_16U; break;
    case 48: *channels = 3, *depth = IPL_DEPTH_16U; break;
    default: *channels = 3, *depth = IPL_DEPTH_8U; break;
  }
  return 1;
}

IplImageFrame::IplImageFrame(HIMAGE image, int origin, bool alpha) {
  const int bits = KIMbpp(image);
  int channels = 0, depth = 0;
  if (!image || !KIMGetBits(image) || !KimBppToIplFormat(bits, &channels, &depth)) return;
  // KimBppToIplFormat gives three channels for 32 bits, which would not match the four bytes each
  // pixel takes in its row.
  if (bits == 32) channels = 4;
  header_ = ownCreateImageHeader(channels, 0, depth, alpha ? "Gray" : "RGB", alpha ? "GRAY" : "BGR", 0, origin, 4,
                                 KIMWidth(image), KIMHeight(image), nullptr, nullptr, nullptr, nullptr);
  if (header_) header_->imageData = reinterpret_cast<char*>(KIMGetBits(image));
}

IplImageFrame::~IplImageFrame() {
  // Only the header is released, because the pixels belong to the picture. The region is kept in
  // roi_ and freed separately.
  iplDeallocate(header_, IPL_IMAGE_HEADER);
  ownDeleteRoi(roi_);
}

bool IplImageFrame::SetRegion(const RECT& r) {
  if (!header_) return false;
  // The region record is created once and reused by later calls.
  if (!roi_) roi_ = ownCreateRoi(0, 0, 0, 0, 0);
  if (!roi_) return false;
  // Widening first keeps the difference of two LONGs from overflowing. The 1 is added because both
  // edges count: columns 2 to 5 are 4 wide.
  const int64_t width = std::llabs(static_cast<int64_t>(r.right) - r.left) + 1;
  const int64_t height = std::llabs(static_cast<int64_t>(r.bottom) - r.top) + 1;
  // Turns the lower picture edge into the first memory row. In a picture 100 high, rows 10 to 19
  // start at 100 - 1 - 19 = 80.
  const int64_t y = static_cast<int64_t>(header_->height) - 1 - std::max(r.top, r.bottom);
  if (width > INT32_MAX || height > INT32_MAX || y < INT32_MIN) return false;
  ownSetRoi(roi_, 0, std::min(r.left, r.right), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
  header_->roi = roi_;
  return true;
}
