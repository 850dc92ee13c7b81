// SPDX-License-Identifier: GPL-3.0-or-later
// Without the text libraries (the loader is pointed at file names that do not exist before
// anything loads them) no font resolves: text is neither measured nor drawn, no face is
// listed, and nothing crashes. A program of its own, since the libraries stay missing, or
// loaded, for the rest of a process.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/win/library_functions.h"
#include "tests/support/shared_objects.h"

namespace {

constexpr const char* kTextLibraryFiles[] = {KP_FREETYPE_FILE, KP_FONTCONFIG_FILE, KP_HARFBUZZ_FILE};

// Before the first test, and so before any text in this program.
class MissingTextLibraries : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const wchar_t* file : {L"" KP_FREETYPE_FILE, L"" KP_FONTCONFIG_FILE, L"" KP_HARFBUZZ_FILE}) {
      kp::ReplaceLibraryFileForTests(file, L"libkelvo-absent-library.so");
    }
  }
};
::testing::Environment* const kMissing = ::testing::AddGlobalTestEnvironment(new MissingTextLibraries);

int CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return 1;
}

TEST(TextMissing, NoFontResolvesAndNothingIsDrawn) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const RECT box{0, 0, 16, 16};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const auto* pixels = static_cast<const uint32_t*>(bits);
  const std::vector<uint32_t> white(pixels, pixels + 16 * 16);
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));

  SIZE size{-1, -1};
  EXPECT_FALSE(GetTextExtentPoint32W(dc, L"Kelvo", 5, &size));
  TEXTMETRICW metrics{};
  EXPECT_FALSE(GetTextMetricsW(dc, &metrics));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  EXPECT_FALSE(ExtTextOutW(dc, 0, 0, 0, nullptr, L"Kelvo", 5, nullptr));
  EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 16 * 16), white);
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  int faces = 0;
  EnumFontFamiliesExW(dc, &all, CountFace, reinterpret_cast<LPARAM>(&faces), 0);
  EXPECT_EQ(faces, 0);
  for (const char* file : kTextLibraryFiles) EXPECT_FALSE(kelvo::test::SharedObjectMapped(file)) << file;

  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
