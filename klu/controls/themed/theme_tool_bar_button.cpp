// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_tool_bar_button.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Draws a flat button from whichever of icon, caption, glyph or window text applies, and turns
// mouse messages into presses. The setters store what to show and only some of them repaint, so
// the others take effect at the next paint. WindowProc offers messages to the inherited
// HandleCommon first and handles here what that leaves. GetContentState reduces the hot, pressed,
// checked and drop-down flags to one state, from which Paint derives both the background and the
// look of the content.
IMPLEMENT_DYNCREATE(CThemeToolBarButton, CWnd)

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeToolBarButton";
constexpr int kSmallIcon = 16, kLargeIcon = 24;
// The icon's inset beside a caption, and the caption's distance after the icon.
constexpr int kIconInset = 4;
constexpr int kCaptionGap = 7;
constexpr int kGlyphHeight = 12;

}  // namespace

CThemeToolBarButton::CThemeToolBarButton() { RegisterThemedControlClass(kClassName); }

// The window goes while this class is still whole; once a base destructor runs, virtual calls no
// longer reach the overrides here.
CThemeToolBarButton::~CThemeToolBarButton() { DestroyWindow(); }

BOOL CThemeToolBarButton::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CreateChild(kClassName, parent, CString(), rect, id, 0);
}

void CThemeToolBarButton::SetIcon(int strip, BOOL useSchemeColours) {
  icon = strip;
  useScheme = useSchemeColours;
}

void CThemeToolBarButton::SetCommand(UINT command, BOOL showTextToo, const CString& text) {
  icon = CCommandTable::GetImageIndex(static_cast<int>(command));
  showText = showTextToo;
  // An empty text keeps the earlier caption, which is still shown because showText is set
  // regardless.
  if (showText && !text.IsEmpty()) caption = text;
}

void CThemeToolBarButton::SetCommandIcon(UINT command) {
  const int strip = CCommandTable::GetImageIndex(static_cast<int>(command));
  if (strip == icon) return;
  icon = strip;
  Repaint();
}

void CThemeToolBarButton::SetGlyph(WCHAR symbol) {
  glyph = symbol;
  // Paint draws icon, caption and glyph independently, so the other two must be switched off for
  // the glyph to stand alone.
  showText = 0;
  icon = -1;
}

void CThemeToolBarButton::UpdateGlyph(WCHAR symbol) {
  glyph = symbol;
  Repaint();
}

void CThemeToolBarButton::SetLargeIcon(BOOL on) {
  large = on;
  iconSize = on ? kLargeIcon : kSmallIcon;
}

void CThemeToolBarButton::SetCheck(BOOL on) {
  if (on == checked) return;
  checked = on;
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

void CThemeToolBarButton::SetDrawCallback(ThemeButtonDropDown handler, void* context) {
  dropDown = handler;
  dropDownContext = context;
}

// The first match wins: a running drop-down looks pressed even on a disabled button, and disabled
// outranks checked. A press counts only while the pointer is over the button, so pressed 1, hot 0,
// checked 0 gives kButtonNormal.
int CThemeToolBarButton::GetContentState() const {
  if (dropDownRunning) return kButtonPressed;
  if (m_hWnd && !::IsWindowEnabled(m_hWnd)) return kButtonDisabled;
  if ((pressed && hot) || checked) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

int CThemeToolBarButton::GetBackgroundState() const {
  const int state = GetContentState();
  // Disabled passes through unchanged. A checked button also ends up normal here, which is why
  // Paint hands `checked` to DrawToolButton separately.
  if (!hoverFrame && (state == kButtonHot || state == kButtonPressed)) return kButtonNormal;
  return state;
}

void CThemeToolBarButton::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const int state = GetContentState();
  PaintParentBackground(m_hWnd, dc);
  theThemeManager.DrawToolButton(dc, m_hWnd, client, GetBackgroundState(), checked, useScheme);
  const RECT content = CThemeManager::GetToolbarButtonContentRect(dc, m_hWnd, client, state);
  const BOOL enabled = ::IsWindowEnabled(m_hWnd);
  if (icon != -1) {
    // With content.left 0 a small icon beside a caption covers x 4 to 20; without a caption it is
    // centred.
    const int x = showText ? content.left + kIconInset : content.left + Centred(content.right - content.left, iconSize);
    const int y = content.top + Centred(content.bottom - content.top, iconSize);
    theThemeManager.DrawStockIcon(dc, x, y, static_cast<unsigned>(icon), enabled, large, TRUE, 255);
  }
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  const COLORREF colour = enabled ? scheme->clrButtonText : scheme->clrGrayText;
  const BOOL shadow = scheme->bDark && (state == kButtonHot || state == kButtonPressed);
  const HFONT font = theThemeManager.GetMenuFont();
  if (showText) {
    RECT text = content;
    // The caption starts at 16 + 7 = 23, or 24 + 7 = 31 with large icons, three pixels after the
    // icon's right edge. The room is kept even when icon is -1.
    text.left += iconSize + kCaptionGap;
    theThemeManager.DrawLabelText(dc, caption.GetString(), text, font, DT_NOCLIP | DT_SINGLELINE | DT_VCENTER, colour,
                                  shadow);
  }
  if (glyph) DrawMarlettGlyph(dc, client, glyph, kGlyphHeight, colour, shadow);
  if (icon == -1 && !glyph && !showText) {
    CString text;
    GetWindowText(text);
    theThemeManager.DrawLabelText(dc, text.GetString(), content, font,
                                  DT_NOCLIP | DT_SINGLELINE | DT_VCENTER | DT_CENTER, colour, FALSE);
  }
}

void CThemeToolBarButton::Press() {
  // A drop-down handler replaces the normal press: PressStart is not reached.
  if (dropDown) {
    RunDropDown(false);
    return;
  }
  // The pressed look needs both flags, and a press may come before a mouse move has set hot.
  hot = 1;
  PressStart();
}

LRESULT CThemeToolBarButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENABLE) {
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    Repaint();
    return result;
  }
  LRESULT result = 0;
  if (HandleCommon(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so fast clicking loses
    // none.
    case WM_LBUTTONDBLCLK: Press(); return 0;
    case WM_LBUTTONUP: CompleteClick(false); return 0;
    case WM_SETFOCUS:
      if (focusWindow) {
        ::SetFocus(focusWindow);
        return 0;
      }
      break;
    default: break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
