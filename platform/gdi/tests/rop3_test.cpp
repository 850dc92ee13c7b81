// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/rop3.h"

#include <gtest/gtest.h>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/src/surface.h"
#include "platform/gdi/tests/dc_test_support.h"

namespace {

using kelvo::test::MakeCanvas32;
using kelvo::test::OwnedGdiObject;

// The ROP3 table read bit by bit: bit i of the result is bit (p << 2 | s << 1 | d) of the
// table, where p, s and d are bit i of the three inputs.
uint32_t ByBits(uint8_t table, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (unsigned bit = 0; bit < 32; ++bit) {
    const unsigned term = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    out |= ((table >> term) & 1u) << bit;
  }
  return out;
}

TEST(Rop3, EveryTableGivesItselfForTheCanonicalInputs) {
  for (unsigned table = 0; table < 256; ++table) {
    EXPECT_EQ(kp::gdi::Rop3(static_cast<uint8_t>(table), 0xF0, 0xCC, 0xAA) & 0xFF, table);
  }
}

TEST(Rop3, NamedCodesCombineAsDocumented) {
  constexpr uint32_t p = 0x00F0F0F0;
  constexpr uint32_t s = 0x00CCCCCC;
  constexpr uint32_t d = 0x00AAAAAA;
  struct Case {
    DWORD rop;
    uint32_t expected;
  };
  const Case cases[] = {
      {SRCCOPY, s},       {SRCPAINT, s | d},        {SRCAND, s & d},
      {SRCINVERT, s ^ d}, {SRCERASE, s & ~d},       {NOTSRCCOPY, ~s},
      {NOTSRCERASE, ~(s | d)}, {MERGECOPY, p & s},   {MERGEPAINT, ~s | d},
      {PATCOPY, p},       {PATPAINT, p | ~s | d},   {PATINVERT, p ^ d},
      {DSTINVERT, ~d},    {0x006A01E9, d ^ (p & s)}, {0x00E20746, (p & s) | (d & ~s)},
  };
  for (const Case& c : cases) EXPECT_EQ(kp::gdi::Rop3(kp::gdi::Rop3Index(c.rop), p, s, d), c.expected) << c.rop;
}

TEST(Rop3, Rop2ModesAreTablesOverPenAndDestination) {
  constexpr uint32_t pen = 0xF0;
  constexpr uint32_t d = 0xAA;
  const uint32_t expected[] = {0, ~(pen | d), ~pen & d, ~pen, pen & ~d, ~d, pen ^ d, ~(pen & d),
                               pen & d, ~(pen ^ d), d, ~pen | d, pen, pen | ~d, pen | d, 0xFFFFFFFF};
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    EXPECT_EQ(kp::gdi::Rop2(mode, pen, d) & 0xFF, expected[mode - 1] & 0xFF) << mode;
  }
}

// All 256 tables through BitBlt on 32-bit pixels, with a brush as the pattern. BLACKNESS
// and WHITENESS write black and white.
TEST(Rop3, BitBltAppliesEveryTableToPixels) {
  constexpr uint32_t pattern = 0x00F05A3C;
  const uint32_t sources[] = {0x00CC1234, 0x0000FF00, 0x00FFFFFF, 0x00000000};
  const uint32_t dests[] = {0x00AA8765, 0x00FF00FF, 0x00000000, 0x00FFFFFF};
  auto source = MakeCanvas32(4, 1);
  std::copy(std::begin(sources), std::end(sources), source.Pixels32());
  const OwnedGdiObject<HBRUSH> brush(CreateSolidBrush(kp::gdi::RgbToColorRef(pattern)));
  for (unsigned table = 0; table < 256; ++table) {
    auto dest = MakeCanvas32(4, 1);
    std::copy(std::begin(dests), std::end(dests), dest.Pixels32());
    SelectObject(dest.dc.get(), brush.get());
    const DWORD rop = table << 16;
    ASSERT_TRUE(BitBlt(dest.dc.get(), 0, 0, 4, 1, source.dc.get(), 0, 0, rop));
    for (int i = 0; i < 4; ++i) {
      uint32_t expected = ByBits(static_cast<uint8_t>(table), pattern, sources[i], dests[i]);
      if (table == 0x00) expected = 0;
      if (table == 0xFF) expected = 0x00FFFFFF;
      EXPECT_EQ(dest.Pixels32()[i], expected) << "table " << table << " pixel " << i;
    }
  }
}

}  // namespace
