// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/tip_button.h"

#include <cstdlib>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_pressable.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Paints an owner-drawn button and keeps track of whether the pointer is over it. WindowProc
// maintains `hot` and repaints when it changes; the resulting draw request reaches DrawItem, which
// combines `hot` with the owner-draw flags through StateFor. DrawItem paints face, image, caption
// and focus rectangle in that order into one buffer, each over the last. SetIcon and SetBitmap
// only store their image and do not repaint.
IMPLEMENT_DYNCREATE(CTipButton, CButton)

namespace {

constexpr int kImageSize = 16;
constexpr int kLargeIconSize = 24;
// Buttons higher than this use the large strip icons.
constexpr int kSmallIconLimit = 30;
// The image's inset, and the room it takes before a caption.
constexpr int kImageInset = 5;
constexpr int kImageRoom = 20;

}  // namespace

CTipButton::~CTipButton() {
  if (images) ImageList_Destroy(images);
}

void CTipButton::SetIcon(int icon) {
  useStockIcon = 1;
  stockIcon = icon;
}

// Each call replaces the previous list. A stock icon set through SetIcon still takes precedence in
// DrawItem, unless its number is -1.
void CTipButton::SetBitmap(WORD bitmapId, COLORREF mask, int index) {
  if (images) ImageList_Destroy(images);
  images = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 1, 0);
  const HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
  if (bitmap) {
    // The list copies the pixels, turning those of the mask colour transparent, so the bitmap can
    // be deleted right after. A bitmap wider than 16 pixels is split into several images, from
    // which imageIndex picks.
    ImageList_AddMasked(images, bitmap, mask);
    DeleteObject(bitmap);
  }
  imageIndex = index;
}

// Disabled outranks selected, and selected outranks hot; the owner-draw flags know nothing of the
// pointer, so that part comes from `hot`.
int CTipButton::StateFor(UINT itemState) const {
  if (itemState & ODS_DISABLED) return kButtonDisabled;
  if (itemState & ODS_SELECTED) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

void CTipButton::DrawItem(LPDRAWITEMSTRUCT item) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(item->hDC, client);
  const HDC dc = buffer.dc();
  const int state = StateFor(item->itemState);
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const RECT& r = item->rcItem;
  theThemeManager.DrawPushButton(dc, m_hWnd, r, state, FALSE, FALSE);
  // A pressed button moves its content one pixel right and down.
  const int shift = (item->itemState & ODS_SELECTED) ? 1 : 0;
  const int height = std::abs(r.bottom - r.top);
  const bool stock = useStockIcon && stockIcon != -1;
  if (stock) {
    const BOOL large = height > kSmallIconLimit;
    const int e = shift + Centred(height, large ? kLargeIconSize : kImageSize);
    // The vertical margin also serves as the left inset, plus one pixel, so the icon sits evenly
    // in the button's left end.
    theThemeManager.DrawStockIcon(dc, e + 1, e, static_cast<unsigned>(stockIcon), !disabled, large, FALSE, 255);
  } else if (images) {
    // In a button 24 high the image lies at x 5, y (24 - 16) / 2 = 4, and at 6, 5 while pressed.
    const int x = shift + kImageInset, y = shift + (height - kImageSize) / 2;
    if (disabled) {
      ImageList_DrawEx(images, imageIndex, dc, x, y, 0, 0, CLR_NONE, ::GetSysColor(COLOR_BTNHIGHLIGHT), ILD_BLEND50);
    } else {
      ImageList_Draw(images, imageIndex, dc, x, y, ILD_NORMAL);
    }
  }
  DrawCaption(dc, r, shift, disabled, stock || images);
  if (item->itemState & ODS_FOCUS) {
    CThemeManager::DrawFocusRect(dc, theThemeManager.GetButtonContentRect(dc, m_hWnd, r, state, FALSE));
  }
}

void CTipButton::DrawCaption(HDC dc, const RECT& item, int shift, bool disabled, bool hasImage) {
  CString text;
  GetWindowText(text);
  const HGDIOBJ oldFont = SelectObject(dc, theThemeManager.GetDialogFont());
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int width = item.right - item.left, height = std::abs(item.bottom - item.top);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::OffsetRect(&client, shift, shift);
  const auto draw = [&](int dx, int colour) {
    SetTextColor(dc, ::GetSysColor(colour));
    if (hasImage) {
      RECT area = client;
      // Centres the text in what the image leaves: width 100 and text 40 give 20 + (100 - 20 - 40)
      // / 2 = 40, against 30 without an image.
      area.left = shift + kImageRoom + (width - kImageRoom - extent.cx) / 2 + dx;
      ::OffsetRect(&area, 0, dx);
      DrawTextW(dc, text.GetString(), text.GetLength(), &area, DT_SINGLELINE | DT_VCENTER);
    } else {
      const int x = shift + (width - extent.cx) / 2, y = shift + (height - metrics.tmHeight) / 2;
      TextOutW(dc, x + dx, y + dx, text.GetString(), text.GetLength());
    }
  };
  if (disabled) {
    // The copy shifted by one pixel goes first, so that the grey text covers it and only an edge
    // at the right and below remains.
    draw(1, COLOR_HIGHLIGHTTEXT);
    draw(0, COLOR_GRAYTEXT);
  } else {
    draw(0, COLOR_BTNTEXT);
  }
  // The DC gets its former mode and font back, so the dialog font is not left selected in it.
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

void CTipButton::Repaint() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

LRESULT CTipButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (!hot) {
        // Windows reports a leave once per request, so each entry asks anew; `hot` keeps further
        // moves from asking again or repainting.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
        hot = 1;
        Repaint();
      }
      break;
    case WM_MOUSELEAVE:
      hot = 0;
      Repaint();
      return 0;
    // Passed on as a plain press, so the second of two quick clicks also works the button.
    case WM_LBUTTONDBLCLK: return CButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    // DrawItem repaints through a buffer, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
