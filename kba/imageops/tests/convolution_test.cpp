// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/convolution.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Sample;

// The anchor is stored counted from the far corner of the kernel: (0, 2) in a 3 x 3 shape becomes
// (3 - 1 - 0, 3 - 1 - 2) = (2, 0). The values keep the order they were given in.
TEST(IplConvKernel, KeepsTheAnchorMirroredAndRefusesBadShapes) {
  const int values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  IplConvKernel* kernel = ownCreateConvKernel(3, 3, 0, 2, values, 4);
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(kernel->anchorX, 2);
  EXPECT_EQ(kernel->anchorY, 0);
  EXPECT_EQ(kernel->shift, 4);
  EXPECT_EQ(kernel->values[8], 9);
  iplDeleteConvKernel(kernel);
  // Cleared first, so that the -5 read below can only come from the refused call, whose anchor
  // column 3 lies one past the last column, 2.
  iplSetErrStatus(0);
  EXPECT_EQ(ownCreateConvKernel(3, 3, 3, 0, values, 0), nullptr);
  EXPECT_EQ(ownGetErrStatus(), -5);
  iplSetErrStatus(0);
  // The cast only supplies a non-null pointer, which leaves the zero width as the reason to
  // refuse; the next call has a good shape and no values.
  EXPECT_EQ(iplCreateConvKernelFP(0, 3, 0, 0, reinterpret_cast<const float*>(values)), nullptr);
  EXPECT_EQ(iplCreateConvKernelFP(3, 3, 1, 1, nullptr), nullptr);
  iplSetErrStatus(0);
  iplDeleteConvKernel(nullptr);
  EXPECT_EQ(ownGetErrStatus(), -5);
  iplSetErrStatus(0);
}

TEST(IplConvolve2D, ChecksKernelCountsAndMethods) {
  const KimImageRef picture(RandomPicture(6, 5, 24, 1)), target(KIMCreateImage(6, 5, 24));
  // Both headers describe memory that the KIM images own. Alignment 4 pads the 18 pixel bytes of a
  // row to 20, and this has to match the rows of the images.
  IplImage* s = ownCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", 0, 0, 4, 6, 5, nullptr, nullptr, nullptr, nullptr);
  IplImage* d = ownCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", 0, 0, 4, 6, 5, nullptr, nullptr, nullptr, nullptr);
  s->imageData = reinterpret_cast<char*>(KIMGetBits(picture.Get()));
  d->imageData = reinterpret_cast<char*>(KIMGetBits(target.Get()));
  const int identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  IplConvKernel* kernel = ownCreateConvKernel(3, 3, 1, 1, identity, 0);
  // All eleven entries are the same kernel, so a count of 11 stays inside the array and the kernel
  // is deleted just once.
  std::vector<IplConvKernel*> many(11, kernel);
  struct Case {
    int count, method, status;
  };
  // The method matters only when kernels are combined: 5 is refused with two kernels, while 9
  // passes with one.
  for (const Case& c : {Case{11, 0, -5}, Case{0, 0, -5}, Case{2, 5, -5}, Case{1, 9, 0}, Case{3, IPL_MAX, 0}}) {
    iplSetErrStatus(0);
    iplConvolve2D(s, d, many.data(), c.count, c.method);
    EXPECT_EQ(ownGetErrStatus(), c.status) << c.count << " " << c.method;
  }
  // The last case wrote the target: the maximum of three equal identity results is the picture
  // itself.
  EXPECT_EQ(imageops_test::Compare(picture.Get(), target.Get(), 0).largest, 0);
  iplSetErrStatus(0);
  iplDeleteConvKernel(kernel);
  // Only the header is released, since the pixels belong to the image references.
  iplDeallocate(s, IPL_IMAGE_HEADER);
  iplDeallocate(d, IPL_IMAGE_HEADER);
}

