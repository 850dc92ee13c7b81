// SPDX-License-Identifier: GPL-3.0-or-later
// The header control: a row of column captions shown in their display order. A divider
// (four pixels either side of an item's right edge) is dragged to resize the item: it asks
// HDN_BEGINTRACKW first, then reports HDN_TRACKW while the pointer moves (with HDS_FULLDRAG
// the width changes at once, through HDN_ITEMCHANGINGW / HDN_ITEMCHANGEDW) and HDN_ENDTRACKW
// at the release, where the final width is applied. With HDS_BUTTONS a press and release on
// one item reports HDN_ITEMCLICKW; with HDS_DRAGDROP an item dragged further than a few
// pixels asks HDN_BEGINDRAG and, at the drop, HDN_ENDDRAG with the new order, which the
// control applies unless the parent refuses. Every width change, also HDM_SETITEMW's, goes
// through HDN_ITEMCHANGINGW (refusable) and HDN_ITEMCHANGEDW. With HDS_OVERFLOW, items wider
// than the header leave room at the right end for a button that covers them; pressing it
// reports HDN_OVERFLOWCLICK with the first item it hides, for the parent's menu of them.
#include "platform/ui/header.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kDividerReach = 4;   // pixels either side of an item's right edge
constexpr int kDragThreshold = 5;  // pixels a press moves before an item is dragged
constexpr int kTextMargin = 6;
constexpr int kSortArrowSize = 8;

struct HeaderItem {
  std::wstring text;
  int width = 0;
  int format = 0;
  LPARAM param = 0;
};

enum class Mode { kNone, kPressed, kDragging, kTracking };

struct HeaderState {
  CaptionBasics basics;
  std::vector<HeaderItem> items;
  std::vector<int> order;  // item indexes in display order
  Mode mode = Mode::kNone;
  int active = -1;  // the pressed, dragged or resized item
  int press_x = 0;
  int pointer_x = 0;
  int track_width = 0;
};

// ---- Geometry ----

RECT ItemRect(HWND hwnd, const HeaderState& state, int item) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int left = 0;
  for (const int index : state.order) {
    const int width = state.items[static_cast<size_t>(index)].width;
    if (index == item) return RECT{left, 0, left + width, client.bottom};
    left += width;
  }
  return RECT{};
}

bool IsValid(const HeaderState& state, WPARAM item) { return item < state.items.size(); }

int TotalWidth(const HeaderState& state) {
  int total = 0;
  for (const HeaderItem& item : state.items) total += item.width;
  return total;
}

// The overflow button, or an empty rectangle while every item fits (or without the style).
RECT OverflowRect(HWND hwnd, const HeaderState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (!(WindowStyle(hwnd) & HDS_OVERFLOW) || TotalWidth(state) <= client.right) return RECT{};
  return RECT{client.right - GetSystemMetrics(SM_CXVSCROLL), 0, client.right, client.bottom};
}

bool IsInside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The first item, in display order, that the overflow button covers in part or in full.
int FirstHiddenItem(const HeaderState& state, const RECT& button) {
  int right = 0;
  for (const int index : state.order) {
    right += state.items[static_cast<size_t>(index)].width;
    if (right > button.left) return index;
  }
  return -1;
}

// The hit test of HDM_HITTEST and the mouse: a divider wins over the item under it, and of
// two dividers within reach the later one in the display order.
HDHITTESTINFO HitTest(HWND hwnd, const HeaderState& state, POINT point) {
  HDHITTESTINFO hit{point, 0, -1};
  RECT client{};
  GetClientRect(hwnd, &client);
  if (point.y < 0 || point.y >= client.bottom) {
    hit.flags = HHT_NOWHERE;
    return hit;
  }
  if (IsInside(OverflowRect(hwnd, state), point)) {
    hit.flags = HHT_ONOVERFLOW;
    return hit;
  }
  int left = 0;
  for (const int index : state.order) {
    const int right = left + state.items[static_cast<size_t>(index)].width;
    if (std::abs(point.x - right) < kDividerReach && !(WindowStyle(hwnd) & HDS_NOSIZING)) {
      hit.flags = HHT_ONDIVIDER;
      hit.iItem = index;
    } else if (hit.flags != HHT_ONDIVIDER && point.x >= left && point.x < right) {
      hit.flags = HHT_ONHEADER;
      hit.iItem = index;
    }
    left = right;
  }
  if (hit.flags == 0) hit.flags = point.x < 0 ? HHT_TOLEFT : HHT_NOWHERE;
  return hit;
}

