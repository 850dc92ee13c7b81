// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/select/image_select_list.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Shows pictures as a grid of square, zoomable cells with a check box and a caption, above a tool
// bar strip that holds a label and two zoom buttons. The buttons arrive as WM_COMMAND and take the
// same OnKeyExpand and OnKeyCollapse path as the keyboard, ending in Zoom. The picture, text and
// check box rectangles are derived from the cell rectangle, so they follow a zoom without further
// bookkeeping. The strip is created once and moved back to the bottom edge after each resize.
constexpr int kCellSize = 120;
constexpr int kBarHeight = 28;
constexpr int kLargestBelow = 220;
constexpr int kSmallestAbove = 80;
constexpr float kZoomStep = 1.05f;
constexpr UINT kLabelText = 31540;
constexpr UINT kLargerTip = 31130, kSmallerTip = 31131;
constexpr int kImageInset = 6;
constexpr int kCheckBoxSize = 13;

}  // namespace

CImageSelectListCtrl::CImageSelectListCtrl() {
  captionHeight = theThemeManager.GetDialogFontHeight() + 8;
  hGap = vGap = 3;
  SetItemSize(kCellSize, kCellSize);
  marginLeft = marginTop = marginRight = marginBottom = 1;
  // The reserved band has to be as high as the tool bar, which OnCreateBottomBar and PlaceToolBar
  // size with the same constant.
  bottomBandHeight = kBarHeight;
  EnableKeyboardFocus(TRUE);
  EnableMediaNotifications(GetAppMediaContext(), TRUE);
  EnableCheckBoxes(TRUE);
  SetViewMode(kExtListGrid);
  EnableBottomBar(TRUE);
  SetMultiSelect(TRUE);
  EnableDrag(TRUE);
  useScheme = FALSE;
}

CImageSelectListCtrl::~CImageSelectListCtrl() {
  // The tool bar window goes before its parent. Both are destroyed here, while the members and
  // overrides of this class still exist for messages sent during destruction.
  toolBar.DestroyWindow();
  DestroyWindow();
}

const ColorScheme* CImageSelectListCtrl::Scheme() const { return theThemeManager.GetColorScheme(useScheme); }

// Steps by five percent, rounded to the nearest pixel: 120 grows to 126 or shrinks to 114. A step
// that would reach a limit is refused rather than clamped, so 210 stays 210 because 221 is not
// below 220, and 84 stays 84 because 80 is not above 80.
int CImageSelectListCtrl::ZoomedSize(int size, bool larger) {
  const float scaled = larger ? static_cast<float>(size) * kZoomStep : static_cast<float>(size) / kZoomStep;
  const int next = static_cast<int>(scaled + 0.5f);
  return (larger ? next < kLargestBelow : next > kSmallestAbove) ? next : size;
}

void CImageSelectListCtrl::OnCreateBottomBar() {
  RECT client{};
  GetClientRect(&client);
  client.top = client.bottom - kBarHeight;
  // The strip paints its own face in the list's colours: the list leaves the band to it.
  toolBar.bUseScheme = useScheme;
  toolBar.bParentBackground = FALSE;
  // If creation fails the list goes on without a strip; PlaceToolBar checks for the window for the
  // same reason.
  if (!toolBar.Create(this, &client)) return;
  toolBar.AddText(kImageSelectLabel, CString(MAKEINTRESOURCEW(kLabelText)));
  const SExtToolBarEntry buttons[] = {{0, 0, TBI_SEPARATOR},
                                      {0, kImageSelectLabel, TBI_TEXT},
                                      {0, kImageSelectLarger, TBI_BUTTON},
                                      {0, kImageSelectSmaller, TBI_BUTTON},
                                      {0, 0, TBI_SEPARATOR},
                                      {-1, 0, 0}};
  toolBar.AddButtons(buttons);
  toolBar.SetButtonTip(kImageSelectLarger, CString(MAKEINTRESOURCEW(kLargerTip)));
  toolBar.SetButtonTip(kImageSelectSmaller, CString(MAKEINTRESOURCEW(kSmallerTip)));
  toolBar.SelectItemGroup(0);
}

