// SPDX-License-Identifier: GPL-3.0-or-later
// The "Static" control: text, filled rectangles and frames, etched lines, bitmaps and
// icons. It takes no input of its own: without SS_NOTIFY the mouse passes through it to
// the window below (HTTRANSPARENT); with SS_NOTIFY it reports clicks and enabling.
#include "platform/ui/static_control.h"

#include <string>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/static_control_class.h"
#include "platform/ui/dialog.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

// State kept for each static window; HandleStatic receives it with every message. The image handle
// comes from SetImage and is only stored here: this code neither copies nor frees it, so it must
// stay valid while it is set. The text is not kept here; PaintText reads it from the window.
struct StaticState {
  HANDLE image = nullptr;
  CaptionBasics basics;
};

// The types are numbers in the low style bits, not flags, so they have to be masked out and
// compared whole. SS_ICON (3), for example, has the bits of both SS_CENTER (1) and SS_RIGHT (2),
// and SS_LEFT is 0.
DWORD TypeOf(DWORD style) { return style & SS_TYPEMASK; }

bool IsTextType(DWORD type) {
  return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// The image kind a static of this type shows, or -1 for types without an image.
int ImageTypeOf(DWORD type) {
  if (type == SS_BITMAP) return static_cast<int>(IMAGE_BITMAP);
  if (type == SS_ICON) return static_cast<int>(IMAGE_ICON);
  // Zero cannot mean "no image", because IMAGE_BITMAP is itself 0.
  return -1;
}

// Builds the DrawText flags in layers: the type sets alignment and wrapping, then come the prefix
// handling and the modifier styles, which may take wrapping away again. SS_CENTER with
// SS_CENTERIMAGE starts with DT_CENTER and DT_WORDBREAK and ends with DT_CENTER, DT_SINGLELINE and
// DT_VCENTER.
UINT TextFormat(DWORD style, const UiCues& cues) {
  UINT format = DT_EXPANDTABS;
  switch (TypeOf(style)) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_LEFTNOWORDWRAP:
      break;
    case SS_SIMPLE:
      format |= DT_SINGLELINE;
      break;
    // SS_LEFT comes here: left aligned and wrapped at words.
    default:
      format |= DT_WORDBREAK;
      break;
  }
  // SS_NOPREFIX shows every ampersand as it is; otherwise the window's cue state decides how
  // prefixes are drawn.
  format |= (style & SS_NOPREFIX) ? DT_NOPREFIX : cues.PrefixFlags();
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE, so wrapping has to go when the
  // text is centred vertically.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  // Shortened text stays on one line: the ellipsis marks what did not fit.
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
      return (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS;
    case SS_PATHELLIPSIS:
      return (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS;
    case SS_WORDELLIPSIS:
      return (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_WORD_ELLIPSIS;
    default:
      return format;
  }
}

void PaintText(HWND hwnd, const StaticState& state, HDC dc, const RECT& area) {
  // The brush is fetched before the text is drawn because a parent answering WM_CTLCOLORSTATIC may
  // also set the text colours in this DC.
  FillRect(dc, &area, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  DrawControlText(dc, ControlText(hwnd), area, TextFormat(WindowStyle(hwnd), state.basics.cues),
                  !IsWindowEnabled(hwnd));
}

// Call this only for types where ImageTypeOf is not -1, as PaintStatic does; the cast to UINT
// relies on it.
void PaintImage(HWND hwnd, const StaticState& state, HDC dc, const RECT& area) {
  FillRect(dc, &area, ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  const UINT image_type = static_cast<UINT>(ImageTypeOf(TypeOf(WindowStyle(hwnd))));
  const SIZE size = ImageSize(state.image, image_type);
  int x = area.left;
  int y = area.top;
  if (WindowStyle(hwnd) & SS_CENTERIMAGE) {
    // With an area 100 wide and an image 32 wide the offset is 34. An image larger than the area
    // gets a negative offset, (20 - 32) / 2 = -6, so it is cut equally on both sides.
    x += (area.right - area.left - size.cx) / 2;
    y += (area.bottom - area.top - size.cy) / 2;
  }
  DrawImage(dc, state.image, image_type, x, y);
}

// The system colour of the filled and framed types, or -1 for the other types.
int ShapeColor(DWORD type) {
  switch (type) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
      return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
      return COLOR_BACKGROUND;
    case SS_WHITERECT:
    case SS_WHITEFRAME:
      return COLOR_WINDOW;
    default:
      return -1;
  }
}

// Draws only the shape itself and does not fill the background behind lines and frames. The etched
// types are finished in the switch; the others need a colour from ShapeColor, and a type without
// one draws nothing.
void PaintShape(DWORD type, HDC dc, RECT area) {
  switch (type) {
    case SS_ETCHEDHORZ:
      // A single edge gives the line: it runs along the top of the area, whatever the control's
      // height, and SS_ETCHEDVERT does the same along the left side.
      DrawEdge(dc, &area, EDGE_ETCHED, BF_TOP);
      return;
    case SS_ETCHEDVERT:
      DrawEdge(dc, &area, EDGE_ETCHED, BF_LEFT);
      return;
    case SS_ETCHEDFRAME:
      DrawEdge(dc, &area, EDGE_ETCHED, BF_RECT);
      return;
    default:
      break;
  }
  const int color = ShapeColor(type);
  if (color < 0) return;
  if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
    FillSysColor(dc, area, color);
  } else {
    FrameSysColor(dc, area, color);
  }
}

// Leaves the drawing to the parent. SendMessageW returns only after the parent has handled
// WM_DRAWITEM, so the structure can live on the stack and the DC is still valid while it is used.
void PaintOwnerDraw(HWND hwnd, HDC dc, const RECT& area) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
  item.hwndItem = hwnd;
  item.hDC = dc;
  item.rcItem = area;
  SendMessageW(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

// Picks one painter by type. Everything selected into the DC here, by a colour message or by an
// owner-draw parent is undone by RestoreDC at the end, so the painters need not clean up and must
// not return past it.
void PaintStatic(HWND hwnd, const StaticState& state, HDC dc) {
  RECT area{};
  GetClientRect(hwnd, &area);
  const DWORD style = WindowStyle(hwnd);
  const DWORD type = TypeOf(style);
  const int saved = SaveDC(dc);
  SelectObject(dc, state.basics.DrawingFont());
  // BF_ADJUST shrinks the area to the inside of the border, so the painters below do not draw over
  // it.
  if (style & SS_SUNKEN) DrawEdge(dc, &area, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (IsTextType(type)) {
    PaintText(hwnd, state, dc, area);
  } else if (ImageTypeOf(type) >= 0) {
    PaintImage(hwnd, state, dc, area);
  } else if (type == SS_OWNERDRAW) {
    PaintOwnerDraw(hwnd, dc, area);
  } else {
    PaintShape(type, dc, area);
  }
  RestoreDC(dc, saved);
}

// An image static takes the size of its image unless SS_CENTERIMAGE or SS_REALSIZECONTROL
// keep the control's own size.
void FitToImage(HWND hwnd, const StaticState& state, UINT image_type) {
  if (WindowStyle(hwnd) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  const SIZE size = ImageSize(state.image, image_type);
  // Without a usable size, for instance after the image was cleared, the control keeps the size it
  // has.
  if (size.cx <= 0 || size.cy <= 0) return;
  SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// STM_SETIMAGE / STM_SETICON: answers the previous image; an image of the wrong kind for
// the control's type is refused with 0.
LRESULT SetImage(HWND hwnd, StaticState& state, WPARAM image_type, LPARAM image) {
  if (ImageTypeOf(TypeOf(WindowStyle(hwnd))) != static_cast<int>(image_type)) return 0;
  // The old handle goes back to the caller, who can then release it. The new one is stored before
  // FitToImage, which measures state.image.
  HANDLE previous = state.image;
  state.image = reinterpret_cast<HANDLE>(image);
  FitToImage(hwnd, state, static_cast<UINT>(image_type));
  InvalidateRect(hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(previous);
}

// Uses the same kind test as SetImage: asking an icon static for its bitmap answers 0, just as an
// empty control does.
LRESULT GetImage(HWND hwnd, const StaticState& state, WPARAM image_type) {
  if (ImageTypeOf(TypeOf(WindowStyle(hwnd))) != static_cast<int>(image_type)) return 0;
  return reinterpret_cast<LRESULT>(state.image);
}

// Takes the messages HandleStatic does not handle itself. SS_NOTIFY is read from the style on each
// call, so a later style change takes effect at once.
LRESULT OnNotifyingMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool notify = (WindowStyle(hwnd) & SS_NOTIFY) != 0;
  switch (message) {
    case WM_NCHITTEST:
      return notify ? DefWindowProcW(hwnd, message, wParam, lParam) : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (notify) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (notify) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      // Repaints with or without SS_NOTIFY, since text and owner-drawn content look different when
      // disabled.
      InvalidateRect(hwnd, nullptr, TRUE);
      if (notify) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT HandleStatic(HWND hwnd, StaticState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT basics_result = 0;
  // The shared caption handling goes first and ends the message when it returns true; the cases
  // below see only what it leaves.
  if (HandleCaptionBasics(hwnd, state.basics, message, wParam, lParam, &basics_result)) return basics_result;
  switch (message) {
    case WM_PAINT:
      PaintClient(hwnd, [&](HDC dc) { PaintStatic(hwnd, state, dc); });
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
      // DefWindowProcW has to store the new text first, because the repaint reads it back from the
      // window.
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case STM_SETIMAGE:
      return SetImage(hwnd, state, wParam, lParam);
    case STM_GETIMAGE:
      return GetImage(hwnd, state, wParam);
    case STM_SETICON:
      // STM_SETICON carries the icon in wParam, where STM_SETIMAGE has the image kind, so the
      // arguments are rearranged for SetImage.
      return SetImage(hwnd, state, IMAGE_ICON, static_cast<LPARAM>(wParam));
    case STM_GETICON:
      return GetImage(hwnd, state, IMAGE_ICON);
    default:
      return OnNotifyingMessage(hwnd, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterStaticClass() {
  // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS, so STN_DBLCLK depends on it.
  // The redraw styles repaint the whole control on resizing, which centred and wrapped content
  // needs.
  return RegisterControlClass(WC_STATICW, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              &ControlWindowProc<StaticState, &HandleStatic>);
}

}  // namespace kp::ui
