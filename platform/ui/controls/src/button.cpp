// SPDX-License-Identifier: GPL-3.0-or-later
// The "Button" control: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons. A click is a press and a release inside the button (mouse) or a
// Space key press and release while it has the focus; only then do automatic buttons change
// their check state and the parent get BN_CLICKED. State changes are drawn at once through
// a window DC, as Windows buttons do, so owner-drawn buttons see ODA_SELECT and ODA_FOCUS.
#include "platform/ui/button.h"

#include <algorithm>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/button_class.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// Names the input that began the press in progress, since only that input may complete it: a
// button release counts after kMouse, a Space release after kKeyboard. kNone means no press is
// under way, so a stray release is ignored.
enum class Tracking { kNone, kMouse, kKeyboard };

// The state kept for one button window. `pushed` is only the drawn look and can change while
// `tracking` stays: dragging out of a held button clears `pushed`, yet the press goes on and can
// still end in a click.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  Tracking tracking = Tracking::kNone;
  // Set by BM_SETIMAGE and handed back when replaced. The message handlers here never delete it,
  // so the handle must stay valid while it is set.
  HANDLE image = nullptr;
  UINT image_type = IMAGE_BITMAP;
  CaptionBasics basics;
};

// The side of an area that a caption keeps to, along one axis.
enum class Align { kStart, kCenter, kEnd };

constexpr int kGlyphSize = 13;  // check box square and radio circle
constexpr int kGlyphGap = 4;    // between the glyph and the caption
constexpr int kFocusInset = 3;  // focus rectangle inside a push button's edges

DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }

// The plain and the automatic types look the same and answer the same messages; they part only in
// Click, where the plain ones leave the check state to the parent.
bool IsCheckBox(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD type) { return type == BS_3STATE || type == BS_AUTO3STATE; }
bool HasCheckState(DWORD type) { return IsCheckBox(type) || IsRadio(type); }

// Radio, user and owner-drawn buttons always report double clicks; others with BS_NOTIFY.
bool ReportsDoubleClick(DWORD style) {
  const DWORD type = TypeOf(style);
  return IsRadio(type) || type == BS_USERBUTTON || type == BS_OWNERDRAW || (style & BS_NOTIFY);
}

