// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar preview on the headless host, read back pixel by pixel: the band and its frame
// at both icon sizes, icons of the first bar's layout in their slots (grey at saturation 0),
// separators, a command without an icon keeping its slot, and the row cut at a narrow edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/bars/preview/ext_tool_bar_preview.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr int kUnknownCommand = 99999;

class ToolBarPreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoToolBarPreviewTest");
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(3, 0, 100, 0);
    ASSERT_NE(0u, theThemeManager.GetIconStripImage(FALSE));
    SetShellObjects({nullptr, &coordinator_, nullptr, nullptr});
    theToolBarLayouts.Init();
    // Two buttons (the first with a coloured icon, the folder's back arrow), a separator, a
    // command without an icon, a kind that draws nothing, a button.
    theToolBarLayouts.SetLayout(0, {{1, 10364, TBI_BUTTON},
                                    {1, 10413, TBI_BUTTON},
                                    {1, 0, TBI_SEPARATOR},
                                    {1, kUnknownCommand, TBI_BUTTON},
                                    {1, 10386, TBI_COMBOBOX},
                                    {1, 10386, TBI_BUTTONTEXT}});
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 100, nullptr, nullptr));
  }
  void TearDown() override {
    parent_.DestroyWindow();
    SetShellObjects({});
    theThemeManager.Release();
    KbaDone();
  }
  void Make(CExtToolBarPreview& preview, int width, int saturation) {
    ASSERT_TRUE(preview.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, 50, parent_.m_hWnd, nullptr));
    preview.SetAppearance(saturation, 0, 0, 0);
    preview.Invalidate(FALSE);
    preview.UpdateWindow();
  }
  static COLORREF Pixel(HWND hwnd, int x, int y) {
    const HDC dc = GetDC(hwnd);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return colour;
  }
  static int Chroma(COLORREF c) {
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    return std::max({r, g, b}) - std::min({r, g, b});
  }
  // Whether a square of the given size at (x, y) shows anything but one colour, and the
  // largest chroma among its pixels.
  static void Survey(HWND hwnd, int x, int y, int size, bool* varied, int* chroma) {
    const COLORREF first = Pixel(hwnd, x, y);
    *varied = false;
    *chroma = 0;
    for (int dy = 0; dy < size; ++dy) {
      for (int dx = 0; dx < size; ++dx) {
        const COLORREF c = Pixel(hwnd, x + dx, y + dy);
        *varied |= c != first;
        *chroma = std::max(*chroma, Chroma(c));
      }
    }
  }
  CKluCoordinator coordinator_;
  CWnd parent_;
};

TEST_F(ToolBarPreviewTest, TheBandAndItsIconsFollowTheIconSize) {
  struct Case {
    bool large;
    int band, icon;
  };
  for (const Case c : {Case{false, 26, 16}, Case{true, 34, 24}}) {
    coordinator_.SetLargeIcons(c.large);
    CExtToolBarPreview preview;
    Make(preview, 300, 100);
    const ColorScheme* scheme = theThemeManager.GetColorSchemeByIndex(0);
    EXPECT_EQ(scheme->clrHighlight, Pixel(preview.m_hWnd, 1, 10)) << c.band;
    EXPECT_EQ(scheme->clrHighlight, Pixel(preview.m_hWnd, 100, 1)) << c.band;
    EXPECT_EQ(scheme->clrShadow, Pixel(preview.m_hWnd, 100, c.band + 1)) << "the frame's bottom edge";
    EXPECT_EQ(scheme->clrShadow, Pixel(preview.m_hWnd, 299, 10)) << "the frame's right edge";
    const int top = 1 + (c.band - c.icon) / 2;
    const int step = c.icon + 7;
    bool varied = false;
  int chroma = 0;
    for (const int x : {14, 14 + step, 14 + 3 * step + 8}) {
      Survey(preview.m_hWnd, x, top, c.icon, &varied, &chroma);
      EXPECT_TRUE(varied) << "an icon at " << x << " of size " << c.icon;
    }
    Survey(preview.m_hWnd, 14 + 2 * step + 8, top, c.icon, &varied, &chroma);
    EXPECT_FALSE(varied) << "the unknown command keeps its slot empty";
    preview.DestroyWindow();
  }
}

TEST_F(ToolBarPreviewTest, SaturationZeroGreysTheIconsAndANarrowWindowCutsTheRow) {
  coordinator_.SetLargeIcons(FALSE);
  bool varied = false;
  int chroma = 0;
  {
    CExtToolBarPreview preview;
    Make(preview, 300, 100);
    Survey(preview.m_hWnd, 14, 6, 16, &varied, &chroma);
    EXPECT_GT(chroma, 40) << "the theme's icon in colour";
    const int band = Chroma(Pixel(preview.m_hWnd, 200, 6));  // right of the last button
    preview.SetAppearance(0, 0, 0, 0);
    preview.Invalidate(FALSE);
    preview.UpdateWindow();
    Survey(preview.m_hWnd, 14, 6, 16, &varied, &chroma);
    EXPECT_TRUE(varied);
    EXPECT_LE(chroma, band + 2) << "saturation 0 leaves grey icons, tinted only where the band shows through";
  }
  CExtToolBarPreview narrow;
  Make(narrow, 30 + 14, 100);  // the second button starts at 37, left of the edge: cut
  Survey(narrow.m_hWnd, 37, 6, 5, &varied, &chroma);
  EXPECT_TRUE(varied) << "the last button started left of the edge is drawn, cut";
}

}  // namespace
