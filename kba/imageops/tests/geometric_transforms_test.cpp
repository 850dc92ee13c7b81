// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/geometric_transforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/imageops/auto_rotation.h"
#include "kba/imageops/kim/image_rotation.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_checksum.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/metadata/exif_data.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;
using imageops_test::RunTool;
using imageops_test::Sample;

// The handle is the object's address, so this reads fields such as the checksum directly, with
// neither a null check nor a lock.
tagKimImage& Object(HIMAGE image) { return *reinterpret_cast<tagKimImage*>(image); }

// Sizes are compared first, because the row loop reads both images with the measures of a. The
// byte count leaves out row padding: 7 pixels of 24 bits compare 21 bytes. The depth also comes
// from a, so both images must have the same depth.
bool SamePixels(HIMAGE a, HIMAGE b) {
  if (KIMWidth(a) != KIMWidth(b) || KIMHeight(a) != KIMHeight(b)) return false;
  const int bytes = KIMWidth(a) * KIMbpp(a) / 8;
  for (int y = 0; y < KIMHeight(a); ++y) {
    if (std::memcmp(Row(a, y), Row(b, y), bytes) != 0) return false;
  }
  return true;
}

// Writes the value through the info interface, and ExifOrientation reads it back from the EXIF
// data. A failing ASSERT_TRUE returns from this helper alone; the calling test goes on.
void SetOrientation(HIMAGE image, int orientation) {
  InfoItemDetails details{};
  details.id = 28;
  details.type = kInfoTypeInteger;
  details.value.integer = orientation;
  ASSERT_TRUE(KimInfoSetDataValue(image, nullptr, &details));
}

// Gives 0 when the image has no EXIF data or no orientation tag, so 0 stays distinct from the
// upright value 1. The lock lasts until the return, so the entry is read under it.
int ExifOrientation(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  const ExifEntry* entry = object && object->exif_data ? object->exif_data->FindMainTag(kExifTagOrientation) : nullptr;
  return entry ? static_cast<int>(entry->Number()) : 0;
}

// The ImageMagick operation of each transform code 1 to 7.
const char* const kMagickTransforms[8] = {
    "", "-flip", "-flop", "-rotate 90", "-rotate 180", "-rotate 270", "-transpose", "-transverse"};

// Splits at single spaces, because the tool needs an option and its value as separate arguments.
// For "-rotate 90" the first space is at 7, giving "-rotate"; the next search finds none, and
// std::min turns npos into the length 10, giving "90". An empty text gives no words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

TEST(KimTransformHIMAGE, MatchesImageMagickForEveryCode) {
  const auto dir = kelvo::test::MakeTempDir("transforms");
  // Unequal sides make a quarter turn visible in the size alone: 7x4 must become 4x7.
  const KimImageRef picture(RandomPicture(7, 4, 24, 5));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  for (int code = 1; code <= 7; ++code) {
    std::vector<std::string> command{"convert", (dir / "in.ppm").string()};
    for (const std::string& word : Words(kMagickTransforms[code])) command.push_back(word);
    command.push_back((dir / "out.ppm").string());
    RunTool(command);
    const KimImageRef expected(imageops_test::ReadPicture(dir / "out.ppm"));
    const KimImageRef ours(KimTransformHIMAGE(picture.Get(), 0, nullptr, code, 1));
    ASSERT_TRUE(ours.Get() && expected.Get());
    // With the last argument 1 even a flip must answer a new image. The loop relies on that, since
    // the same source serves all seven codes.
    EXPECT_NE(ours.Get(), picture.Get());
    EXPECT_TRUE(SamePixels(ours.Get(), expected.Get())) << "code " << code;
  }
  // Codes run from 1 to 7. The values on either side, and a null source, give a null handle.
  EXPECT_FALSE(KimTransformHIMAGE(picture.Get(), 0, nullptr, 0, 1));
  EXPECT_FALSE(KimTransformHIMAGE(picture.Get(), 0, nullptr, 8, 1));
  EXPECT_FALSE(KimTransformHIMAGE(0, 0, nullptr, 3, 1));
}