// The dialog manager reads these codes to find the default button and the radio buttons.
// UncheckGroup relies on them too: it unchecks only siblings that report DLGC_RADIOBUTTON, so both
// radio types must answer it.
UINT DialogCode(DWORD type) {
  switch (type) {
    case BS_PUSHBUTTON:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
  }
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so it serves as the mask as well as a case. With
// neither bit set the caller's fallback holds, which differs by type: centre for push buttons,
// start for check boxes.
Align HorizontalAlign(DWORD style, Align fallback) {
  switch (style & BS_CENTER) {
    case BS_LEFT:
      return Align::kStart;
    case BS_RIGHT:
      return Align::kEnd;
    case BS_CENTER:
      return Align::kCenter;
    default:
      return fallback;
  }
}

// The vertical counterpart: BS_VCENTER is both BS_TOP and BS_BOTTOM, and neither bit means the
// fallback.
Align VerticalAlign(DWORD style, Align fallback) {
  switch (style & BS_VCENTER) {
    case BS_TOP:
      return Align::kStart;
    case BS_BOTTOM:
      return Align::kEnd;
    case BS_VCENTER:
      return Align::kCenter;
    default:
      return fallback;
  }
}

// Where something `size` long starts in `space` that begins at `start` and is `length` long.
int AlignedStart(Align align, int start, int length, int size) {
  switch (align) {
    case Align::kStart:
      return start;
    case Align::kEnd:
      return start + length - size;
    case Align::kCenter:
      break;
  }
  // For a 13 pixel glyph in a height of 20 this gives start + 3, the odd pixel going below. A size
  // larger than the length gives a start before the area: size 20 in 10 starts at -5.
  return start + (length - size) / 2;
}

RECT PlaceInside(const RECT& area, SIZE size, Align horizontal, Align vertical) {
  const int x = AlignedStart(horizontal, area.left, area.right - area.left, size.cx);
  const int y = AlignedStart(vertical, area.top, area.bottom - area.top, size.cy);
  return RECT{x, y, x + size.cx, y + size.cy};
}

UINT TextAlignFlag(Align horizontal) {
  switch (horizontal) {
    case Align::kStart:
      return DT_LEFT;
    case Align::kEnd:
      return DT_RIGHT;
    case Align::kCenter:
      break;
  }
  return DT_CENTER;
}

// The image's kind must match the style: an icon set on a button without BS_ICON is kept in the
// state but not drawn, and the button shows its text.
bool ShowsImage(const ButtonState& state, DWORD style) {
  if (!state.image) return false;
  return state.image_type == IMAGE_ICON ? (style & BS_ICON) != 0 : (style & BS_BITMAP) != 0;
}

// Draws the caption (the image of a BS_BITMAP / BS_ICON button, else its text) aligned in
// `area` and answers the rectangle it takes.
RECT DrawCaption(HWND hwnd, const ButtonState& state, HDC dc, const RECT& area, Align horizontal, Align vertical) {
  const DWORD style = WindowStyle(hwnd);
  // The style's alignment bits win over the alignment the caller passes, which is only the default
  // for that type of button.
  horizontal = HorizontalAlign(style, horizontal);
  vertical = VerticalAlign(style, vertical);
  if (ShowsImage(state, style)) {
    const RECT placed = PlaceInside(area, ImageSize(state.image, state.image_type), horizontal, vertical);
    DrawImage(dc, state.image, state.image_type, placed.left, placed.top);
    return placed;
  }
  const std::wstring text = ControlText(hwnd);
  // Without text the answer is an empty rectangle at the aligned place, so callers still get a
  // position for the focus rectangle.
  if (text.empty()) return PlaceInside(area, SIZE{0, 0}, horizontal, vertical);
  const UINT flags = state.basics.cues.PrefixFlags() | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
  RECT measured = area;
  // DT_CALCRECT only measures: it resizes `measured` and draws nothing. The same prefix and
  // line-break flags are used for the drawing below, as otherwise the text would not fit the
  // measured size.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, flags | DT_CALCRECT);
  // Text larger than the area is cut to it, so the placed rectangle stays inside and centring
  // never gives a start before the area.
  const SIZE size{std::min(measured.right - measured.left, area.right - area.left),
                  std::min(measured.bottom - measured.top, area.bottom - area.top)};
  const RECT placed = PlaceInside(area, size, horizontal, vertical);
  DrawControlText(dc, text, placed, flags | TextAlignFlag(horizontal), !IsWindowEnabled(hwnd));
  return placed;
}

// Takes the rectangle to surround and draws one pixel outside it, so the caller's content is not
// overdrawn.
void DrawFocusAround(HDC dc, const ButtonState& state, RECT rect) {
  if (!state.focused || state.basics.cues.HideFocus()) return;
  InflateRect(&rect, 1, 1);
  DrawControlFocus(dc, rect);
}

void PaintPushButton(HWND hwnd, const ButtonState& state, HDC dc, const RECT& client) {
  const DWORD style = WindowStyle(hwnd);
  FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN));
  ButtonFace face;
  // A push-like check box or radio button has no glyph; it shows its check by staying down, and
  // the indeterminate state looks the same as checked.
  face.pushed = state.pushed || ((style & BS_PUSHLIKE) && state.check != BST_UNCHECKED);
  face.default_button = TypeOf(style) == BS_DEFPUSHBUTTON;
  face.flat = (style & BS_FLAT) != 0;
  const RECT inside = DrawButtonFace(dc, client, face);
  // Set after the WM_CTLCOLORBTN request, so it replaces a text colour the parent selected into
  // the DC while answering.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawCaption(hwnd, state, dc, inside, Align::kCenter, Align::kCenter);
  RECT focus = client;
  // DrawFocusAround grows the rectangle by one, so it is shrunk by 4 here to end up kFocusInset, 3
  // pixels, inside the edges.
  InflateRect(&focus, -kFocusInset - 1, -kFocusInset - 1);
  DrawFocusAround(dc, state, focus);
}

