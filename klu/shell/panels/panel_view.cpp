// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/panel_view.h"

#include <string>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/shell/panels/master_tab_bar.h"
#include "klu/shell/panels/panel_context_menu.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/language_loader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/messages.h"

namespace {

// Frames one content window inside a module tab bar and, when it has a caption, paints the title
// bar and runs its buttons. CreatePanel makes the window first, then the close button, then calls
// the virtual hooks in which a derived panel makes its content and caption controls. From then on
// WM_SIZE drives LayoutChildren, WM_ERASEBKGND drives PaintCaption, and button clicks come back as
// WM_COMMAND. Layout and painting use the same rectangle getters, which keeps the controls and the
// drawn frame in step. Dragging and removal are left to the owning bar.
constexpr wchar_t kPanelClass[] = L"KLU_WND_EXTPANEL";
constexpr int kBorder = 4;
constexpr wchar_t kCrossGlyph = 114;
constexpr UINT kMoveFlags = SWP_NOZORDER | SWP_NOACTIVATE;

UINT CaptionStringOfType(int type) {
  switch (type) {
    case kPanelNavigator: return 31747;
    case kPanelPreview: return 31748;
    case kPanelInformation: return 31745;
    case kPanelBrowse: return 31742;
    case kPanelEditor:
    case kPanelVectorEditor: return 31743;
    case kPanelTasks: return 31744;
    case kPanelViewer: return 31750;
    default: return 0;
  }
}

// Skips a window that is null or already destroyed, so the layout may run before the optional
// children exist.
void MoveChild(HWND window, const RECT& rect) {
  if (::IsWindow(window)) {
    ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kMoveFlags);
  }
}

// The text of the first checked item of the menu, without its access-key marks; empty when none.
std::wstring CheckedItemText(HMENU menu) {
  const int count = ::GetMenuItemCount(menu);
  for (int index = 0; index < count; ++index) {
    if (!(::GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION) & MF_CHECKED)) continue;
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
    std::wstring plain;
    // A single & marks the access key and is dropped, while && stands for one real ampersand:
    // "S&ort && View" becomes "Sort & View". An & at the very end is dropped too.
    for (const wchar_t* c = text; *c; ++c) {
      if (*c == L'&' && c[1] != L'&') continue;
      plain += *c == L'&' ? *++c : *c;
    }
    return plain;
  }
  return {};
}

}  // namespace

CPanelView::CPanelView(BOOL hasCaption) : m_bHasCaption(hasCaption) {}

CPanelView::~CPanelView() = default;

int CPanelView::CaptionMetric() { return theThemeManager.GetMenuMetric(8); }
int CPanelView::CaptionHeight() { return theThemeManager.GetMenuMetric(2); }

BOOL CPanelView::CreatePanel(CMasterTabBar* owner, int type) {
  m_nType = type;
  m_pOwner = owner;
  if (type == kPanelRaw) {
    m_strCaption = L"RAW";
  } else if (const UINT id = CaptionStringOfType(type); id != 0) {
    m_strCaption.LoadStringW(AfxGetResourceHandle(), id);
  }
  // On failure the view is not deleted and neither hook runs, so the object still belongs to the
  // caller.
  if (owner == nullptr ||
      !CreateEx(0, kPanelClass, L"PanelView", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, owner->GetSafeHwnd(),
                nullptr)) {
    return FALSE;
  }
  if (m_bHasCaption && m_closeButton.Create(this, RECT{}, kClosePanelCommand)) {
    m_closeButton.SetIcon(-1, m_bThemed);
    m_closeButton.SetGlyph(kCrossGlyph);
    if (type == kPanelTasks) ::ShowWindow(m_closeButton.GetSafeHwnd(), SW_SHOWNOACTIVATE);
  }
  CreateContent();
  CreateCaptionControls();
  return TRUE;
}

// The content goes first, while its parent window still exists. Since the object deletes itself,
// it must have been allocated with new, and the caller may not touch it afterwards.
void CPanelView::DestroyPanel() {
  DestroyContent();
  DestroyWindow();
  delete this;
}

