// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/buttons/bitmap_button.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

// Draws a push button from theme parts and one of three picture sources, and keeps its own hot,
// checked and callback state beside what the base class tracks. Each change of that state ends in
// a repaint, where DrawItem turns the flags into one face through StateFor and then picks the
// picture. A press passes through the base class first and may then run the click callback, during
// which the button stays drawn pressed. The focus goes back after a button release, to the window
// noted when the button received it.
IMPLEMENT_DYNCREATE(CKBitmapButton, CButton)

namespace {

constexpr int kIconSize = 16;
constexpr UINT kTipDelayMs = 300;

}  // namespace

// The image list belongs to the button and is freed here; the strips of SetStripIcon are the
// caller's and are left alone.
CKBitmapButton::~CKBitmapButton() {
  tooltip.DestroyWindow();
  if (images) ImageList_Destroy(images);
}

void CKBitmapButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // Replacing just the type bits keeps the other styles, such as visibility, of a button taken
  // over from a dialog.
  if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

// The face colour is fixed when the images are loaded, so useThemeColours has to be set before
// this call. The stock icon and strip settings stay as they are, and DrawItem prefers them to
// these images.
void CKBitmapButton::SetBitmaps(UINT bitmapId, COLORREF mask, BOOL returnFocusAfterClick, BOOL callbackOnPress) {
  if (images) ImageList_Destroy(images);
  returnFocus = returnFocusAfterClick;
  callbackMode = callbackOnPress;
  SIZE cell{};
  images = LoadImageListWithGreyCopy(AfxGetResourceHandle(), bitmapId, 0, mask,
                                     theThemeManager.GetColorScheme(useThemeColours)->clrFace, &cell);
  bitmapWidth = cell.cx;
  bitmapHeight = cell.cy;
}

// The callback mode is not touched, so a mode set earlier by SetBitmaps or SetStripIcon stays in
// force.
void CKBitmapButton::SetStockIcon(int icon, BOOL returnFocusAfterClick) {
  iconMode = 1;
  iconIndex = icon;
  returnFocus = returnFocusAfterClick;
}

void CKBitmapButton::SetStripIcon(int icon, HIMAGE strip, HIMAGE disabledStrip, BOOL returnFocusAfterClick,
                                  BOOL callbackOnPress) {
  // DrawItem tests the stock icon first, so its mode must be off for the strip to show.
  iconMode = 0;
  iconIndex = icon;
  stripImage = strip;
  disabledStripImage = disabledStrip;
  returnFocus = returnFocusAfterClick;
  callbackMode = callbackOnPress;
}

void CKBitmapButton::SetClickCallback(ThemeButtonDropDown callback, void* context) {
  clickCallback = callback;
  callbackContext = context;
}