void PaintCheckButton(HWND hwnd, const ButtonState& state, HDC dc, const RECT& client) {
  const DWORD style = WindowStyle(hwnd);
  FillRect(dc, &client, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  const bool text_left = (style & BS_LEFTTEXT) != 0;
  RECT column = client;
  // With BS_LEFTTEXT the glyph takes the right end. In a client 100 wide the box spans 87 to 100
  // and the text area 0 to 83; without the style the box spans 0 to 13 and the text starts at 17.
  if (text_left) column.left = client.right - kGlyphSize;
  const RECT box =
      PlaceInside(column, SIZE{kGlyphSize, kGlyphSize}, Align::kStart, VerticalAlign(style, Align::kCenter));
  const bool disabled = !IsWindowEnabled(hwnd);
  if (IsRadio(TypeOf(style))) {
    DrawRadioGlyph(dc, box, state.check == BST_CHECKED, state.pushed, disabled);
  } else {
    DrawCheckGlyph(dc, box, state.check, state.pushed, disabled);
  }
  RECT text_area = client;
  if (text_left) {
    text_area.right = box.left - kGlyphGap;
  } else {
    text_area.left = box.right + kGlyphGap;
  }
  // The focus rectangle goes around the caption as it was placed, not around the glyph or the
  // whole client area, hence the use of DrawCaption's answer.
  DrawFocusAround(dc, state, DrawCaption(hwnd, state, dc, text_area, Align::kStart, Align::kCenter));
}

// An etched frame whose top edge runs through the middle of the caption, and the caption
// on the control colour. The inside is left to the parent's background.
void PaintGroupBox(HWND hwnd, const ButtonState& state, HDC dc, const RECT& client) {
  HBRUSH brush = ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  const std::wstring text = ControlText(hwnd);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT frame = client;
  // Half a text line down: with a height of 16 the frame starts at 8, level with the middle of a
  // caption drawn from the top. It is done for an empty caption too.
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  const UINT flags = DT_SINGLELINE | state.basics.cues.PrefixFlags();
  RECT measured = client;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, flags | DT_CALCRECT);
  RECT band = client;
  // Keeps the caption 8 pixels clear of each side, so that the frame's corners stay visible
  // whatever the alignment.
  InflateRect(&band, -2 * kGlyphGap, 0);
  const SIZE size{std::min(measured.right - measured.left, band.right - band.left), measured.bottom - measured.top};
  RECT placed = PlaceInside(band, size, HorizontalAlign(WindowStyle(hwnd), Align::kStart), Align::kStart);
  RECT backing = placed;
  InflateRect(&backing, 2, 0);
  // Must follow DrawEdge and precede the text: it wipes the piece of the top edge behind the
  // caption, with 2 pixels to spare on each side.
  FillRect(dc, &backing, brush);
  DrawControlText(dc, text, placed, flags, !IsWindowEnabled(hwnd));
}

// Leaves the drawing to the parent. The message is sent, not posted, because `item` lives on this
// stack and the DC is valid only during the call.
void PaintOwnerDraw(HWND hwnd, const ButtonState& state, HDC dc, const RECT& client, UINT action) {
  ControlColorBrush(hwnd, dc, WM_CTLCOLORBTN);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = action;
  item.itemState =
      (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) |
      (state.basics.cues.HideFocus() ? ODS_NOFOCUSRECT : 0) | ((state.basics.cues.hidden & UiCues::kHideAccel) ? ODS_NOACCEL : 0);
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = client;
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void PaintButton(HWND hwnd, const ButtonState& state, HDC dc, UINT action) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const DWORD style = WindowStyle(hwnd);
  const DWORD type = TypeOf(style);
  // The painters change the font and the colours of the DC; restoring to this saved level undoes
  // all of that before the DC goes back to its owner.
  const int saved = SaveDC(dc);
  SelectObject(dc, state.basics.DrawingFont());
  if (type == BS_OWNERDRAW) {
    PaintOwnerDraw(hwnd, state, dc, client, action);
  } else if (type == BS_GROUPBOX) {
    PaintGroupBox(hwnd, state, dc, client);
  } else if (HasCheckState(type) && !(style & BS_PUSHLIKE)) {
    PaintCheckButton(hwnd, state, dc, client);
  } else {
    PaintPushButton(hwnd, state, dc, client);
  }
  RestoreDC(dc, saved);
}