// The display position at x.
int DropPosition(const HeaderState& state, int x) {
  int left = 0;
  for (size_t position = 0; position < state.order.size(); ++position) {
    const int width = state.items[static_cast<size_t>(state.order[position])].width;
    if (x < left + width / 2) return static_cast<int>(position);
    left += width;
  }
  return static_cast<int>(state.order.size()) - 1;
}

int HeaderHeight(HWND hwnd, const HeaderState& state) {
  if (WindowStyle(hwnd) & HDS_HIDDEN) return 0;
  return FontHeightOf(hwnd, state.basics.DrawingFont()) + 6;
}

// ---- Notifications ----

LRESULT NotifyHeader(HWND hwnd, UINT code, int item, HDITEMW* values = nullptr) {
  NMHEADERW notice{};
  notice.iItem = item;
  notice.pitem = values;
  return NotifyParentOf(hwnd, notice.hdr, code);
}

// A new width through HDN_ITEMCHANGINGW (which may refuse it) and HDN_ITEMCHANGEDW.
void ChangeWidth(HWND hwnd, HeaderState& state, int item, int width) {
  HDITEMW values{};
  values.mask = HDI_WIDTH;
  values.cxy = width;
  if (NotifyHeader(hwnd, HDN_ITEMCHANGINGW, item, &values) || !IsWindow(hwnd)) return;
  if (!IsValid(state, static_cast<WPARAM>(item))) return;
  state.items[static_cast<size_t>(item)].width = width;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyHeader(hwnd, HDN_ITEMCHANGEDW, item, &values);
}

// ---- Painting ----

void PaintSortArrow(HDC dc, const RECT& rect, bool up) {
  const int x = rect.right - kTextMargin - kSortArrowSize;
  const int y = (rect.top + rect.bottom - kSortArrowSize / 2) / 2;
  const int half = kSortArrowSize / 2;
  const POINT points[] = {up ? POINT{x + half, y} : POINT{x, y}, up ? POINT{x, y + half} : POINT{x + kSortArrowSize, y},
                          up ? POINT{x + kSortArrowSize, y + half} : POINT{x + half, y + half}};
  const ScopedSelect select_brush(dc, GetSysColorBrush(COLOR_BTNTEXT));
  const ScopedSelect select_pen(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points, 3);
}

