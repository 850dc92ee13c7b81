// SPDX-License-Identifier: GPL-3.0-or-later
// The tab control: a row of tabs, each with a text and an optional image, over a display
// area framed below them. A click on another tab, Ctrl+Tab / Ctrl+Shift+Tab and the arrow
// keys ask the parent with TCN_SELCHANGING (a non-zero answer keeps the current tab), change
// the selection and tell TCN_SELCHANGE; TCM_SETCURSEL changes it without notifications.
// TCM_ADJUSTRECT converts between the window rectangle and the display area, which lets the
// mouse through to the windows below it.
#include "platform/ui/tab_control.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kFrame = 2;      // the display area's frame
constexpr int kRaise = 2;      // the selected tab stands this much higher and wider
constexpr int kDefaultPadding = 6;

// One tab as the caller described it. An image of -1 means none, and param is the caller's own
// value, stored and handed back unread.
struct Tab {
  std::wstring text;
  int image = -1;
  LPARAM param = 0;
};

// State kept for each tab control. The selection is -1 exactly while there are no tabs and
// otherwise a valid index; InsertItem, DeleteItem and the message handlers that change it keep
// this true. Tab positions are not stored but worked out from the texts, font, images and padding
// whenever they are needed. The image list is only referenced, never destroyed here.
struct TabState {
  CaptionBasics basics;
  std::vector<Tab> tabs;
  int selected = -1;
  HIMAGELIST images = nullptr;
  int padding_x = kDefaultPadding;
  int padding_y = 3;
};

// Height of the tab strip from the client top, which is also where the display frame begins. A
// font 16 high with the default padding gives 16 + 6 + 2 = 24; a taller image raises it.
int TabHeight(HWND hwnd, const TabState& state) {
  int height = FontHeightOf(hwnd, state.basics.DrawingFont());
  if (state.images) {
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(state.images, &cx, &cy);
    height = std::max(height, cy);
  }
  return height + 2 * state.padding_y + kRaise;
}

// The space an image takes, including half the horizontal padding as a gap before the text: a 16
// pixel image with padding 6 takes 19. It is 0 without an image list or image, which PaintTab uses
// as its test.
int ImageWidth(const TabState& state, const Tab& tab) {
  if (!state.images || tab.image < 0) return 0;
  int cx = 0;
  int cy = 0;
  ImageList_GetIconSize(state.images, &cx, &cy);
  return cx + state.padding_x / 2;
}

// Tabs left to right from x = 2, all on the top row.
RECT TabRect(HWND hwnd, const TabState& state, size_t index) {
  int left = kRaise;
  const int height = TabHeight(hwnd, state);
  for (size_t i = 0; i < state.tabs.size(); ++i) {
    const Tab& tab = state.tabs[i];
    const int width = TextWidthOf(hwnd, state.basics.DrawingFont(), tab.text) + ImageWidth(state, tab) + 2 * state.padding_x;
    if (i == index) return RECT{left, kRaise, left + width, height};
    left += width;
  }
  return RECT{};
}

RECT DisplayFrame(HWND hwnd, const TabState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  client.top = TabHeight(hwnd, state);
  return client;
}

// Also rejects negative indexes: cast to the unsigned WPARAM, -1 becomes a huge number and fails
// the comparison.
bool IsTab(const TabState& state, WPARAM index) { return index < state.tabs.size(); }

// ---- Painting ----

void PaintTab(HWND hwnd, const TabState& state, HDC dc, size_t index) {
  RECT rect = TabRect(hwnd, state, index);
  const bool selected = static_cast<int>(index) == state.selected;
  if (selected) {
    // A selected tab at 2 to 54 is drawn from 0 to 56, starts at the client top and reaches one
    // pixel below the strip. That covers part of the frame's top edge, so the tab seems to open
    // into the display area.
    InflateRect(&rect, kRaise, 0);
    rect.top -= kRaise;
    rect.bottom += 1;
  }
  FillSysColor(dc, rect, COLOR_BTNFACE);
  // The bottom side is left out so that no line separates a tab from the display area.
  DrawEdge(dc, &rect, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
  const Tab& tab = state.tabs[index];
  RECT inner{rect.left + state.padding_x, rect.top, rect.right - state.padding_x, rect.bottom};
  if (ImageWidth(state, tab) > 0) {
    int cx = 0;
    int cy = 0;
    ImageList_GetIconSize(state.images, &cx, &cy);
    ImageList_Draw(state.images, tab.image, dc, inner.left, (inner.top + inner.bottom - cy) / 2, ILD_TRANSPARENT);
    // The text is then centred in what remains to the right of the image.
    inner.left += ImageWidth(state, tab);
  }
  DrawControlText(dc, tab.text, inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX, !IsWindowEnabled(hwnd));
  // Besides having the focus, the window's cue state must allow the focus rectangle to be shown.
  if (selected && GetFocus() == hwnd && !state.basics.cues.HideFocus()) {
    RECT focus = inner;
    InflateRect(&focus, 2, -2);
    DrawFocusRect(dc, &focus);
  }
}

// The order matters: background, frame, the other tabs, then the selected tab last, since it
// overlaps both its neighbours and the frame.
void PaintTabs(HWND hwnd, const TabState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  RECT frame = DisplayFrame(hwnd, state);
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < state.tabs.size(); ++i) {
    if (static_cast<int>(i) != state.selected) PaintTab(hwnd, state, dc, i);
  }
  if (IsTab(state, static_cast<WPARAM>(state.selected))) PaintTab(hwnd, state, dc, static_cast<size_t>(state.selected));
}

