// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_module_button.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

IMPLEMENT_DYNCREATE(CThemeModuleButton, CWnd)

namespace {

// The module buttons share the push button's window class.
constexpr wchar_t kClassName[] = L"KLUThemeButton";
constexpr int kStockIconSize = 16;
// The face shapes of the look object: the active or pressed module, and the hot one.
constexpr int kActiveShape = 5;
constexpr int kHotShape = 0;
// How far an idle caption moves towards the background.
constexpr int kIdleDimming = 60;

}  // namespace

CThemeModuleButton::CThemeModuleButton() { RegisterThemedControlClass(kClassName); }

CThemeModuleButton::~CThemeModuleButton() { DestroyWindow(); }

BOOL CThemeModuleButton::Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id, BOOL visible) {
  return CreateChild(kClassName, parent, caption, rect, id, visible ? WS_VISIBLE : 0);
}

void CThemeModuleButton::SetActive(BOOL on) {
  active = on;
  Repaint();
}

int CThemeModuleButton::GetState() const {
  if (m_hWnd && !::IsWindowEnabled(m_hWnd)) return kButtonDisabled;
  if ((pressed && hot) || active) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

COLORREF CThemeModuleButton::GetCaptionColour() const {
  const ColorScheme* scheme = theThemeManager.GetColorScheme(useScheme);
  if ((pressed && hot) || active || hot) return scheme->clrButtonText;
  return OffsetColor(scheme->clrButtonText, scheme->bDark ? -kIdleDimming : kIdleDimming);
}

void CThemeModuleButton::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const int state = GetState();
  PaintParentBackground(m_hWnd, dc);
  if ((pressed && hot) || active) {
    theThemeManager.DrawSchemeButtonFace(dc, client, kActiveShape, state, useScheme);
  } else if (state == kButtonHot) {
    theThemeManager.DrawSchemeButtonFace(dc, client, kHotShape, state, useScheme);
  }
  const RECT content = theThemeManager.GetButtonContentRect(dc, m_hWnd, client, state, useScheme);
  if (icon != -1) {
    theThemeManager.DrawStockIcon(dc, content.left + Centred(content.right - content.left, kStockIconSize),
                                  content.top + Centred(content.bottom - content.top, kStockIconSize),
                                  static_cast<unsigned>(icon), ::IsWindowEnabled(m_hWnd), FALSE, FALSE, 255);
    return;
  }
  CString text;
  GetWindowText(text);
  const HFONT font = theThemeManager.CreateLargeUIFont(active);
  theThemeManager.DrawLabelText(dc, text.GetString(), client, font, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                                GetCaptionColour(), FALSE);
  DeleteObject(font);
}

LRESULT CThemeModuleButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommon(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN: PressStart(); return 0;
    case WM_LBUTTONUP: CompleteClick(); return 0;
    case WM_SETTEXT: {
      const LRESULT set = CWnd::WindowProc(message, wParam, lParam);
      Repaint();
      return set;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
