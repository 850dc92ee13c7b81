// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/transparency.h"

#include <gtest/gtest.h>

#include <array>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

// Exercises the ways an image carries transparency: colour keys stored on it, masks built from
// those keys, an attached mask or alpha, and a rotation angle. The tests paint a few known pixels
// through the row helpers, set keys or attach a mask, then read single mask bits or alpha bytes
// back. A key mask is built from the stored keys on request, is kept on the image and is dropped
// when the keys are set again, so the order of calls matters. Object gives access to the structure
// behind a handle, to check or set fields directly.
tagKimImage& Object(HIMAGE image) { return *reinterpret_cast<tagKimImage*>(image); }

// Mask pixels are packed eight to a byte with the leftmost in the highest bit: x = 10 reads byte 1
// and tests 0x80 >> 2 = 0x20. A set bit means transparent.
bool MaskBit(HIMAGE mask, int x, int y) { return (Row(mask, y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

// Takes the channels as red, green, blue but stores them in the 24-bit order blue, green, red.
// Three bytes are written at 3 * x, so the image must have 24 bits.
void SetRgb(HIMAGE image, int x, int y, int red, int green, int blue) {
  BYTE* p = Row(image, y) + 3 * x;
  p[0] = static_cast<BYTE>(blue), p[1] = static_cast<BYTE>(green), p[2] = static_cast<BYTE>(red);
}

// Replaces one packed palette index and leaves its neighbours in the byte alone, by clearing the
// old bits before the new ones are merged in. At 4 bits, x = 3 starts at bit 12, so byte 1 is
// changed with shift 0, its low half. The index must fit in the given bits, or it would spill into
// the pixel to the left.
void SetIndex(BYTE* row, int x, int bits, int index) {
  const int bit = x * bits, shift = 8 - bits - bit % 8;
  row[bit / 8] = static_cast<BYTE>((row[bit / 8] & ~(((1 << bits) - 1) << shift)) | index << shift);
}

// The fifth field is the kind; 0 matches by colour within the tolerance.
tagKimTransparentKey Colour(int red, int green, int blue, int tolerance) {
  return tagKimTransparentKey{red, green, blue, tolerance, 0, 0, 0};
}

TEST(KIMSetImageTransparent, StoresClearsAndRefuses) {
  const KimImageRef image(KIMCreateImage(4, 4, 24));
  // One key more than the ten an image keeps. Each has its own position as red, so the check of
  // stored[9] shows that the first ten survive in order.
  std::array<tagKimTransparentKey, 11> keys{};
  for (int i = 0; i < 11; ++i) keys[i] = Colour(i, 0, 0, 0);
  int count = -1;
  ASSERT_EQ(KIMSetImageTransparent(image.Get(), keys.data(), 11), 1);
  const tagKimTransparentKey* stored = KIMGetImageTransparentData(image.Get(), &count);
  ASSERT_EQ(count, 10);
  EXPECT_NE(stored, keys.data()) << "the image keeps its own copy";
  EXPECT_EQ(stored[9].red, 9);
  // A refused call leaves the earlier keys in place: the same pointer and count come back
  // afterwards.
  EXPECT_EQ(KIMSetImageTransparent(image.Get(), keys.data(), -1), 0) << "a negative count with keys";
  EXPECT_EQ(KIMGetImageTransparentData(image.Get(), &count), stored);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(KIMSetImageTransparent(image.Get(), keys.data(), 0), 1);
  EXPECT_EQ(KIMGetImageTransparentData(image.Get(), &count), nullptr);
  EXPECT_EQ(count, 0);
  // The getter answers null once the count is 0, so the stored array has to be read through the
  // structure.
  EXPECT_EQ(Object(image.Get()).color_keys[0].red, 0) << "cleared keys are zeroed";
  EXPECT_FALSE(KIMIsImageTransparent(image.Get()));
  EXPECT_EQ(KIMSetImageTransparent(image.Get(), nullptr, -3), 1) << "no keys clears whatever the count";
  EXPECT_EQ(KIMSetImageTransparent(0, keys.data(), 1), 0);
  // Even without an image the getter writes the count, so a caller may rely on it being 0.
  EXPECT_EQ(KIMGetImageTransparentData(0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

// The mask of each key kind on a 24-bit picture: white, near-white and one grey region.
TEST(KIMCreateMaskImageFrom, SelectsByKindOn24Bits) {
  const KimImageRef image(KIMCreateImage(6, 3, 24));
  SetRgb(image.Get(), 0, 0, 255, 255, 255);
  // Differs from white by 5, 3 and 0, so tolerance 5 just takes it in and tolerance 0 leaves it
  // out.
  SetRgb(image.Get(), 1, 0, 250, 252, 255);
  SetRgb(image.Get(), 4, 2, 255, 255, 255);
  for (int x = 3; x < 6; ++x) SetRgb(image.Get(), x, 0, 90, 90, 90);
  struct Case {
    tagKimTransparentKey key;
    const char* expected;  // rows from the top, '1' transparent
  };
  // In the third row the tolerance 0x105 counts as 5, which gives the same mask as the second. The
  // kind 2 key ends in the point (4, 0), inside the grey run from x = 3 to 5, and selects the
  // whole run. Kinds that match nothing here still yield a mask, with no bit set.
  const Case cases[] = {
      {Colour(255, 255, 255, 0), "100000|000000|000010"},
      {Colour(255, 255, 255, 5), "110000|000000|000010"},
      {Colour(0x1FF, 0x3FF, 0x7FF, 0x105), "110000|000000|000010"},         // only the low bytes count
      {tagKimTransparentKey{0, 0, 0, 0, 1, 0, 0}, "000000|000000|000000"},  // no pixel values at 24 bits
      {tagKimTransparentKey{90, 90, 90, 0, 2, 4, 0}, "000111|000000|000000"},
      {tagKimTransparentKey{0, 0, 0, 0, 7, 0, 0}, "000000|000000|000000"},
  };
  for (const Case& c : cases) {
    const KimImageRef mask(KIMCreateMaskImageFrom(image.Get(), &c.key, 1));
    ASSERT_TRUE(mask.Get());
    ASSERT_EQ(KIMbpp(mask.Get()), 1);
    std::string bits;
    for (int y = 0; y < 3; ++y) {
      if (y) bits += '|';
      for (int x = 0; x < 6; ++x) bits += MaskBit(mask.Get(), x, y) ? '1' : '0';
    }
    EXPECT_EQ(bits, c.expected) << "kind " << int{c.key.kind} << " tolerance " << c.key.tolerance;
  }
  // Several keys give the union of their selections: white adds (0, 0) and (4, 2), the region adds
  // (5, 0). A count of 0 or no image yields no mask at all.
  const tagKimTransparentKey both[] = {Colour(255, 255, 255, 0), {90, 90, 90, 0, 2, 3, 0}};
  const KimImageRef joined(KIMCreateMaskImageFrom(image.Get(), both, 2));
  EXPECT_TRUE(MaskBit(joined.Get(), 0, 0) && MaskBit(joined.Get(), 5, 0) && MaskBit(joined.Get(), 4, 2));
  EXPECT_FALSE(KIMCreateMaskImageFrom(image.Get(), both, 0));
  EXPECT_FALSE(KIMCreateMaskImageFrom(0, both, 1));
}

// Palette depths: kind 0 by the palette colour (two indexes sharing one), kind 1 by the index.
TEST(KIMCreateMaskImageFrom, MatchesPaletteEntriesAndIndexes) {
  // Nine pixels a row make the 1-bit picture run into a second byte.
  for (const int bits : {1, 4, 8}) {
    const KimImageRef image(KIMCreateImage(9, 2, bits));
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
    table[0] = RGBQUAD{0, 0, 0, 0};
    // RGBQUAD starts with blue, so this entry is the colour red 10, green 20, blue 30 of the key
    // below.
    table[1] = RGBQUAD{30, 20, 10, 0};
    // A 1-bit palette has just two entries; writing entries 2 and 3 there would run past the
    // table.
    if (bits > 1) table[2] = RGBQUAD{30, 20, 10, 0}, table[3] = RGBQUAD{200, 200, 200, 0};
    const int indexes = bits == 1 ? 2 : 4;
    for (int x = 0; x < 9; ++x) SetIndex(Row(image.Get(), 0), x, bits, x % indexes);
    const tagKimTransparentKey by_colour = Colour(10, 20, 30, 0);
    // For kind 1 the wanted index, here 1, sits in the blue field.
    const tagKimTransparentKey by_index{0, 0, 1, 0, 1, 0, 0};
    const KimImageRef colour_mask(KIMCreateMaskImageFrom(image.Get(), &by_colour, 1));
    const KimImageRef index_mask(KIMCreateMaskImageFrom(image.Get(), &by_index, 1));
    for (int x = 0; x < 9; ++x) {
      // At 4 and 8 bits x = 6 has index 2: the colour key selects it because entry 2 repeats entry
      // 1, while the index key does not.
      const int index = x % indexes;
      EXPECT_EQ(MaskBit(colour_mask.Get(), x, 0), index == 1 || index == 2) << bits << " bits, x " << x;
      EXPECT_EQ(MaskBit(index_mask.Get(), x, 0), index == 1) << bits << " bits, x " << x;
      EXPECT_FALSE(MaskBit(index_mask.Get(), x, 1));
    }
  }
}

// A PNG with a colour tRNS written by ImageMagick: its key selects exactly the pixels that
// ImageMagick made transparent.
TEST(KIMCreateMaskImageFrom, MatchesTheKeyOfAPngColourKey) {
  const auto dir = kelvo::test::MakeTempDir("png_key");
  const KimImageRef picture(imageops_test::RandomPicture(20, 9, 24, 3));
  // Steps of 7 across 20 columns and 1 down 9 rows repeat only after 180 steps, so this paints 40
  // different pixels.
  for (int i = 0; i < 40; ++i) SetRgb(picture.Get(), i * 7 % 20, i % 9, 10, 20, 30);
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-transparent", "rgb(10,20,30)", "-define",
                          "png:color-type=2", (dir / "key.png").string()});
  // Extracted alpha is 0 where a pixel is transparent; negating makes those pixels 255, the value
  // compared with the mask bits below.
  imageops_test::RunTool({"convert", (dir / "key.png").string(), "-alpha", "extract", "-negate", "-depth", "8",
                          (dir / "alpha.pgm").string()});
  const KimImageRef loaded(KimLoadImageFromFileW((dir / "key.png").wstring().c_str(), 0, 0,
                                                 KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA, nullptr, nullptr, nullptr));
  const KimImageRef transparent(imageops_test::ReadPicture(dir / "alpha.pgm"));
  ASSERT_TRUE(loaded.Get() && transparent.Get());
  int count = 0;
  const tagKimTransparentKey* key = KIMGetImageTransparentData(loaded.Get(), &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(key->red, 10);
  EXPECT_EQ(key->green, 20);
  EXPECT_EQ(key->blue, 30);
  // No key was set by hand: the mask comes from the one the loader took from the file.
  const KimImageRef mask(KIMGetImageTransparentImage(loaded.Get()));
  ASSERT_TRUE(mask.Get());
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(MaskBit(mask.Get(), x, y), Row(transparent.Get(), y)[x] == 255) << x << "," << y;
  }
}

TEST(KIMGetImageTransparentImage, KeepsTheKeyMaskAndTurnsItWithTheImage) {
  const KimImageRef image(KIMCreateImage(5, 3, 24));
  SetRgb(image.Get(), 0, 0, 255, 255, 255);
  const tagKimTransparentKey white = Colour(255, 255, 255, 0);
  EXPECT_FALSE(KIMGetImageTransparentImage(image.Get()));
  ASSERT_EQ(KIMSetImageTransparent(image.Get(), &white, 1), 1);
  const KimImageRef mask(KIMGetImageTransparentImage(image.Get()));
  ASSERT_TRUE(mask.Get());
  EXPECT_EQ(Object(image.Get()).color_key_mask, mask.Get()) << "the key mask is kept on the image";
  EXPECT_TRUE(MaskBit(mask.Get(), 0, 0));
  // Set directly on the structure, after the mask was kept, so the next request must turn a mask
  // that already exists. A quarter turn swaps 5 by 3 into 3 by 5.
  Object(image.Get()).rotation_angle = 90;
  const KimImageRef turned(KIMGetImageTransparentImage(image.Get()));
  ASSERT_TRUE(turned.Get());
  EXPECT_EQ(KIMWidth(turned.Get()), 3);
  EXPECT_EQ(KIMHeight(turned.Get()), 5);
  // Counts the set bits instead of testing a corner, so the check does not depend on the direction
  // of the turn.
  int set = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 3; ++x) set += MaskBit(turned.Get(), x, y);
  }
  EXPECT_EQ(set, 1);
  EXPECT_EQ(KIMSetImageTransparent(image.Get(), nullptr, 0), 1);
  EXPECT_FALSE(Object(image.Get()).color_key_mask) << "new keys drop the mask";
}

TEST(KIMIsImageTransparent, SeesEveryKindOfTransparency) {
  const KimImageRef image(KIMCreateImage(4, 4, 24));
  EXPECT_FALSE(KIMIsImageTransparent(image.Get()));
  // A rotated image counts as transparent without any key or mask.
  Object(image.Get()).rotation_angle = 30;
  EXPECT_TRUE(KIMIsImageTransparent(image.Get()));
  // Back to no rotation, so that the attached mask is the only reason left for the next answer.
  Object(image.Get()).rotation_angle = 0;
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), KIMCreateImage(4, 4, 8)), 1);
  EXPECT_TRUE(KIMIsImageTransparent(image.Get()));
  EXPECT_FALSE(KIMIsImageTransparent(0));
}

