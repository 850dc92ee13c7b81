// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/multiply_scale.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Multiplies small 5 x 3 images of constant samples by a constant or by a second image, and checks
// single samples of the result and the error status. Filled builds an image whose header, samples
// and release belong to one owner, and At reads a sample back. ROIs and masks are only lent to an
// image, so a test takes them off before its owners run.
struct HeaderDeleter {
  void operator()(IplImage* image) const { iplDeallocate(image, IPL_IMAGE_ALL); }
};
using Header = std::unique_ptr<IplImage, HeaderDeleter>;

Header Filled(int channels, int depth, int alpha, int value, int order = 0) {
  Header h(ownCreateImageHeader(channels, alpha, depth, "RGB", "BGR", order, 0, 4, 5, 3, nullptr, nullptr, nullptr,
                                nullptr));
  iplAllocateImage(h.get(), 1, value);
  return h;
}

// The index counts samples, not bytes, from the start of the data; row padding counts too, so
// small indices stay in the first row.
int At(const IplImage& image, int index) {
  return image.depth == IPL_DEPTH_8U ? static_cast<uint8_t>(image.imageData[index])
                                     : reinterpret_cast<const uint16_t*>(image.imageData)[index];
}

TEST(IplMultiplySScale, ScalesByTheConstant) {
  struct Case {
    int depth, sample, value, expected;
  };
  // The constant is first held to 0..the depth's maximum, so 999 acts as 255 and -5 as 0. The
  // product is then divided by that maximum: 200 * 128 / 255 = 100.4 gives 100.
  for (const Case& c : {Case{8, 200, 255, 200}, Case{8, 200, 0, 0}, Case{8, 200, 128, 100}, Case{8, 200, 999, 200},
                        Case{8, 200, -5, 0}, Case{16, 65535, 255, 255}, Case{16, 40000, 65535, 40000}}) {
    Header source = Filled(3, c.depth, 0, c.sample);
    // No case expects 7, so a sample left unwritten fails.
    Header target = Filled(3, c.depth, 0, 7);
    iplMultiplySScale(source.get(), target.get(), c.value);
    EXPECT_EQ(At(*target, 0), c.expected) << c.depth << " " << c.sample << " x " << c.value;
    iplMultiplySScale(source.get(), source.get(), c.value);  // in place
    EXPECT_EQ(At(*source, 4), c.expected);
  }
  EXPECT_EQ(ownGetErrStatus(), 0);
}

// A four-channel destination keeps its alpha channel (pixels) or fourth plane (planes); without
// an alpha channel all four are multiplied.
TEST(IplMultiplySScale, LeavesTheAlphaChannel) {
  for (const int order : {0, 1}) {
    for (const int alpha : {0, 4}) {
      Header image = Filled(4, 8, alpha, 200, order);
      iplMultiplySScale(image.get(), image.get(), 0);
      // In pixel order the fourth sample is the first pixel's; in plane order three whole planes
      // come before it.
      const int fourth = order == 0 ? 3 : 3 * image->widthStep * image->height;
      EXPECT_EQ(At(*image, fourth), alpha ? 200 : 0) << order << " " << alpha;
      EXPECT_EQ(At(*image, 0), 0);
    }
  }
}

TEST(IplMultiplyScale, MultipliesPixelByPixel) {
  Header image = Filled(3, 8, 0, 77);
  Header white = Filled(3, 8, 0, 255);
  Header result = Filled(3, 8, 0, 0);
  iplMultiplyScale(image.get(), white.get(), result.get());
  EXPECT_EQ(At(*result, 14), 77);
  // One named channel of a three-channel image with a one-channel image through work planes.
  Header grey = Filled(1, 8, 0, 128);
  IplROI green{2, 0, 0, 5, 3};
  image->roi = &green;
  result->roi = &green;
  iplMultiplyScale(image.get(), grey.get(), result.get());
  // 77 * 128 / 255 = 38.65 rounds up to 39; channel 2 counts from one, hence index 1.
  EXPECT_EQ(At(*result, 1), 39);
  EXPECT_EQ(At(*result, 0), 77);
  // The ROI lives on the stack and ends before the headers are released.
  image->roi = result->roi = nullptr;
}

TEST(IplMultiplyScale, RefusalsLeaveTheDestination) {
  Header a = Filled(3, 8, 0, 90);
  Header grey = Filled(1, 8, 0, 90);
  Header wide = Filled(3, 16, 0, 90);
  Header d = Filled(3, 8, 0, 5);
  iplMultiplyScale(a.get(), grey.get(), d.get());
  EXPECT_EQ(ownGetErrStatus(), -15);
  iplMultiplyScale(a.get(), wide.get(), d.get());
  EXPECT_EQ(ownGetErrStatus(), -5);
  iplMultiplyScale(nullptr, a.get(), d.get());
  EXPECT_EQ(ownGetErrStatus(), -9);
  EXPECT_EQ(At(*d, 0), 5);
  // A mask: nothing done, nothing reported.
  iplSetErrStatus(0);
  Header mask(ownCreateImageHeader(1, 0, IPL_DEPTH_1U, "G", "G", 0, 0, 4, 5, 3, nullptr, nullptr, nullptr, nullptr));
  iplAllocateImage(mask.get(), 1, 1);
  a->maskROI = mask.get();
  iplMultiplySScale(a.get(), d.get(), 255);
  a->maskROI = nullptr;
  // The status was set to 0 after the refusals, so their -9 cannot show here.
  EXPECT_EQ(ownGetErrStatus(), 0);
  EXPECT_EQ(At(*d, 0), 5);
}

}  // namespace
