// SPDX-License-Identifier: GPL-3.0-or-later
// Palettes: the standard palette the module builds, entries converted to the palette's kind,
// palettes that may not be edited, and palettes stored as object blocks and read back.
#include "vexport/model/palette.h"

#include <gtest/gtest.h>

#include <string>

#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"

namespace {

using namespace vexport;

// These tests drive palettes through their public calls, from three sides. The standard palette is
// reached through process-wide state, so its test installs it first and uninstalls it at the end,
// leaving nothing behind for other tests. The other tests fill a palette of their own with Create
// and then AddColor, which converts each colour on the way in. The last one also sends its palette
// through a memory stream, where saving, rewinding and loading must come in that order.
TEST(PaletteTest, StandardPaletteHoldsTheSixtySixNamedColours) {
  InstallPalettes();
  CKWPalette* standard = GetStandardPalette();
  ASSERT_NE(standard, nullptr);
  EXPECT_EQ(srvGetCount(GetPaletteServer()), 1u);
  EXPECT_EQ(nodeGetObject(srvGetFirst(GetPaletteServer())), standard);
  EXPECT_STREQ(standard->GetName(), "IDS_PALETTE_STANDARD");
  EXPECT_EQ(standard->GetEditable(), 1);
  ASSERT_EQ(standard->GetCount(), 66u);
  struct Entry {
    uint32_t index;
    const char* name;
    COLORREF rgb;
  };
  // Samples from each part of the list. Full hues take five entries each, so blue starts at 10 and
  // its 80% is entry 13; black, four greys and white fill 30 to 35, and the light hues run from 36
  // to 65. A full hue gains 0x33 per 20%, so 60% green is 3 * 0x33 = 0x99.
  const Entry entries[] = {
      {0, "20% IDS_COLOR_RED", RGB(0x33, 0, 0)},
      {4, "100% IDS_COLOR_RED", RGB(0xFF, 0, 0)},
      {7, "60% IDS_COLOR_GREEN", RGB(0, 0x99, 0)},
      {13, "80% IDS_COLOR_BLUE", RGB(0, 0, 0xCC)},
      {15, "20% IDS_COLOR_CYAN", RGB(0, 0x33, 0x33)},
      {21, "40% IDS_COLOR_MAGENTA", RGB(0x66, 0, 0x66)},
      {29, "100% IDS_COLOR_YELLOW", RGB(0xFF, 0xFF, 0)},
      {30, "IDS_COLOR_BLACK", RGB(0, 0, 0)},
      {31, "20% IDS_COLOR_GREY", RGB(0x33, 0x33, 0x33)},
      {34, "80% IDS_COLOR_GREY", RGB(0xCC, 0xCC, 0xCC)},
      {35, "IDS_COLOR_WHITE", RGB(0xFF, 0xFF, 0xFF)},
      {36, "20% IDS_COLOR_LIGHTRED", RGB(0xFF, 0x11, 0x11)},
      {40, "100% IDS_COLOR_LIGHTRED", RGB(0xFF, 0xCC, 0xCC)},
      {48, "60% IDS_COLOR_LIGHTBLUE", RGB(0x66, 0x66, 0xFF)},
      {55, "100% IDS_COLOR_LIGHTCYAN", RGB(0xCC, 0xFF, 0xFF)},
      {56, "20% IDS_COLOR_LIGHTMAGENTA", RGB(0xFF, 0x11, 0xFF)},
      {65, "100% IDS_COLOR_LIGHTYELLOW", RGB(0xFF, 0xFF, 0xCC)},
  };
  for (const Entry& e : entries) {
    const CColor* colour = standard->GetColor(e.index);
    ASSERT_NE(colour, nullptr) << e.index;
    EXPECT_STREQ(colour->Name(), e.name) << e.index;
    EXPECT_EQ(colour->GetRGB(1), e.rgb) << e.name;
    EXPECT_EQ(colour->Kind(), kColorRgb) << e.name;
  }
  // One past the last entry, 65: the answer is null.
  EXPECT_EQ(standard->GetColor(66), nullptr);
  InstallPalettes();  // a second start keeps the list
  EXPECT_EQ(GetStandardPalette(), standard);
  // One uninstall undoes both installs, so installs are not counted.
  UninstallPalettes();
  EXPECT_EQ(GetPaletteServer(), nullptr);
  EXPECT_EQ(GetStandardPalette(), nullptr);
}

TEST(PaletteTest, EntriesTakeThePaletteKindAndTheCallerKeepsItsColour) {
  CKWPalette palette;
  palette.Create("inks", kColorCmyk, 1);
  CColor red(RGB(255, 0, 0));
  ASSERT_TRUE(palette.AddColor(red));
  EXPECT_EQ(red.Kind(), kColorRgb);
  EXPECT_EQ(palette.GetColor(0)->Kind(), kColorCmyk);
  // Pure red needs no cyan or black and all of magenta and yellow, in per cent.
  EXPECT_EQ(palette.GetColor(0)->Value(), PackCmyk(0, 100, 100, 0));
  EXPECT_NE(palette.GetColor(0), &red);
}

TEST(PaletteTest, APaletteThatMayNotBeEditedRefusesChanges) {
  CKWPalette palette;
  palette.Create("fixed", kColorRgb, 0);
  EXPECT_FALSE(palette.SetName("other"));
  EXPECT_FALSE(palette.AddColor(CColor(RGB(1, 2, 3))));
  EXPECT_STREQ(palette.GetName(), "fixed");
  EXPECT_EQ(palette.GetCount(), 0u);
  // This call has to work on a locked palette, or the lock could not be lifted.
  palette.SetEditable(1);
  EXPECT_TRUE(palette.SetName("other"));
  EXPECT_TRUE(palette.AddColor(CColor(RGB(1, 2, 3))));
  EXPECT_EQ(palette.GetCount(), 1u);
}

TEST(PaletteTest, StoredPaletteReadsBackWithItsEntries) {
  for (int compress : {0, 1}) {
    test::MemStream memory;
    CStream* stream = memory.stream;
    CKWPalette palette;
    palette.Create("house", kColorHsb, 1);
    for (COLORREF rgb : {RGB(255, 0, 0), RGB(0, 128, 255), RGB(10, 10, 10)}) palette.AddColor(CColor(rgb));
    palette.GetColor(1)->SetName("sky");
    // Locked only after filling, since AddColor and SetName refuse from here on. The loaded
    // palette must still get its entries although its stored flag is 0.
    palette.SetEditable(0);
    ASSERT_EQ(StreamSaveObject(stream, &palette, compress, 0), 0);
    stream->Rewind();
    CObjBase* loaded = nullptr;
    // The load call is not told about compression, so the stored block itself has to show it.
    ASSERT_EQ(StreamLoadObject(stream, &loaded, nullptr), 0) << compress;
    auto* back = static_cast<CKWPalette*>(loaded);
    EXPECT_EQ(back->GetType(), kTypePalette);
    EXPECT_STREQ(back->GetName(), "house");
    EXPECT_EQ(back->GetEntryKind(), kColorHsb);
    EXPECT_EQ(back->GetEditable(), 0);
    ASSERT_EQ(back->GetCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(back->GetColor(i)->Kind(), kColorHsb);
      // Compared with the stored entry rather than the RGB given above, so rounding in the
      // conversion to HSB does not matter.
      EXPECT_EQ(back->GetColor(i)->Value(), palette.GetColor(i)->Value()) << i;
      EXPECT_EQ(back->GetColor(i)->GetRGB(1), palette.GetColor(i)->GetRGB(1)) << i;
    }
    EXPECT_STREQ(back->GetColor(1)->Name(), "sky");
    back->Release();
  }
}

}  // namespace
