// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/browser_bar.h"

#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

namespace {

// Runs a child window that shows a row of push buttons followed by one line of text. Captions,
// commands and enabled flags are kept in arrays of the bar, so they can be set before any window
// exists; creation builds the buttons from them, and later setters write the record first and then
// the live button. Positions are measured from the captions in the current message font, and the
// text starts after the last shown button. Clicks go to the parent, and the idle message brings
// back the parent's state for those commands.
constexpr wchar_t kClassName[] = L"KLU_WND_BROWSERBAR";
// Gaps: around the buttons, between them, after the last one before the text.
constexpr int kButtonInset = 5;
constexpr int kButtonGap = 10;
constexpr int kTextGap = 10;
constexpr int kCaptionPadding = 25;
constexpr int kBarPadding = 20;

bool ValidIndex(int index) { return index >= 0 && index < CKluBrowserBar::kMaxButtons; }

// A DC of the window with the font selected, released when it goes.
class FontDC {
 public:
  FontDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {
    if (dc_ != nullptr && font != nullptr) old_ = ::SelectObject(dc_, font);
  }
  ~FontDC() {
    if (dc_ == nullptr) return;
    // The earlier font goes back in before the release, so the DC does not keep hold of a font
    // that the theme manager may make again.
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    ::ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

CKluBrowserBar::CKluBrowserBar() { RegisterControlClass(kClassName, CS_HREDRAW | CS_VREDRAW); }

CKluBrowserBar::~CKluBrowserBar() = default;

HFONT CKluBrowserBar::Font() const {
  // Asked each time: the look object makes its fonts again when it starts again, and a bar
  // may be made before it has any.
  return theThemeManager.GetMessageFont();
}

// The window starts hidden and with no size. The owner's later SetWindowPos brings WM_SIZE, and
// that places the buttons.
BOOL CKluBrowserBar::CreateIn(CWnd* parent, UINT id) {
  return CreateEx(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

int CKluBrowserBar::OnCreate() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // All four buttons are made whatever the count is, so SetButtonCount later only has to show,
  // hide and place them.
  for (int i = 0; i < kMaxButtons; ++i) {
    m_buttons[i].useScheme = m_bThemed;
    // The -1 travels back as the answer to WM_CREATE, which makes the creation of the whole bar
    // fail.
    if (!m_buttons[i].Create(this, m_captions[i], client, m_commands[i], i < m_nButtonCount)) return -1;
    m_buttons[i].SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    m_buttons[i].EnableWindow(m_enabled[i]);
  }
  return 0;
}

void CKluBrowserBar::SetButton(int index, const CString& caption, UINT command) {
  if (!ValidIndex(index)) return;
  m_captions[index] = caption;
  m_commands[index] = command;
  // Without a window the record is enough, because OnCreate reads it when it makes the buttons.
  if (m_buttons[index].GetSafeHwnd() == nullptr) return;
  m_buttons[index].SetWindowText(caption);
  ::SetWindowLongPtrW(m_buttons[index].GetSafeHwnd(), GWLP_ID, static_cast<LONG_PTR>(command));
  m_buttons[index].Invalidate(FALSE);
}

void CKluBrowserBar::SetButton(int index, UINT captionText, UINT command) {
  SetButton(index, CString(LoadText(captionText).c_str()), command);
}

void CKluBrowserBar::EnableButton(int index, BOOL enable) {
  if (!ValidIndex(index)) return;
  m_enabled[index] = enable;
  if (m_buttons[index].GetSafeHwnd() != nullptr) m_buttons[index].EnableWindow(enable);
}

void CKluBrowserBar::SetButtonCount(int count) {
  if (count < 0 || count > kMaxButtons) return;
  m_nButtonCount = count;
  if (GetSafeHwnd() == nullptr) return;
  // The loop covers all four so that a smaller count also hides: going from 3 to 1 hides buttons 1
  // and 2.
  for (int i = 0; i < kMaxButtons; ++i) {
    if (m_buttons[i].GetSafeHwnd() != nullptr) m_buttons[i].ShowWindow(i < count ? SW_SHOWNA : SW_HIDE);
  }
  // RecalcLayout skips buttons beyond the count, so newly shown ones may still need a place. The
  // repaint follows because the text starts after the last shown button.
  RecalcLayout();
  Invalidate(FALSE);
}

void CKluBrowserBar::SetText(const CString& text) {
  m_strText = text;
  if (GetSafeHwnd() != nullptr) Invalidate(FALSE);
}

void CKluBrowserBar::SetText(UINT text) { SetText(CString(LoadText(text).c_str())); }

// Measures the font selected in the DC, so callers select the bar's font first.
int CKluBrowserBar::LineHeight(HDC dc) const {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

int CKluBrowserBar::GetBarHeight() const {
  const FontDC dc(m_hWnd, Font());
  return dc.get() != nullptr ? LineHeight(dc.get()) + kBarPadding : 0;
}

// Works recursively, since a button starts where the one before it ends. With captions 60 and 40
// pixels wide, button 0 runs from 5 to 90 (60 + 25 wide) and button 1 from 100 to 165. Without a
// DC nothing can be measured, and half the client width is used.
RECT CKluBrowserBar::ButtonRect(HDC dc, int index) const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT place{client.left + kButtonInset, client.top + kButtonInset, 0, client.bottom - kButtonInset};
  if (index > 0) place.left = ButtonRect(dc, index - 1).right + kButtonGap;
  int width = (client.right - client.left) / 2;
  if (dc != nullptr) {
    SIZE extent{};
    const CString& caption = m_captions[index];
    ::GetTextExtentPoint32W(dc, caption.GetString(), caption.GetLength(), &extent);
    width = extent.cx + kCaptionPadding;
  }
  place.right = place.left + width;
  return place;
}

void CKluBrowserBar::RecalcLayout() {
  if (GetSafeHwnd() == nullptr) return;
  const FontDC dc(m_hWnd, Font());
  for (int i = 0; i < m_nButtonCount; ++i) {
    if (m_buttons[i].GetSafeHwnd() == nullptr) continue;
    const RECT place = ButtonRect(dc.get(), i);
    m_buttons[i].SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                              SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

RECT CKluBrowserBar::TextRect() const {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const FontDC dc(m_hWnd, Font());
  const int line = dc.get() != nullptr ? LineHeight(dc.get()) : 0;
  RECT text = client;
  text.left = (m_nButtonCount > 0 ? ButtonRect(dc.get(), m_nButtonCount - 1).right : client.left) + kTextGap;
  // Centres the line vertically: in a bar 36 pixels high, a 16 pixel line runs from 10 to 26.
  text.top = client.top + (client.bottom - client.top - line) / 2;
  text.bottom = text.top + line;
  return text;
}

// Cuts a copy, so the full text stays in the bar and more of it shows again when the bar widens.
// The DC passed in must already have the bar's font selected.
CString CKluBrowserBar::FittedText(HDC dc) const {
  const RECT place = TextRect();
  std::wstring text(m_strText.GetString());
  // A text exactly as wide as the room still fits.
  FitTextWithEllipsis(dc, text, place.right - place.left + 1);
  return CString(text.c_str());
}

void CKluBrowserBar::Paint(HDC dc) {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(m_bThemed);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Every pixel of the rectangle, its right and bottom edges excluded.
  const auto fill = [dc](RECT area, COLORREF colour) { FillSolidRectInclusive(dc, area, colour); };
  fill(client, scheme->clrFace);
  // At the bottom of a bar 36 pixels high the shadow line takes row 34 and the light line row 35;
  // at the top they take rows 0 and 1.
  const int first = m_bLinesAtBottom ? client.bottom - 2 : client.top;
  fill(RECT{client.left, first, client.right, first + 1}, scheme->clrShadow);
  fill(RECT{client.left, first + 1, client.right, first + 2}, scheme->clrLight);
  // Selected before FittedText, which measures with this DC.
  const HGDIOBJ old = ::SelectObject(dc, Font());
  const CString text = FittedText(dc);
  const RECT place = TextRect();
  ::SetTextColor(dc, scheme->clrButtonText);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::TextOutW(dc, place.left, place.top, text.GetString(), text.GetLength());
  ::SelectObject(dc, old);
}

// lParam still holds the button's handle, from which the browser finds the bar that sent the
// click. FALSE, when there is no parent, lets WindowProc pass the message to the base class.
BOOL CKluBrowserBar::OnBarCommand(WPARAM wParam, LPARAM lParam) {
  const HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return FALSE;
  ::SendMessageW(parent, WM_COMMAND, wParam, lParam);
  return TRUE;
}

void CKluBrowserBar::UpdateButtonStates() {
  // Keeps what the handlers ask instead of setting the window, so the bar's record follows.
  class ButtonState : public CCmdUI {
   public:
    void Enable(BOOL on) override {
      // Set by hand because the base method is not called.
      m_bEnableChanged = TRUE;
      enabled = on;
    }
    BOOL enabled = TRUE;
  };
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  for (int i = 0; i < m_nButtonCount; ++i) {
    // Command 0 means none is assigned; own commands are answered by the bar, so the parent's
    // state for the same number must not reach them.
    if (m_commands[i] == 0 || IsOwnCommand(m_commands[i])) continue;
    ButtonState state;
    state.m_nID = m_commands[i];
    state.DoUpdate(parent, FALSE);
    // Comparing with the record keeps idle passes from enabling or disabling a button that already
    // has the right state.
    if (state.m_bEnableChanged && state.enabled != m_enabled[i]) EnableButton(i, state.enabled);
  }
}

LRESULT CKluBrowserBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate();
    case WM_DESTROY:
      for (CThemeButton& button : m_buttons) {
        if (button.GetSafeHwnd() != nullptr) button.DestroyWindow();
      }
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      RecalcLayout();
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the erasing as done, since Paint fills the whole client area itself; this avoids
      // flicker.
      return 1;
    case WM_COMMAND:
      if (OnBarCommand(wParam, lParam)) return 0;
      break;
    case WM_IDLEUPDATECMDUI:
      UpdateButtonStates();
      return 0;
    default:
      if (PaintControlMessage(m_hWnd, message, wParam, [this](HDC dc) { Paint(dc); })) return 0;
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