// Entry [a][b] has the effect of b followed by a.
TEST(KimGetCombinedOperation, EachEntryActsAsItsTwoCodes) {
  const KimImageRef picture(RandomPicture(5, 3, 24, 6));
  for (int a = 1; a <= 7; ++a) {
    for (int b = 1; b <= 5; ++b) {
      const KimImageRef first(KimTransformHIMAGE(picture.Get(), 0, nullptr, b, 1));
      const KimImageRef both(KimTransformHIMAGE(first.Get(), 0, nullptr, a, 1));
      const int combined = KimGetCombinedOperation(a, b);
      // A combined code of 0 means that the two steps cancel, as 270 after 90 degrees does.
      // KimTransformHIMAGE refuses code 0, so a plain copy stands in for the result.
      const KimImageRef single(combined ? KimTransformHIMAGE(picture.Get(), 0, nullptr, combined, 1)
                                        : KimCreateImageFrom(picture.Get()));
      EXPECT_TRUE(SamePixels(both.Get(), single.Get())) << a << " after " << b;
    }
  }
  // The two functions take their arguments in opposite order: KimComposeTransforms has the first
  // step first, KimGetCombinedOperation has it second. The loops start at 0 to cover "no
  // transform" on either side.
  for (int a = 0; a <= 7; ++a) {
    for (int b = 0; b <= 5; ++b) EXPECT_EQ(KimComposeTransforms(b, a), KimGetCombinedOperation(a, b)) << a << "," << b;
  }
  // Transposing twice restores the picture, so composing 6 with 6 gives 0. KimGetCombinedOperation
  // answers -1 for the same pair, so the two agree just within the range looped over above.
  EXPECT_EQ(KimComposeTransforms(6, 6), 0);
  EXPECT_EQ(KimComposeTransforms(8, 0), -1);
  EXPECT_EQ(KimGetCombinedOperation(3, 5), 0);
  EXPECT_EQ(KimGetCombinedOperation(6, 6), -1);
  // A 0 on one side returns the other argument without a range check, so 9 comes back as it is.
  // KimComposeTransforms does check: 8 with 0 gave -1.
  EXPECT_EQ(KimGetCombinedOperation(0, 9), 9);
  EXPECT_EQ(KimGetCombinedOperation(9, 0), 9);
  EXPECT_EQ(KimGetCombinedOperation(-1, 2), -1);
}

TEST(KimGetTransformFromOrientation, MapsBothWays) {
  // Indexed by orientation. Entries 0 and 9 lie outside the valid 1 to 8 and map to code 0, as the
  // upright orientation 1 does, so the way back is tested for 1 to 8 alone.
  const int codes[] = {0, 0, 2, 4, 1, 7, 3, 6, 5, 0};
  for (int orientation = 0; orientation <= 9; ++orientation) {
    EXPECT_EQ(KimGetTransformFromOrientation(orientation), codes[orientation]) << orientation;
    if (orientation >= 1 && orientation <= 8) {
      EXPECT_EQ(KimGetOrientationFromTransform(codes[orientation]), orientation);
    }
  }
  EXPECT_EQ(KimGetOrientationFromTransform(8), 1);
  EXPECT_EQ(KimGetOrientationFromTransform(-1), 1);
}