// Draws a change of state at once; `action` tells an owner-drawn button what changed.
void Repaint(HWND hwnd, const ButtonState& state, UINT action) {
  PaintNow(hwnd, [&](HDC dc) { PaintButton(hwnd, state, dc, action); });
}

void SetPushed(HWND hwnd, ButtonState& state, bool pushed) {
  // Mouse moves during a press call this again and again; without the check each one would redraw
  // the button and send an owner-drawn one another ODA_SELECT.
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  Repaint(hwnd, state, ODA_SELECT);
}

// BM_SETCHECK: radio buttons also take WS_TABSTOP when checked and lose it when unchecked,
// so that the dialog manager's Tab key lands on the checked button of a group.
void SetCheck(HWND hwnd, ButtonState& state, WPARAM value) {
  const DWORD style = WindowStyle(hwnd);
  const DWORD type = TypeOf(style);
  if (!HasCheckState(type)) return;
  UINT check = value == BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED;
  // Other types turn the value into checked: BM_SETCHECK with 2 gives indeterminate on a BS_3STATE
  // button but checked on a BS_CHECKBOX.
  if (value >= BST_INDETERMINATE && IsThreeState(type)) check = BST_INDETERMINATE;
  if (IsRadio(type)) {
    const DWORD tab = check == BST_CHECKED ? WS_TABSTOP : 0;
    // Comes before the test for an unchanged check state, so a radio button that is already
    // unchecked but still has WS_TABSTOP loses it.
    if ((style & WS_TABSTOP) != tab) SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~WS_TABSTOP) | tab);
  }
  if (state.check == check) return;
  state.check = check;
  Repaint(hwnd, state, ODA_DRAWENTIRE);
}

// The first window of the group that holds `hwnd`: the nearest earlier sibling (or itself)
// with WS_GROUP, else the first sibling.
HWND GroupStart(HWND hwnd) {
  HWND start = hwnd;
  while (!(WindowStyle(start) & WS_GROUP)) {
    HWND previous = GetWindow(start, GW_HWNDPREV);
    if (!previous) break;
    start = previous;
  }
  return start;
}

