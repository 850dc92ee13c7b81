// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/warning/html_text_static.h"

#include <vector>

#include "kba/html_text.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxgdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

// Draws the text wrapped at the width with the control's font; its height when `height` is given.
void DrawText(HWND control, HDC dc, const std::wstring& text, int width, int* height) {
  // WM_GETFONT answers null when the control uses the system font; the DC then keeps the font it
  // has.
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  Kba::HtmlTextOut(dc, 0, 0, text.c_str(), width, height, nullptr);
  // The DC gets its earlier font back, so the control's font is not left selected in a DC that is
  // about to be released.
  if (previous) ::SelectObject(dc, previous);
}

}  // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again: "<b>"
// becomes "&lt;b&gt;", and an "&lt;" already in the text becomes "&amp;lt;".
std::wstring EscapeHtmlText(std::wstring_view text) {
  std::wstring escaped;
  escaped.reserve(text.size());
  for (const wchar_t c : text) {
    switch (c) {
      case L'&': escaped += L"&amp;"; break;
      case L'<': escaped += L"&lt;"; break;
      case L'>': escaped += L"&gt;"; break;
      case L'"': escaped += L"&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

void CHtmlTextStatic::SetBkColor(COLORREF colour) {
  bkColor = colour;
  // The colour may be set before a window is attached; it is then just kept for the first paint.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CHtmlTextStatic::TextHeight(int width) const {
  CBitmap bitmap;
  // Measuring needs a DC but no visible output, so one pixel is enough; the wrapping follows the
  // width passed to DrawText, not the bitmap's size.
  bitmap.CreateBitmap(1, 1, 1, 32, nullptr);
  const kp::gdi::BitmapDC dc(static_cast<HBITMAP>(bitmap.GetSafeHandle()));
  if (!dc.Get()) return 0;
  int height = 0;
  DrawText(m_hWnd, dc.Get(), Text(), width, &height);
  return height;
}

LRESULT CHtmlTextStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return TRUE;  // painted whole in WM_PAINT
    case WM_SETTEXT: {
      // The base class stores the new text first, because the repaint reads it back from the
      // window.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      ::InvalidateRect(m_hWnd, nullptr, TRUE);
      return result;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CHtmlTextStatic::OnPaint() {
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const CBrush brush(bkColor);
    ::FillRect(dc, &client, brush);
    DrawText(m_hWnd, dc, Text(), client.right - client.left, nullptr);
  }
  ::EndPaint(m_hWnd, &paint);
}

std::wstring CHtmlTextStatic::Text() const {
  // The extra element holds the terminating null, so an empty window text still gives a valid
  // buffer.
  std::vector<wchar_t> text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1);
  ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
  return text.data();
}