// Every orientation against libvips' autorot of a TIFF that ImageMagick tagged with it.
TEST(KimAutoRotateImage, TurnsUprightAsLibvipsDoes) {
  const auto dir = kelvo::test::MakeTempDir("autorot");
  // The index is the EXIF orientation value. The loop starts at 2 because 1 is already upright and
  // yields no new image.
  const char* const names[9] = {"",        "TopLeft",  "TopRight",    "BottomRight", "BottomLeft",
                                "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
  const KimImageRef picture(RandomPicture(6, 4, 24, 7));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  for (int orientation = 2; orientation <= 8; ++orientation) {
    // The first tool sets the tag and leaves the pixels where they are; the second moves the
    // pixels according to the tag.
    RunTool({"convert", (dir / "in.ppm").string(), "-orient", names[orientation], (dir / "tagged.tif").string()});
    RunTool({"vips", "autorot", (dir / "tagged.tif").string(), (dir / "upright.ppm").string()});
    const KimImageRef expected(imageops_test::ReadPicture(dir / "upright.ppm"));
    const KimImageRef tagged(KimCreateImageFrom(picture.Get()));
    SetOrientation(tagged.Get(), orientation);
    const KimImageRef upright(KimAutoRotateImage(tagged.Get()));
    ASSERT_TRUE(upright.Get() && expected.Get()) << orientation;
    EXPECT_TRUE(SamePixels(upright.Get(), expected.Get())) << "orientation " << orientation;
    // The result must be tagged upright, or a reader that honours the tag would turn it a second
    // time.
    EXPECT_EQ(ExifOrientation(upright.Get()), 1);
    EXPECT_EQ(ExifOrientation(tagged.Get()), orientation) << "the source keeps its value";
  }
  // A null result also means that there was nothing to turn, so a caller must keep its own image
  // in that case.
  const KimImageRef plain(KimCreateImageFrom(picture.Get()));
  EXPECT_FALSE(KimAutoRotateImage(plain.Get())) << "no orientation";
  SetOrientation(plain.Get(), 1);
  EXPECT_FALSE(KimAutoRotateImage(plain.Get()));
  EXPECT_FALSE(KimAutoRotateImage(0));
}

TEST(KimTransformHIMAGE, FlipsInPlaceWithoutCopyAndResetsTheOrientation) {
  const KimImageRef picture(RandomPicture(5, 3, 24, 8));
  const KimImageRef second(RandomPicture(5, 3, 24, 9));
  SetOrientation(picture.Get(), 6);
  HIMAGE second_out = 0;
  // With the last argument 0 a flip keeps the size and works in the given images, so both handles
  // come back unchanged and are not wrapped in another KimImageRef.
  EXPECT_EQ(KimTransformHIMAGE(picture.Get(), second.Get(), &second_out, 2, 0), picture.Get());
  EXPECT_EQ(second_out, second.Get());
  EXPECT_EQ(ExifOrientation(picture.Get()), 1);
  EXPECT_EQ(KimGetRotateAngleFromFlag(picture.Get()), 0);
  SetOrientation(picture.Get(), 8);
  EXPECT_EQ(KimGetRotateAngleFromFlag(picture.Get()), 270);
  // A quarter turn exchanges the sides, 5x3 to 3x5, so new images come back even with the last
  // argument 0. The second one is read from second_out after the call has filled it.
  const KimImageRef turned(KimTransformHIMAGE(picture.Get(), second.Get(), &second_out, 3, 0));
  const KimImageRef second_turned(second_out);
  ASSERT_TRUE(turned.Get() && second_turned.Get());
  EXPECT_NE(turned.Get(), picture.Get());
  EXPECT_EQ(KIMWidth(second_turned.Get()), 3);
  EXPECT_EQ(ExifOrientation(turned.Get()), 1);
}

TEST(KimCropImage, MatchesImageMagickAndShiftsPackedRows) {
  const auto dir = kelvo::test::MakeTempDir("crop");
  const KimImageRef picture(RandomPicture(40, 9, 24, 10));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  // The edges are inclusive and may come in the wrong order. Here 50 and 10 are exchanged and 50
  // is cut to the last column 39, which leaves 39 - 10 + 1 = 30 columns and 6 - 2 + 1 = 5 rows,
  // the 30x5+10+2 given to the tool. The call writes the corrected edges back into rect.
  RECT rect{50, 2, 10, 6};
  const KimImageRef crop(KIMCropImage(picture.Get(), rect, 0));
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right, 39);
  RunTool({"convert", (dir / "in.ppm").string(), "-crop", "30x5+10+2", "+repage", (dir / "crop.ppm").string()});
  const KimImageRef expected(imageops_test::ReadPicture(dir / "crop.ppm"));
  EXPECT_TRUE(SamePixels(crop.Get(), expected.Get()));
  // A rectangle wholly outside shrinks to the nearest pixel instead of failing: all four edges
  // become 0, which is one pixel.
  RECT negative{-5, -4, -3, -2};
  const KimImageRef single(KIMCropImage(picture.Get(), negative, 0));
  EXPECT_EQ(negative.left, 0);
  EXPECT_EQ(negative.bottom, 0);
  EXPECT_EQ(KIMWidth(single.Get()), 1);
  for (const int bits : {1, 4}) {
    const KimImageRef packed(RandomPicture(13, 3, bits, 11));
    // At 4 bits, column 2 starts on a byte and column 3 in the middle of one; at 1 bit both start
    // inside a byte, so the rows must be shifted.
    for (const LONG left : {2, 3}) {
      RECT part{left, 1, 11, 2};
      const KimImageRef cut(KIMCropImage(packed.Get(), part, 0));
      ASSERT_TRUE(cut.Get());
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 12 - left; ++x) {
          // Reads one packed pixel, the leftmost in the highest bits. At 4 bits pixel 3 is in byte
          // 1 with shift 8 - 4 - 4 = 0, the low half.
          const auto at = [bits](HIMAGE image, int px, int py) {
            return (Row(image, py)[px * bits / 8] >> (8 - bits - (px * bits) % 8)) & ((1 << bits) - 1);
          };
          ASSERT_EQ(at(cut.Get(), x, y), at(packed.Get(), x + left, y + 1)) << bits << " bits, left " << left;
        }
      }
    }
  }
}