// Unchecks the other radio buttons of the group, which ends before the next sibling with
// WS_GROUP.
void UncheckGroup(HWND hwnd) {
  HWND start = GroupStart(hwnd);
  for (HWND sibling = start; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The start normally has WS_GROUP itself, so it is exempt; otherwise the loop would end at
    // once.
    if (sibling != start && (WindowStyle(sibling) & WS_GROUP)) break;
    if (sibling == hwnd) continue;
    // The siblings may be windows of other classes, so each is asked by message what it is, and
    // BM_SETCHECK goes only to those that call themselves radio buttons.
    if (SendMessageW(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// A completed click: automatic buttons change their state, then the parent hears of it.
// The parent may destroy the button, so nothing touches the state afterwards.
void Click(HWND hwnd, ButtonState& state) {
  switch (TypeOf(WindowStyle(hwnd))) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, state, state.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps unchecked (0), checked (1), indeterminate (2) and back to unchecked.
      SetCheck(hwnd, state, (state.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(hwnd, state, BST_CHECKED);
      // Done before BN_CLICKED, so a parent that reads the group in its handler finds just this
      // button checked.
      UncheckGroup(hwnd);
      break;
    default:
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

bool InsideClient(HWND hwnd, LPARAM lParam) {
  RECT client{};
  GetClientRect(hwnd, &client);
  // While the mouse is captured the point can lie left of or above the client area, so the
  // coordinates are read as signed. The right and bottom edges count as outside.
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

void BeginMouseTracking(HWND hwnd, ButtonState& state) {
  // The focus moves first: WM_SETFOCUS is handled inside this call, while no mouse press is
  // recorded yet, and the pressed look is drawn afterwards.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  SetCapture(hwnd);
  state.tracking = Tracking::kMouse;
  SetPushed(hwnd, state, true);
}

void EndMouseTracking(HWND hwnd, ButtonState& state, LPARAM lParam) {
  if (state.tracking != Tracking::kMouse) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED during the call; with kMouse
  // still set, that handler would treat the release as a cancelled press.
  state.tracking = Tracking::kNone;
  const bool inside = InsideClient(hwnd, lParam);
  ReleaseCapture();
  SetPushed(hwnd, state, false);
  // Comes last, with the button already drawn released, as the parent may destroy the window while
  // it handles the click.
  if (inside) Click(hwnd, state);
}

// Losing the focus or the capture ends a press without a click.
void CancelTracking(HWND hwnd, ButtonState& state) {
  // When another window has taken the capture, GetCapture no longer answers this one, and
  // releasing would take the capture away from its new owner.
  const bool had_capture = state.tracking == Tracking::kMouse && GetCapture() == hwnd;
  state.tracking = Tracking::kNone;
  if (had_capture) ReleaseCapture();
  SetPushed(hwnd, state, false);
}

LRESULT OnFocusChange(HWND hwnd, ButtonState& state, bool focused) {
  // Stored before the cancel below, whose redraw then already shows the new focus state. The
  // notification comes last, after all use of the state.
  state.focused = focused;
  if (!focused && state.tracking != Tracking::kNone) CancelTracking(hwnd, state);
  Repaint(hwnd, state, ODA_FOCUS);
  if (WindowStyle(hwnd) & BS_NOTIFY) NotifyParent(hwnd, focused ? BN_SETFOCUS : BN_KILLFOCUS);
  return 0;
}

LRESULT OnKey(HWND hwnd, ButtonState& state, UINT message, WPARAM key, LPARAM lParam) {
  if (key != VK_SPACE || TypeOf(WindowStyle(hwnd)) == BS_GROUPBOX) return DefWindowProcW(hwnd, message, key, lParam);
  if (message == WM_KEYDOWN) {
    // Swallows the key repeats of a held Space, and also a Space pressed during a mouse press,
    // which stays a mouse press.
    if (state.tracking != Tracking::kNone) return 0;
    state.tracking = Tracking::kKeyboard;
    SetPushed(hwnd, state, true);
    return 0;
  }
  // Ignores a Space release whose press was not begun here or was cancelled, such as one pressed
  // in another window before the focus came.
  if (state.tracking != Tracking::kKeyboard) return 0;
  state.tracking = Tracking::kNone;
  SetPushed(hwnd, state, false);
  Click(hwnd, state);
  return 0;
}

LRESULT OnMouse(HWND hwnd, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = WindowStyle(hwnd);
  if (TypeOf(style) == BS_GROUPBOX) return 0;
  switch (message) {
    case WM_LBUTTONDBLCLK:
      if (ReportsDoubleClick(style)) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        // No press is started, so the button release that follows finds no mouse tracking and
        // gives no BN_CLICKED.
        return 0;
      }
      // For the other buttons the second press of a double click is an ordinary press, so fast
      // clicking on a check box toggles it each time.
      BeginMouseTracking(hwnd, state);
      return 0;
    case WM_LBUTTONDOWN:
      BeginMouseTracking(hwnd, state);
      return 0;
    case WM_MOUSEMOVE:
      // Pops the button up when the held mouse leaves it and pushes it down again on return; the
      // capture keeps these moves coming from outside.
      if (state.tracking == Tracking::kMouse) SetPushed(hwnd, state, InsideClient(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      EndMouseTracking(hwnd, state, lParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Answers the previous handle, or 0 for an unsupported type, which changes nothing. The caller
// gets the old image back to dispose of.
LRESULT SetImage(HWND hwnd, ButtonState& state, WPARAM type, LPARAM image) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON) return 0;
  HANDLE previous = state.image;
  state.image = reinterpret_cast<HANDLE>(image);
  state.image_type = static_cast<UINT>(type);
  Repaint(hwnd, state, ODA_DRAWENTIRE);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT OnButtonMessage(HWND hwnd, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      // Asks the type anew because BM_SETSTYLE can change it while `check` keeps its value; a push
      // button answers unchecked whatever is stored.
      return HasCheckState(TypeOf(WindowStyle(hwnd))) ? state.check : BST_UNCHECKED;
    case BM_SETCHECK:
      SetCheck(hwnd, state, wParam);
      return 0;
    case BM_GETSTATE:
      return state.check | (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, state, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Only the low word, the button's own styles, is replaced; the WS_ bits above stay. Style
      // 0x50010003 with wParam 1 becomes 0x50010001.
      SetWindowLongPtrW(hwnd, GWL_STYLE, (WindowStyle(hwnd) & 0xFFFF0000u) | LOWORD(wParam));
      if (LOWORD(lParam)) Repaint(hwnd, state, ODA_DRAWENTIRE);
      return 0;
    case BM_CLICK:
      // As a mouse press and release at the button's top-left corner.
      if (!IsWindowEnabled(hwnd)) return 0;
      // Goes through the normal mouse path, so it also takes the focus and the capture. An lParam
      // of 0 is the point (0, 0), which counts as inside any client area that is not empty.
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETIMAGE:
      // Answers only when the kind asked for is the kind stored: asking for an icon while a bitmap
      // is set gives 0.
      return wParam == state.image_type ? reinterpret_cast<LRESULT>(state.image) : 0;
    case BM_SETIMAGE:
      return SetImage(hwnd, state, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleButton(HWND hwnd, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT basics_result = 0;
  // The shared caption handling gets each message first, and one it reports as handled goes no
  // further, so a case added below for such a message would not run.
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &basics_result)) return basics_result;
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintButton(hwnd, state, dc, ODA_DRAWENTIRE); });
      return 0;
    case WM_GETDLGCODE:
      return DialogCode(TypeOf(WindowStyle(hwnd)));
    case WM_NCHITTEST:
      // Lets the mouse through to the windows beneath, so controls that a group box surrounds can
      // be clicked.
      if (TypeOf(WindowStyle(hwnd)) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      // The default procedure stores the new text first; the repaint then reads it back from the
      // window.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      Repaint(hwnd, state, ODA_DRAWENTIRE);
      return result;
    }
    case WM_ENABLE:
      Repaint(hwnd, state, ODA_DRAWENTIRE);
      return 0;
    case WM_SETFOCUS:
      return OnFocusChange(hwnd, state, true);
    case WM_KILLFOCUS:
      return OnFocusChange(hwnd, state, false);
    case WM_CAPTURECHANGED:
      // lParam is the window that gains the capture. When it is this one, nothing is lost and the
      // press goes on.
      if (state.tracking == Tracking::kMouse && reinterpret_cast<HWND>(lParam) != hwnd) CancelTracking(hwnd, state);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      return OnKey(hwnd, state, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      return OnMouse(hwnd, state, message, wParam, lParam);
    default:
      return OnButtonMessage(hwnd, state, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterButtonClass() {
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all, which BN_DOUBLECLICKED needs. The two
  // redraw styles repaint the whole button on a size change, as captions and frames are placed
  // relative to the client area.
  return RegisterControlClass(WC_BUTTONW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<ButtonState, &HandleButton>);
}

}  // namespace kp::ui
