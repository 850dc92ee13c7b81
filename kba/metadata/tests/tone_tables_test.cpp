// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/tone_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "kba/kim/image_object.h"

namespace {

// Channel n of the curve answers x^(n + 1); channel 3 answers numbers out of range and none.
float Powers(const void*, int, int channel, float x) {
  if (channel == 3) return x < 0.25f ? -1.0f : x < 0.5f ? std::numeric_limits<float>::quiet_NaN() : 2.0f;
  return std::pow(x, static_cast<float>(channel + 1));
}

// The pixel bytes of every row, without the rows' padding.
std::vector<BYTE> Bytes(HIMAGE image) {
  std::vector<BYTE> bytes;
  const int rowBytes = KIMWidth(image) * KIMbpp(image) / 8;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    bytes.insert(bytes.end(), row, row + rowBytes);
  }
  return bytes;
}

HIMAGE Ramp(int width, int height, int bits) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) KIMGetBits(image)[i] = static_cast<BYTE>(i * 7 + 3);
  return image;
}

// Entries follow the curve times the top level plus a half, truncated and limited; answers out of
// range or not numbers give the limits or 0. Clear keeps the count, Build replaces the other list.
TEST(KimToneTables, BuildClearAndDelete) {
  KimToneTables* set = KimToneTables::Create();
  ASSERT_TRUE(set);
  EXPECT_FALSE(set->HasTables8() || set->HasTables16());
  EXPECT_EQ(set->Channels(), 0);
  KimToneTables::Build8(set, Powers, nullptr, 4);
  ASSERT_TRUE(set->HasTables8());
  EXPECT_EQ(set->Channels(), 4);
  const KimImageRef pixel(KIMCreateImage(1, 1, 32)), mapped(KIMCreateImage(1, 1, 32));
  struct Case {
    BYTE in;
    BYTE out[4];
  };
  for (const Case& c : {Case{0, {0, 0, 0, 0}}, {128, {128, 64, 32, 255}}, {50, {50, 10, 2, 0}}, {255, {255, 255, 255, 255}},
                        {100, {100, 39, 15, 0}}}) {
    std::memset(KIMGetBits(pixel.Get()), c.in, 4);
    KimToneTables::Apply8(set, pixel.Get(), mapped.Get(), RECT{0, 0, 0, 0});
    for (int n = 0; n < 4; ++n) EXPECT_EQ(KIMGetBits(mapped.Get())[n], c.out[n]) << int(c.in) << " " << n;
  }
  KimToneTables::Build16(set, Powers, nullptr, 3);
  EXPECT_TRUE(set->HasTables16());
  EXPECT_FALSE(set->HasTables8());
  const KimImageRef deep(KIMCreateImage(1, 1, 48)), deepOut(KIMCreateImage(1, 1, 48));
  auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(deep.Get()));
  words[0] = words[1] = words[2] = 40000;
  KimToneTables::Apply16(set, deep.Get(), deepOut.Get(), RECT{0, 0, 0, 0});
  const auto* out = reinterpret_cast<const uint16_t*>(KIMGetBits(deepOut.Get()));
  EXPECT_EQ(out[0], 40000);
  EXPECT_EQ(out[1], static_cast<uint16_t>(std::pow(40000.0f / 65535.0f, 2.0f) * 65535.0 + 0.5));
  EXPECT_EQ(out[2], static_cast<uint16_t>(std::pow(40000.0f / 65535.0f, 3.0f) * 65535.0 + 0.5));
  KimToneTables::Clear(set);
  EXPECT_FALSE(set->HasTables8() || set->HasTables16());
  EXPECT_EQ(set->Channels(), 3);
  KimToneTables::Clear(nullptr);
  KimToneTables::Delete(set);
  KimToneTables::Delete(nullptr);
}

// The set is chosen by the source: 16-bit tables for 48 bits, else the 8-bit tables; only the
// rectangle (counted from the picture's top) changes, in place too. Counts outside 1 to 4,
// pixels of another size, a null set or source write nothing.
TEST(KimToneTables, ApplyChoosesTablesAndKeepsToTheRectangle) {
  KimToneTables both;
  KimToneTables::Build16(&both, Powers, nullptr, 3);
  // Small, and large enough that its rows are shared out among the processors.
  struct Size {
    int width, height;
    RECT rectangle;
  };
  for (const Size& size : {Size{5, 4, RECT{1, 1, 3, 2}}, Size{700, 300, RECT{3, 5, 650, 290}}}) {
    const RECT& r = size.rectangle;
    const KimImageRef deep(Ramp(size.width, size.height, 48)), deepOut(Ramp(size.width, size.height, 48));
    KimApplyToneTables(deep.Get(), deepOut.Get(), r, &both);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const int memoryRow = size.height - 1 - y;
        const auto* in = reinterpret_cast<const uint16_t*>(KIMGetBits(deep.Get()) + memoryRow * KIMGetScanBytes(deep.Get())) + 3 * x;
        const auto* got = reinterpret_cast<const uint16_t*>(KIMGetBits(deepOut.Get()) + memoryRow * KIMGetScanBytes(deepOut.Get())) + 3 * x;
        const bool inside = x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        const int expected = inside ? static_cast<int>(std::pow(in[1] / 65535.0f, 2.0f) * 65535.0 + 0.5) : in[1];
        ASSERT_EQ(got[1], expected) << x << "," << y;
        ASSERT_EQ(got[0], in[0]);
      }
    }
  }
  KimToneTables eight;
  KimToneTables::Build8(&eight, Powers, nullptr, 3);
  const KimImageRef picture(Ramp(6, 3, 24)), inPlace(Ramp(6, 3, 24)), separate(KIMCreateImage(6, 3, 24));
  KimApplyToneTables(picture.Get(), separate.Get(), RECT{0, 0, 5, 2}, &eight);
  KimApplyToneTables(inPlace.Get(), inPlace.Get(), RECT{0, 0, 5, 2}, &eight);
  EXPECT_EQ(Bytes(inPlace.Get()), Bytes(separate.Get()));
  EXPECT_NE(Bytes(inPlace.Get()), Bytes(picture.Get()));

  KimToneTables five, empty;
  KimToneTables::Build8(&five, Powers, nullptr, 5);
  const KimImageRef deepForEight(Ramp(6, 3, 48)), grey(Ramp(6, 3, 8));
  struct Refusal {
    HIMAGE source;
    const KimToneTables* set;
  };
  for (const Refusal& r : {Refusal{picture.Get(), &five}, {picture.Get(), &empty}, {picture.Get(), nullptr},
                           {deepForEight.Get(), &eight}, {grey.Get(), &eight}, {0, &eight}}) {
    const KimImageRef target(r.source ? Ramp(KIMWidth(r.source), KIMHeight(r.source), KIMbpp(r.source)) : Ramp(6, 3, 24));
    const std::vector<BYTE> before = Bytes(target.Get());
    KimApplyToneTables(r.source, target.Get(), RECT{0, 0, 5, 2}, r.set);
    EXPECT_EQ(Bytes(target.Get()), before);
  }
}

}  // namespace