void CPanelView::ShowCloseButton(BOOL show) {
  if (::IsWindow(m_closeButton.GetSafeHwnd())) ::ShowWindow(m_closeButton.GetSafeHwnd(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// The redraw is needed because GetCaptionTextRect gives the title less room while the button is
// visible.
void CPanelView::ShowMenuButton(BOOL show) {
  if (m_pMenuButton == nullptr || !::IsWindow(m_pMenuButton->GetSafeHwnd())) return;
  ::ShowWindow(m_pMenuButton->GetSafeHwnd(), show ? SW_SHOWNOACTIVATE : SW_HIDE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CPanelView::IsMenuButtonVisible() const {
  return m_pMenuButton != nullptr && ::IsWindow(m_pMenuButton->GetSafeHwnd()) &&
         ::IsWindowVisible(m_pMenuButton->GetSafeHwnd());
}

void CPanelView::CreateMenuButton(BOOL visible) {
  auto button = std::make_unique<CThemeButton>();
  if (!button->Create(this, CString(L"Menu"), RECT{}, kPanelMenuButtonId, visible)) return;
  button->useScheme = m_bThemed;
  m_pMenuButton = std::move(button);
}

void CPanelView::TrackMenuOfButton(UINT menuId, HWND target, bool keepAllItems) {
  if (m_pMenuButton == nullptr || !::IsWindow(target)) return;
  const HMENU menu = LoadLanguagePopupMenu(menuId);
  if (menu == nullptr) return;
  if (!keepAllItems) RemoveExtraSeparators(menu);
  UpdateMenuCommands(menu, target);
  RECT button{};
  ::GetWindowRect(m_pMenuButton->GetSafeHwnd(), &button);
  // TPM_RETURNCMD makes the call hand back the chosen command, or 0 when the menu is dismissed, so
  // the command can be sent to the target after the menu is destroyed.
  const UINT command = ExtTrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, button.right,
                                         button.bottom, 0, m_hWnd, nullptr, TRUE);
  ::DestroyMenu(menu);
  if (command != 0) ::SendMessageW(target, WM_COMMAND, command, 0);
}

void CPanelView::CaptionMenuButton(UINT menuId, HWND target) {
  if (m_pMenuButton == nullptr || !::IsWindow(target)) return;
  const HMENU menu = LoadLanguagePopupMenu(menuId);
  if (menu == nullptr) return;
  UpdateMenuCommands(menu, target);
  const std::wstring caption = CheckedItemText(menu);
  ::DestroyMenu(menu);
  ::SetWindowTextW(m_pMenuButton->GetSafeHwnd(), caption.c_str());
  // The layout must follow the new text, because MenuButtonWidth measures what the button's window
  // currently holds.
  LayoutChildren();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Needs an existing menu button, which the callers check first. A caption 40 pixels wide with M at
// 18 gives 40 + 18 + 10 = 68.
int CPanelView::MenuButtonWidth() const {
  CString text;
  m_pMenuButton->GetWindowText(text);
  const HDC dc = ::GetDC(nullptr);
  const HFONT font = theThemeManager.CreateUIFont(0, FALSE, FALSE, FALSE);
  const HGDIOBJ old = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.GetString(), text.GetLength(), &extent);
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::ReleaseDC(nullptr, dc);
  return extent.cx + CaptionMetric() + 10;
}

BOOL CPanelView::IsCloseButtonVisible() const {
  return ::IsWindow(m_closeButton.GetSafeHwnd()) && ::IsWindowVisible(m_closeButton.GetSafeHwnd());
}

void CPanelView::SetCaption(const wchar_t* text) {
  m_strCaption = text != nullptr ? text : L"";
  if (m_hWnd == nullptr) return;
  const RECT caption = GetCaptionRect();
  ::RedrawWindow(m_hWnd, &caption, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN);
}

void CPanelView::FocusContent() {
  if (::IsWindow(m_hContent)) ::SetFocus(m_hContent);
}

RECT CPanelView::GetCaptionRect() const {
  RECT rect{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &rect);
  rect.bottom = rect.top + CaptionHeight();
  return rect;
}

RECT CPanelView::GetContentRect() const {
  RECT rect{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &rect);
  // For a client area of 200 by 300 and a caption height of 22, the content spans 4 to 196 across
  // and 22 to 296 down. Without a caption it fills the whole client area.
  if (m_bHasCaption) DeflateRectSides(rect, kBorder, CaptionHeight(), kBorder, kBorder);
  return rect;
}

RECT CPanelView::GetFrameRect() const {
  RECT rect = GetContentRect();
  ::InflateRect(&rect, 1, 1);
  return rect;
}

RECT CPanelView::GetCaptionTextRect() const {
  RECT rect = GetCaptionRect();
  DeflateRectSides(rect, kBorder, 0, kBorder, 0);
  if (IsMenuButtonVisible()) rect.right -= MenuButtonWidth() + 3;
  return rect;
}

RECT CPanelView::GetTabStripRect() const {
  RECT rect{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &rect);
  // With a client height of 300 and H at 22 the strip runs from 270 to 296. The base
  // GetContentRect also reaches down to 296, so it sets no room aside for the strip.
  return RECT{rect.left + kBorder, rect.bottom - CaptionHeight() - 8, rect.right - kBorder, rect.bottom - kBorder};
}

BOOL CPanelView::CreateTabStrip(const UINT* captionIds, int count) {
  auto strip = std::make_unique<CPanelViewTabCtrl>(this);
  if (!strip->Create(this, GetTabStripRect())) return FALSE;
  for (int i = 0; i < count; ++i) {
    CString caption;
    caption.LoadStringW(AfxGetResourceHandle(), captionIds[i]);
    strip->AddTab(caption.GetString(), 0);
  }
  m_pTabStrip = std::move(strip);
  return TRUE;
}

void CPanelView::LayoutChildren() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int height = CaptionHeight();
  if (m_bHasCaption) {
    MoveChild(m_closeButton.GetSafeHwnd(),
              RECT{client.right - height - kBorder + 8, client.top + 4, client.right - 4, client.top + height - 4});
  }
  if (m_pTabStrip != nullptr) MoveChild(m_pTabStrip->GetSafeHwnd(), GetTabStripRect());
  if (m_pMenuButton != nullptr && ::IsWindow(m_pMenuButton->GetSafeHwnd())) {
    const int right = client.right - 4;
    MoveChild(m_pMenuButton->GetSafeHwnd(), RECT{right - MenuButtonWidth(), client.top + 2, right, client.top + height - 2});
  }
  MoveChild(m_hContent, GetContentRect());
  ::UpdateWindow(m_hWnd);
}

void CPanelView::PaintCaption(HDC target) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const ScopedMemDCBuffer buffer(target, client);
  HDC dc = buffer.dc();
  const ColorScheme& scheme = *theThemeManager.GetColorScheme(m_bThemed);
  const RECT frame = GetFrameRect();
  // The face goes around the content's frame only: the frame gets the window colour below, and
  // most of a panel is its content.
  const int saved = ::SaveDC(dc);
  ::ExcludeClipRect(dc, frame.left, frame.top, frame.right, frame.bottom);
  RECT face = client;
  FillSolidRectInclusive(dc, face, scheme.clrFace);
  ::RestoreDC(dc, saved);
  DrawGlossyGradient(dc, GetCaptionRect(), scheme.clrFace);
  Draw3DFrame(dc, client, scheme.clrHighlight, scheme.clrShadow);
  // With the base rectangles the frame starts at H - 1, one row inside the caption, so it has to
  // be drawn after the gradient. Swapping highlight and shadow against the outer frame makes it
  // look sunken.
  FillSolidRect(dc, frame, scheme.clrWindow);
  Draw3DFrame(dc, frame, scheme.clrShadow, scheme.clrHighlight);
  const HFONT font = theThemeManager.CreateUIFont(0, TRUE, FALSE, FALSE);
  // The title is dimmed unless the focus is inside the panel, so a focus change needs a repaint;
  // RedrawParentPanel does that.
  const COLORREF colour = IsFocusWithin(m_hWnd) ? scheme.clrButtonText : scheme.clrGrayText;
  theThemeManager.DrawLabelText(dc, m_strCaption.GetString(), GetCaptionTextRect(), font,
                                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, colour, scheme.bDark);
  ::DeleteObject(font);
}

// The point is converted to the bar's client coordinates. The key and button flags are sent as 0,
// so the bar cannot read them from the message.
void CPanelView::ForwardMouse(UINT message, LPARAM lParam) {
  if (m_pOwner == nullptr || m_pOwner->GetSafeHwnd() == nullptr) return;
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::MapWindowPoints(m_hWnd, m_pOwner->GetSafeHwnd(), &point, 1);
  ::SendMessageW(m_pOwner->GetSafeHwnd(), message, 0, MAKELPARAM(point.x, point.y));
}

void CPanelView::OnClose() {
  // The bar does the removal, and nothing here touches the view after the call, as it may be gone
  // by then.
  if (CanClose() && m_pOwner != nullptr) m_pOwner->RemovePanelView(this);
}

LRESULT CPanelView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayoutChildren();
      break;
    // The caption is painted as the window background, which is why the redraw calls in this class
    // pass RDW_ERASE. TRUE tells Windows that the background is done, even when there is no
    // caption and nothing was drawn.
    case WM_ERASEBKGND:
      if (m_bHasCaption) PaintCaption(reinterpret_cast<HDC>(wParam));
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      ForwardMouse(message, lParam);
      break;
    case WM_RBUTTONDOWN: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::ClientToScreen(m_hWnd, &point);
      ShowPanelContextMenu(*this, point);
      return 0;
    }
    case WM_SETTEXT:
      // Only these two types take their title from the window text; for the others WM_SETTEXT
      // leaves the caption unchanged.
      if (m_nType == kPanelPreview || m_nType == kPanelInformation) {
        SetCaption(reinterpret_cast<const wchar_t*>(lParam));
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kClosePanelCommand) {
        OnClose();
        return 0;
      }
      // The id is 1, which is also IDOK, so the sending window is compared as well; otherwise
      // another child with that id would open the menu.
      if (LOWORD(wParam) == kPanelMenuButtonId && m_pMenuButton != nullptr &&
          reinterpret_cast<HWND>(lParam) == m_pMenuButton->GetSafeHwnd()) {
        OnMenuButton();
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL IsFocusWithin(HWND window) {
  // GetFocus gives null when another thread's window has the focus, and the loop then ends at
  // once. For a popup GetParent gives the owner, so a popup owned by a window in the panel counts
  // as inside.
  for (HWND focus = ::GetFocus(); ::IsWindow(focus); focus = ::GetParent(focus)) {
    if (focus == window) return TRUE;
  }
  return FALSE;
}

void RedrawParentPanel(HWND window) {
  for (HWND walk = window; ::IsWindow(walk); walk = ::GetParent(walk)) {
    // The window itself is tested first, so passing a panel redraws that panel. A window that is
    // not a panel view fails the cast and is walked past.
    if (dynamic_cast<CPanelView*>(CWnd::FromHandlePermanent(walk)) != nullptr) {
      ::RedrawWindow(walk, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return;
    }
  }
}
