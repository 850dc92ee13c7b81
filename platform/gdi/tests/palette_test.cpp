// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_test_support.h"
#include "platform/win/errors.h"

// Beside the structure's own namespace, so that the standard algorithms find it.
static bool operator==(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  // Flags count towards equality, so a palette that kept its colours but lost a flag fails the
  // comparisons.
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue && a.peFlags == b.peFlags;
}

namespace {

using kelvo::test::OwnedGdiObject;

OwnedGdiObject<HPALETTE> MakePalette(const std::vector<PALETTEENTRY>& entries) {
  // An empty list still leaves one word for the version and count, so a description with zero
  // entries can be passed to CreatePalette.
  std::vector<uint32_t> storage(1 + entries.size());
  auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
  description->palVersion = 0x300;
  description->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), description->palPalEntry);
  return OwnedGdiObject<HPALETTE>(CreatePalette(description));
}

std::vector<PALETTEENTRY> Entries(HPALETTE palette) {
  // A null buffer asks for the number of entries; the second call fills that many, and its return
  // value trims the vector if fewer were copied.
  std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
  entries.resize(GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data()));
  return entries;
}

// Every entry has its own colour and its own flags value, so swapped entries or dropped flags show
// up.
const std::vector<PALETTEENTRY> kFour = {
    {0, 0, 0, 0}, {255, 0, 0, PC_RESERVED}, {0, 255, 0, PC_EXPLICIT}, {0, 0, 255, PC_NOCOLLAPSE}};

TEST(Palette, KeepsItsEntriesAndFlags) {
  const auto palette = MakePalette(kFour);
  ASSERT_TRUE(palette);
  EXPECT_EQ(GetPaletteEntries(palette.get(), 0, 0, nullptr), 4u);
  EXPECT_EQ(Entries(palette.get()), kFour);
}

TEST(Palette, EntryRangesStopAtTheEnd) {
  const PALETTEENTRY white{255, 255, 255, 0};
  const PALETTEENTRY whites[3] = {white, white, white};
  struct Case {
    UINT start;
    UINT count;
    UINT expected;
  };
  // A range is cut at the fourth entry: start 2 with count 3 reaches entries 2 and 3 and returns
  // 2, while start 4 is already past the end and returns 0.
  const Case cases[] = {{1, 2, 2}, {2, 3, 2}, {3, 1, 1}, {4, 1, 0}, {9, 3, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", count " << c.count);
    // Each case writes into its palette, so each needs a fresh one.
    const auto palette = MakePalette(kFour);
    EXPECT_EQ(SetPaletteEntries(palette.get(), c.start, c.count, whites), c.expected);
    std::vector<PALETTEENTRY> expected = kFour;
    // Only the entries counted as set may turn white; for start 2 and count 3, entries 0 and 1
    // keep their old values.
    for (UINT i = 0; i < c.expected; ++i) expected[c.start + i] = white;
    EXPECT_EQ(Entries(palette.get()), expected);
    PALETTEENTRY read[3] = {};
    EXPECT_EQ(GetPaletteEntries(palette.get(), c.start, c.count, read), c.expected);
  }
}

TEST(Palette, ResizingAddsBlackEntriesOrDropsTheLastOnes) {
  const auto palette = MakePalette(kFour);
  ASSERT_TRUE(ResizePalette(palette.get(), 6));
  std::vector<PALETTEENTRY> expected = kFour;
  expected.resize(6, PALETTEENTRY{0, 0, 0, 0});
  EXPECT_EQ(Entries(palette.get()), expected);
  ASSERT_TRUE(ResizePalette(palette.get(), 2));
  EXPECT_EQ(Entries(palette.get()), std::vector<PALETTEENTRY>(kFour.begin(), kFour.begin() + 2));
  WORD count = 0;
  // GetObject must follow the resizing and report the present count, not the one the palette was
  // created with.
  EXPECT_EQ(GetObjectW(palette.get(), sizeof(count), &count), 2);
  EXPECT_EQ(count, 2);
  // A palette can't be shrunk to nothing, just as it can't be created empty.
  EXPECT_FALSE(ResizePalette(palette.get(), 0));
  EXPECT_FALSE(ResizePalette(nullptr, 3));
}

TEST(Palette, FindsTheNearestEntry) {
  // Entries 1 and 3 are equal on purpose, to pin down which index wins a tie.
  const auto palette = MakePalette({{0, 0, 0, 0}, {200, 0, 0, 0}, {0, 200, 0, 0}, {200, 0, 0, 0}, {100, 100, 100, 0}});
  struct Case {
    COLORREF color;
    UINT expected;
  };
  // Nearness is the distance in red, green and blue together. For (30, 30, 30), the squared
  // distance is 3 * 30 * 30 = 2700 to black and 3 * 70 * 70 = 14700 to the grey entry, so index 0
  // wins.
  const Case cases[] = {
      {RGB(0, 0, 0), 0},       {RGB(255, 10, 0), 1},  // the first of two equal entries
      {RGB(10, 190, 20), 2},   {RGB(90, 110, 100), 4},
      {RGB(30, 30, 30), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetNearestPaletteIndex(palette.get(), c.color), c.expected) << c.color;
  // Failure needs a value of its own, because 0 is a valid index.
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, RGB(1, 2, 3)), CLR_INVALID);
}

TEST(Palette, RefusesEmptyDescriptionsAndInvalidHandles) {
  SetLastError(0);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_FALSE(MakePalette({}));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  PALETTEENTRY entry{};
  EXPECT_EQ(GetPaletteEntries(nullptr, 0, 1, &entry), 0u);
  EXPECT_EQ(SetPaletteEntries(nullptr, 0, 1, &entry), 0u);
  const auto palette = MakePalette(kFour);
  // Null entries are an error when setting, whereas GetPaletteEntries takes a null buffer as a
  // question about the count.
  EXPECT_EQ(SetPaletteEntries(palette.get(), 0, 1, nullptr), 0u);
}

}  // namespace
