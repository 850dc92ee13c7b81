// SPDX-License-Identifier: GPL-3.0-or-later
// The colour transform: single colours over a sampled cube and every brightness, negative and
// separation setting against a numpy model, images through the image path beside the colour
// path, the fixed colour, the settings' edge cases and their saving.
#include "kba/vector/model/color_transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "kba/vector/tests/python_oracle.h"

namespace {

// The model: lighten or darken in single precision with truncation, the negative, then one
// ink of the integer CMYK as a grey in whole per cent.
constexpr char kNumpyModel[] = R"(
import sys, numpy as np
f = np.float32
def ink_grey(r, g, b, kind):
    k = min(255 - r, 255 - g, 255 - b)
    inks = [(255 - r - k) * 100 // 255, (255 - g - k) * 100 // 255, (255 - b - k) * 100 // 255, k * 100 // 255]
    ink = inks[kind - 2] if 2 <= kind <= 5 else 0
    v = (100 - ink) * 255 // 100
    return v, v, v
bad = 0
for line in open(sys.argv[1]):
    r, g, b, brightness, negative, kind, got = line.split()
    r, g, b, negative, kind, got = int(r), int(g), int(b), int(negative), int(kind), int(got)
    amount = int(f(brightness) * f(100))
    if amount:
        d = f(amount) / f(100)
        e = int((f(1) - abs(d)) * f(255))
        add = int(d * f(255)) if d > 0 else 0
        r, g, b = [min(255, max(0, c * e // 255 + add)) for c in (r, g, b)]
    if negative: r, g, b = 255 - r, 255 - g, 255 - b
    if kind != 1: r, g, b = ink_grey(r, g, b, kind)
    if got != (r | g << 8 | b << 16): bad += 1; print(line.strip())
print('bad', bad)
)";

// Holds the one reference that colCreateColorTransform hands out and gives it back on destruction,
// so a test that leaves early through an ASSERT still releases it.
struct Transform {
  Transform() { EXPECT_EQ(colCreateColorTransform(&it), S_OK); }
  ~Transform() { it->Release(); }
  IOrvColorTransform* it = nullptr;
};

// The result carries red in the low byte, the same packing as the model's r | g << 8 | b << 16, so
// the two can be compared as plain numbers.
COLORREF Through(IOrvColorTransform* transform, DWORD rgb) {
  const tagCOLORDATALITE color{kColorRGB, rgb, 0};
  COLORREF out = 0;
  EXPECT_EQ(transform->TransformColor(&color, &out), S_OK);
  return out;
}

// Collects 96 settings times 144 colours, 13824 lines in all, and has them judged by a single run
// of the script.
TEST(ColorTransform, ColoursFollowTheNumpyModel) {
  Transform transform;
  std::ostringstream cases;
  // These values are exact in binary and print in full, so the script reads back the very number
  // that was set. Traced for 0.125: the amount 12.5 is cut to 12, the scale is int(0.88 * 255) =
  // 224 and the addend int(0.12 * 255) = 30, so a channel of 51 becomes 44 + 30 = 74.
  for (const float brightness : {-1.0f, -0.5f, -0.25f, 0.0f, 0.125f, 0.5f, 0.75f, 1.0f}) {
    for (const int negative : {0, 1}) {
      // Kind 1 leaves the colour alone, 2 to 5 pick one ink each, and 0 picks none, which the
      // model turns into white for every colour.
      for (const int kind : {0, 1, 2, 3, 4, 5}) {
        transform.it->SetBrightness(brightness);
        transform.it->SetNegative(negative);
        transform.it->SetSeparation(kind);
        // Steps of 51 and 85 divide 255 evenly, so each channel reaches both 0 and 255, where
        // clamping matters.
        for (int r = 0; r < 256; r += 51) {
          for (int g = 0; g < 256; g += 85) {
            for (int b = 0; b < 256; b += 51) {
              // The order of the fields must match the split() in the script.
              cases << r << ' ' << g << ' ' << b << ' ' << brightness << ' ' << negative << ' ' << kind << ' '
                    << Through(transform.it, static_cast<DWORD>(r | g << 8 | b << 16)) << '\n';
            }
          }
        }
      }
    }
  }
  // The script prints each wrong case before the count, so this text comes out only when no case
  // differs.
  EXPECT_EQ(PythonVerdict(kNumpyModel, cases.str()), "bad 0\n");
}

TEST(ColorTransform, EdgeCasesOfTheSettings) {
  Transform transform;
  IOrvColorTransform* t = transform.it;
  EXPECT_EQ(t->IsActive(), 0);
  t->SetSeparation(1);
  EXPECT_EQ(t->IsActive(), 0);
  // In the model 0.001 truncates to an amount of 0 and changes nothing, yet the transform counts
  // as active: the setting decides, not its effect.
  t->SetBrightness(0.001f);
  EXPECT_EQ(t->IsActive(), 1);
  t->SetBrightness(3);
  float brightness = 0;
  t->GetBrightness(&brightness);
  EXPECT_EQ(brightness, 1);
  // 1 - 5 = -4 is held at -1, where the scale is 0 and every colour turns black.
  t->AddBrightness(-5);
  t->GetBrightness(&brightness);
  EXPECT_EQ(brightness, -1);
  EXPECT_EQ(Through(t, 0x123456), 0u);
  t->SetBrightness(0.5f);
  // Black shows the addend alone: int(0.5 * 255) = 127 = 0x7F.
  EXPECT_EQ(Through(t, 0), 0x7F7F7Fu);
  t->Reset();
  t->SetNegative(1);
  // Red 10, green 20, blue 30 become 245, 235, 225.
  EXPECT_EQ(Through(t, 0x1E140A), 0xE1EBF5u);
  t->Reset();
  t->SetSeparation(3);
  // Pure red has no black part and a full second ink, so its grey is 0; white has no ink and stays
  // white.
  EXPECT_EQ(Through(t, 0x0000FF), 0u);
  EXPECT_EQ(Through(t, 0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(t->GetBrightness(nullptr), S_OK);

  // A nonzero argument saves the settings and 0 brings them back, which fails while nothing has
  // been saved. Separation 3 is still set from above and is therefore part of the saved state.
  EXPECT_EQ(t->SaveState(0), E_FAIL);
  t->SetNegative(1);
  EXPECT_EQ(t->SaveState(1), S_OK);
  t->Reset();
  t->SetBrightness(-0.5f);
  EXPECT_EQ(t->SaveState(0), S_OK);
  int negative = 0, kind = 0;
  t->GetNegative(&negative);
  t->GetSeparation(&kind);
  t->GetBrightness(&brightness);
  EXPECT_EQ(negative, 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(brightness, 0);

  IOrvColorTransform* clone = nullptr;
  ASSERT_EQ(t->Clone(&clone), S_OK);
  // Red negated is cyan, which has none of ink 3 and gives white; a clone with default settings
  // would return red instead.
  EXPECT_EQ(Through(clone, 0x0000FF), Through(t, 0x0000FF));
  EXPECT_EQ(clone->SaveState(0), E_FAIL) << "the saved states stay with the original";
  clone->Release();
}

// Fills whole rows, padding included, with a repeatable pattern. The caller owns the handle and
// must delete it.
HIMAGE Picture(int width, int height, int bits) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  BYTE* data = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x) data[y * stride + x] = static_cast<BYTE>((x * 37 + y * 91) % 256);
  }
  return image;
}

TEST(ColorTransform, ImagesFollowTheColourPath) {
  Transform transform;
  IOrvColorTransform* t = transform.it;
  const HIMAGE source = Picture(5, 4, 24), target = Picture(5, 4, 24);
  const HIMAGE deep = Picture(5, 4, 32), other = Picture(6, 4, 24);
  EXPECT_EQ(t->TransformImage(source, deep), E_INVALIDARG);
  EXPECT_EQ(t->TransformImage(source, other), E_INVALIDARG);
  EXPECT_EQ(t->TransformImage(source, 0), E_INVALIDARG);
  t->SetBrightness(-0.25f);
  t->SetNegative(1);
  t->SetSeparation(2);
  ASSERT_EQ(t->TransformImage(source, target), S_OK);
  const BYTE* in = KIMGetBits(source);
  const BYTE* out = KIMGetBits(target);
  const int stride = KIMGetScanBytes(source);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const BYTE* p = in + y * stride + 3 * x;
      // Pixels lie in memory as blue, green, red, so p[2] goes into the low byte.
      const COLORREF expected = Through(t, static_cast<DWORD>(p[2] | p[1] << 8 | p[0] << 16));
      for (int c = 0; c < 3; ++c) {
        // Channel 0 is blue, found at bits 16 to 23 of the COLORREF.
        const int want = static_cast<int>((expected >> (8 * (2 - c))) & 0xFF);
        EXPECT_LE(std::abs(out[y * stride + 3 * x + c] - want), 2) << x << ',' << y;
      }
    }
  }
  const tagCOLORDATALITE fixed{kColorRGB, 0x204060, 0};
  // Drops the brightness, negative and separation set above, so that the fixed colour is tested by
  // itself.
  t->Reset();
  t->SetFixedColor(1, &fixed);
  ASSERT_EQ(t->TransformImage(source, target), S_OK);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) {
      const BYTE* p = out + y * stride + 3 * x;
      EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16, 0x604020) << "blue, green, red";
    }
  }
  for (HIMAGE image : {source, target, deep, other}) KIMDeleteImage(image);
}

}  // namespace
