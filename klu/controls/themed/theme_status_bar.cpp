// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_status_bar.h"

#include "kba/html_text.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Where the text of a pane without a width starts, and a pane's text inset.
constexpr int kFreePaneLeft = 5;
constexpr int kTextInset = 2;

}  // namespace

void CThemeStatusBar::PaintBackground(HDC dc, const RECT& client, const ColorScheme& scheme) {
  // The fills overlap on purpose: the face starts one column and one row further in than the
  // highlight, which stays visible as a line at the left and under the shadow row.
  if (gripStyle) {
    DrawSolidLine(dc, client.left, client.top, client.right, client.top, scheme.clrShadow);
    FillSolidRect(dc, RECT{client.left, client.top + 1, client.right + 1, client.bottom + 1}, scheme.clrHighlight);
    FillSolidRect(dc, RECT{client.left + 1, client.top + 2, client.right, client.bottom}, scheme.clrFace);
    return;
  }
  GradientFillVFromColor(dc, client, scheme.clrFace, scheme.nBarGradient);
  Draw3DFrame(dc, client, scheme.clrHighlight, scheme.clrShadow);
}

// Walks from the last pane to the first, with right as the edge still free. In a bar 300 wide with
// panes of width 0, 80 and 60, they span 240-299, 160-239 and, for the free one, 5-159.
void CThemeStatusBar::PaintPanes(HDC dc, const RECT& client, const ColorScheme& scheme) {
  const HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetMessageFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, scheme.clrButtonText);
  const int textHeight = theThemeManager.GetMessageFontHeight();
  int right = client.right;
  for (int index = GetCount() - 1; index >= 0; --index) {
    UINT id = 0, style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    const RECT pane{width == 0 ? kFreePaneLeft : right - width, client.top + 2, right - 1, client.bottom - 1};
    // Panes further down the loop lie no further right, so none of them could be visible.
    if (pane.right < 0) break;
    const CString text = GetPaneText(index);
    // A disabled or empty pane draws nothing but still takes up its width below.
    if (!text.IsEmpty() && !(style & SBPS_DISABLED) && pane.right > pane.left) {
      const int x = width == 0 ? kFreePaneLeft : pane.left + kTextInset;
      // Centres the text, rounding half up: a height of 22 and text of 13 start at row 5.
      const int y = client.top + static_cast<int>((client.bottom - client.top - textHeight) * 0.5 + 0.5);
      int height = 0;
      void* links = nullptr;
      Kba::HtmlTextOut(dc, x, y, text.GetString(), pane.right - pane.left, &height, &links);
      // The handle returned for the text's links is not kept, so it is freed for each pane drawn.
      Kba::HtmlFreeHitTestHandle(links);
    }
    right -= width;
  }
  // The context gets its former colour, mode and font back, so the grip drawn next does not
  // inherit them.
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void CThemeStatusBar::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(useScheme);
  PaintBackground(dc, client, scheme);
  PaintPanes(dc, client, scheme);
  const HWND parent = ::GetParent(m_hWnd);
  // Drawn last so that it lies over the panes.
  if (gripStyle && !(parent && ::IsZoomed(parent))) {
    theThemeManager.DrawSizeGrip(POINT{client.right - 1, client.bottom - 1}, dc, useScheme);
  }
}

LRESULT CThemeStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only painting and erasing are taken over; pane texts, widths and styles remain with
  // CStatusBar.
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  if (message == WM_ERASEBKGND) return 1;
  return CStatusBar::WindowProc(message, wParam, lParam);
}