TEST(KimCropImage, PutsInOrderAndCutsTheRectangle) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 1));
  // The edges are exchanged first, giving -3 to 7 and 2 to 6, and then the left one is cut to 0.
  // That makes 8 by 5 pixels, and row 1 of the crop is row 3 of the picture.
  RECT rect{7, 6, -3, 2};
  const KimImageRef crop(KIMCropImage(picture.Get(), rect, 1));
  ASSERT_TRUE(crop.Get());
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 7);
  EXPECT_EQ(rect.bottom, 6);
  EXPECT_EQ(KIMWidth(crop.Get()), 8);
  EXPECT_EQ(KIMHeight(crop.Get()), 5);
  EXPECT_EQ(Sample(crop.Get(), 3, 1, 2), Sample(picture.Get(), 3, 3, 2));
  RECT outside{20, 20, 30, 30};
  const KimImageRef corner(KIMCropImage(picture.Get(), outside, 0));
  ASSERT_TRUE(corner.Get());
  EXPECT_EQ(KIMWidth(corner.Get()), 1);
}

// Flips of every depth against a pixel-by-pixel reading; flag 3 is a half turn.
TEST(KimFlipImage, FlipsAtEveryDepth) {
  for (const int bits : {1, 4, 8, 16, 24, 32, 48}) {
    // The flip works in place, so an equal picture from the same seed keeps the original pixels
    // for comparison.
    const KimImageRef original(RandomPicture(13, 5, bits, 2)), flipped(RandomPicture(13, 5, bits, 2));
    const auto pixel = [bits](HIMAGE image, int x, int y) {
      const BYTE* row = Row(image, y);
      if (bits < 8) return static_cast<int>((row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1));
      int value = 0;
      // Multiplying before adding makes the value depend on byte order: 1, 2, 3 give 66 but 3, 2,
      // 1 give 162. Plain addition would miss exchanged channels.
      for (int b = 0; b < bits / 8; ++b) value = value * 7 + row[x * bits / 8 + b];
      return value;
    };
    ASSERT_EQ(KIMFlipImage(flipped.Get(), 3), 1);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) ASSERT_EQ(pixel(flipped.Get(), x, y), pixel(original.Get(), 12 - x, 4 - y)) << bits;
    }
    // This flip acts on the picture already given a half turn. Mirroring left to right undoes the
    // horizontal part, so row 0 must equal row 4 of the original with its columns in place.
    ASSERT_EQ(KIMFlipImage(flipped.Get(), 1), 1);
    for (int x = 0; x < 13; ++x) ASSERT_EQ(pixel(flipped.Get(), x, 0), pixel(original.Get(), x, 4)) << bits;
  }
  EXPECT_EQ(KIMFlipImage(0, 1), 0);
}

TEST(KimFlipImage, KeepsPaddingAndMiddleRowAndFlipsLinkedImages) {
  const KimImageRef mask(RandomPicture(13, 3, 1, 12));
  // Thirteen 1-bit pixels fill one byte and the top five bits of the next, which leaves three
  // unused bits, mask 0x07.
  const BYTE padding = Row(mask.Get(), 0)[1] & 0x07;
  const BYTE middle[2] = {Row(mask.Get(), 1)[0], Row(mask.Get(), 1)[1]};
  ASSERT_EQ(KIMFlipImage(mask.Get(), 2), 1);
  EXPECT_EQ(Row(mask.Get(), 1)[0], middle[0]) << "the middle row of an odd height stays";
  // A second vertical flip brings row 0 back to its place. Without it the padding check below
  // would look at the bits of row 2.
  ASSERT_EQ(KIMFlipImage(mask.Get(), 2), 1);
  ASSERT_EQ(KIMFlipImage(mask.Get(), 1), 1);
  EXPECT_EQ(Row(mask.Get(), 0)[1] & 0x07, padding) << "bits after the last pixel";

  const KimImageRef picture(RandomPicture(4, 3, 24, 13));
  // Held as a bare handle because the picture keeps this very image as its mask; the last check
  // reads the mirrored pixels through it.
  const HIMAGE attached = RandomPicture(4, 3, 8, 14);
  const KimImageRef original_mask(KimCreateImageFrom(attached));
  ASSERT_EQ(KIMSetImageTransparentEx(picture.Get(), attached), 1);
  // The checksum is stored in the object. A real flip must reset it to 0, since it describes the
  // old pixels, while flags 0 must leave it alone.
  const int32_t checksum = KimComputeImageChecksum(picture.Get());
  ASSERT_EQ(KIMFlipImage(picture.Get(), 0), 1);
  EXPECT_EQ(Object(picture.Get()).checksum, checksum) << "flags 0 change nothing";
  ASSERT_EQ(KIMFlipImage(picture.Get(), 1), 1);
  EXPECT_EQ(Object(picture.Get()).checksum, 0);
  EXPECT_EQ(Row(attached, 0)[0], Row(original_mask.Get(), 0)[3]) << "the attached mask is mirrored too";
}

}  // namespace

