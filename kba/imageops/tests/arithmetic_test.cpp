// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/arithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "kba/imageops/ipl/arithmetic_exports.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;

// 44, 45 and 46 surround the level of the "Threshold 45" case, so an off-by-one comparison shows;
// 0, 1, 254 and 255 test the ends of the range, where results saturate.
constexpr int kSamples[] = {0, 1, 44, 45, 46, 100, 200, 254, 255};
constexpr int kCount = static_cast<int>(std::size(kSamples));

// A one-row 8-bit grey picture of the samples.
HIMAGE Grey8() {
  const HIMAGE image = KIMCreateImage(kCount, 1, 8);
  KimInitAlphaPalette(image);
  for (int x = 0; x < kCount; ++x) Row(image, 0)[x] = static_cast<BYTE>(kSamples[x]);
  return image;
}

// Sample x of the first row, read as an unsigned 16-bit value so that 40000 does not come back
// negative.
uint16_t Word(HIMAGE image, int x) { return reinterpret_cast<const uint16_t*>(Row(image, 0))[x]; }

// Each export on every sample of an 8-bit picture, against the formula, in a new picture and
// in place.
TEST(IplArithmetic, EightBitExportsFollowTheirFormulas) {
  struct Case {
    const char* name;
    // Called with source and destination; the same handle is passed twice for the in-place run.
    std::function<int(HIMAGE, HIMAGE)> run;
    std::function<int(int)> expected;
  };
  // The last argument of IPLSubtractS picks the direction: 1 gives constant - sample, 0 gives
  // sample - constant. The constant must not be cut to 255 before subtracting: 300 from 100 is
  // 200, whereas a cut constant would give 155. INT_MIN and 40000 check that extreme constants
  // saturate instead of wrapping.
  const Case cases[] = {
      {"AddS 300", [](HIMAGE s, HIMAGE d) { return IPLAddS(s, d, 300); }, [](int) { return 255; }},
      {"AddS 10", [](HIMAGE s, HIMAGE d) { return IPLAddS(s, d, 10); }, [](int v) { return std::min(v + 10, 255); }},
      {"AddS -300", [](HIMAGE s, HIMAGE d) { return IPLAddS(s, d, -300); }, [](int) { return 0; }},
      {"AddS min", [](HIMAGE s, HIMAGE d) { return IPLAddS(s, d, INT_MIN); }, [](int) { return 0; }},
      {"SubtractS 300 from", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 300, 1); },
       [](int v) { return std::clamp(300 - v, 0, 255); }},
      {"SubtractS -5 from", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, -5, 1); }, [](int) { return 0; }},
      {"SubtractS -5", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, -5, 0); },
       [](int v) { return std::min(v + 5, 255); }},
      {"SubtractS 40000", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 40000, 0); }, [](int) { return 0; }},
      {"SubtractS 40000 from", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 40000, 1); },
       [](int) { return 255; }},
      {"SubtractS 100 from", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 100, 1); },
       [](int v) { return std::max(100 - v, 0); }},
      {"SubtractS 255 from", [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 255, 1); },
       [](int v) { return 255 - v; }},
      {"Threshold 0", [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 0); }, [](int) { return 255; }},
      {"Threshold 45", [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 45); },
       [](int v) { return v >= 45 ? 255 : 0; }},
      {"Threshold 255", [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 255); },
       [](int v) { return v == 255 ? 255 : 0; }},
      {"Not", IPLNot, [](int v) { return 255 - v; }},
      {"MultiplyS 255", [](HIMAGE s, HIMAGE d) { return IPLMultiplyS(s, d, 255); }, [](int v) { return v; }},
  };
  for (const Case& c : cases) {
    // Both pictures are made anew for each case because the in-place run overwrites the source.
    // That run has to come second, or the target would be computed from samples already changed.
    const KimImageRef source(Grey8()), target(KIMCreateImage(kCount, 1, 8));
    ASSERT_EQ(c.run(source.Get(), target.Get()), 1) << c.name;
    ASSERT_EQ(c.run(source.Get(), source.Get()), 1) << c.name << " in place";
    for (int x = 0; x < kCount; ++x) {
      EXPECT_EQ(Row(target.Get(), 0)[x], c.expected(kSamples[x])) << c.name << " of " << kSamples[x];
      EXPECT_EQ(Row(source.Get(), 0)[x], c.expected(kSamples[x])) << c.name << " in place, of " << kSamples[x];
    }
  }
}

