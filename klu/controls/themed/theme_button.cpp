// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/themed/theme_button.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/gdi/draw.h"
#include "platform/ui/user.h"

// Draws a push button through theThemeManager and turns mouse input into clicks or a drop-down
// run. WindowProc offers each message to HandleCommon first and then handles the button messages
// and caption changes itself. Paint takes one state from GetState, which combines the enabled,
// pressed, hot, checked and drop-down flags, and uses it for both face and content. Setting a
// drop-down handler changes both the drawing and what a press does. hasTooltip has to be set
// before Create, as the tip control is made only there.
IMPLEMENT_DYNCREATE(CThemeButton, CWnd)

namespace {

constexpr wchar_t kClassName[] = L"KLUThemeButton";
constexpr int kStockIconSize = 16;
constexpr UINT kTipDelayMs = 300;

}  // namespace

CThemeButton::CThemeButton() { RegisterThemedControlClass(kClassName); }

// The window is destroyed here rather than left to a base class, because virtual calls made during
// the destruction still reach this class's overrides. The tip control goes first, while the button
// it serves still exists.
CThemeButton::~CThemeButton() {
  tooltip.DestroyWindow();
  if (images) ImageList_Destroy(images);
  DestroyWindow();
}

// Only a failure to create the button itself returns FALSE. If the tip control cannot be made, the
// button works without one.
BOOL CThemeButton::Create(CWnd* parent, const CString& caption, const RECT& rect, UINT id, BOOL visible) {
  if (!CreateChild(kClassName, parent, caption, rect, id, visible ? WS_VISIBLE : 0)) return FALSE;
  if (hasTooltip && tooltip.Create(this, TTS_ALWAYSTIP)) {
    tooltip.SetDelayTime(kTipDelayMs);
    tooltip.AddTool(this, caption.GetString());
  }
  return TRUE;
}

// A message that the base class consumes never reaches the tip. Relaying does not consume a
// message, so the FALSE at the end lets it go on to the button. The check on tooltip.m_hWnd covers
// a tip that was never created.
BOOL CThemeButton::PreTranslateMessage(MSG* msg) {
  if (CThemePressable::PreTranslateMessage(msg)) return TRUE;
  if (hasTooltip && tooltip.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= 0x20D) {
    tooltip.RelayEvent(msg);
    tooltip.Activate(TRUE);
  }
  return FALSE;
}

// Does not repaint. The icon takes precedence over a bitmap and the caption, and passing -1 brings
// those back.
void CThemeButton::SetIcon(int icon, BOOL useSchemeColours) {
  stockIcon = icon;
  hasStockIcon = 1;
  useScheme = useSchemeColours;
}

void CThemeButton::SetBitmap(WORD bitmapId, COLORREF mask, BOOL useSchemeColours) {
  // Stored first, because the face colour passed to the loader below is looked up with it.
  useScheme = useSchemeColours;
  // The button owns its image list, so the previous one is freed before the pointer is
  // overwritten.
  if (images) ImageList_Destroy(images);
  SIZE cell{};
  images = LoadImageListWithGreyCopy(AfxGetResourceHandle(), bitmapId, 0, mask,
                                     theThemeManager.GetColorScheme(useScheme)->clrFace, &cell);
  imageWidth = cell.cx;
  imageHeight = cell.cy;
}

int CThemeButton::GetDropDownWidth() const {
  CString text;
  GetWindowText(text);
  return theThemeManager.MeasureMenuText(text).cx;
}

// With a handler set, a press calls RunDropDown instead of PressStart, and Paint draws the
// drop-down form without icon or bitmap. A null handler restores the push button.
void CThemeButton::SetDrawCallback(ThemeButtonDropDown handler, void* context) {
  dropDown = handler;
  dropDownContext = context;
}

// Disabled outranks everything else. A held button looks pressed only while the pointer is over
// it: pressed without hot gives kButtonNormal, unless the button is checked or its drop-down is
// running.
int CThemeButton::GetState() const {
  if (m_hWnd && !::IsWindowEnabled(m_hWnd)) return kButtonDisabled;
  if ((pressed && hot) || dropDownRunning || checked) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

void CThemeButton::Paint(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ScopedMemDCBuffer buffer(target, client);
  const HDC dc = buffer.dc();
  const int state = GetState();
  CString text;
  GetWindowText(text);
  if (dropDown) {
    PaintParentBackground(m_hWnd, dc);
    theThemeManager.DrawDropDownButton(dc, client, text.GetString(), state, useScheme);
    return;
  }
  theThemeManager.DrawPushButton(dc, m_hWnd, client, state, checked, useScheme);
  PaintContent(dc, theThemeManager.GetButtonContentRect(dc, m_hWnd, client, state, useScheme), state, text);
}

// Draws exactly one kind of content: the stock icon if set, else the bitmap, else the caption.
void CThemeButton::PaintContent(HDC dc, const RECT& content, int state, const CString& text) {
  const int width = content.right - content.left, height = content.bottom - content.top;
  const BOOL enabled = state != kButtonDisabled;
  if (hasStockIcon && stockIcon != -1) {
    theThemeManager.DrawStockIcon(dc, content.left + Centred(width, kStockIconSize),
                                  content.top + Centred(height, kStockIconSize), static_cast<unsigned>(stockIcon),
                                  enabled, FALSE, FALSE, 255);
    return;
  }
  if (images) {
    // Image 0 is the normal picture and image 1 the greyed copy.
    ImageList_Draw(images, enabled ? 0 : 1, dc, content.left + Centred(width, imageWidth),
                   content.top + Centred(height, imageHeight), ILD_NORMAL);
    return;
  }
  const int scheme = theThemeManager.GetScheme(useScheme);
  COLORREF colour;
  if (hot) {
    colour = scheme == 3 ? RGB(255, 255, 255) : theThemeManager.GetSysColor(COLOR_BTNTEXT, scheme);
  } else {
    colour = theThemeManager.GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT, scheme);
  }
  theThemeManager.DrawLabelText(dc, text.GetString(), content, theThemeManager.GetDialogFont(),
                                DT_SINGLELINE | DT_CENTER | DT_VCENTER, colour, FALSE);
}

LRESULT CThemeButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommon(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (dropDown) {
        RunDropDown(true);
      } else {
        PressStart();
      }
      return 0;
    case WM_LBUTTONUP: CompleteClick(); return 0;
    case WM_SETTEXT: {
      // The base class has to store the new text first, since Paint reads it back with
      // GetWindowText.
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (!dropDown) Repaint();
      return result;
    }
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}