// Several kernels combine: the larger of a left and a right difference, and the root of the
// sum of their squares.
TEST(IplConvolve2D, CombinesKernels) {
  const KimImageRef picture(KIMCreateImage(3, 1, 8)), target(KIMCreateImage(3, 1, 8));
  const BYTE levels[] = {10, 50, 20};
  std::memcpy(imageops_test::Row(picture.Get(), 0), levels, 3);
  IplImage* s = ownCreateImageHeader(1, 0, IPL_DEPTH_8U, "Gray", "GRAY", 0, 0, 4, 3, 1, nullptr, nullptr, nullptr, nullptr);
  IplImage* d = ownCreateImageHeader(1, 0, IPL_DEPTH_8U, "Gray", "GRAY", 0, 0, 4, 3, 1, nullptr, nullptr, nullptr, nullptr);
  s->imageData = reinterpret_cast<char*>(KIMGetBits(picture.Get()));
  d->imageData = reinterpret_cast<char*>(KIMGetBits(target.Get()));
  // A three-wide kernel reads one pixel outside the row at columns 0 and 2, so the source needs a
  // border rule.
  ownSetBorderMode(s, 1, 15, 0);
  // Each kernel is the other one mirrored, so the combined results are the same whichever way
  // round they are applied.
  const int left[3] = {-1, 1, 0}, right[3] = {0, 1, -1};
  IplConvKernel* kernels[2] = {ownCreateConvKernel(3, 1, 1, 0, left, 0), ownCreateConvKernel(3, 1, 1, 0, right, 0)};
  iplConvolve2D(s, d, kernels, 2, IPL_MAX);
  EXPECT_EQ(imageops_test::Row(target.Get(), 0)[1], 40);  // max(50 - 10, 50 - 20)
  iplConvolve2D(s, d, kernels, 2, IPL_SUMSQROOT);
  EXPECT_EQ(imageops_test::Row(target.Get(), 0)[1], 50);  // sqrt(40^2 + 30^2)
  iplConvolve2D(s, d, kernels, 2, IPL_SUM);
  EXPECT_EQ(imageops_test::Row(target.Get(), 0)[0], 0);   // 0 + (10 - 50), clamped
  EXPECT_EQ(ownGetErrStatus(), 0);
  for (IplConvKernel* kernel : kernels) iplDeleteConvKernel(kernel);
  iplDeallocate(s, IPL_IMAGE_HEADER);
  iplDeallocate(d, IPL_IMAGE_HEADER);
}

TEST(IplConvolve2D, PicturesAndFloatBuffers) {
  const KimImageRef flat(KIMCreateImage(5, 4, 24)), result(KIMCreateImage(5, 4, 24));
  std::memset(KIMGetBits(flat.Get()), 80, KIMSizeImage(flat.Get()));
  const int ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // The last argument is a shift, not a divisor: nine ones over 80 sum to 720, and 720 >> 3 = 90.
  ASSERT_EQ(IPLConvolve2D(flat.Get(), result.Get(), ones, 3), 1);
  EXPECT_EQ(Sample(result.Get(), 0, 0, 0), 90);  // 9 x 80 / 8, edges repeated
  EXPECT_EQ(Sample(result.Get(), 2, 2, 1), 90);
  // An 8-bit target for a 24-bit source is refused with 0.
  const KimImageRef grey(KIMCreateImage(5, 4, 8));
  EXPECT_EQ(IPLConvolve2D(flat.Get(), grey.Get(), ones, 0), 0);

  const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // 4 x 3
  const float mean[9] = {1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f, 1 / 9.0f};
  // The caller owns the returned array and frees it with delete[]. Index 5 is column 1 of row 1 in
  // the 4-wide ramp, where the mean of the nine neighbours equals the centre.
  const std::unique_ptr<float[]> filtered(IPLFilterGreyFP3x3f(ramp.data(), 4, 3, mean));
  ASSERT_TRUE(filtered);
  EXPECT_NEAR(filtered[5], 5.0f, 1e-5);                               // interior: the mean of 0..2, 4..6, 8..10
  EXPECT_NEAR(filtered[0], (0 + 0 + 1 + 0 + 0 + 1 + 4 + 4 + 5) / 9.0f, 1e-5);  // corner, edges repeated
  EXPECT_EQ(IPLFilterGreyFP3x3f(nullptr, 4, 3, mean), nullptr);
  EXPECT_EQ(IPLFilterGreyFP3x3f(ramp.data(), 0, 3, mean), nullptr);
}

}  // namespace