// 16-bit samples: constants cut to the range, and sums of two pictures saturate as unsigned
// samples (40000 + 30000 is 65535, not a signed wrap).
TEST(IplArithmetic, SixteenBitSamplesSaturateUnsigned) {
  const KimImageRef a(KIMCreateImage(3, 1, 16)), b(KIMCreateImage(3, 1, 16)), d(KIMCreateImage(3, 1, 16));
  // The pairs sum to 65535, 70000 and 65536: exactly the limit, well past it, and one past it,
  // where a 16-bit wrap would give 0.
  const uint16_t first[] = {0, 40000, 65535}, second[] = {65535, 30000, 1};
  std::memcpy(Row(a.Get(), 0), first, sizeof first);
  std::memcpy(Row(b.Get(), 0), second, sizeof second);
  ASSERT_EQ(IPLAdd(a.Get(), b.Get(), d.Get(), nullptr, nullptr, nullptr), 1);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(Word(d.Get(), x), 65535) << x;
  // Checked on the sample 0, where a constant truncated to 16 bits would show: 70000 - 65536
  // leaves 4464 instead of the saturated 65535.
  ASSERT_EQ(IPLAddS(a.Get(), d.Get(), 70000), 1);
  EXPECT_EQ(Word(d.Get(), 0), 65535);
  // The mirror case is checked on the sample 65535: adding -70000 goes below zero even from the
  // highest value, so the result must be 0.
  ASSERT_EQ(IPLAddS(a.Get(), d.Get(), -70000), 1);
  EXPECT_EQ(Word(d.Get(), 2), 0);
  // A constant within range must still act as a plain sum: 40000 - 1000 = 39000.
  ASSERT_EQ(IPLAddS(a.Get(), d.Get(), -1000), 1);
  EXPECT_EQ(Word(d.Get(), 1), 39000);
  ASSERT_EQ(IPLNot(a.Get(), d.Get()), 1);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(Word(d.Get(), x), 65535 - first[x]);
}

TEST(IplArithmetic, TwoPicturesWithRectangles) {
  const KimImageRef a(RandomPicture(12, 9, 24, 1)), b(RandomPicture(12, 9, 24, 2)), d(KIMCreateImage(12, 9, 24));
  // The value 7 marks the destination, so that a write outside its rectangle is noticed in the
  // loop below.
  std::memset(KIMGetBits(d.Get()), 7, KIMSizeImage(d.Get()));
  // Rectangles include their right and bottom edges, so each of these is 5 x 4 pixels. The three
  // origins differ, which exposes a region applied to the wrong picture.
  const RECT ra{0, 0, 4, 3}, rb{7, 5, 11, 8}, rd{2, 1, 6, 4};
  ASSERT_EQ(IPLSubtract(a.Get(), b.Get(), d.Get(), &ra, &rb, &rd), 1);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 1 && y <= 4;
      for (int c = 0; c < 3; ++c) {
        // Destination (2, 1) corresponds to (0, 0) in the first picture and (7, 5) in the second,
        // hence the offsets -2, -1 and +5, +4. Negative differences are expected as 0.
        const int expected = inside ? std::max(imageops_test::Sample(a.Get(), x - 2, y - 1, c) -
                                                   imageops_test::Sample(b.Get(), x + 5, y + 4, c),
                                               0)
                                    : 7;
        ASSERT_EQ(imageops_test::Sample(d.Get(), x, y, c), expected) << x << "," << y;
      }
    }
  }
  ASSERT_EQ(IPLAdd(a.Get(), b.Get(), d.Get(), &ra, &rb, &rd), 1);
  EXPECT_EQ(imageops_test::Sample(d.Get(), 2, 1, 0),
            std::min(imageops_test::Sample(a.Get(), 0, 0, 0) + imageops_test::Sample(b.Get(), 7, 5, 0), 255));
  ASSERT_EQ(IPLAnd(a.Get(), b.Get(), d.Get()), 1);
  EXPECT_EQ(KIMGetBits(d.Get())[5], KIMGetBits(a.Get())[5] & KIMGetBits(b.Get())[5]);
}

