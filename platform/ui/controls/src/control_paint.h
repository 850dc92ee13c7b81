// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing shared by the standard controls: the classic flat look in the system colours
// (raised and sunken button faces, check box and radio glyphs, focus rectangles, grey
// text of disabled controls), the colours a control asks its parent for, the keyboard cues
// it shows, and its bitmap or icon.
#pragma once

#include <string_view>

#include "platform/win/types.h"

namespace kp::ui {

// Selects a GDI object into a DC for the life of the object and selects the previous one
// back at the end. A null object selects nothing.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object);
  ~ScopedSelect();
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// How a push button face looks.
struct ButtonFace {
  bool pushed = false;          // sunken, as while the mouse holds it down
  bool default_button = false;  // a dark frame around it (BS_DEFPUSHBUTTON)
  bool flat = false;            // one-pixel frame instead of 3-D edges (BS_FLAT)
};

// Fills `rect` with the system colour `color_index` (COLOR_*).
void FillSysColor(HDC dc, const RECT& rect, int color_index);

// Fills `rect` with the colour `color`.
void FillColor(HDC dc, const RECT& rect, COLORREF color);

// Draws a one-pixel frame in the system colour `color_index` just inside `rect`.
void FrameSysColor(HDC dc, const RECT& rect, int color_index);

// Draws a push button face over `rect` and answers the area inside its edges, where the
// caption goes (moved one pixel right and down while pushed).
RECT DrawButtonFace(HDC dc, const RECT& rect, const ButtonFace& face);

// A check box square with BST_CHECKED (a tick) or BST_INDETERMINATE (a grey tick on a
// grey face) state; `pushed` and `disabled` draw the face in the button colour.
void DrawCheckGlyph(HDC dc, const RECT& box, UINT check, bool pushed, bool disabled);
// A radio button circle, with a dot when checked.
void DrawRadioGlyph(HDC dc, const RECT& box, bool checked, bool pushed, bool disabled);

// The dotted focus frame just inside `rect`.
void DrawControlFocus(HDC dc, const RECT& rect);

// Draws text with DrawTextW in the DC's font, transparent over what is there; disabled text
// is drawn in COLOR_GRAYTEXT. Answers DrawTextW's height.
int DrawControlText(HDC dc, std::wstring_view text, RECT rect, UINT format, bool disabled);

// Asks the parent of `control` for the brush and colours of `ctlcolor_message`
// (WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT ...), as Windows controls do before
// they paint: the parent (or DefWindowProcW, for a control without parent or a parent that
// answers no brush) sets the DC's text and background colours and answers the brush for
// the background.
HBRUSH ControlColorBrush(HWND control, HDC dc, UINT ctlcolor_message);

// The keyboard cues a control shows, kept as WM_UPDATEUISTATE changes them and answered to
// WM_QUERYUISTATE (the UISF_ bits: 1 hides focus rectangles, 2 hides mnemonic underlines).
struct UiCues {
  UINT hidden = 0;

  bool HideFocus() const { return (hidden & kHideFocus) != 0; }
  // The DrawTextW flag for a caption with "&" mnemonics: DT_HIDEPREFIX while underlines
  // are hidden, else 0.
  UINT PrefixFlags() const;

  static constexpr UINT kHideFocus = 0x1;  // UISF_HIDEFOCUS
  static constexpr UINT kHideAccel = 0x2;  // UISF_HIDEACCEL
};

// Takes the control's first cues from its parent (WM_QUERYUISTATE), for WM_CREATE.
void InheritUiCues(HWND control, UiCues& cues);
// Handles WM_UPDATEUISTATE (UIS_SET / UIS_CLEAR / UIS_INITIALIZE) and WM_QUERYUISTATE;
// answers false for other messages. A change of the cues invalidates the control.
bool HandleUiCuesMessage(HWND control, UiCues& cues, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The pixel size of a bitmap (IMAGE_BITMAP) or icon (IMAGE_ICON); 0 x 0 for null or an
// unknown kind.
SIZE ImageSize(HANDLE image, UINT image_type);
// Draws the image with its top-left corner at (x, y) in its own size.
void DrawImage(HDC dc, HANDLE image, UINT image_type, int x, int y);

}  // namespace kp::ui
