// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/progress/publish_progress.h"

#include <algorithm>
#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/progress.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/mul_div.h"

namespace {

// Shows a long run's progress in a popup that lays itself out while it is being created.
// CreateProgressWindow registers the class and calls CreateEx; WM_CREATE then leads to OnCreate,
// which measures the font, sizes and centres the window and makes the children. A failure there
// travels back as -1 and makes the creation fail. Afterwards the window procedure only records a
// cancel request, and it is up to the run to read the flag and destroy the window.
constexpr const wchar_t* kClass = L"WND_KDAPUBLISHPROGRESS";
// Measured as a whole to find the average character width; its 52 letters must match the count
// passed in Measure.
constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The window's layout in dialog units.
constexpr int kWidthUnits = 250, kHeightUnits = 85;
constexpr int kButtonWidthUnits = 50, kButtonHeightUnits = 14, kButtonBottomUnits = 7;
constexpr int kBarTopUnits = 10, kTextTopUnits = 30, kLineHeightUnits = 12;
// The bar and the text line keep this many pixels from the window's sides.
constexpr int kSideMargin = 20;

// The stock font stands in when the theme has none, so the layout can still be measured.
HFONT DialogFont() {
  const HFONT font = theThemeManager.GetDialogFont();
  return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The font's height and its average character width, and the width of the caption, measured
// on the window's device context.
struct FontMetrics {
  int height = 0;
  int average = 0;
  int caption = 0;
};

// The caller's font is selected only for the measuring, and the old one is put back before the
// device context is released.
FontMetrics Measure(HWND window, HFONT font, const std::wstring& caption) {
  FontMetrics m;
  const HDC dc = ::GetDC(window);
  const HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  SIZE alphabet{}, text{};
  ::GetTextExtentPoint32W(dc, kAlphabet, 52, &alphabet);
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  m.height = tm.tmHeight;
  // The alphabet has 52 letters, so dividing by 26 gives twice the average width; adding 1 and
  // halving rounds it. A width of 338 gives 13, then 14 / 2 = 7.
  m.average = (alphabet.cx / 26 + 1) / 2;
  m.caption = text.cx;
  return m;
}

// Takes edges and passes on a width and height. For a child window the menu argument carries the
// control's id. A null font leaves the control with its own.
HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, const RECT& r, int id, HFONT font) {
  const HWND child = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                       r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       nullptr, nullptr);
  if (child != nullptr && font != nullptr) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  return child;
}

// Adding opposite edges gives twice the centre: a parent from 300 to 1100 and a width of 400 give
// (1400 - 400) / 2 = 500. Without a parent the primary screen is used.
void CentreOn(HWND window, HWND parent, int width, int height) {
  RECT around{};
  if (parent != nullptr) {
    ::GetWindowRect(parent, &around);
  } else {
    around = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  ::SetWindowPos(window, nullptr, (around.left + around.right - width) / 2, (around.top + around.bottom - height) / 2,
                 width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Does nothing until OnCreate has made the text line, so an early call is harmless.
void CPublishProgress::SetProgressText(int a, int b, UINT stringId) {
  if (text_ == nullptr) return;
  const std::wstring text = kp::FormatW(LoadText(stringId).c_str(), a, b);
  ::SetWindowTextW(text_, text.c_str());
}

void SetProgressText(CPublishProgress* progress, int a, int b, UINT stringId) {
  if (progress != nullptr) progress->SetProgressText(a, b, stringId);
}

BOOL CPublishProgress::OnCreate() {
  const HFONT font = DialogFont();
  const std::wstring caption = LoadText(kCancelText);
  const FontMetrics m = Measure(m_hWnd, font, caption);
  const int a = m.average, h = m.height;
  // A horizontal dialog unit is a quarter of the average character width, a vertical one an eighth
  // of the font height. With an average of 7 and a height of 16, the 250 by 85 units become 438 by
  // 170 pixels.
  const int width = MulDiv(kWidthUnits, a, 4);
  // For a popup GetParent returns the owner. The resizing has to come before the client area is
  // read, since the button is placed from its final size.
  CentreOn(m_hWnd, ::GetParent(m_hWnd), width, MulDiv(kHeightUnits, h, 8));
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A caption wider than 50 units, as a translation may be, widens the button instead of being
  // cut.
  const int buttonWidth = std::max(MulDiv(kButtonWidthUnits, a, 4), m.caption);
  const int buttonHeight = MulDiv(kButtonHeightUnits, h, 8);
  const int buttonBottom = client.bottom - MulDiv(kButtonBottomUnits, h, 8);
  const int buttonLeft = (client.right - buttonWidth) / 2;
  cancel_ = Child(m_hWnd, L"Button", caption.c_str(), WS_TABSTOP,
                  {buttonLeft, buttonBottom - buttonHeight, buttonLeft + buttonWidth, buttonBottom}, kCancelId, font);
  const int lineHeight = MulDiv(kLineHeightUnits, h, 8);
  const int barTop = client.top + MulDiv(kBarTopUnits, h, 8);
  // The right edge is taken from the window's width, while the button below is centred in the
  // client area.
  bar_ = Child(m_hWnd, PROGRESS_CLASSW, L"", PBS_SMOOTH, {kSideMargin, barTop, width - kSideMargin, barTop + lineHeight},
               kBarId, nullptr);
  const int textTop = client.top + MulDiv(kTextTopUnits, h, 8);
  text_ = Child(m_hWnd, L"Static", L"", SS_CENTER, {kSideMargin, textTop, width - kSideMargin, textTop + lineHeight},
                kTextId, font);
  return cancel_ != nullptr && bar_ != nullptr && text_ != nullptr;
}

LRESULT CPublishProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // The base class handles the creation first, and its refusal is passed on before any child
      // is made.
      const LRESULT made = CWnd::WindowProc(message, wParam, lParam);
      if (made == -1) return -1;
      // Answering WM_CREATE with -1 makes Windows destroy the window, so CreateEx reports the
      // failure to CreateProgressWindow.
      return OnCreate() ? made : -1;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_BTNFACE));
      // Nonzero says the background is done, so the default erasing is skipped.
      return 1;
    }
    case WM_COMMAND:
      // Only the flag is set; the message still goes on to the base class and the window stays
      // open.
      if (LOWORD(wParam) == kCancelId) Cancel();
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Cancel();
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CreateProgressWindow(CPublishProgress* progress, CWnd* parent, const wchar_t* title) {
  if (progress == nullptr) return FALSE;
  if (!RegisterControlClass(kClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW)) return FALSE;
  const HWND owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  // The size of 100 by 100 is provisional: OnCreate replaces it, and the position, before this
  // call returns.
  if (!progress->CreateEx(0, kClass, title, WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 100, 100, owner, nullptr)) {
    return FALSE;
  }
  // Gives the new window a chance to appear before the caller's run occupies the thread.
  PumpMessages(progress->m_hWnd, 0, 0);
  return TRUE;
}
