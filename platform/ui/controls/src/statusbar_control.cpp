// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar: a row of parts given by their right edges (-1 runs to the bar's end),
// each with a text shown in a sunken frame (raised with SBT_POPOUT, none with
// SBT_NOBORDERS), or in simple mode one part across the bar with a text of its own. Texts
// are kept for every part number, also while fewer parts are shown. The bar keeps itself
// along its parent's bottom edge when it is created and whenever it receives WM_SIZE
// (the parent forwards its own), unless CCS_NOPARENTALIGN or CCS_NORESIZE; with
// SBARS_SIZEGRIP it shows a size grip that resizes the parent.
#include "platform/ui/statusbar.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/common_control_classes.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// Limits SetParts and sizes the text array, so an index that is valid in edges is valid in texts
// too.
constexpr size_t kMaxParts = 256;
constexpr int kVerticalBorder = 2;
constexpr int kPartGap = 2;
constexpr int kTextInset = 3;

struct PartText {
  std::wstring text;
  UINT flags = 0;  // SBT_
};

// State kept for each status bar. The edges vector is never empty: it starts with one part running
// to the bar's end, and SetParts refuses a count of 0. Parts and the simple text are stored
// separately, so switching simple mode on and off loses neither.
struct StatusBarState {
  CaptionBasics basics;
  std::vector<int> edges{-1};
  std::array<PartText, kMaxParts> texts;
  PartText simple_text;
  bool simple = false;
  int min_height = 0;
  bool positioning = false;  // while the bar moves itself (its own WM_SIZE follows)
};

// The minimum height applies to the text, before borders are added. A font 16 high with no minimum
// gives 16 + 4 + 2 = 22; a minimum of 20 gives 26.
int BarHeight(HWND hwnd, const StatusBarState& state) {
  return std::max(state.min_height, FontHeightOf(hwnd, state.basics.DrawingFont())) + 2 * kVerticalBorder + 2;
}