// Refusals answer 0 and leave the destination as it was.
TEST(IplArithmetic, RefusalsAnswerZeroAndWriteNothing) {
  struct Case {
    const char* name;
    // Depths of the source and the destination; they differ only in the case that tests mismatched
    // formats.
    int bits, destination_bits;
    std::function<int(HIMAGE, HIMAGE)> run;
  };
  // 10 x 10 and 10 x 11 pixels. Both lie inside the 20 x 12 pictures used below, so the refusal
  // comes from the unequal heights and not from a region that leaves the picture.
  const RECT ten{0, 0, 9, 9}, eleven{0, 0, 9, 10};
  const Case cases[] = {
      {"regions of different sizes", 8, 8,
       [&](HIMAGE s, HIMAGE d) { return IPLAdd(s, s, d, &ten, &ten, &eleven); }},
      {"48-bit difference", 48, 48, [](HIMAGE s, HIMAGE d) { return IPLSubtract(s, s, d, nullptr, nullptr, nullptr); }},
      {"level 256", 8, 8, [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 256); }},
      {"level -1", 8, 8, [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, -1); }},
      {"one-bit threshold", 1, 1, [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 1); }},
      {"16-bit threshold", 16, 16, [](HIMAGE s, HIMAGE d) { return IPLThreshold(s, d, 1); }},
      {"no iterations", 8, 8, [](HIMAGE s, HIMAGE d) { return IPLErode(s, d, 0); }},
      {"formats differ", 48, 8, [](HIMAGE s, HIMAGE d) { return IPLErode(s, d, 1); }},
      {"four bits", 4, 4, IPLNot},
      {"48-bit constant difference", 48, 48, [](HIMAGE s, HIMAGE d) { return IPLSubtractS(s, d, 3, 0); }},
  };
  for (const Case& c : cases) {
    const KimImageRef source(RandomPicture(20, 12, c.bits, 3)), target(RandomPicture(20, 12, c.destination_bits, 4));
    // A copy of the whole bitmap, including any row padding, so that a partial write before the
    // refusal is found wherever it lands.
    const std::vector<BYTE> before(KIMGetBits(target.Get()), KIMGetBits(target.Get()) + KIMSizeImage(target.Get()));
    EXPECT_EQ(c.run(source.Get(), target.Get()), 0) << c.name;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), KIMGetBits(target.Get()))) << c.name;
    // These refusals are told through the return value alone; the library's error status has to
    // stay at 0.
    EXPECT_EQ(ownGetErrStatus(), 0) << c.name;
  }
  // The pictures differ by one column and share depth and height, so width alone causes the
  // refusal. The call after it passes a null source handle.
  const KimImageRef small(KIMCreateImage(4, 4, 24)), large(KIMCreateImage(5, 4, 24));
  EXPECT_EQ(IPLNot(small.Get(), large.Get()), 0);
  EXPECT_EQ(IPLAddS(0, large.Get(), 1), 0);
}

// A one-bit picture 10 pixels wide: NOT inverts both bytes of each row, the six bits past the
// right edge too; threshold levels apply to every channel alike.
TEST(IplArithmetic, NotOfOneBitRowsAndThresholdOfColour) {
  const KimImageRef bits(RandomPicture(10, 3, 1, 5)), inverted(KIMCreateImage(10, 3, 1));
  ASSERT_EQ(IPLNot(bits.Get(), inverted.Get()), 1);
  for (int y = 0; y < 3; ++y) {
    // The complement is computed as an int, so it must be cut back to a byte before comparing:
    // ~0x0F is -16, while the stored byte is 0xF0. Two bytes hold the 10 pixels; row padding
    // beyond them is not checked.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Row(inverted.Get(), y)[i], static_cast<BYTE>(~Row(bits.Get(), y)[i]));
  }
  const KimImageRef colour(RandomPicture(7, 5, 24, 6)), result(KIMCreateImage(7, 5, 24));
  ASSERT_EQ(IPLThreshold(colour.Get(), result.Get(), 128), 1);
  for (int y = 0; y < 5; ++y) {
    // 7 pixels of 3 channels make 21 samples per row.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(Row(result.Get(), y)[i], Row(colour.Get(), y)[i] >= 128 ? 255 : 0);
  }
}