TEST(KIMSetImageTransparentEx, ARefusedMaskLeavesNoMask) {
  const KimImageRef image(KIMCreateImage(4, 4, 24));
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), KIMCreateImage(4, 4, 1)), 1);
  const KimImageRef colour(KIMCreateImage(4, 4, 24));
  // A 24-bit picture is no valid mask. Unlike a refused key list, this refusal also removes the
  // mask attached before.
  EXPECT_EQ(KIMSetImageTransparentEx(image.Get(), colour.Get()), 0);
  EXPECT_FALSE(KIMGetImageTransparentImageEx(image.Get()));
  EXPECT_EQ(KIMSetImageTransparentEx(0, colour.Get()), 0);
}

TEST(KimGetTransparencyAsAlpha, AnswersKeysAsANewAlphaAndTheAttachedAlphaItself) {
  const KimImageRef image(KIMCreateImage(4, 2, 24));
  SetRgb(image.Get(), 1, 0, 255, 255, 255);
  // Starts at a value the function does not answer, so the check for 0 shows that it is written
  // even when there is no alpha.
  int owned = -1;
  EXPECT_FALSE(KimGetTransparencyAsAlpha(image.Get(), 0, &owned));
  EXPECT_EQ(owned, 0);
  const tagKimTransparentKey white = Colour(255, 255, 255, 0);
  ASSERT_EQ(KIMSetImageTransparent(image.Get(), &white, 1), 1);
  // owned = 1 tells the caller that the alpha was made for it and is its to release.
  const KimImageRef alpha(KimGetTransparencyAsAlpha(image.Get(), 0, &owned));
  ASSERT_TRUE(alpha.Get());
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(KIMbpp(alpha.Get()), 8);
  EXPECT_TRUE(KimIsGrey8(alpha.Get()));
  for (int y = 0; y < 2; ++y) {
    // Alpha runs opposite to the mask: the keyed pixel gets 0, the others 255.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Row(alpha.Get(), y)[x], x == 1 && y == 0 ? 0 : 255);
  }
  const HIMAGE attached = KIMCreateImage(4, 2, 8);
  // The white key is still set, yet the attached alpha wins. It comes back as the very same handle
  // with owned = 0, so the caller must not release it.
  ASSERT_EQ(KIMSetImageTransparentEx(image.Get(), attached), 1);
  EXPECT_EQ(KimGetTransparencyAsAlpha(image.Get(), 0, &owned), attached);
  EXPECT_EQ(owned, 0);
  EXPECT_FALSE(KimGetTransparencyAsAlpha(0, 0, &owned));
}

TEST(KimIsGrey8, AcceptsOnlyTheWholeRamp) {
  const KimImageRef grey(KIMCreateImage(2, 2, 8));
  KimInitAlphaPalette(grey.Get());
  EXPECT_TRUE(KimIsGrey8(grey.Get()));
  // Points into the palette of the image, so the change below is seen through the image as well.
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(grey.Get()));
  EXPECT_TRUE(KimIsGrey8(table));
  // One channel of one entry off by a single level is enough to fail; the last entry shows that
  // the test runs to the end of the table.
  table[255].rgbGreen = 254;
  EXPECT_FALSE(KimIsGrey8(grey.Get()));
  // The cast selects the overload that takes a palette; a bare null would not say which one is
  // meant.
  EXPECT_FALSE(KimIsGrey8(static_cast<const RGBQUAD*>(nullptr)));
  const KimImageRef colour(KIMCreateImage(2, 2, 24));
  EXPECT_FALSE(KimIsGrey8(colour.Get()));
}

}  // namespace
