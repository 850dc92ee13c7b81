// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/hyperlink.h"

#include "klu/utils/shell_open_url.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/bell.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/resource.h"

// Turns a static control into a clickable link. PreSubclassWindow sets it up once the window
// exists: target and caption fill in for each other, then come font, size and tooltip. After that
// WindowProc turns mouse, focus and key messages into the hover and focus flags and into calls of
// FollowLink, while OnChildNotify answers the parent's colour request from those flags through
// GetCurrentColour. A changed flag shows only after a repaint, which Refresh asks for.
IMPLEMENT_DYNAMIC(CHyperLink, CStatic)

namespace {

constexpr UINT kCannotOpenText = 30750;
constexpr UINT kApplicationTitle = 57344;
constexpr UINT_PTR kToolId = 1;

// The desktop's hand pointer, one per process; null when it has none.
HCURSOR HandCursor() {
  // Loaded on the first call and kept. With a null module LoadCursorW gives a shared system
  // cursor, which must not be destroyed.
  static const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  return hand;
}

}  // namespace

CHyperLink::~CHyperLink() {
  m_font.DeleteObject();
  if (::IsWindow(m_toolTip.m_hWnd)) m_toolTip.DestroyWindow();
}

HINSTANCE CHyperLink::OpenUrl(const wchar_t* target, int showCommand) {
  return reinterpret_cast<HINSTANCE>(ShellOpenUrl(target, showCommand));
}

// The description is read before m_font is deleted because `from` may be m_font itself:
// ModifyLinkStyle passes the answer to WM_GETFONT. A null or unreadable font leaves m_font as it
// was.
void CHyperLink::MakeLinkFont(HFONT from) {
  LOGFONTW description{};
  if (from == nullptr || ::GetObjectW(from, sizeof description, &description) == 0) return;
  description.lfUnderline = (m_dwStyle & kUnderline) ? TRUE : FALSE;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&description);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), TRUE);
}

void CHyperLink::PreSubclassWindow() {
  wchar_t text[1024] = {};
  ::GetWindowTextW(m_hWnd, text, 1024);
  // The target is settled before the caption: a URL stored earlier by SetURL wins over the
  // caption, and an empty caption then shows that URL.
  if (m_strURL.IsEmpty()) m_strURL = text;
  if (text[0] == 0) ::SetWindowTextW(m_hWnd, m_strURL.GetString());
  if (const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
    MakeLinkFont(font);
    SizeToText();
  } else {
    // With no font to copy, m_font is empty and SizeToText could not measure with it, so fitting
    // is switched off.
    m_dwStyle &= ~kAutoSize;
  }
  if (!(m_dwStyle & kNoHandCursor)) HandCursor();
  if (m_toolTip.Create(this)) {
    // Taken after SizeToText, so that the tool covers the fitted client area.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_toolTip.AddTool(this, m_strURL.GetString(), &client, kToolId);
  }
  CStatic::PreSubclassWindow();
}

// Fits the window to its caption as measured in m_font. `place` is the window in parent
// coordinates without its borders, so that it compares directly with the text extent; MoveWindow
// adds the borders back.
void CHyperLink::SizeToText() {
  if (!(m_dwStyle & kAutoSize) || !::IsWindow(m_hWnd)) return;
  RECT window{}, client{};
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  const int borderX = (window.right - window.left) - client.right;
  const int borderY = (window.bottom - window.top) - client.bottom;
  RECT place = window;
  ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&place), 2);
  place.right -= borderX;
  place.bottom -= borderY;
  wchar_t text[1024] = {};
  const int length = ::GetWindowTextW(m_hWnd, text, 1024);
  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(m_font));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, length, &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
  // Vertically centred text stays where it was: text 16 high in an area of 40 gives a spare of 12,
  // so the top moves down 12 and the height becomes 16.
  if (style & SS_CENTERIMAGE) {
    const int spare = (place.bottom - place.top - extent.cy) / 2;
    place.top += spare;
    place.bottom = place.top + extent.cy;
  } else {
    place.bottom = place.top + extent.cy;
  }
  // The side the text is aligned to stays fixed. For text 60 wide in an area of 100, the left edge
  // moves by 20 when centred, by 40 when right-aligned and not at all otherwise.
  const int align = style & SS_TYPEMASK;
  if (align == SS_CENTER) {
    const int spare = (place.right - place.left - extent.cx) / 2;
    place.left += spare;
    place.right = place.left + extent.cx;
  } else if (align == SS_RIGHT) {
    place.left = place.right - extent.cx;
  } else {
    place.right = place.left + extent.cx;
  }
  ::MoveWindow(m_hWnd, place.left, place.top, place.right - place.left + borderX, place.bottom - place.top + borderY,
               TRUE);
}