// On four-channel headers with an alpha channel the alpha stays; a named channel is the only
// one written.
TEST(IplArithmetic, AlphaAndNamedChannelsStayApart) {
  // Builds a 6 x 2 header with four interleaved 8-bit channels and every byte set to 100:
  // multiplying 0x01010101 by 100 repeats the value in all four bytes of the fill word. Adding
  // such an image to itself therefore gives 200 where a channel is written and leaves 100 where it
  // is not.
  const auto header = [](IplROI* roi, int alpha) {
    IplImage* image = ownCreateImageHeader(4, alpha, IPL_DEPTH_8U, "RGBA", "BGRA", 0, 0, 4, 6, 2, roi, nullptr,
                                           nullptr, nullptr);
    iplAllocateImage(image, 1, 0x01010101 * 100);
    return image;
  };
  IplImage* a = header(nullptr, 4);
  IplImage* d = header(nullptr, 4);
  iplAdd(a, a, d);
  EXPECT_EQ(static_cast<uint8_t>(d->imageData[0]), 200);
  EXPECT_EQ(static_cast<uint8_t>(d->imageData[3]), 100);
  // The channel of interest counts from 1, so 2 names the byte at index 1 of each pixel. Byte 5 is
  // the same channel in the second pixel, while bytes 0 and 2 are its neighbours and must keep
  // 100.
  IplROI* roi = ownCreateRoi(2, 0, 0, 6, 2);
  IplImage* named = header(roi, 0);
  iplAdd(named, named, named);
  EXPECT_EQ(static_cast<uint8_t>(named->imageData[0]), 100);
  EXPECT_EQ(static_cast<uint8_t>(named->imageData[1]), 200);
  EXPECT_EQ(static_cast<uint8_t>(named->imageData[5]), 200);
  EXPECT_EQ(static_cast<uint8_t>(named->imageData[2]), 100);
  EXPECT_EQ(ownGetErrStatus(), 0);
  // IPL_IMAGE_ALL releases the region along with the header and the pixels, so roi needs no
  // separate release.
  for (IplImage* image : {a, d, named}) iplDeallocate(image, IPL_IMAGE_ALL);
}

// Wider destinations of an 8-bit source take their depth's lowest and highest values.
TEST(IplThreshold, WiderDestinationsTakeTheirLimits) {
  struct Case {
    int depth;
    // 64 bits hold the limits of every tested depth, signed and unsigned, without conversion
    // trouble.
    int64_t low, high;
  };
  IplImage* source = ownCreateImageHeader(3, 0, IPL_DEPTH_8U, "RGB", "BGR", 0, 0, 4, 2, 1, nullptr, nullptr, nullptr,
                                          nullptr);
  iplAllocateImage(source, 0, 0);
  // Two pixels of three channels. 99 and 100 lie on either side of the level 100 used below, and a
  // sample equal to the level must take the high value.
  const uint8_t samples[] = {10, 99, 100, 200, 0, 255};
  std::memcpy(source->imageData, samples, sizeof samples);
  for (const Case& c : {Case{IPL_DEPTH_8S, -128, 127}, Case{IPL_DEPTH_16U, 0, 65535}, Case{IPL_DEPTH_16S, -32768, 32767},
                        Case{IPL_DEPTH_32S, INT32_MIN, INT32_MAX}}) {
    IplImage* target = ownCreateImageHeader(3, 0, c.depth, "RGB", "BGR", 0, 0, 4, 2, 1, nullptr, nullptr, nullptr,
                                            nullptr);
    iplAllocateImage(target, 0, 0);
    iplThreshold(source, target, 100);
    EXPECT_EQ(ownGetErrStatus(), 0) << c.depth;
    for (int i = 0; i < 6; ++i) {
      const char* at = target->imageData;
      // The samples are read with the destination's own type so that the sign is kept: the byte
      // 0x80 has to read as -128, not 128. All six samples lie in one row, so no row step is
      // needed.
      const int64_t value = c.depth == IPL_DEPTH_8S    ? reinterpret_cast<const int8_t*>(at)[i]
                            : c.depth == IPL_DEPTH_16U ? reinterpret_cast<const uint16_t*>(at)[i]
                            : c.depth == IPL_DEPTH_16S ? reinterpret_cast<const int16_t*>(at)[i]
                                                       : reinterpret_cast<const int32_t*>(at)[i];
      EXPECT_EQ(value, samples[i] >= 100 ? c.high : c.low) << c.depth << " sample " << i;
    }
    iplDeallocate(target, IPL_IMAGE_ALL);
  }
  // One source serves every depth, so it is released only after the loop.
  iplDeallocate(source, IPL_IMAGE_ALL);
}

