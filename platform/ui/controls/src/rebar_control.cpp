// SPDX-License-Identifier: GPL-3.0-or-later
// The rebar: bands in rows, each band a header (a gripper and an optional text) followed by
// a child window that the rebar takes as its own and places. A band starts a new row when
// it has RBBS_BREAK or when it does not fit beside the bands before it; within a row every
// band gets its width, the last one what is left, and when the row is too narrow bands give
// way from the right down to their minimum. Rows are as high as their tallest band
// (RBS_VARHEIGHT; else all rows as the tallest band of the bar). When the bar's height
// changes the parent hears RBN_HEIGHTCHANGE; without CCS_NORESIZE the rebar takes that
// height itself (and, without CCS_NOPARENTALIGN, the parent's top edge). Dragging a
// gripper sideways moves the band's left edge, trading width with the band before it.
#include "platform/ui/rebar.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/cursor.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

constexpr int kGripperWidth = 10;
constexpr int kChildEdge = 2;   // above and below a child with RBBS_CHILDEDGE
constexpr int kRowGap = 2;      // between rows with RBS_BANDBORDERS
constexpr int kBandGap = 2;     // between bands with RBS_BANDBORDERS
constexpr int kTextGap = 4;
// The smallest band record accepted: one that ends with its item data (lParam).
constexpr UINT kSmallestRecord = offsetof(REBARBANDINFOW, cxHeader);

struct Band {
  UINT style = 0;
  std::wstring text;
  HWND child = nullptr;
  UINT min_child_width = 0;
  UINT min_child_height = 0;
  UINT width = 0;  // the whole band, header included
  UINT id = 0;
  UINT ideal = 0;
  LPARAM param = 0;
  COLORREF fore = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
  // Laid out.
  RECT rect{};
  int header = 0;
};

struct RebarState {
  CaptionBasics basics;
  std::vector<Band> bands;
  int bar_height = 0;
  int rows = 0;
  int dragging = -1;  // the band whose gripper is dragged
  int drag_x = 0;
};

bool Hidden(const Band& band) { return (band.style & RBBS_HIDDEN) != 0; }

bool ShowsGripper(const RebarState& state, const Band& band) {
  if (band.style & RBBS_NOGRIPPER) return false;
  if (band.style & RBBS_GRIPPERALWAYS) return true;
  return std::count_if(state.bands.begin(), state.bands.end(), [](const Band& b) { return !Hidden(b); }) > 1;
}

int TextWidth(HWND hwnd, const RebarState& state, const std::wstring& text) {
  return text.empty() ? 0 : TextWidthOf(hwnd, state.basics.DrawingFont(), text) + kTextGap;
}

int BandHeight(const Band& band) {
  return static_cast<int>(band.min_child_height) + ((band.style & RBBS_CHILDEDGE) ? 2 * kChildEdge : 0);
}

int MinimumWidth(const Band& band) { return band.header + static_cast<int>(band.min_child_width); }

// Widths of one row's bands, from their own widths to the row's width.
void FitRow(std::vector<Band*>& row, int row_width) {
  std::vector<int> widths;
  int total = 0;
  for (const Band* band : row) {
    widths.push_back(std::max(MinimumWidth(*band), static_cast<int>(band->width)));
    total += widths.back();
  }
  // The last band takes what is left; too wide a row gives way from the right.
  if (total < row_width) widths.back() += row_width - total;
  for (size_t i = row.size(); i-- > 0 && total > row_width;) {
    const int give = std::min(total - row_width, widths[i] - MinimumWidth(*row[i]));
    widths[i] -= give;
    total -= give;
  }
  int left = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    row[i]->rect.left = left;
    row[i]->rect.right = left + widths[i];
    left = row[i]->rect.right;
  }
}

