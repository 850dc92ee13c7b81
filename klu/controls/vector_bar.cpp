// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/vector_bar.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/user.h"

namespace {

// Builds a bar with two page buttons and a page text, all driven by the page source set through
// SetOwnerPreview. Creation makes the buttons; a click arrives as WM_COMMAND and goes to ShowPage,
// which sets the page, refreshes the buttons, repaints and returns the focus. The bar keeps no
// page number of its own: painting, clicks and button updates ask the source again.
constexpr UINT kNextText = 31644;
constexpr UINT kPreviousText = 31645;
constexpr UINT kPageFormat = 31646;
constexpr int kPreviousIcon = 67;
constexpr int kNextIcon = 68;

CString LoadText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

}  // namespace

// Destroys the window while this class's WindowProc and the button members still exist; by the
// time the base destructor runs they are gone.
CKluVectorBar::~CKluVectorBar() { DestroyWindow(); }

bool CKluVectorBar::PagesKnown() const {
  // A -1 from either call means there is nothing to page, and then no text is drawn and no button
  // changes.
  return pPages && pPages->GetCurrentPage() != -1 && pPages->GetPageCount() != -1;
}

BOOL CKluVectorBar::IsNeeded(const void* item) const {
  return m_hWnd && item && pPages && pPages->IsPagedVectorItem(item) && pPages->GetPageCount() > 1;
}

void CKluVectorBar::UpdateButtons() {
  if (!PagesKnown()) return;
  const int current = pPages->GetCurrentPage();
  // On page 1 of 3 only the next button is enabled, on page 3 only the previous one.
  if (wndNext.m_hWnd) wndNext.EnableWindow(current != pPages->GetPageCount());
  if (wndPrevious.m_hWnd) wndPrevious.EnableWindow(current > 1);
}

void CKluVectorBar::CreateButtons() {
  RECT client{};
  GetClientRect(&client);
  // In a client 25 pixels high the size is 22: the previous button spans x 2 to 24 and the next
  // one 26 to 48.
  const int size = client.bottom - client.top - 3;
  const auto make = [&](CThemeButton& button, UINT id, UINT text, int icon, int x) {
    button.hasTooltip = 1;
    button.Create(this, LoadText(text), RECT{x, client.top + 2, x + size, client.top + 2 + size}, id, TRUE);
    button.SetIcon(icon, TRUE);
  };
  make(wndPrevious, kPreviousId, kPreviousText, kPreviousIcon, client.left + 2);
  make(wndNext, kNextId, kNextText, kNextIcon, client.left + size + 4);
}

void CKluVectorBar::EraseBackground(HDC dc) {
  RECT client{};
  GetClientRect(&client);
  const ColorScheme& s = *theThemeManager.GetColorScheme(TRUE);
  FillSolidRect(dc, RECT{client.left, client.top, client.right + 1, client.bottom + 1}, s.clrFace);
  // Drawn after the fill, which would otherwise cover the line.
  DrawSolidLine(dc, client.left, client.top, client.right, client.top, s.clrShadow);
}

void CKluVectorBar::Paint(HDC dc) {
  if (!PagesKnown()) return;
  RECT client{};
  GetClientRect(&client);
  CString text;
  text.Format(LoadText(kPageFormat).GetString(), pPages->GetCurrentPage(), pPages->GetPageCount());
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetMessageFont());
  SetTextColor(dc, theThemeManager.GetColorScheme(TRUE)->clrButtonText);
  const int mode = SetBkMode(dc, TRANSPARENT);
  const UINT align = SetTextAlign(dc, TA_LEFT);
  // At 25 pixels high the text starts at x 52, 4 pixels after the next button's end.
  TextOutW(dc, client.left + 2 * (client.bottom - client.top + 1), client.top + 5, text.GetString(), text.GetLength());
  SetTextAlign(dc, align);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

void CKluVectorBar::ShowPage(int page) {
  pPages->SetCurrentPage(page);
  UpdateButtons();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // The preview keeps the keyboard, so its arrow keys go on working.
  if (pPreview && pPreview->m_hWnd) pPreview->SetFocus();
}

LRESULT CKluVectorBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A print request gets its background here, before the text is painted over it.
  if (message == WM_PRINTCLIENT) EraseBackground(reinterpret_cast<HDC>(wParam));
  if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result != -1) CreateButtons();
      return result;
    }
    case WM_ERASEBKGND: EraseBackground(reinterpret_cast<HDC>(wParam)); return TRUE;
    case WM_COMMAND:
      // lParam is the button's window; it is zero for menu and accelerator commands, which go on
      // to the base class.
      if (lParam && PagesKnown()) {
        const int current = pPages->GetCurrentPage();
        if (LOWORD(wParam) == kPreviousId && current >= 2) ShowPage(current - 1);
        if (LOWORD(wParam) == kNextId && current != pPages->GetPageCount()) ShowPage(current + 1);
        return 0;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