// The 3 x 3 erosion agrees with libvips' rank filter (rank 0 of 3 x 3) at 8 and 24 bits; two
// iterations are one erosion of the first's result; the edge image is picture - eroded.
TEST(IplErode, AgreesWithVipsRank) {
  const auto dir = kelvo::test::MakeTempDir("erode");
  for (const int bits : {8, 24}) {
    const KimImageRef picture(RandomPicture(37, 23, bits, 7)), eroded(KIMCreateImage(37, 23, bits));
    if (bits == 8) KimInitAlphaPalette(eroded.Get());
    ASSERT_EQ(IPLErode(picture.Get(), eroded.Get(), 1), 1);
    const auto in = dir / (bits == 8 ? "in.pgm" : "in.ppm"), out = dir / (bits == 8 ? "out.pgm" : "out.ppm");
    imageops_test::WritePicture(picture.Get(), in);
    // The arguments are the window's width and height and the index into its sorted samples; index
    // 0 picks the smallest, which is what an erosion gives.
    imageops_test::RunTool({"vips", "rank", in.string(), out.string(), "3", "3", "0"});
    const KimImageRef reference(imageops_test::ReadPicture(out));
    ASSERT_TRUE(reference.Get());
    EXPECT_EQ(imageops_test::Compare(eroded.Get(), reference.Get(), 0).largest, 0) << bits;

    const KimImageRef twice(KIMCreateImage(37, 23, bits)), again(KIMCreateImage(37, 23, bits));
    ASSERT_EQ(IPLErode(picture.Get(), twice.Get(), 2), 1);
    ASSERT_EQ(IPLErode(eroded.Get(), again.Get(), 1), 1);
    EXPECT_EQ(std::memcmp(KIMGetBits(twice.Get()), KIMGetBits(again.Get()), KIMSizeImage(again.Get())), 0);

    const KimImageRef edges(KIMCreateImage(37, 23, bits));
    ASSERT_EQ(IPLSubtract(picture.Get(), eroded.Get(), edges.Get(), nullptr, nullptr, nullptr), 1);
    // The eroded sample is the least of a window that contains the pixel itself, so it never
    // exceeds the original; the difference cannot be negative and saturation does not affect it.
    EXPECT_EQ(Row(edges.Get(), 4)[5], Row(picture.Get(), 4)[5] - Row(eroded.Get(), 4)[5]);
  }
}

// Any number of iterations ends, with every sample the picture's least.
TEST(IplErode, ManyIterationsGiveTheLeastSample) {
  const KimImageRef picture(RandomPicture(23, 9, 8, 8)), eroded(KIMCreateImage(23, 9, 8));
  // Each pass spreads the least sample by one pixel in every direction, so a picture 23 wide is
  // uniform after at most 22 passes. The call must notice this or bound its count, as running
  // INT_MAX passes would take far too long for a test.
  ASSERT_EQ(IPLErode(picture.Get(), eroded.Get(), INT_MAX), 1);
  int least = 255;
  for (int y = 0; y < 9; ++y) least = std::min<int>(least, *std::min_element(Row(picture.Get(), y), Row(picture.Get(), y) + 23));
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 23; ++x) ASSERT_EQ(Row(eroded.Get(), y)[x], least);
  }
}

// A one-bit picture erodes its set pixels: a 3 x 3 block of set bits keeps only its centre.
TEST(IplErode, OneBitBlockShrinksToItsCentre) {
  const KimImageRef bits(KIMCreateImage(9, 7, 1)), eroded(KIMCreateImage(9, 7, 1));
  std::memset(KIMGetBits(bits.Get()), 0, KIMSizeImage(bits.Get()));
  // The leftmost pixel is the highest bit, so 0x1C (00011100) sets columns 3 to 5 and 0x08 is
  // column 4 alone. Only the pixel at column 4, row 3 has all eight neighbours set, and so it
  // alone survives.
  for (int y = 2; y <= 4; ++y) Row(bits.Get(), y)[0] = 0x1C;  // columns 3 to 5
  ASSERT_EQ(IPLErode(bits.Get(), eroded.Get(), 1), 1);
  for (int y = 0; y < 7; ++y) EXPECT_EQ(Row(eroded.Get(), y)[0], y == 3 ? 0x08 : 0) << y;
}

}  // namespace