void CImageSelectListCtrl::Zoom(bool larger) {
  // Cells are square, so the width stands for both dimensions.
  const int size = ZoomedSize(cellWidth, larger);
  if (size != cellWidth) SetItemSize(size, size);
  RedrawWnd(this);
}

void CImageSelectListCtrl::OnKeyExpand() {
  Zoom(true);
  CExtListCtrl::OnKeyExpand();
}

void CImageSelectListCtrl::OnKeyCollapse() {
  Zoom(false);
  CExtListCtrl::OnKeyCollapse();
}

RECT CImageSelectListCtrl::GetCheckBoxRect(int index) const {
  const RECT cell = GetItemRect(index);
  // The box covers 2 to 15 pixels from the cell's corner and so overlaps the picture area, which
  // starts at 6.
  return RECT{cell.left + 2, cell.top + 2, cell.left + 2 + kCheckBoxSize, cell.top + 2 + kCheckBoxSize};
}

RECT CImageSelectListCtrl::GetImageRect(int index) const {
  const RECT cell = GetItemRect(index);
  // The picture ends exactly where the text rectangle begins. In a cell of 120 with a caption
  // height of 24, the picture gets 108 by 90 and the text 108 by 24.
  return RECT{cell.left + kImageInset, cell.top + kImageInset, cell.right - kImageInset, cell.bottom - captionHeight};
}

RECT CImageSelectListCtrl::GetTextRect(int index) const {
  const RECT cell = GetItemRect(index);
  return RECT{cell.left + kImageInset, cell.bottom - captionHeight, cell.right - kImageInset, cell.bottom};
}

void CImageSelectListCtrl::DrawBackground(HDC dc) {
  RECT area = GetListRect();
  FillSolidRectInclusive(dc, area, Scheme()->clrWindow);
}

void CImageSelectListCtrl::DrawItem(HDC dc, int index, BOOL selected, BOOL /*erase*/) {
  const ColorScheme* scheme = Scheme();
  RECT cell = GetItemRect(index);
  GradientFillVFromColor(dc, cell, scheme->clrFace, 10);
  DrawFrameRectInclusive(dc, cell, PS_SOLID, 1, scheme->clrShadow);
  const RECT inner{cell.left + 1, cell.top + 1, cell.right, cell.bottom};
  Draw3DFrameInclusive(dc, inner, scheme->clrHighlight, theThemeManager.GetBorderColor(m_hWnd, useScheme));
  // The base lays the hot or selected face and the focus rectangle over the framed cell; the
  // cell is already painted whole, so it erases nothing.
  CExtListCtrl::DrawItem(dc, index, selected, FALSE);
}

void CImageSelectListCtrl::PaintFrame() {
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::OffsetRect(&window, -window.left, -window.top);
  // A window DC has its origin at the window's top left corner, including the non-client area,
  // which is why the screen rectangle was moved to 0, 0 first.
  const HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  DrawFrameRect(dc, window, PS_SOLID, 1, Scheme()->clrShadow);
  ::ReleaseDC(m_hWnd, dc);
}

void CImageSelectListCtrl::PlaceToolBar() {
  // A size message can come before the strip exists, or while the band is switched off.
  if (!bottomBand || !toolBar.m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  toolBar.SetWindowPos(nullptr, 0, client.bottom - kBarHeight, client.right, kBarHeight,
                       SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CImageSelectListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The low word holds the command id; other commands fall through to the base list.
      if (LOWORD(wParam) == kImageSelectLarger) {
        OnKeyExpand();
        return 0;
      }
      if (LOWORD(wParam) == kImageSelectSmaller) {
        OnKeyCollapse();
        return 0;
      }
      break;
    case WM_NCPAINT:
      // The message is not passed on, so this one-pixel frame replaces the default non-client
      // painting.
      PaintFrame();
      return 0;
    case WM_SIZE: {
      // The base handles the new size first, and the strip is then placed against the resulting
      // client area.
      const LRESULT result = CExtListCtrl::WindowProc(message, wParam, lParam);
      PlaceToolBar();
      return result;
    }
    default:
      break;
  }
  return CExtListCtrl::WindowProc(message, wParam, lParam);
}