// Along the parent's bottom edge, as wide as the parent (height only with CCS_NOPARENTALIGN).
void Reposition(HWND hwnd, StatusBarState& state) {
  const DWORD style = WindowStyle(hwnd);
  const HWND parent = GetParent(hwnd);
  // SetWindowPos sends WM_SIZE to the bar while Reposition is still running, and HandleStatusBar
  // answers that by calling Reposition again. The flag stops this recursion.
  if ((style & CCS_NORESIZE) || !parent || state.positioning) return;
  const int height = BarHeight(hwnd, state);
  state.positioning = true;
  if (style & CCS_NOPARENTALIGN) {
    RECT own{};
    GetWindowRect(hwnd, &own);
    // The window rectangle is in screen coordinates, so only its width is used; SWP_NOMOVE leaves
    // the position alone.
    SetWindowPos(hwnd, nullptr, 0, 0, own.right - own.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RECT area{};
    GetClientRect(parent, &area);
    SetWindowPos(hwnd, nullptr, 0, area.bottom - height, area.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  state.positioning = false;
}

// A maximized top-level window cannot be resized by its corner, so the grip disappears while it is
// zoomed. Painting, part layout and hit testing all ask here and therefore agree.
bool HasGrip(HWND hwnd) {
  return (WindowStyle(hwnd) & SBARS_SIZEGRIP) && !IsZoomed(GetAncestor(hwnd, GA_ROOT));
}

// A square in the bottom right corner, in client coordinates, with sides as long as a vertical
// scroll bar is wide.
RECT GripRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int size = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{client.right - size, client.bottom - size, client.right, client.bottom};
}

// The rectangle of part `part` (SB_SIMPLEID in simple mode).
RECT PartRect(HWND hwnd, const StatusBarState& state, size_t part) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // A part that runs to the end stops at the grip, so its text is not covered. Parts with an
  // explicit edge are not shortened.
  const int right_end = HasGrip(hwnd) ? GripRect(hwnd).left : client.right;
  if (state.simple) return RECT{0, kVerticalBorder, right_end, client.bottom};
  const int left = part == 0 ? 0 : state.edges[part - 1] + kPartGap;
  const int edge = state.edges[part];
  return RECT{left, kVerticalBorder, edge < 0 ? right_end : edge, client.bottom};
}

void PaintPart(HWND hwnd, HDC dc, const PartText& part, RECT rect) {
  // Edges come from the caller unchecked, so a part can be empty or reversed; such a part is
  // skipped.
  if (rect.right <= rect.left) return;
  if (!(part.flags & SBT_NOBORDERS)) {
    // BF_ADJUST moves the rectangle inside the frame, and the text inset is then counted from
    // there.
    DrawEdge(dc, &rect, (part.flags & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  rect.left += kTextInset;
  rect.right -= kTextInset;
  DrawControlText(dc, part.text, rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
                  !IsWindowEnabled(hwnd));
}

void PaintStatusBar(HWND hwnd, const StatusBarState& state, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // Fills the whole client area first, which is why the InvalidateRect calls in this control can
  // pass FALSE and skip erasing.
  FillSysColor(dc, client, COLOR_BTNFACE);
  const ScopedSelect font(dc, state.basics.DrawingFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (state.simple) {
    PaintPart(hwnd, dc, state.simple_text, PartRect(hwnd, state, SB_SIMPLEID));
  } else {
    for (size_t part = 0; part < state.edges.size(); ++part) {
      PaintPart(hwnd, dc, state.texts[part], PartRect(hwnd, state, part));
    }
  }
  if (HasGrip(hwnd)) {
    RECT grip = GripRect(hwnd);
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

// ---- Messages ----

PartText* TextOf(StatusBarState& state, WPARAM part) {
  if ((part & 0xFF) == SB_SIMPLEID) return &state.simple_text;
  return part < kMaxParts ? &state.texts[part] : nullptr;
}

// The low byte of wParam is the part and the next byte holds the SBT_ flags: 0x0201 sets part 1
// with SBT_POPOUT (0x0200). A null text empties the part.
LRESULT SetText(HWND hwnd, StatusBarState& state, WPARAM wParam, LPARAM lParam) {
  PartText* part = TextOf(state, wParam & 0xFF);
  if (!part) return FALSE;
  part->text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
  part->flags = static_cast<UINT>(wParam & 0xFF00);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

// Packs the length in the low word and the flags in the high word. Five characters with SBT_POPOUT
// give 0x02000005; lengths above 0xFFFF are reported as 0xFFFF.
LRESULT TextAnswer(const PartText& part) {
  return MAKELONG(static_cast<WORD>(std::min<size_t>(part.text.size(), 0xFFFF)), static_cast<WORD>(part.flags));
}

// SB_GETTEXTW has no buffer size: the caller sizes the buffer from SB_GETTEXTLENGTHW.
LRESULT GetText(StatusBarState& state, WPARAM wParam, LPARAM lParam) {
  const PartText* part = TextOf(state, wParam);
  if (!part) return 0;
  if (lParam) {
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    // std::wstring::copy writes no terminator, so it is added separately; the buffer needs room
    // for the length plus one.
    part->text.copy(buffer, part->text.size());
    buffer[part->text.size()] = L'\0';
  }
  return TextAnswer(*part);
}

// Replaces all edges at once and leaves the texts alone. On a bad count or a null array the old
// parts stay.
LRESULT SetParts(HWND hwnd, StatusBarState& state, WPARAM count, LPARAM lParam) {
  if (count == 0 || count > kMaxParts || !lParam) return FALSE;
  const auto* edges = reinterpret_cast<const int*>(lParam);
  state.edges.assign(edges, edges + count);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

// Copies no more edges than the caller has room for but answers the full number of parts, so a
// call with a null pointer just asks for the count.
LRESULT GetParts(const StatusBarState& state, WPARAM count, LPARAM lParam) {
  if (lParam) {
    std::copy_n(state.edges.begin(), std::min<size_t>(count, state.edges.size()), reinterpret_cast<int*>(lParam));
  }
  return std::ssize(state.edges);
}

LRESULT GetRect(HWND hwnd, const StatusBarState& state, WPARAM part, LPARAM lParam) {
  // Simple mode accepts any part number, because PartRect then gives the one rectangle across the
  // bar.
  if (!lParam || (!state.simple && part >= state.edges.size())) return FALSE;
  *reinterpret_cast<RECT*>(lParam) = PartRect(hwnd, state, part);
  return TRUE;
}

// Writes three ints: the horizontal border, the vertical border and the gap between parts. They
// are the values PartRect lays out with.
LRESULT GetBorders(LPARAM lParam) {
  if (!lParam) return FALSE;
  auto* borders = reinterpret_cast<int*>(lParam);
  borders[0] = 0;
  borders[1] = kVerticalBorder;
  borders[2] = kPartGap;
  return TRUE;
}

LRESULT HitTest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT hit = DefWindowProcW(hwnd, message, wParam, lParam);
  if (hit != HTCLIENT || !HasGrip(hwnd)) return hit;
  // WM_NCHITTEST carries screen coordinates and GripRect is in client coordinates, so the point is
  // converted first.
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(hwnd, &point);
  const RECT grip = GripRect(hwnd);
  // Over the grip the bar reports a bottom right sizing corner instead of client area.
  return PtInRect(&grip, point) ? HTBOTTOMRIGHT : hit;
}

LRESULT OnStatusMessage(HWND hwnd, StatusBarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case SB_SETTEXTW:
      return SetText(hwnd, state, wParam, lParam);
    case SB_GETTEXTW:
      return GetText(state, wParam, lParam);
    case SB_GETTEXTLENGTHW: {
      const PartText* part = TextOf(state, wParam);
      return part ? TextAnswer(*part) : 0;
    }
    case SB_SETPARTS:
      return SetParts(hwnd, state, wParam, lParam);
    case SB_GETPARTS:
      return GetParts(state, wParam, lParam);
    case SB_GETRECT:
      return GetRect(hwnd, state, wParam, lParam);
    case SB_GETBORDERS:
      return GetBorders(lParam);
    case SB_SETMINHEIGHT:
      // Only stored here: the bar takes the new height at the next Reposition, which WM_SIZE
      // triggers.
      state.min_height = static_cast<int>(wParam);
      return 0;
    case SB_SIMPLE:
      state.simple = wParam != 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SB_ISSIMPLE:
      return state.simple ? TRUE : FALSE;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleStatusBar(HWND hwnd, StatusBarState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // WM_CREATE is kept out of this early return, since a true result would skip the creation work
  // below. Its case calls the shared handling itself and then carries on.
  if (message != WM_CREATE && HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result)) {
    return result;
  }
  switch (message) {
    case WM_CREATE: {
      HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &result);
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The window name given at creation becomes the text of part 0. IS_INTRESOURCE guards
      // against a resource number in the pointer, which must not be read as a string.
      if (create->lpszName && !IS_INTRESOURCE(create->lpszName)) state.texts[0].text = create->lpszName;
      // Comes after the caption handling because the height depends on the font in state.basics.
      Reposition(hwnd, state);
      return 0;
    }
    case WM_SIZE:
      Reposition(hwnd, state);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT:
      // The window text and part 0 are kept in step: wParam 0 selects part 0 and clears its flags,
      // then DefWindowProcW stores the text for the window as well.
      SetText(hwnd, state, 0, lParam);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintStatusBar(hwnd, state, dc); });
      return 0;
    case WM_NCHITTEST:
      return HitTest(hwnd, message, wParam, lParam);
    default:
      return OnStatusMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterStatusBarClass() {
  // The redraw styles repaint the whole bar on resizing, as the last part and the grip move with
  // the right edge.
  return RegisterControlClass(STATUSCLASSNAMEW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<StatusBarState, &HandleStatusBar>);
}

}  // namespace kp::ui