// ---- Selection ----

// A change the user makes: asked first, told after.
void SelectByUser(HWND hwnd, TabState& state, int index) {
  // Index -1 from a click beside the tabs ends here, and so does the current tab, so neither sends
  // a notification.
  if (!IsTab(state, static_cast<WPARAM>(index)) || index == state.selected) return;
  // The parent's handler may destroy this control while it is asked, so the window is checked
  // again before the state is touched.
  if (NotifyParentOf(hwnd, TCN_SELCHANGING) || !IsWindow(hwnd)) return;
  // The new selection is stored before TCN_SELCHANGE, so a parent that sends TCM_GETCURSEL from
  // its handler gets the new tab.
  state.selected = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParentOf(hwnd, TCN_SELCHANGE);
}

// Tests against the unselected tab rectangles from TabRect and answers the index, or -1 off the
// tabs. The flags are optional, and the control's own calls pass null.
int HitTest(HWND hwnd, const TabState& state, POINT point, UINT* flags) {
  for (size_t i = 0; i < state.tabs.size(); ++i) {
    const RECT rect = TabRect(hwnd, state, i);
    if (!PtInRect(&rect, point)) continue;
    if (flags) *flags = TCHT_ONITEMLABEL;
    return static_cast<int>(i);
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

void OnKeyDown(HWND hwnd, TabState& state, WPARAM key) {
  const int count = static_cast<int>(state.tabs.size());
  if (count == 0) return;
  const int current = std::max(0, state.selected);
  if (key == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    // Going back is done by adding count - 1, which keeps the remainder from turning negative:
    // with 4 tabs, from tab 0, (0 + 3) % 4 = 3.
    const int step = GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1;
    SelectByUser(hwnd, state, (current + step) % count);
  } else if (key == VK_LEFT) {
    // The arrows stop at the ends instead of wrapping. At an end the index stays the same and
    // SelectByUser ignores it.
    SelectByUser(hwnd, state, std::max(0, current - 1));
  } else if (key == VK_RIGHT) {
    SelectByUser(hwnd, state, std::min(count - 1, current + 1));
  }
}

// ---- Items ----

void ApplyItem(Tab& tab, const TCITEMW& values) {
  if ((values.mask & TCIF_TEXT) && values.pszText) tab.text = values.pszText;
  if (values.mask & TCIF_IMAGE) tab.image = values.iImage;
  if (values.mask & TCIF_PARAM) tab.param = values.lParam;
}

LRESULT InsertItem(HWND hwnd, TabState& state, WPARAM at, const TCITEMW* values) {
  if (!values) return -1;
  // An index past the end appends the tab; the answer is the index really used.
  const size_t index = std::min<size_t>(at, state.tabs.size());
  Tab tab;
  ApplyItem(tab, *values);
  state.tabs.insert(state.tabs.begin() + static_cast<ptrdiff_t>(index), std::move(tab));
  // The first tab becomes the selected one, without a notification. After that, a tab inserted at
  // or before the selected one moves the index along so that the same tab stays selected: with 1
  // selected, inserting at 0 makes it 2.
  if (state.selected < 0) {
    state.selected = 0;
  } else if (static_cast<int>(index) <= state.selected) {
    ++state.selected;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(index);
}

LRESULT DeleteItem(HWND hwnd, TabState& state, WPARAM at) {
  if (!IsTab(state, at)) return FALSE;
  state.tabs.erase(state.tabs.begin() + static_cast<ptrdiff_t>(at));
  const int index = static_cast<int>(at);
  // Deleting a tab before the selected one moves the index down with it. Deleting the selected tab
  // leaves the index on the one that follows, or on the new last tab: with three tabs and 2
  // selected, deleting 2 selects 1. The parent is not notified.
  if (state.selected > index || (state.selected == index && state.selected >= static_cast<int>(state.tabs.size()))) {
    --state.selected;
  }
  if (state.tabs.empty()) state.selected = -1;
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT GetItem(const TabState& state, WPARAM at, TCITEMW* values) {
  if (!values || !IsTab(state, at)) return FALSE;
  const Tab& tab = state.tabs[at];
  if ((values->mask & TCIF_TEXT) && values->pszText && values->cchTextMax > 0) {
    // cchTextMax counts the terminator too, so a buffer of 5 receives at most 4 characters and
    // longer texts are cut.
    const size_t count = std::min(tab.text.size(), static_cast<size_t>(values->cchTextMax - 1));
    tab.text.copy(values->pszText, count);
    values->pszText[count] = L'\0';
  }
  if (values->mask & TCIF_IMAGE) values->iImage = tab.image;
  if (values->mask & TCIF_PARAM) values->lParam = tab.param;
  return TRUE;
}

// wParam TRUE: from a display area to the window rectangle; FALSE: the other way.
LRESULT AdjustRect(HWND hwnd, const TabState& state, WPARAM larger, LPARAM lParam) {
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect) return 0;
  const int top = TabHeight(hwnd, state);
  const int sign = larger ? -1 : 1;
  rect->left += sign * kFrame;
  rect->right -= sign * kFrame;
  rect->top += sign * (top + kFrame);
  rect->bottom -= sign * kFrame;
  return 0;
}

LRESULT OnTabMessage(HWND hwnd, TabState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_INSERTITEMW: return InsertItem(hwnd, state, wParam, reinterpret_cast<const TCITEMW*>(lParam));
    case TCM_DELETEITEM: return DeleteItem(hwnd, state, wParam);
    case TCM_DELETEALLITEMS:
      state.tabs.clear();
      state.selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMCOUNT: return std::ssize(state.tabs);
    case TCM_GETITEMW: return GetItem(state, wParam, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMW: {
      const auto* values = reinterpret_cast<const TCITEMW*>(lParam);
      if (!values || !IsTab(state, wParam)) return FALSE;
      ApplyItem(state.tabs[wParam], *values);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETCURSEL: return state.selected;
    case TCM_SETCURSEL: {
      if (!IsTab(state, wParam)) return -1;
      // Invalidating before the change is fine, because it only marks the window; the painting
      // comes with a later WM_PAINT and sees the new selection.
      InvalidateRect(hwnd, nullptr, TRUE);
      return std::exchange(state.selected, static_cast<int>(wParam));
    }
    case TCM_GETITEMRECT:
      if (!IsTab(state, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = TabRect(hwnd, state, wParam);
      return TRUE;
    case TCM_HITTEST: {
      auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
      return hit ? HitTest(hwnd, state, hit->pt, &hit->flags) : -1;
    }
    case TCM_ADJUSTRECT: return AdjustRect(hwnd, state, wParam, lParam);
    case TCM_SETIMAGELIST: {
      InvalidateRect(hwnd, nullptr, TRUE);
      // Answers the previous list, so the caller can release it. TabHeight depends on the list, so
      // a new one can also move the display area.
      return reinterpret_cast<LRESULT>(std::exchange(state.images, reinterpret_cast<HIMAGELIST>(lParam)));
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(state.images);
    case TCM_SETPADDING:
      // The low word is the horizontal padding and the high word the vertical one. Both feed the
      // tab sizes, so the display area can move as well.
      state.padding_x = LOWORD(lParam);
      state.padding_y = HIWORD(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleTabs(HWND hwnd, TabState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintTabs(hwnd, state, dc); });
      return 0;
    case WM_LBUTTONDOWN: {
      const int index = HitTest(hwnd, state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
      // The focus is taken only for clicks on a tab, and before the selection changes, since the
      // notifications run the parent's code.
      if (index >= 0 && !(WindowStyle(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
      SelectByUser(hwnd, state, index);
      return 0;
    }
    case WM_KEYDOWN:
      OnKeyDown(hwnd, state, wParam);
      return 0;
    // Asks the dialog manager to leave the arrow keys to this control; otherwise it would use them
    // to move between controls and OnKeyDown would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_NCHITTEST: {
      // Off the tabs, the display area lets the mouse through to what lies over it in the
      // parent (a property sheet's page sits below the tabs in z-order).
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd, &point);
      if (HitTest(hwnd, state, point, nullptr) < 0) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Focus changes need a repaint because only the focused control draws the focus rectangle on
    // its selected tab.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: return OnTabMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterTabControlClass() {
  // The redraw styles repaint everything on resizing, as the display frame follows the client's
  // right and bottom edges.
  return RegisterControlClass(WC_TABCONTROLW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<TabState, &HandleTabs>);
}

}  // namespace kp::ui