void CKBitmapButton::SetCheck(int state) {
  checked = state;
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// The order of the tests decides: disabled wins over checked, and pressed wins over hot.
int CKBitmapButton::StateFor(UINT itemState) const {
  if (itemState & ODS_DISABLED) return kButtonDisabled;
  if ((itemState & ODS_SELECTED) || checked || callbackRunning) return kButtonPressed;
  return hot ? kButtonHot : kButtonNormal;
}

// Runs at the first drawing, when the caption is read once; a caption changed later does not reach
// the tooltip. The pending flag is cleared even if creation fails, so painting does not retry it
// each time.
void CKBitmapButton::CreateToolTip() {
  tooltip.DestroyWindow();
  CString text;
  GetWindowText(text);
  if (tooltip.Create(this, TTS_ALWAYSTIP)) {
    tooltip.AddTool(this, text.GetString());
    tooltip.SetDelayTime(kTipDelayMs);
  }
  tooltipPending = 0;
}

void CKBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!images && !iconMode && !stripImage) return;
  if (tooltipPending) CreateToolTip();
  const int state = StateFor(item->itemState);
  const RECT& r = item->rcItem;
  const HDC dc = item->hDC;
  if (flat && (state == kButtonNormal || state == kButtonDisabled)) {
    FillSolidRect(dc, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, ::GetSysColor(COLOR_BTNFACE));
  } else {
    theThemeManager.DrawPushButton(dc, m_hWnd, r, state, checked, useThemeColours);
  }
  const RECT content = theThemeManager.GetButtonContentRect(dc, m_hWnd, r, state, useThemeColours);
  const int width = content.right - content.left, height = content.bottom - content.top;
  const bool enabled = state != kButtonDisabled;
  // The sources are tried in order: stock icon, strip, loaded images. A stock icon index of -1
  // falls through to the next source.
  if (iconMode && iconIndex != -1) {
    theThemeManager.DrawStockIcon(dc, content.left + Centred(width, kIconSize),
                                  content.top + Centred(height, kIconSize), static_cast<unsigned>(iconIndex), enabled,
                                  FALSE, FALSE, 255);
  } else if (stripImage && iconIndex >= 0) {
    // Without a disabled strip, a disabled button shows the cell of the normal one.
    const HIMAGE strip = enabled || !disabledStripImage ? stripImage : disabledStripImage;
    const int cell = KIMHeight(strip);
    DrawStripImageTransparent(dc, strip, iconIndex, content.left + Centred(width, cell),
                              content.top + Centred(height, cell), cell, cell);
  } else if (images) {
    // Image 0 is the normal picture and image 1 its grey copy.
    ImageList_Draw(images, enabled ? 0 : 1, dc, content.left + Centred(width, bitmapWidth),
                   content.top + Centred(height, bitmapHeight), ILD_NORMAL);
  }
  if (item->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &content);
}

BOOL CKBitmapButton::PreTranslateMessage(MSG* msg) {
  if (CButton::PreTranslateMessage(msg)) return TRUE;
  // The tooltip control sees no mouse messages of the button by itself; they have to be relayed to
  // it before they are dispatched.
  if (tooltip.m_hWnd && msg->message >= WM_MOUSEMOVE && msg->message <= 0x20D) {
    tooltip.RelayEvent(msg);
    tooltip.Activate(TRUE);
  }
  return FALSE;
}

// RDW_UPDATENOW paints before the call returns, so the pressed face is on screen before a callback
// blocks in a menu.
void CKBitmapButton::Redraw() { ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE); }

void CKBitmapButton::RunCallback() {
  callbackRunning = 1;
  Redraw();
  // The callback may destroy the window, which clears m_hWnd; the copy lets the code below test
  // the old handle.
  const HWND self = m_hWnd;
  const int chosen = clickCallback(self, callbackContext);
  callbackRunning = 0;
  if (!::IsWindow(self)) return;
  Redraw();
  // Zero means that nothing was chosen. The press that closed the menu may then still be queued
  // over the button and would open it again, so it is removed.
  if (chosen) return;
  RECT window{};
  ::GetWindowRect(self, &window);
  SwallowClosingPress(self, window);
}

void CKBitmapButton::ReturnFocus() {
  if (returnFocus && previousFocus && ::IsWindow(previousFocus)) ::SetFocus(previousFocus);
}

LRESULT CKBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Windows reports the second of two quick presses as a double click; sent on as a press, it
    // runs the callback too.
    case WM_LBUTTONDBLCLK: return ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, wParam, lParam);
    case WM_SETFOCUS: {
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      // For WM_SETFOCUS, wParam is the window losing the focus; it can be null, which ReturnFocus
      // checks.
      previousFocus = reinterpret_cast<HWND>(wParam);
      return result;
    }
    case WM_LBUTTONDOWN: {
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      if (callbackMode && clickCallback) RunCallback();
      return result;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (message == WM_LBUTTONUP) clicked = 1;
      // The base class reports the click to the parent inside this call, so the focus moves back
      // after the command was handled.
      const LRESULT result = CButton::WindowProc(message, wParam, lParam);
      ReturnFocus();
      return result;
    }
    case WM_ERASEBKGND: return TRUE;
    case WM_MOUSEMOVE:
      if (!hot) {
        // Leave tracking ends with each WM_MOUSELEAVE, so the first move after one asks for it
        // again.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        ::TrackMouseEvent(&track);
        hot = 1;
        Redraw();
      }
      break;
    case WM_MOUSELEAVE:
      hot = 0;
      Redraw();
      return 0;
    default: break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