void PlaceChild(const Band& band) {
  if (!IsWindow(band.child)) return;
  if (Hidden(band)) {
    ShowWindow(band.child, SW_HIDE);
    return;
  }
  const int edge = (band.style & RBBS_CHILDEDGE) ? kChildEdge : 0;
  const RECT& rect = band.rect;
  SetWindowPos(band.child, nullptr, rect.left + band.header, rect.top + edge, rect.right - rect.left - band.header,
               rect.bottom - rect.top - 2 * edge, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(band.child, SW_SHOWNA);
}

// Lays the bands out in rows, places their children, and reports a new bar height.
void Layout(HWND hwnd, RebarState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const DWORD style = WindowStyle(hwnd);
  const int gap = (style & RBS_BANDBORDERS) ? kBandGap : 0;
  std::vector<std::vector<Band*>> rows;
  int used = 0;
  for (Band& band : state.bands) {
    band.header = (ShowsGripper(state, band) ? kGripperWidth : 0) + TextWidth(hwnd, state, band.text);
    if (Hidden(band)) continue;
    const int need = MinimumWidth(band) + gap;
    if (rows.empty() || (band.style & RBBS_BREAK) || used + need > client.right) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(&band);
    used += std::max(need, static_cast<int>(band.width) + gap);
  }
  int tallest = 0;
  for (const Band& band : state.bands) {
    if (!Hidden(band)) tallest = std::max(tallest, BandHeight(band));
  }
  int top = 0;
  for (std::vector<Band*>& row : rows) {
    int height = tallest;
    if (style & RBS_VARHEIGHT) {
      height = 0;
      for (const Band* band : row) height = std::max(height, BandHeight(*band));
    }
    FitRow(row, static_cast<int>(client.right));
    for (Band* band : row) {
      band->rect.top = top;
      band->rect.bottom = top + height;
    }
    top += height + ((style & RBS_BANDBORDERS) ? kRowGap : 0);
  }
  if (!rows.empty() && (style & RBS_BANDBORDERS)) top -= kRowGap;
  for (const Band& band : state.bands) PlaceChild(band);
  state.rows = static_cast<int>(rows.size());
  InvalidateRect(hwnd, nullptr, TRUE);
  if (top == state.bar_height) return;
  state.bar_height = top;
  if (!(style & CCS_NORESIZE)) {
    RECT parent{};
    GetClientRect(GetParent(hwnd), &parent);
    const bool align = !(style & CCS_NOPARENTALIGN);
    SetWindowPos(hwnd, nullptr, 0, 0, align ? parent.right : client.right, top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (align ? 0 : SWP_NOMOVE));
  }
  NotifyParentOf(hwnd, RBN_HEIGHTCHANGE);
}

// ---- Painting ----

void PaintGripper(HDC dc, const RECT& band) {
  const RECT line{band.left + 3, band.top + 2, band.left + 6, band.bottom - 2};
  RECT edge = line;
  DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
}

void PaintRebar(HWND hwnd, const RebarState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillSysColor(dc, client, COLOR_BTNFACE);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const bool borders = (WindowStyle(hwnd) & RBS_BANDBORDERS) != 0;
  for (const Band& band : state.bands) {
    if (Hidden(band)) continue;
    if (band.back != CLR_DEFAULT) FillColor(dc, band.rect, band.back);
    if (ShowsGripper(state, band)) PaintGripper(dc, band.rect);
    if (!band.text.empty()) {
      RECT text{band.rect.left + (ShowsGripper(state, band) ? kGripperWidth : 0), band.rect.top,
                band.rect.left + band.header, band.rect.bottom};
      DrawControlText(dc, band.text, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, false);
    }
    if (borders) {
      RECT edge{band.rect.right - kBandGap, band.rect.top, band.rect.right, band.rect.bottom};
      DrawEdge(dc, &edge, EDGE_ETCHED, BF_LEFT);
      RECT below{band.rect.left, band.rect.bottom, band.rect.right, band.rect.bottom + kRowGap};
      DrawEdge(dc, &below, EDGE_ETCHED, BF_TOP);
    }
  }
}

// ---- Bands ----

bool IsBand(const RebarState& state, WPARAM index) { return index < state.bands.size(); }

void ApplyInfo(HWND hwnd, Band& band, const REBARBANDINFOW& info) {
  if (info.fMask & RBBIM_STYLE) band.style = info.fStyle;
  if (info.fMask & RBBIM_COLORS) {
    band.fore = info.clrFore;
    band.back = info.clrBack;
  }
  if ((info.fMask & RBBIM_TEXT)) band.text = info.lpText ? info.lpText : L"";
  if (info.fMask & RBBIM_CHILD) {
    if (IsWindow(band.child) && band.child != info.hwndChild) ShowWindow(band.child, SW_HIDE);
    band.child = info.hwndChild;
    if (IsWindow(band.child)) SetParent(band.child, hwnd);
  }
  if (info.fMask & RBBIM_CHILDSIZE) {
    band.min_child_width = info.cxMinChild;
    band.min_child_height = info.cyMinChild;
  }
  if (info.fMask & RBBIM_SIZE) band.width = info.cx;
  if (info.fMask & RBBIM_ID) band.id = info.wID;
  if (info.fMask & RBBIM_IDEALSIZE) band.ideal = info.cxIdeal;
  if (info.fMask & RBBIM_LPARAM) band.param = info.lParam;
}

const REBARBANDINFOW* CheckedInfo(LPARAM lParam) {
  const auto* info = reinterpret_cast<const REBARBANDINFOW*>(lParam);
  return info && info->cbSize >= kSmallestRecord ? info : nullptr;
}

LRESULT InsertBand(HWND hwnd, RebarState& state, WPARAM at, LPARAM lParam) {
  const REBARBANDINFOW* info = CheckedInfo(lParam);
  if (!info) return FALSE;
  const auto index = static_cast<INT>(at);
  const size_t position = index < 0 ? state.bands.size() : std::min<size_t>(static_cast<size_t>(index), state.bands.size());
  Band band;
  ApplyInfo(hwnd, band, *info);
  state.bands.insert(state.bands.begin() + static_cast<ptrdiff_t>(position), std::move(band));
  Layout(hwnd, state);
  return TRUE;
}

LRESULT SetBandInfo(HWND hwnd, RebarState& state, WPARAM index, LPARAM lParam) {
  const REBARBANDINFOW* info = CheckedInfo(lParam);
  if (!info || !IsBand(state, index)) return FALSE;
  ApplyInfo(hwnd, state.bands[index], *info);
  Layout(hwnd, state);
  return TRUE;
}

LRESULT GetBandInfo(const RebarState& state, WPARAM index, LPARAM lParam) {
  auto* info = reinterpret_cast<REBARBANDINFOW*>(lParam);
  if (!info || info->cbSize < kSmallestRecord || !IsBand(state, index)) return FALSE;
  const Band& band = state.bands[index];
  if (info->fMask & RBBIM_STYLE) info->fStyle = band.style;
  if (info->fMask & RBBIM_COLORS) {
    info->clrFore = band.fore;
    info->clrBack = band.back;
  }
  if ((info->fMask & RBBIM_TEXT) && info->lpText && info->cch > 0) {
    const size_t count = std::min<size_t>(band.text.size(), info->cch - 1);
    band.text.copy(info->lpText, count);
    info->lpText[count] = L'\0';
  }
  if (info->fMask & RBBIM_CHILD) info->hwndChild = band.child;
  if (info->fMask & RBBIM_CHILDSIZE) {
    info->cxMinChild = band.min_child_width;
    info->cyMinChild = band.min_child_height;
  }
  if (info->fMask & RBBIM_SIZE) info->cx = band.width;
  if (info->fMask & RBBIM_ID) info->wID = band.id;
  if (info->fMask & RBBIM_IDEALSIZE) info->cxIdeal = band.ideal;
  if (info->fMask & RBBIM_LPARAM) info->lParam = band.param;
  if (info->fMask & RBBIM_HEADERSIZE) info->cxHeader = static_cast<UINT>(band.header);
  return TRUE;
}

LRESULT MoveBand(HWND hwnd, RebarState& state, WPARAM from, LPARAM to) {
  if (!IsBand(state, from) || !IsBand(state, static_cast<WPARAM>(to))) return FALSE;
  Band band = std::move(state.bands[from]);
  state.bands.erase(state.bands.begin() + static_cast<ptrdiff_t>(from));
  state.bands.insert(state.bands.begin() + to, std::move(band));
  Layout(hwnd, state);
  return TRUE;
}

LRESULT ShowBand(HWND hwnd, RebarState& state, WPARAM index, bool show) {
  if (!IsBand(state, index)) return FALSE;
  Band& band = state.bands[index];
  band.style = show ? (band.style & ~RBBS_HIDDEN) : (band.style | RBBS_HIDDEN);
  Layout(hwnd, state);
  return TRUE;
}

// The band takes the widest it can in its row: the others keep only their minimum.
LRESULT MaximizeBand(HWND hwnd, RebarState& state, WPARAM index) {
  if (!IsBand(state, index) || Hidden(state.bands[index])) return 0;
  Band& target = state.bands[index];
  int others = 0;
  for (const Band& band : state.bands) {
    if (&band != &target && !Hidden(band) && band.rect.top == target.rect.top) others += MinimumWidth(band);
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  for (Band& band : state.bands) {
    if (&band != &target && !Hidden(band) && band.rect.top == target.rect.top) band.width = static_cast<UINT>(MinimumWidth(band));
  }
  target.width = static_cast<UINT>(std::max(MinimumWidth(target), static_cast<int>(client.right) - others));
  Layout(hwnd, state);
  return 0;
}

LRESULT DeleteBand(HWND hwnd, RebarState& state, WPARAM index) {
  if (!IsBand(state, index)) return FALSE;
  if (IsWindow(state.bands[index].child)) ShowWindow(state.bands[index].child, SW_HIDE);
  state.bands.erase(state.bands.begin() + static_cast<ptrdiff_t>(index));
  Layout(hwnd, state);
  return TRUE;
}

RBHITTESTINFO HitTest(const RebarState& state, POINT point) {
  RBHITTESTINFO hit{point, RBHT_NOWHERE, -1};
  for (size_t i = 0; i < state.bands.size(); ++i) {
    const Band& band = state.bands[i];
    if (Hidden(band) || !PtInRect(&band.rect, point)) continue;
    hit.iBand = static_cast<int>(i);
    const bool gripper = ShowsGripper(state, band) && point.x < band.rect.left + kGripperWidth;
    hit.flags = gripper ? RBHT_GRABBER : (point.x < band.rect.left + band.header ? RBHT_CAPTION : RBHT_CLIENT);
  }
  return hit;
}

LRESULT IdToIndex(const RebarState& state, WPARAM id) {
  for (size_t i = 0; i < state.bands.size(); ++i) {
    if (state.bands[i].id == id) return static_cast<LRESULT>(i);
  }
  return -1;
}

LRESULT BandBorders(HWND hwnd, const RebarState& state, WPARAM index, LPARAM lParam) {
  auto* borders = reinterpret_cast<RECT*>(lParam);
  if (!borders || !IsBand(state, index)) return 0;
  const Band& band = state.bands[index];
  const bool lines = (WindowStyle(hwnd) & RBS_BANDBORDERS) != 0;
  const int edge = (band.style & RBBS_CHILDEDGE) ? kChildEdge : 0;
  *borders = RECT{band.header, edge, lines ? kBandGap : 0, edge};
  return 0;
}

// ---- Mouse ----

// Dragging a gripper sideways moves the band's left edge: the band before it in the same
// row grows or shrinks by as much, neither below its minimum.
void DragGripper(HWND hwnd, RebarState& state, int x) {
  const auto index = static_cast<size_t>(state.dragging);
  Band& band = state.bands[index];
  Band* before = nullptr;
  for (size_t i = index; i-- > 0;) {
    if (!Hidden(state.bands[i]) && state.bands[i].rect.top == band.rect.top) {
      before = &state.bands[i];
      break;
    }
  }
  if (!before) return;
  const int before_width = before->rect.right - before->rect.left;
  const int band_width = band.rect.right - band.rect.left;
  int delta = x - state.drag_x;
  delta = std::clamp(delta, MinimumWidth(*before) - before_width, band_width - MinimumWidth(band));
  if (delta == 0) return;
  state.drag_x += delta;
  before->width = static_cast<UINT>(before_width + delta);
  band.width = static_cast<UINT>(band_width - delta);
  Layout(hwnd, state);
}

void OnButtonDown(HWND hwnd, RebarState& state, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const RBHITTESTINFO hit = HitTest(state, point);
  if (hit.flags != RBHT_GRABBER) return;
  state.dragging = hit.iBand;
  state.drag_x = point.x;
  SetCapture(hwnd);
}

LRESULT OnRebarMessage(HWND hwnd, RebarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case RB_INSERTBANDW:
      return InsertBand(hwnd, state, wParam, lParam);
    case RB_DELETEBAND:
      return DeleteBand(hwnd, state, wParam);
    case RB_SETBANDINFOW:
      return SetBandInfo(hwnd, state, wParam, lParam);
    case RB_GETBANDINFOW:
      return GetBandInfo(state, wParam, lParam);
    case RB_GETBANDCOUNT:
      return std::ssize(state.bands);
    case RB_GETROWCOUNT:
      return state.rows;
    case RB_IDTOINDEX:
      return IdToIndex(state, wParam);
    case RB_MOVEBAND:
      return MoveBand(hwnd, state, wParam, lParam);
    case RB_SHOWBAND:
      return ShowBand(hwnd, state, wParam, lParam != 0);
    case RB_MAXIMIZEBAND:
      return MaximizeBand(hwnd, state, wParam);
    case RB_GETBARHEIGHT:
      return state.bar_height;
    case RB_GETRECT:
      if (!IsBand(state, wParam) || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = state.bands[wParam].rect;
      return TRUE;
    case RB_GETBANDBORDERS:
      return BandBorders(hwnd, state, wParam, lParam);
    case RB_HITTEST: {
      auto* hit = reinterpret_cast<RBHITTESTINFO*>(lParam);
      if (!hit) return -1;
      *hit = HitTest(state, hit->pt);
      return hit->iBand;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleRebar(HWND hwnd, RebarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SIZE:
      Layout(hwnd, state);
      return 0;
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintRebar(hwnd, state, dc); });
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
      // The children's messages go on to the rebar's parent.
      return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_LBUTTONDOWN:
      OnButtonDown(hwnd, state, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (state.dragging >= 0 && IsBand(state, static_cast<WPARAM>(state.dragging))) {
        DragGripper(hwnd, state, GET_X_LPARAM(lParam));
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (state.dragging >= 0 && GetCapture() == hwnd && message == WM_LBUTTONUP) ReleaseCapture();
      state.dragging = -1;
      return 0;
    case WM_SETCURSOR: {
      POINT point{};
      GetCursorPos(&point);
      ScreenToClient(hwnd, &point);
      if (HitTest(state, point).flags != RBHT_GRABBER) return DefWindowProcW(hwnd, message, wParam, lParam);
      SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
      return TRUE;
    }
    default:
      return OnRebarMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterRebarClass() {
  return RegisterControlClass(REBARCLASSNAMEW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<RebarState, &HandleRebar>);
}

}  // namespace kp::ui