UINT Justification(int format) {
  switch (format & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
      return DT_RIGHT;
    case HDF_CENTER:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

void PaintItemFace(HWND hwnd, const HeaderState& state, HDC dc, int index, const RECT& rect) {
  const HeaderItem& item = state.items[static_cast<size_t>(index)];
  const bool pushed = state.mode == Mode::kPressed && state.active == index;
  RECT inner = DrawButtonFace(dc, rect, ButtonFace{pushed, false, false});
  inner.left += kTextMargin - 2;
  inner.right -= kTextMargin - 2;
  const bool sorted = (item.format & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
  if (sorted) {
    PaintSortArrow(dc, rect, (item.format & HDF_SORTUP) != 0);
    inner.right -= kSortArrowSize + kTextMargin;
  }
  const UINT format = Justification(item.format) | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
  DrawControlText(dc, item.text, inner, format, !IsWindowEnabled(hwnd));
}

// An HDF_OWNERDRAW item is drawn by the parent (WM_DRAWITEM, ODT_HEADER).
void AskOwnerToDraw(HWND hwnd, const HeaderState& state, HDC dc, int index, const RECT& rect) {
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_HEADER;
  draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  draw.itemID = static_cast<UINT>(index);
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = state.mode == Mode::kPressed && state.active == index ? ODS_SELECTED : 0;
  draw.hwndItem = hwnd;
  draw.hDC = dc;
  draw.rcItem = rect;
  draw.itemData = static_cast<ULONG_PTR>(state.items[static_cast<size_t>(index)].param);
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
}

// Two small arrows pointing right, in the middle of the button.
void PaintOverflowButton(HDC dc, const RECT& button) {
  DrawButtonFace(dc, button, ButtonFace{});
  const int half = kSortArrowSize / 2;
  const int x = (button.left + button.right) / 2 - half;
  const int y = (button.top + button.bottom) / 2;
  const ScopedSelect select_brush(dc, GetSysColorBrush(COLOR_BTNTEXT));
  const ScopedSelect select_pen(dc, GetStockObject(NULL_PEN));
  for (const int left : {x, x + half}) {
    const POINT points[] = {{left, y - half}, {left + half, y}, {left, y + half}};
    Polygon(dc, points, 3);
  }
}

void PaintHeader(HWND hwnd, const HeaderState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int left = 0;
  for (const int index : state.order) {
    const RECT rect{left, 0, left + state.items[static_cast<size_t>(index)].width, client.bottom};
    left = rect.right;
    if (rect.right <= rect.left) continue;
    if (state.items[static_cast<size_t>(index)].format & HDF_OWNERDRAW) {
      AskOwnerToDraw(hwnd, state, dc, index, rect);
    } else {
      PaintItemFace(hwnd, state, dc, index, rect);
    }
  }
  // What lies right of the last item is an empty face.
  if (left < client.right) DrawButtonFace(dc, RECT{left, 0, client.right + 2, client.bottom}, ButtonFace{});
  const RECT button = OverflowRect(hwnd, state);
  if (!IsRectEmpty(&button)) PaintOverflowButton(dc, button);
}

// ---- Mouse ----

POINT PointFromLParam(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void BeginTracking(HWND hwnd, HeaderState& state, int item, int x) {
  if (NotifyHeader(hwnd, HDN_BEGINTRACKW, item) || !IsWindow(hwnd)) return;
  state.mode = Mode::kTracking;
  state.active = item;
  state.press_x = x;
  state.track_width = state.items[static_cast<size_t>(item)].width;
  SetCapture(hwnd);
}

void OnButtonDown(HWND hwnd, HeaderState& state, LPARAM lParam) {
  if (state.mode != Mode::kNone) return;
  const POINT point = PointFromLParam(lParam);
  const HDHITTESTINFO hit = HitTest(hwnd, state, point);
  if (hit.flags & HHT_ONOVERFLOW) {
    NotifyHeader(hwnd, HDN_OVERFLOWCLICK, FirstHiddenItem(state, OverflowRect(hwnd, state)));
    return;
  }
  if (hit.flags & HHT_ONDIVIDER) return BeginTracking(hwnd, state, hit.iItem, point.x);
  if (!(hit.flags & HHT_ONHEADER) || !(WindowStyle(hwnd) & (HDS_BUTTONS | HDS_DRAGDROP))) return;
  state.mode = Mode::kPressed;
  state.active = hit.iItem;
  state.press_x = state.pointer_x = point.x;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void TrackTo(HWND hwnd, HeaderState& state, int x) {
  const RECT rect = ItemRect(hwnd, state, state.active);
  const int width = std::max(0, state.items[static_cast<size_t>(state.active)].width + (x - rect.right));
  if (width == state.track_width) return;
  state.track_width = width;
  HDITEMW values{};
  values.mask = HDI_WIDTH;
  values.cxy = width;
  if (NotifyHeader(hwnd, HDN_TRACKW, state.active, &values)) {
    state.mode = Mode::kNone;
    if (GetCapture() == hwnd) ReleaseCapture();
    return;
  }
  if (IsWindow(hwnd) && state.mode == Mode::kTracking && (WindowStyle(hwnd) & HDS_FULLDRAG)) {
    ChangeWidth(hwnd, state, state.active, width);
  }
}

void OnMouseMove(HWND hwnd, HeaderState& state, LPARAM lParam) {
  const POINT point = PointFromLParam(lParam);
  state.pointer_x = point.x;
  if (state.mode == Mode::kTracking) return TrackTo(hwnd, state, point.x);
  if (state.mode != Mode::kPressed || !(WindowStyle(hwnd) & HDS_DRAGDROP)) return;
  if (std::abs(point.x - state.press_x) < kDragThreshold) return;
  if (NotifyHeader(hwnd, HDN_BEGINDRAG, state.active) || !IsWindow(hwnd)) return;
  state.mode = Mode::kDragging;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves an item to a display position.
void MoveInOrder(HeaderState& state, int item, int position) {
  state.order.erase(std::find(state.order.begin(), state.order.end(), item));
  state.order.insert(state.order.begin() + std::clamp<ptrdiff_t>(position, 0, std::ssize(state.order)), item);
}

void Drop(HWND hwnd, HeaderState& state, int item) {
  HDITEMW values{};
  values.mask = HDI_ORDER;
  values.iOrder = DropPosition(state, state.pointer_x);
  if (NotifyHeader(hwnd, HDN_ENDDRAG, item, &values) || !IsWindow(hwnd)) return;
  if (!IsValid(state, static_cast<WPARAM>(item))) return;
  MoveInOrder(state, item, values.iOrder);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void OnButtonUp(HWND hwnd, HeaderState& state, LPARAM lParam) {
  const Mode mode = std::exchange(state.mode, Mode::kNone);
  const int item = state.active;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  if (mode == Mode::kTracking) {
    HDITEMW values{};
    values.mask = HDI_WIDTH;
    values.cxy = state.track_width;
    NotifyHeader(hwnd, HDN_ENDTRACKW, item, &values);
    if (IsWindow(hwnd) && IsValid(state, static_cast<WPARAM>(item)) &&
        state.items[static_cast<size_t>(item)].width != state.track_width) {
      ChangeWidth(hwnd, state, item, state.track_width);
    }
  } else if (mode == Mode::kDragging) {
    Drop(hwnd, state, item);
  } else if (mode == Mode::kPressed && (WindowStyle(hwnd) & HDS_BUTTONS)) {
    const HDHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
    if ((hit.flags & HHT_ONHEADER) && hit.iItem == item) NotifyHeader(hwnd, HDN_ITEMCLICKW, item);
  }
}

void OnDoubleClick(HWND hwnd, HeaderState& state, LPARAM lParam) {
  const HDHITTESTINFO hit = HitTest(hwnd, state, PointFromLParam(lParam));
  if (hit.flags & HHT_ONDIVIDER) {
    NotifyHeader(hwnd, HDN_DIVIDERDBLCLICKW, hit.iItem);
    return;
  }
  OnButtonDown(hwnd, state, lParam);
}

// ---- Items ----

LRESULT InsertItem(HWND hwnd, HeaderState& state, WPARAM at, const HDITEMW* values) {
  if (!values) return -1;
  const int index = static_cast<int>(std::min<size_t>(at, state.items.size()));
  HeaderItem item;
  if (values->mask & HDI_TEXT && values->pszText) item.text = values->pszText;
  if (values->mask & HDI_WIDTH) item.width = std::max(0, values->cxy);
  if (values->mask & HDI_FORMAT) item.format = values->fmt;
  if (values->mask & HDI_LPARAM) item.param = values->lParam;
  state.items.insert(state.items.begin() + index, std::move(item));
  for (int& entry : state.order) {
    if (entry >= index) ++entry;
  }
  const int position = values->mask & HDI_ORDER ? values->iOrder : index;
  state.order.insert(state.order.begin() + std::clamp<ptrdiff_t>(position, 0, std::ssize(state.order)), index);
  InvalidateRect(hwnd, nullptr, TRUE);
  return index;
}

LRESULT DeleteItem(HWND hwnd, HeaderState& state, WPARAM at) {
  if (!IsValid(state, at)) return FALSE;
  const int index = static_cast<int>(at);
  state.items.erase(state.items.begin() + index);
  state.order.erase(std::find(state.order.begin(), state.order.end(), index));
  for (int& entry : state.order) {
    if (entry > index) --entry;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT GetItem(const HeaderState& state, WPARAM at, HDITEMW* values) {
  if (!IsValid(state, at) || !values) return FALSE;
  const HeaderItem& item = state.items[at];
  if (values->mask & HDI_WIDTH) values->cxy = item.width;
  if (values->mask & HDI_FORMAT) values->fmt = item.format;
  if (values->mask & HDI_LPARAM) values->lParam = item.param;
  if (values->mask & HDI_ORDER) {
    values->iOrder = static_cast<int>(std::find(state.order.begin(), state.order.end(), static_cast<int>(at)) -
                                      state.order.begin());
  }
  if ((values->mask & HDI_TEXT) && values->pszText && values->cchTextMax > 0) {
    const size_t length = std::min(item.text.size(), static_cast<size_t>(values->cchTextMax - 1));
    item.text.copy(values->pszText, length);
    values->pszText[length] = L'\0';
  }
  return TRUE;
}

LRESULT SetItem(HWND hwnd, HeaderState& state, WPARAM at, const HDITEMW* values) {
  if (!IsValid(state, at) || !values) return FALSE;
  HeaderItem& item = state.items[at];
  if ((values->mask & HDI_TEXT) && values->pszText) item.text = values->pszText;
  if (values->mask & HDI_FORMAT) item.format = values->fmt;
  if (values->mask & HDI_LPARAM) item.param = values->lParam;
  if (values->mask & HDI_ORDER) MoveInOrder(state, static_cast<int>(at), values->iOrder);
  InvalidateRect(hwnd, nullptr, TRUE);
  if ((values->mask & HDI_WIDTH) && values->cxy != item.width) ChangeWidth(hwnd, state, static_cast<int>(at), values->cxy);
  return TRUE;
}

LRESULT Layout(HWND hwnd, const HeaderState& state, HDLAYOUT* layout) {
  if (!layout || !layout->prc || !layout->pwpos) return FALSE;
  RECT& area = *layout->prc;
  const int height = HeaderHeight(hwnd, state);
  *layout->pwpos = WINDOWPOS{hwnd, nullptr, area.left, area.top, area.right - area.left, height, SWP_NOZORDER};
  area.top += height;
  return TRUE;
}

LRESULT GetOrder(const HeaderState& state, WPARAM count, int* order) {
  if (!order || count != state.order.size()) return FALSE;
  std::copy(state.order.begin(), state.order.end(), order);
  return TRUE;
}

// A new order must name every item once.
LRESULT SetOrder(HWND hwnd, HeaderState& state, WPARAM count, const int* order) {
  if (!order || count != state.order.size()) return FALSE;
  std::vector<int> next(order, order + count);
  std::vector<int> sorted = next;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i] != static_cast<int>(i)) return FALSE;
  }
  state.order = std::move(next);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT OnHeaderMessage(HWND hwnd, HeaderState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case HDM_GETITEMCOUNT:
      return std::ssize(state.items);
    case HDM_INSERTITEMW:
      return InsertItem(hwnd, state, wParam, reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_DELETEITEM:
      return DeleteItem(hwnd, state, wParam);
    case HDM_GETITEMW:
      return GetItem(state, wParam, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMW:
      return SetItem(hwnd, state, wParam, reinterpret_cast<const HDITEMW*>(lParam));
    case HDM_GETITEMRECT:
      if (!IsValid(state, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, state, static_cast<int>(wParam));
      return TRUE;
    case HDM_LAYOUT:
      return Layout(hwnd, state, reinterpret_cast<HDLAYOUT*>(lParam));
    case HDM_HITTEST: {
      auto* hit = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!hit) return -1;
      *hit = HitTest(hwnd, state, hit->pt);
      return hit->iItem;
    }
    case HDM_ORDERTOINDEX:
      return wParam < state.order.size() ? state.order[wParam] : static_cast<LRESULT>(wParam);
    case HDM_GETORDERARRAY:
      return GetOrder(state, wParam, reinterpret_cast<int*>(lParam));
    case HDM_SETORDERARRAY:
      return SetOrder(hwnd, state, wParam, reinterpret_cast<const int*>(lParam));
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleHeader(HWND hwnd, HeaderState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintHeader(hwnd, state, dc); });
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(hwnd, state, lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(hwnd, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(hwnd, state, lParam);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp(hwnd, state, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) state.mode = Mode::kNone;
      return 0;
    case WM_SETCURSOR: {
      POINT point{};
      GetCursorPos(&point);
      ScreenToClient(hwnd, &point);
      if (!(HitTest(hwnd, state, point).flags & HHT_ONDIVIDER)) return DefWindowProcW(hwnd, message, wParam, lParam);
      SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    default:
      return OnHeaderMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterHeaderClass() {
  return RegisterControlClass(WC_HEADERW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<HeaderState, &HandleHeader>);
}

}  // namespace kp::ui
