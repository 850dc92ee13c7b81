// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/ipl_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>

#include "kba/imageops/ipl/export_frame.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

// Pins down the image header layer: field offsets, status codes, header checks, allocation,
// clipped regions, copies and frames laid over bitmap images. Most tests get a header from Make,
// give it pixels with iplAllocateImage where the case needs them, and read the outcome from a
// return value or from the last status. That status outlives a test on the same thread, so several
// tests set it back to 0 before or after a check. The offsets declared here come from another
// translation unit, because both headers name their type IplImage.
std::array<size_t, 22> LegacyIplImageOffsets();

namespace {

struct HeaderDeleter {
  // Frees the header together with its parts, so a test that hangs a region or pixels from its own
  // stack on a header sets that pointer back to null before the Header goes out of scope.
  void operator()(IplImage* image) const { iplDeallocate(image, IPL_IMAGE_ALL); }
};
using Header = std::unique_ptr<IplImage, HeaderDeleter>;

// Gives a header without pixels, in pixel order and with rows padded to 4 bytes: three 8-bit
// channels at width 3 need 9 bytes and take a step of 12.
Header Make(int channels, int depth, int width, int height, int alpha = 0, IplImage* mask = nullptr) {
  return Header(ownCreateImageHeader(channels, alpha, depth, "RGB", "BGR", 0, 0, 4, width, height, nullptr, mask,
                                     nullptr, nullptr));
}

TEST(IplImage, FieldsLieWhereTheLegacyHeaderHasThem) {
  // The arrays are compared position by position, so the order here must match the other list,
  // where some fields are named differently: headerSize stands against nSize, userData against
  // imageId.
  const std::array<size_t, 22> ours = {
      offsetof(IplImage, headerSize), offsetof(IplImage, version),    offsetof(IplImage, nChannels),
      offsetof(IplImage, alphaChannel), offsetof(IplImage, depth),    offsetof(IplImage, colorModel),
      offsetof(IplImage, channelSeq), offsetof(IplImage, dataOrder),  offsetof(IplImage, origin),
      offsetof(IplImage, alignment),  offsetof(IplImage, width),      offsetof(IplImage, height),
      offsetof(IplImage, roi),        offsetof(IplImage, maskROI),    offsetof(IplImage, userData),
      offsetof(IplImage, tileInfo),   offsetof(IplImage, dataSize),   offsetof(IplImage, imageData),
      offsetof(IplImage, widthStep),  offsetof(IplImage, borderModes), offsetof(IplImage, borderValues),
      offsetof(IplImage, allocatedData)};
  EXPECT_EQ(ours, LegacyIplImageOffsets());
}

TEST(IplStatus, TextsAndReports) {
  EXPECT_STREQ(ownStatusText(-2), "Unknown error or status code");
  EXPECT_STREQ(ownStatusText(-116), "Unknown error or status code");
  EXPECT_STREQ(ownStatusText(-200), "Unknown error or status code");
  EXPECT_STREQ(ownStatusText(-117), "Mask. Incorrect depth value in the image header");
  EXPECT_STREQ(ownStatusText(-50), "Not implemented");
  iplSetErrStatus(-5);
  EXPECT_EQ(ownReportError(-8, "op", "", "file", 1), -8);  // autotrace keeps the last status
  EXPECT_EQ(ownGetErrStatus(), -5);
  // Unlike the failing report above, a report of 0 replaces the kept status: -5 becomes 0.
  EXPECT_EQ(ownReportError(0, "op", "", "file", 1), 0);
  EXPECT_EQ(ownGetErrStatus(), 0);
  iplSetErrMode(0);
  EXPECT_EQ(ownReportError(-10, "op", "", "file", 1), -10);  // mode 0 answers like modes 1 and 2
  EXPECT_EQ(ownGetErrStatus(), -10);
  iplSetErrStatus(0);
}

// Each thread has its own last status.
TEST(IplStatus, BelongsToTheCallingThread) {
  iplSetErrStatus(-27);
  // Starts at 1 so that the 0 expected below can only have been read inside the new thread.
  int other = 1;
  std::thread([&other] {
    other = ownGetErrStatus();
    iplSetErrStatus(-9);
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(ownGetErrStatus(), -27);
  iplSetErrStatus(0);
}

TEST(IplHeaders, CreationChecksAndRowSteps) {
  struct Case {
    int channels, alpha, depth, order, origin, alignment, width, height, status;
  };
  // Each row breaks one rule of an otherwise accepted header, so the status tells which check
  // refused it: width 0 gives -10, two channels at one bit -16, an alignment of 6 gives -21.
  for (const Case& c : {Case{3, 0, 8, 0, 0, 4, 0, 5, -10}, Case{0, 0, 8, 0, 0, 4, 5, 5, -15},
                        Case{2, 0, 1, 0, 0, 4, 5, 5, -16}, Case{1, 0, 12, 0, 0, 4, 5, 5, -17},
                        Case{3, 2, 8, 0, 0, 4, 5, 5, -18}, Case{3, 0, 8, 2, 0, 4, 5, 5, -19},
                        Case{3, 0, 8, 0, 2, 4, 5, 5, -20}, Case{3, 0, 8, 0, 0, 6, 5, 5, -21}}) {
    EXPECT_EQ(ownCheckHeaderFields(c.channels, c.alpha, c.depth, "RGB", "BGR", c.order, c.origin, c.alignment, c.width,
                                   c.height, nullptr),
              c.status);
    // Cleared so that the status read below comes from this creation and not from the row before.
    iplSetErrStatus(0);
    EXPECT_EQ(ownCreateImageHeader(c.channels, c.alpha, c.depth, "RGB", "BGR", c.order, c.origin, c.alignment,
                                   c.width, c.height, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(ownGetErrStatus(), c.status);
  }
  EXPECT_EQ(ownCheckHeaderFields(3, 0, 8, nullptr, "BGR", 0, 0, 4, 5, 5, nullptr), -14);
  // A one-bit header of width 100: packed rows of 16 bytes; allocated, a byte a pixel.
  Header bits = Make(1, IPL_DEPTH_1U, 100, 3);
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->widthStep, 16);
  iplAllocateImage(bits.get(), 1, 1);
  EXPECT_EQ(bits->widthStep, 100);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(bits->imageData) % 4, 0u);
  // Byte 299 is the last of 100 * 3, and the fill value 1 is stored as 0xFF at this depth.
  EXPECT_EQ(static_cast<uint8_t>(bits->imageData[299]), 0xFF);
  // Plane order: C planes of one row step each.
  Header planes(ownCreateImageHeader(3, 0, 16, "RGB", "BGR", 1, 0, 8, 5, 2, nullptr, nullptr, nullptr, nullptr));
  // 5 pixels of 2 bytes make 10, rounded up to a multiple of 8; three planes of two such rows are
  // 96 bytes.
  EXPECT_EQ(planes->widthStep, 16);
  EXPECT_EQ(planes->dataSize, 3 * 16 * 2);
  iplSetErrStatus(0);
}

TEST(IplHeaders, MasksAndRegionsAreChecked) {
  Header grey_mask = Make(1, 8, 4, 4);
  EXPECT_EQ(ownCheckHeaderFields(1, 0, 8, "G", "G", 0, 0, 4, 4, 4, grey_mask.get()), -117);
  Header mask = Make(1, IPL_DEPTH_1U, 4, 4);
  iplAllocateImage(mask.get(), 0, 0);
  // Channel of interest 0, offset (-1, 0), size 2 x 2: only the negative offset is out of order.
  IplROI negative{0, -1, 0, 2, 2};
  mask->roi = &negative;
  EXPECT_EQ(ownCheckHeaderFields(1, 0, 8, "G", "G", 0, 0, 4, 4, 4, mask.get()), -111);
  mask->roi = nullptr;
  // The same mask passes once the region is gone, so the -111 came from the region.
  EXPECT_EQ(ownCheckHeaderFields(1, 0, 8, "G", "G", 0, 0, 4, 4, 4, mask.get()), 0);
  EXPECT_EQ(ownCheckImageHeader(nullptr), -9);
  Header empty = Make(3, 8, 4, 4);
  EXPECT_EQ(ownCheckImageHeader(empty.get()), -12);
  EXPECT_EQ(ownGetErrStatus(), -12);
  iplSetErrStatus(0);
}

TEST(IplHeaders, AllocationRefusalsLeaveTheHeader) {
  Header image = Make(3, 8, 4, 4);
  char pixels[64] = {};
  // Pixels that the caller owns. Allocation refuses a header that already points at some, and
  // allocatedData staying null shows that no second buffer was made.
  image->imageData = pixels;
  iplAllocateImage(image.get(), 0, 0);
  EXPECT_EQ(ownGetErrStatus(), -5);
  EXPECT_EQ(image->imageData, pixels);
  EXPECT_EQ(image->allocatedData, nullptr);
  // A wrapping header frees nothing of the pixels and keeps its data pointer.
  iplDeallocate(image.get(), IPL_IMAGE_DATA);
  EXPECT_EQ(image->imageData, pixels);
  // Unhooks the stack array before the Header's deleter runs.
  image->imageData = nullptr;
  Header floats = Make(1, IPL_DEPTH_32F, 4, 4);
  iplSetErrStatus(0);
  iplAllocateImage(floats.get(), 0, 0);
  EXPECT_EQ(ownGetErrStatus(), -5);
  EXPECT_EQ(floats->imageData, nullptr);
  // Float pixels have their own allocator, which takes the fill value as a float; index 15 below
  // is the last pixel of 4 x 4.
  iplAllocateImageFP(floats.get(), 1, 0.5f);
  ASSERT_NE(floats->imageData, nullptr);
  EXPECT_EQ(reinterpret_cast<float*>(floats->imageData)[15], 0.5f);
  iplSetErrStatus(0);
}

TEST(IplRegions, SizesAddressesAndBorders) {
  Header image = Make(3, 8, 10, 8);
  iplAllocateImage(image.get(), 0, 0);
  // On a 10 x 8 image, columns 7 to 12 and rows 5 to 10 are asked for; 10 - 7 and 8 - 5 leave 3 x
  // 3.
  IplROI roi{0, 7, 5, 6, 6};
  image->roi = &roi;
  IppiSize size{};
  ASSERT_EQ(ownRoiSize(image.get(), &size), 1);
  EXPECT_EQ(size.width, 3);  // cut at the image's edge
  EXPECT_EQ(size.height, 3);
  // Channel of interest 2, columns -2 to 2: only columns 0 to 2 remain, so the width drops from 5
  // to 3 and the start moves to column 0.
  roi = IplROI{2, -2, 1, 5, 4};
  ASSERT_EQ(ownRoiSize(image.get(), &size), 1);
  EXPECT_EQ(size.width, 3);  // the part before the edge is lost
  char* data = nullptr;
  int plane = 0, channels = 0;
  ownRoiData(image.get(), &data, &plane, &channels);
  // One row step for row 1, nothing for column 0, and 1 byte for the second channel, as channels
  // of interest count from 1.
  EXPECT_EQ(data, image->imageData + image->widthStep + 1);
  EXPECT_EQ(channels, 1);
  roi = IplROI{0, 0, 0, 0, 3};
  EXPECT_EQ(ownRoiSize(image.get(), &size), 0);
  ownRoiSizeMasked(image.get(), &size);
  EXPECT_EQ(size.width, 0);
  image->roi = nullptr;
  // The 5 has bits 0 and 2 set, so entries 0 and 2 change while 1 and 3 keep 0; the value 300 is
  // capped at 255.
  ownSetBorderMode(image.get(), 1, 5, 300);
  EXPECT_EQ(image->borderValues[0], 255);
  EXPECT_EQ(image->borderValues[1], 0);
  EXPECT_EQ(image->borderValues[2], 255);
  EXPECT_EQ(image->borderModes[2], 1);
  EXPECT_EQ(image->borderModes[3], 0);
}

TEST(IplCopy, CopiesColourChannelsAndRefusesMismatches) {
  Header rgba = Make(4, 8, 3, 2, 4);
  iplAllocateImage(rgba.get(), 0, 0);
  // Rows of 12 bytes give 24 bytes numbered 1 to 24, so a byte copied from the wrong place shows.
  for (int i = 0; i < rgba->dataSize; ++i) rgba->imageData[i] = static_cast<char>(i + 1);
  Header rgb = Make(3, 8, 3, 2);
  iplAllocateImage(rgb.get(), 1, 0);
  EXPECT_EQ(iplCopy(rgba.get(), rgb.get()), 0);
  EXPECT_EQ(rgb->imageData[3], rgba->imageData[4]);  // second pixel, first channel
  EXPECT_EQ(rgb->imageData[5], rgba->imageData[6]);
  // Four channels without a declared alpha channel are four colour channels, which do not fit into
  // three.
  Header plain = Make(4, 8, 3, 2);
  iplAllocateImage(plain.get(), 0, 0);
  EXPECT_EQ(iplCopy(plain.get(), rgb.get()), -15);
  Header wide = Make(3, 16, 3, 2);
  iplAllocateImage(wide.get(), 0, 0);
  EXPECT_EQ(iplCopy(wide.get(), rgb.get()), -5);
  EXPECT_EQ(iplCopy(nullptr, rgb.get()), -9);
  // One channel of interest into a three-channel image through the work plane.
  IplROI coi{2, 0, 0, 3, 2};
  rgba->roi = &coi;
  Header grey = Make(1, 8, 3, 2);
  iplAllocateImage(grey.get(), 1, 0);
  EXPECT_EQ(iplCopy(rgba.get(), grey.get()), 0);
  // The second pixel of four bytes starts at byte 4, and channel 2 is one byte further on.
  EXPECT_EQ(grey->imageData[1], rgba->imageData[5]);
  rgba->roi = nullptr;
  iplSetErrStatus(0);
}

// The export frame wraps images over their own rows: 4-bit refused, 32-bit as four channels.
TEST(IplImageFrame, WrapsBitmapCoreImages) {
  const KimImageRef nibbles(KIMCreateImage(5, 5, 4));
  EXPECT_EQ(IplImageFrame(nibbles.Get()).Get(), nullptr);
  const KimImageRef quads(KIMCreateImage(5, 3, 32));
  const IplImageFrame frame(quads.Get());
  ASSERT_NE(frame.Get(), nullptr);
  EXPECT_EQ(frame.Get()->nChannels, 4);
  EXPECT_EQ(frame.Get()->widthStep, KIMGetScanBytes(quads.Get()));
  EXPECT_EQ(frame.Get()->imageData, reinterpret_cast<char*>(KIMGetBits(quads.Get())));
  for (const int bits : {1, 8, 16, 24, 48}) {
    const KimImageRef image(KimCreateImageEx(7, 3, bits, 1, 1));
    IplImageFrame wrapped(image.Get());
    ASSERT_NE(wrapped.Get(), nullptr) << bits;
    EXPECT_EQ(wrapped.Get()->widthStep, KIMGetScanBytes(image.Get())) << bits;
    // The corners come in swapped order and are inclusive: columns 1 to 4 are 4 wide. Rows 0 and 1
    // from the top of a 3-row image are rows 1 and 2 in memory, hence yOffset 1.
    ASSERT_TRUE(wrapped.SetRegion(RECT{4, 0, 1, 1}));
    EXPECT_EQ(wrapped.Get()->roi->xOffset, 1);
    EXPECT_EQ(wrapped.Get()->roi->yOffset, 1);
    EXPECT_EQ(wrapped.Get()->roi->width, 4);
    EXPECT_EQ(wrapped.Get()->roi->height, 2);
  }
  int channels = 9, depth = 9;
  EXPECT_EQ(KimBppToIplFormat(4, &channels, &depth), 0);
  // A refused depth leaves both outputs as they were.
  EXPECT_EQ(channels, 9);
  EXPECT_EQ(KimBppToIplFormat(48, &channels, &depth), 1);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(depth, 16);
}

}  // namespace