void CHyperLink::Refresh() {
  if (::IsWindow(m_hWnd)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Before the window exists the target is only stored, for PreSubclassWindow to pick up. Later
// calls renew the tooltip too, but leave the caption alone.
void CHyperLink::SetURL(const CString& target) {
  m_strURL = target;
  if (!::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, SW_HIDE);
  SizeToText();
  if (::IsWindow(m_toolTip.m_hWnd)) m_toolTip.UpdateTipText(m_strURL.GetString(), this, kToolId);
  ::ShowWindow(m_hWnd, SW_SHOW);
}

void CHyperLink::SetLinkText(const wchar_t* text) {
  if (!::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, SW_HIDE);
  ::SetWindowTextW(m_hWnd, text);
  SizeToText();
  ::ShowWindow(m_hWnd, SW_SHOW);
}

// Copies the font through its description, so the caller keeps its own object. The underline comes
// from that font, not from kUnderline.
void CHyperLink::SetLinkFont(CFont* font) {
  if (font == nullptr || !::IsWindow(m_hWnd)) return;
  ::ShowWindow(m_hWnd, SW_HIDE);
  LOGFONTW description{};
  font->GetLogFont(&description);
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&description);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), TRUE);
  SizeToText();
  ::ShowWindow(m_hWnd, SW_SHOW);
}

BOOL CHyperLink::ModifyLinkStyle(DWORD remove, DWORD add, BOOL apply) {
  if (remove & add) return FALSE;
  m_dwStyle = (m_dwStyle & ~remove) | add;
  if (apply && ::IsWindow(m_hWnd)) {
    // The underline is part of the font, so changing it needs a new font; a removed hover colour
    // needs only a repaint.
    if ((remove | add) & kUnderline) MakeLinkFont(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    if (add & kAutoSize) SizeToText();
    if (remove & kHoverColour) Refresh();
  }
  return TRUE;
}

COLORREF CHyperLink::GetCurrentColour() const {
  // The order sets the priority: a link both hovered and focused takes the hover colour, if that
  // style is on.
  if (m_bHovering && (m_dwStyle & kHoverColour)) return kHoverColourValue;
  if (m_bFocused && !(m_dwStyle & kNoFocusColour)) return kFocusColour;
  return m_bVisited ? kVisitedColour : kLinkColour;
}

void CHyperLink::FollowLink(BOOL repaint) {
  // In notify mode the parent decides what happens, so the target is not opened here and
  // m_bVisited stays unchanged.
  if (m_dwStyle & kNotifyParent) {
    ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), 0),
                   reinterpret_cast<LPARAM>(m_hWnd));
    return;
  }
  if (reinterpret_cast<intptr_t>(OpenUrl(m_strURL.GetString(), SW_SHOW)) > 32) {
    m_bVisited = TRUE;
    if (repaint) Refresh();
    return;
  }
  MessageBeep(MB_ICONEXCLAMATION);
  // The application's message box: the language module's text under the application's title.
  wchar_t text[512] = {}, title[128] = {};
  ::LoadStringW(AfxGetResourceHandle(), kCannotOpenText, text, 512);
  // A null title makes MessageBoxW use its own default caption.
  const bool titled = ::LoadStringW(AfxGetResourceHandle(), kApplicationTitle, title, 128) > 0;
  ::MessageBoxW(m_hWnd, text, titled ? title : nullptr, MB_OK | MB_ICONWARNING);
}

BOOL CHyperLink::PreTranslateMessage(MSG* message) {
  if (::IsWindow(m_toolTip.m_hWnd)) m_toolTip.RelayEvent(message);
  return CStatic::PreTranslateMessage(message);
}

BOOL CHyperLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The parent's colour request, reflected to this control. Returning TRUE keeps the parent from
  // answering it again; the text is drawn transparently over the returned brush.
  if (message == WM_CTLCOLORSTATIC) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    ::SetTextColor(dc, GetCurrentColour());
    ::SetBkMode(dc, TRANSPARENT);
    if (pResult) *pResult = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    return TRUE;
  }
  return CStatic::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      if ((m_dwStyle & kNoHandCursor) || HandCursor() == nullptr) return FALSE;
      ::SetCursor(HandCursor());
      return TRUE;
    case WM_MOUSEMOVE: {
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // The first move starts the hover and captures the mouse. Without the capture, moves outside
      // the window would not arrive and the hover colour would stay on.
      if (!m_bHovering) {
        m_bHovering = TRUE;
        Refresh();
        ::SetCapture(m_hWnd);
      } else if (!::PtInRect(&client, point)) {
        m_bHovering = FALSE;
        ::ReleaseCapture();
        Refresh();
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (m_dwStyle & kFocusOnClick) ::SetFocus(m_hWnd);
      if (m_dwStyle & kFollowOnPress) FollowLink(TRUE);
      // Set even without kFocusOnClick, because WM_LBUTTONUP follows the link only when this flag
      // is on.
      m_bFocused = TRUE;
      return 0;
    case WM_LBUTTONUP:
      if (m_bFocused && !(m_dwStyle & kFollowOnPress)) FollowLink(TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_bFocused = message == WM_SETFOCUS;
      Refresh();
      break;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        FollowLink(TRUE);
        return 0;
      }
      break;
    case WM_NCHITTEST:
      // A plain static control reports itself as transparent to the mouse, which would send clicks
      // to the window beneath.
      return HTCLIENT;
    default: break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
