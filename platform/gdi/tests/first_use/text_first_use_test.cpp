// SPDX-License-Identifier: GPL-3.0-or-later
// The text libraries load with the first font matched for text, not at the start: a program
// of its own, linking the platform library alone, so that nothing earlier has handled text in
// it.
#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "tests/support/shared_objects.h"

namespace {

using kelvo::test::SharedObjectMapped;

constexpr const char* kTextLibraryFiles[] = {KP_FREETYPE_FILE, KP_FONTCONFIG_FILE, KP_HARFBUZZ_FILE};

TEST(TextFirstUse, TheFirstTextMeasuredLoadsTheTextLibraries) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const RECT box{0, 0, 8, 8};
  EXPECT_NE(FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  for (const char* file : kTextLibraryFiles) EXPECT_FALSE(SharedObjectMapped(file)) << file;

  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, L"Kelvo", 5, &size));
  TEXTMETRICW metrics{};
  ASSERT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(size.cy, metrics.tmHeight);
  for (const char* file : kTextLibraryFiles) EXPECT_TRUE(SharedObjectMapped(file)) << file;
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
