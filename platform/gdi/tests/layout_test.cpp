// SPDX-License-Identifier: GPL-3.0-or-later
// The structures of the drawing layer keep their Windows layouts, which files and callers
// rely on byte for byte. Sizes and the main offsets are checked where the structures are
// declared; these are the remaining fields that a .bmp reader or writer touches.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/palette.h"

namespace {

static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20 && offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
static_assert(offsetof(BITMAPV4HEADER, bV4AlphaMask) == 52 && offsetof(BITMAPV4HEADER, bV4GammaBlue) == 104);
static_assert(offsetof(BITMAPV5HEADER, bV5CSType) == 56 && offsetof(BITMAPV5HEADER, bV5ProfileSize) == 116);
static_assert(offsetof(BITMAPFILEHEADER, bfReserved1) == 6 && offsetof(BITMAPFILEHEADER, bfReserved2) == 8);
static_assert(offsetof(CIEXYZTRIPLE, ciexyzBlue) == 24 && offsetof(BITMAP, bmWidthBytes) == 12);
static_assert(sizeof(BITMAPCOREINFO) == 16 && offsetof(BITMAPCOREINFO, bmciColors) == 12);
static_assert(offsetof(PALETTEENTRY, peFlags) == 3);

// The four-character codes read as their characters in the file's big-endian order.
TEST(GdiLayout, ColourSpaceCodesSpellTheirNames) {
  struct Case {
    LONG code;
    const char* name;
  };
  const Case cases[] = {
      {LCS_sRGB, "sRGB"}, {LCS_WINDOWS_COLOR_SPACE, "Win "}, {PROFILE_LINKED, "LINK"}, {PROFILE_EMBEDDED, "MBED"}};
  for (const Case& c : cases) {
    const auto value = static_cast<DWORD>(c.code);
    const char spelled[5] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                             static_cast<char>(value >> 8), static_cast<char>(value), 0};
    EXPECT_STREQ(spelled, c.name);
  }
}

}  // namespace
