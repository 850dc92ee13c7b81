// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/image_preview_control.h"

#include <algorithm>
#include <cwchar>

#include "kba/kim_drawing.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Text in the message state is laid out in a column at most kMessageWidth wide, with kTitleGap
// pixels between title and body.
constexpr wchar_t kClassName[] = L"KeloImagePreviewControl";
constexpr float kSmallestZoom = 0.1f;
constexpr int kLineFraction = 8;
constexpr int kImageCursor = 21569;
constexpr int kMessageWidth = 400, kTitleGap = 10;

// The cast cuts toward zero, so half is first added with the sign of the value: 2.5 becomes 3,
// -0.5 becomes -1 and -0.3 becomes 0.
int HalfAwayFromZero(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The height of word-wrapped text in the font within the width.
int TextHeight(HDC dc, HFONT font, const wchar_t* text, int width, UINT format) {
  const HGDIOBJ old = ::SelectObject(dc, font);
  // DT_CALCRECT draws nothing and extends the rectangle downwards; as its top is 0, its bottom is
  // then the height.
  RECT r{0, 0, width, 0};
  ::DrawTextW(dc, text, -1, &r, format | DT_WORDBREAK | DT_CALCRECT);
  ::SelectObject(dc, old);
  return r.bottom;
}

void DrawWrapped(HDC dc, HFONT font, const wchar_t* text, RECT area, UINT format) {
  const HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, text, -1, &area, format | DT_WORDBREAK);
  ::SelectObject(dc, old);
}

}  // namespace

CImagePreviewControlBase::CImagePreviewControlBase() : CZoomScrollView(kSmallestZoom, kLineFraction, false) {}

// The image is deleted only when SetImage was told that the control owns it; a borrowed one stays
// with its caller.
CImagePreviewControlBase::~CImagePreviewControlBase() {
  if (m_owned) KIMDeleteImage(m_image);
}

BOOL CImagePreviewControlBase::CreateFromPlaceholder(CWnd* parent, HWND placeholder) {
  return CreateOver(parent, placeholder, kClassName, 0);
}

void CImagePreviewControlBase::SetImage(HIMAGE image, BOOL owned) {
  // Passing the handle already held must not delete it, since it stays in use; such a call only
  // changes who owns it.
  if (m_owned && m_image != image) KIMDeleteImage(m_image);
  m_image = image;
  // Ownership is dropped together with the image, so neither the destructor nor the next call
  // deletes a null handle.
  m_owned = image ? owned : FALSE;
  m_imageWidth = KIMWidth(image);
  m_imageHeight = KIMHeight(image);
}

