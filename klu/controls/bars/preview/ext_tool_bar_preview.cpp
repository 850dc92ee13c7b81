// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/bars/preview/ext_tool_bar_preview.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/ui/user.h"

namespace {

// Pixel positions along the band. With 16 pixel icons, successive buttons start at x = 14, 37 and
// 60.
constexpr int kFirstButtonX = 14;
constexpr int kButtonGap = 7;
constexpr int kSeparatorStep = 8;

// Without a coordinator the preview falls back to small icons.
bool LargeIcons() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator && coordinator->GetLargeIcons();
}

// Adjusts a copy so that the theme manager's own strip keeps its colours. The caller owns the
// result, which is 0 when there is no strip or the copy fails.
HIMAGE AdjustedCopy(HIMAGE strip, int saturation, int contrast) {
  if (!strip) return 0;
  const HIMAGE copy = KIMCreateImageFrom(strip, 0);
  if (copy) AdjustImageSaturationContrast(copy, saturation, contrast);
  return copy;
}

}  // namespace

// The window goes first, while the strips that Paint draws from still exist.
CExtToolBarPreview::~CExtToolBarPreview() {
  DestroyWindow();
  FreeStrips();
}

void CExtToolBarPreview::FreeStrips() {
  KIMDeleteImageSafe(&smallIcons);
  KIMDeleteImageSafe(&largeIcons);
}

// Each call starts again from the theme manager's strips, so repeated changes of saturation or
// contrast do not add up. The previous copies are freed before their handles are overwritten.
void CExtToolBarPreview::SetAppearance(int newSaturation, int newContrast, int newBackground, int newColourTheme) {
  saturation = newSaturation;
  contrast = newContrast;
  backgroundTheme = newBackground;
  colourTheme = newColourTheme;
  FreeStrips();
  smallIcons = AdjustedCopy(theThemeManager.GetIconStripImage(FALSE), saturation, contrast);
  largeIcons = AdjustedCopy(theThemeManager.GetIconStripImage(TRUE), saturation, contrast);
}

void CExtToolBarPreview::DrawButtons(HDC dc, const RECT& band, int right, int iconSize, HIMAGE strip) const {
  const ToolBarLayout* layout = theToolBarLayouts.GetLayout(0);
  if (!layout) return;
  const int bandHeight = band.bottom - band.top;
  // Centres the icon, rounding half a pixel down the band: a 26 pixel band with 16 pixel icons
  // gives 5.5, cut to 5.
  const int iconTop = band.top + static_cast<int>((bandHeight - iconSize) * 0.5f + 0.5f);
  int x = kFirstButtonX;
  for (const SExtToolBarEntry& entry : layout->items) {
    // The first entry of group -1 ends the preview, as does running past the right edge.
    if (entry.group == -1 || x >= right) break;
    if ((entry.kind == TBI_BUTTON || entry.kind == TBI_BUTTONTEXT) && entry.id) {
      const int cell = CCommandTable::GetImageIndex(entry.id);
      if (cell != -1 && strip) DrawStripImageTransparent(dc, strip, cell, x, iconTop, iconSize, iconSize);
      // A button without an image still takes up its slot.
      x += iconSize + kButtonGap;
    } else if (entry.id == 0) {
      // Any other entry with id 0 is a separator, whatever its kind. After one small button x is
      // 37, so it spans 34 to 42 and the next icon starts at 45. Remaining kinds take no space.
      theThemeManager.DrawToolSeparatorImpl(dc, m_hWnd, RECT{x - 3, band.top + 2, x + 5, band.bottom - 2}, TRUE,
                                            colourTheme);
      x += kSeparatorStep;
    }
  }
}

void CExtToolBarPreview::Paint(HDC target) {
  RECT client{};
  GetClientRect(&client);
  {
    ScopedMemDCBuffer buffer(target, client);
    const HDC dc = buffer.dc();
    PaintParentBackground(m_hWnd, dc);
    const bool large = LargeIcons();
    const int bandHeight = large ? 34 : 26;
    const RECT band{client.left + 1, client.top + 1, client.right - 1, client.top + bandHeight + 1};
    theThemeManager.DrawRebarBackgroundImpl(dc, m_hWnd, band, colourTheme, backgroundTheme);
    const int gripper = CThemeManager::MeasureRebarGripper(dc, m_hWnd, colourTheme, backgroundTheme);
    theThemeManager.DrawRebarGripperImpl(dc, m_hWnd, RECT{2, band.top, gripper + 2, band.bottom}, colourTheme,
                                         backgroundTheme);
    // The icon size follows from the band height: 34 gives 24, 26 gives 16.
    DrawButtons(dc, band, client.right, bandHeight - 10, large ? largeIcons : smallIcons);
    const ColorScheme* scheme = theThemeManager.GetColorSchemeByIndex(colourTheme);
    // Drawn last, since an icon that starts just inside the right edge can run over the frame.
    Draw3DFrameInclusive(dc, band, scheme->clrHighlight, scheme->clrShadow);
  }
}

LRESULT CExtToolBarPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}
