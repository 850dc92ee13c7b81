// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_bar.h"

#include <algorithm>
#include <cstring>

#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Inset of the text from the client edges, in pixels; Paint starts the first line at this height.
constexpr int kMargin = 3;

// The line without a trailing CR or LF.
std::wstring Trimmed(std::wstring line) {
  while (!line.empty() && (line.back() == L'\r' || line.back() == L'\n')) line.pop_back();
  return line;
}

LONG TextWidth(HDC dc, const wchar_t* text, size_t length) {
  // Starts at zero, so a failed measurement counts as no width. The result depends on the font
  // selected into the DC, so callers select the bar's font first.
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(length), &size);
  return size.cx;
}

LONG TextWidth(HDC dc, const std::wstring& text) { return TextWidth(dc, text.data(), text.size()); }

// The lines of a text, split at line feeds, each without a trailing CR.
std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  // The comparison includes the end of the text, so a text ending in a line feed yields a last
  // empty line: "a\n" gives "a" and "", the same two lines GetLineCount reports. An empty text
  // gives one empty line here but counts as 0 there.
  for (size_t start = 0; start <= text.size();) {
    // Without a further line feed the end is clamped to the text's size; start then passes the
    // size and the loop stops.
    const size_t end = std::min(text.find(L'\n', start), text.size());
    lines.push_back(Trimmed(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace

CKluSlideShowBar::Font::~Font() { Release(); }

void CKluSlideShowBar::Font::Release() {
  // A stock font is not deleted, as it belongs to the system.
  if (owned) DeleteObject(handle);
  handle = nullptr;
  owned = false;
}

// The handle stays owned by this object and lives until a different description arrives or the bar
// goes, so callers select it out of their DC before returning. The comparison covers the whole
// structure, including characters after the face name's terminator.
HFONT CKluSlideShowBar::Font::For(const LOGFONTW& font) {
  if (handle && std::memcmp(&font, &madeFrom, sizeof font) == 0) return handle;
  Release();
  madeFrom = font;
  handle = CreateFontIndirectW(&font);
  // Ownership is settled before the stock fallback replaces a null handle. The fallback is kept
  // like a made font and not retried until the description changes.
  owned = handle != nullptr;
  if (!handle) handle = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return handle;
}

CKluSlideShowBar::CKluSlideShowBar() = default;

int CKluSlideShowBar::GetLineCount() const {
  if (text.empty()) return 0;
  return static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

BOOL CKluSlideShowBar::PreCreateWindow(CREATESTRUCTW& cs) {
  const HINSTANCE instance = AfxGetResourceHandle();
  WNDCLASSW type{};
  // The class is registered by the first bar created; later ones find it.
  if (!GetClassInfoW(instance, kClassName, &type)) {
    type = WNDCLASSW{};
    // The redraw styles repaint the whole bar when its size changes, which aligned text and the
    // frame at the edges need.
    type.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = AfxWndProc;
    type.hInstance = instance;
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(100));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kClassName;
    if (!RegisterClassW(&type)) return FALSE;
  }
  cs.style |= WS_CHILD;
  cs.lpszClass = kClassName;
  return CWnd::PreCreateWindow(cs);
}

void CKluSlideShowBar::SetText(const wchar_t* newText) {
  text = newText != nullptr ? newText : L"";
  // Without a window the text is just stored, unwrapped; wrapping and sizing need a call made
  // while the window exists.
  if (!m_hWnd) return;
  const HWND parent = ::GetParent(m_hWnd);
  RECT parentClient{};
  ::GetClientRect(parent, &parentClient);
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  // MoveWindow places a child in its parent's client coordinates, so the screen rectangle is
  // converted first.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&own), 2);

  const HDC dc = ::GetDC(m_hWnd);
  const HGDIOBJ oldFont = SelectObject(dc, barFont.For(font));
  const LONG parentWidth = parentClient.right - parentClient.left;
  // Wrapping comes before measuring because it writes line breaks into text, changing both the
  // widest line and the line count. The 20 pixels held back exceed the 13 added to the width
  // below, so a wrapped bar fits its parent.
  Wrap(dc, parentWidth - 20);
  LONG widest = 0;
  for (const std::wstring& line : Lines(text)) widest = std::max(widest, TextWidth(dc, line));
  SIZE letter{};
  GetTextExtentPoint32W(dc, L"A", 1, &letter);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);

  const int lines = std::max(GetLineCount(), 1);
  const LONG width = widest + 13;
  // Two lines of height 16 with an external leading of 1 give 32 + 1 + 7 = 40. An empty text gives
  // height 0, so the bar takes no room.
  const LONG height = text.empty() ? 0 : lines * letter.cy + (lines - 1) * metrics.tmExternalLeading + 7;
  LONG x = parentClient.left + (parentWidth - width) / 2;
  if (windowAlign == 0) x = parentClient.left;
  if (windowAlign == 2) x = parentClient.right - width;
  // With its bottom at 600 and a new height of 40, an anchored bar moves to 560.
  const LONG y = bottomAnchored ? own.bottom - height : own.top;
  MoveWindow(x, y, width, height, TRUE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

// Breaks every line wider than `limit` at its last space that leaves the first part narrower;
// a line without such a space stays whole.
void CKluSlideShowBar::Wrap(HDC dc, LONG limit) {
  // The added line feed gives the last line a terminator too, so the search below always succeeds.
  // Breaks replace one space by one line feed, which keeps the positions in work and text equal.
  const std::wstring work = text + L'\n';
  for (size_t start = 0; start < work.size();) {
    const size_t end = work.find(L'\n', start);
    size_t length = end - start;
    if (length > 0 && work[end - 1] == L'\r') --length;
    size_t next = end + 1;
    if (TextWidth(dc, work.data() + start, length) > limit) {
      // Searches backwards from the last character but one and stops before the first, so neither
      // part of a break is empty. For "aaa bbb ccc" the space at 7 is tried first, then the one at
      // 3. The rest of the line is measured again in the next round.
      for (size_t i = length >= 2 ? length - 2 : 0; i >= 1 && i < length; --i) {
        if (work[start + i] == L' ' && TextWidth(dc, work.data() + start, i + 1) < limit) {
          text[start + i] = L'\n';
          next = start + i + 1;
          break;
        }
      }
    }
    start = next;
  }
}

int CKluSlideShowBar::GetTextX(HDC dc, const std::wstring& line) const {
  RECT inner{};
  ::GetClientRect(m_hWnd, &inner);
  InflateRect(&inner, -kMargin, -kMargin);
  const LONG innerWidth = inner.right - inner.left;
  const LONG width = TextWidth(dc, line);
  // In a client 200 wide, the inner width is 194 and a line of 100 starts at 94 / 2 + 3 = 50.
  if (textAlign == 1) return (innerWidth - width) / 2 + kMargin;
  // The same line starts at 95 and ends at 195, five pixels from the right edge, mirroring the
  // left-aligned start at 5.
  if (textAlign == 2) return innerWidth - width + 1;
  return 5;
}

void CKluSlideShowBar::Paint(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!transparent) {
    // The fill widens the rectangle it is given; the frame below needs the client's own.
    RECT fill = client;
    FillSolidRectInclusive(dc, fill, backColor);
  }
  const HGDIOBJ oldFont = SelectObject(dc, barFont.For(font));
  const COLORREF oldColour = SetTextColor(dc, textColor);
  // Text must not paint a background of its own, or a transparent bar would show boxes behind its
  // lines.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int y = kMargin;
  if (!text.empty()) {
    for (const std::wstring& line : Lines(text)) {
      TextOutW(dc, GetTextX(dc, line), y, line.data(), static_cast<int>(line.size()));
      y += metrics.tmHeight + metrics.tmExternalLeading;
    }
  }
  // The DC may belong to the sender of WM_PRINTCLIENT, so its state is put back, and the bar's
  // font must not stay selected in it.
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
  // The client rectangle excludes its right and bottom edges: a width of 200 ends at pixel 199.
  const int right = client.right - 1, bottom = client.bottom - 1;
  DrawSolidLine(dc, 0, 0, right, 0, 0);
  DrawSolidLine(dc, right, 0, right, bottom, 0);
  DrawSolidLine(dc, right, bottom, 0, bottom, 0);
  DrawSolidLine(dc, 0, bottom, 0, 0, 0);
}

LRESULT CKluSlideShowBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_ERASEBKGND:
      // Nothing is erased: Paint fills the background itself unless the bar is transparent.
      return 0;
    case WM_SETFOCUS: {
      // The bar never keeps the focus: the top-level window takes it.
      const HWND top = GetAncestor(m_hWnd, GA_ROOT);
      if (top && top != m_hWnd) ::SetFocus(top);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