void CImagePreviewControlBase::ZoomActualSize() {
  // Leaves fit mode and sets the new zoom before the scroll bars are updated.
  fitMode = 0;
  zoom = 1.0f;
  UpdateScrollBars();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CImagePreviewControlBase::FitToWindow() { FitWithin(0, 0); }

void CImagePreviewControlBase::SetMessage(UINT bodyId, UINT titleId) {
  CString body, title;
  body.LoadStringW(AfxGetResourceHandle(), bodyId);
  title.LoadStringW(AfxGetResourceHandle(), titleId);
  SetMessageTexts(body, title);
}

void CImagePreviewControlBase::SetMessageTexts(const wchar_t* body, const wchar_t* title) {
  // wcsncpy writes no terminator when the text fills the count, so the last element is set by hand
  // and longer texts are cut. Null counts as empty text.
  std::wcsncpy(m_body, body ? body : L"", 3999);
  m_body[3999] = 0;
  std::wcsncpy(m_title, title ? title : L"", 255);
  m_title[255] = 0;
}

int CImagePreviewControlBase::GetImageOffsetX() const {
  if (!m_image) return std::max(0, viewWidth) / 2;
  // The space left over is split evenly: a view of 400 with a margin of 10 and an image shown 300
  // wide gives (400 - 300 - 20) / 2 = 40. An image larger than the view gives 0, and scrolling
  // takes over.
  return std::max(0, viewWidth - DisplayedWidth() - 2 * margin) / 2;
}

int CImagePreviewControlBase::GetImageOffsetY() const {
  if (!m_image) return std::max(0, viewHeight) / 2;
  return std::max(0, viewHeight - DisplayedHeight() - 2 * margin) / 2;
}

// Reverses the placement used in DrawContent, so the two must change together. With zoom 2, offset
// 40, no margin and no scrolling, x = 140 gives pixel 50. The pixel is also written when it lies
// outside the image, so callers need the result.
bool CImagePreviewControlBase::ClientToImage(POINT point, POINT* pixel) const {
  if (!m_image || zoom <= 0) return false;
  pixel->x = HalfAwayFromZero((point.x + scrollX - GetImageOffsetX() - margin) / static_cast<double>(zoom));
  pixel->y = HalfAwayFromZero((point.y + scrollY - GetImageOffsetY() - margin) / static_cast<double>(zoom));
  return pixel->x >= 0 && pixel->x < m_imageWidth && pixel->y >= 0 && pixel->y < m_imageHeight;
}

void CImagePreviewControlBase::OnMouseWheel(int delta) {
  if (delta <= 0)
    ZoomOut();
  else
    ZoomIn();
}

void CImagePreviewControlBase::StartDrag(bool* flag, LPARAM lParam) {
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  // Drag measures its first step from here. The capture taken above keeps mouse moves coming when
  // the pointer leaves the window.
  m_last = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  *flag = true;
}

void CImagePreviewControlBase::EndDrag(bool* flag) {
  ::ReleaseCapture();
  *flag = false;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The image follows the mouse along every direction in which it is larger than the view.
void CImagePreviewControlBase::Drag(LPARAM lParam) {
  // The signed macros matter: under capture, the mouse can be left of or above the window and its
  // coordinates negative.
  const POINT mouse{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const int contentWidth = DisplayedWidth() + 2 * margin, contentHeight = DisplayedHeight() + 2 * margin;
  // Moving the mouse left scrolls right: from scroll position 100, a move from x = 50 to x = 30
  // gives 120. The clamp stops at the content's edges, and content that fits stays at 0.
  scrollX = contentWidth > viewWidth ? std::clamp(scrollX + m_last.x - mouse.x, 0, contentWidth - viewWidth) : 0;
  scrollY = contentHeight > viewHeight ? std::clamp(scrollY + m_last.y - mouse.y, 0, contentHeight - viewHeight) : 0;
  ::SetScrollPos(m_hWnd, SB_HORZ, scrollX, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, scrollY, TRUE);
  // Each move is measured from the previous one, not from the press.
  m_last = mouse;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// Draws just one of three things, by display state: the wrapped message, a single centred line, or
// otherwise the image if there is one.
void CImagePreviewControlBase::DrawContent(HDC dc, const RECT& update) {
  ::FillRect(dc, &update, ::GetSysColorBrush(COLOR_WINDOW));
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetBkMode(dc, TRANSPARENT);
  if (m_displayState == kPreviewShowMessage) {
    RECT area = client;
    if (area.right - area.left > kMessageWidth) {
      // A client 1000 wide gives a column from 300 to 700; narrower clients use their full width.
      area.left += (area.right - area.left - kMessageWidth) / 2;
      area.right = area.left + kMessageWidth;
    }
    const int width = area.right - area.left;
    const HFONT bold = theThemeManager.GetBoldDialogFont(), normal = theThemeManager.GetDialogFont();
    const int titleHeight = m_title[0] ? TextHeight(dc, bold, m_title, width, DT_CENTER) : 0;
    const int bodyHeight = TextHeight(dc, normal, m_body, width, DT_CENTER);
    const int space = area.bottom - area.top;
    // Centres title, gap and body as one block: heights 20 and 100 in a space of 500 move the top
    // down by 185. Text too tall for the space starts at the top.
    if (titleHeight + bodyHeight + kTitleGap < space) area.top += (space - titleHeight - bodyHeight - kTitleGap) / 2;
    if (m_title[0]) DrawWrapped(dc, bold, m_title, area, DT_CENTER);
    area.top += titleHeight + kTitleGap;
    DrawWrapped(dc, normal, m_body, area, DT_LEFT);
    return;
  }
  if (m_displayState == kPreviewShowLine) {
    const HGDIOBJ old = ::SelectObject(dc, theThemeManager.GetDialogFont());
    ::DrawTextW(dc, m_body, -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    ::SelectObject(dc, old);
    return;
  }
  if (!m_image) return;
  const int left = margin + GetImageOffsetX() - scrollX, top = margin + GetImageOffsetY() - scrollY;
  RECT target{left, top, left + DisplayedWidth(), top + DisplayedHeight()};
  RECT shown{};
  if (!::IntersectRect(&shown, &target, &update)) return;
  KIMStretchBlt(dc, &target, m_image, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
}

void CImagePreviewControlBase::Paint(HDC dc) {
  RECT client{}, update{};
  ::GetClientRect(m_hWnd, &client);
  // An empty clip box would leave nothing to draw, so the whole client area is taken instead.
  if (::GetClipBox(dc, &update) == NULLREGION) update = client;
  const HDC memory = ::CreateCompatibleDC(dc);
  // Made from the target DC, because a new memory DC holds a monochrome bitmap and would yield
  // another one. The minimum of 1 covers an empty client area.
  const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  const HGDIOBJ old = ::SelectObject(memory, bitmap);
  // Only the update rectangle is filled in the bitmap; the copy below spans the client, but the
  // target's clipping confines it to that part.
  DrawContent(memory, update);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

LRESULT CImagePreviewControlBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Reports the background as erased; DrawContent fills it off screen, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      if (PaintControlMessage(m_hWnd, msg, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_LBUTTONDOWN: StartDrag(&m_leftDrag, lParam); return 0;
    case WM_MBUTTONDOWN: StartDrag(&m_middleDrag, lParam); return 0;
    case WM_LBUTTONUP: EndDrag(&m_leftDrag); return 0;
    case WM_MBUTTONUP: EndDrag(&m_middleDrag); return 0;
    case WM_MOUSEMOVE:
      if (m_leftDrag || m_middleDrag) Drag(lParam);
      return 0;
    case WM_SETCURSOR: {
      POINT point{}, pixel{};
      ::GetCursorPos(&point);
      ::ScreenToClient(m_hWnd, &point);
      HCURSOR cursor = nullptr;
      // The image cursor appears only over image pixels; margins, scroll bars and a failed load
      // get the arrow.
      if (LOWORD(lParam) == HTCLIENT && ClientToImage(point, &pixel))
        cursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kImageCursor));
      ::SetCursor(cursor ? cursor : ::LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_SIZE: {
      const LRESULT handled = CWnd::WindowProc(msg, wParam, lParam);
      OnSize();
      return handled;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