namespace {

// The rectangle for a turned picture lies inside the turned bounding box and holds only
// pixels of the picture: none of the white corners that the turn leaves.
TEST(KimGetAutoCropRectForRotated, KeepsOnlyThePicture) {
  // Without a turn the right and bottom edges equal the full size, one past the last pixel, unlike
  // the inclusive edges that KIMCropImage writes back.
  const RECT none = KimGetAutoCropRectForRotated(0, 640, 480);
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.top, 0);
  EXPECT_EQ(none.right, 640);
  EXPECT_EQ(none.bottom, 480);
  const KimImageRef black(KIMCreateImage(64, 40, 24));
  for (const double angle : {10.0, 30.0, -20.0, 100.0}) {
    const KimImageRef turned(KIMRotateImageEx(black.Get(), angle, RGB(255, 255, 255), 1));
    ASSERT_TRUE(turned.Get());
    // The size checks matter because an almost empty rectangle would pass the search for white
    // pixels without testing anything.
    const RECT rect = KimGetAutoCropRectForRotated(angle, 64, 40);
    // Some angles answer the edges exchanged; the crop puts them in order.
    EXPECT_GT(std::abs(rect.right - rect.left), 10) << angle;
    EXPECT_GT(std::abs(rect.bottom - rect.top), 10) << angle;
    const KimImageRef crop(KimAutoCropRotatedImage(turned.Get(), angle, 64, 40));
    ASSERT_TRUE(crop.Get());
    int white = 0;
    // The outermost ring of the crop is left out, and a pixel counts as white above 128, so
    // slightly blended edge pixels are tolerated.
    for (int y = 1; y < KIMHeight(crop.Get()) - 1; ++y) {
      for (int x = 1; x < KIMWidth(crop.Get()) - 1; ++x) white += Sample(crop.Get(), x, y, 0) > 128;
    }
    EXPECT_EQ(white, 0) << angle;
  }
}

}  // namespace

namespace {

TEST(KIMCropImageEx, CarriesKeysAndTheAttachedMaskCropped) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 15));
  const HIMAGE mask = RandomPicture(10, 8, 8, 16);
  ASSERT_EQ(KIMSetImageTransparentEx(picture.Get(), mask), 1);
  const tagKimTransparentKey key{1, 2, 3, 4, 0, 0, 0};
  // The key is set after the mask and must not displace it: the crop is expected to carry both.
  ASSERT_EQ(KIMSetImageTransparent(picture.Get(), &key, 1), 1);
  // Inclusive edges: columns 2 to 6 make the mask 5 wide, and its first pixel is the one at column
  // 2, row 1 of the full mask.
  const RECT rect{2, 1, 6, 5};
  const KimImageRef crop(KIMCropImageEx(picture.Get(), &rect, 1));
  ASSERT_TRUE(crop.Get());
  int count = 0;
  const tagKimTransparentKey* keys = KIMGetImageTransparentData(crop.Get(), &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(keys->tolerance, 4);
  const HIMAGE cropped_mask = KIMGetImageTransparentImageEx(crop.Get());
  ASSERT_TRUE(cropped_mask);
  EXPECT_EQ(KIMWidth(cropped_mask), 5);
  EXPECT_EQ(Row(cropped_mask, 0)[0], Row(mask, 1)[2]);
  // With the last argument 0 the mask is left behind. A missing rectangle gives a null handle.
  const KimImageRef plain(KIMCropImageEx(picture.Get(), &rect, 0));
  EXPECT_FALSE(KIMGetImageTransparentImageEx(plain.Get()));
  EXPECT_FALSE(KIMCropImageEx(picture.Get(), nullptr, 1));
}

}  // namespace
