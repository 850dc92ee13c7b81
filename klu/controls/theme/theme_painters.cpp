// SPDX-License-Identifier: GPL-3.0-or-later
// The part painters of the look object. There are no visual styles here (the platform layer
// answers "no theme"), so each part is drawn from a scheme record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// Paints buttons, check boxes, scroll bars, combo and edit frames and other control parts with
// plain GDI, taking colours from a ColorScheme record and the look from a small state number. Tool
// buttons, split-button parts, drop-down buttons and list rows all end in DrawSchemeButtonFace,
// which builds a translucent face in a FaceLayer and blends it over what is already there. The
// other parts are painted opaquely from back to front: fill or gradient, then edges, then a
// Marlett glyph. Several painters branch on "useScheme && nScheme != 0" between the scheme look
// and the classic one. The painters keep nothing between calls, so each depends just on its
// arguments and the manager's current scheme settings.
RECT Deflated(RECT r, int by) {
  InflateRect(&r, -by, -by);
  return r;
}

RECT Shifted(RECT r, int dx, int dy) {
  OffsetRect(&r, dx, dy);
  return r;
}

int Height(const RECT& r) { return r.bottom - r.top; }
int Width(const RECT& r) { return r.right - r.left; }

// Clamps because mask arithmetic can leave the byte range: a middle alpha of 20 with a half-range
// of 35 starts at -15, which becomes 0 instead of wrapping to 241.
uint8_t Grey(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The translucent face: an alpha mask and a colour layer of w x h pixels, blended at (x, y).
class FaceLayer {
 public:
  // color_ takes its size from alpha_, so alpha_ must stay declared before it: members are
  // initialised in declaration order. Both start at zero, and w and h must not be negative.
  FaceLayer(int w, int h) : w_(w), h_(h), alpha_(static_cast<size_t>(w) * h), color_(alpha_.size()) {}

  // Neither accessor checks its arguments; a caller that may step off the layer, such as the
  // corner code on tiny faces, has to ask Inside first.
  uint8_t& Alpha(int x, int y) { return alpha_[static_cast<size_t>(y) * w_ + x]; }
  COLORREF& Color(int x, int y) { return color_[static_cast<size_t>(y) * w_ + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

  void Blend(HDC dc, int x, int y) const {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row 0 is the top row as in the two
    // vectors. At 32 bits a pixel the rows need no padding, which lets one running index serve for
    // the whole bitmap.
    info.bmiHeader = {sizeof info.bmiHeader, w_, -h_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* memory = nullptr;
    // If the bitmap can't be created, the face is left out and the DC stays untouched.
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap) return;
    auto* out = static_cast<uint8_t*>(memory);
    for (size_t i = 0; i < alpha_.size(); ++i) {
      const unsigned a = alpha_[i];
      // Bytes go in blue, green, red, alpha order with the colour already multiplied by alpha, the
      // form per-pixel alpha blending expects. A channel of 200 at alpha 35 is stored as 200 * 35
      // / 255 = 27; storing 200 would make faint pixels far too bright.
      out[i * 4 + 0] = static_cast<uint8_t>(GetBValue(color_[i]) * a / 255);
      out[i * 4 + 1] = static_cast<uint8_t>(GetGValue(color_[i]) * a / 255);
      out[i * 4 + 2] = static_cast<uint8_t>(GetRValue(color_[i]) * a / 255);
      out[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    AlphaBlendBitmap(dc, x, y, w_, h_, bitmap, 0, 0, 255);
    DeleteObject(bitmap);
  }

 private:
  int w_, h_;
  std::vector<uint8_t> alpha_;
  std::vector<COLORREF> color_;
};

COLORREF HalfWay(COLORREF a, COLORREF b) { return MixColors(a, b, 0.5); }

// The classic raised (or, pressed, sunken) edges of a button: two frames, outer and inner.
void ClassicButtonEdges(HDC dc, const RECT& r, const ColorScheme& s, bool pressed) {
  // Pressing swaps the dark and light sides of both frames, which moves the apparent light source
  // and makes the button look sunken.
  if (pressed) {
    Draw3DFrame(dc, r, s.clrDarkShadow, s.clrLight);
    Draw3DFrame(dc, Deflated(r, 1), s.clrShadow, s.clrHighlight);
  } else {
    Draw3DFrame(dc, r, s.clrLight, s.clrDarkShadow);
    Draw3DFrame(dc, Deflated(r, 1), s.clrHighlight, s.clrShadow);
  }
}

// Check states come in fours: 1 to 4 unchecked, 5 to 8 checked, 9 to 12 the third state. The last
// of each four is the disabled one.
bool IsDisabledCheckState(int state) { return state == 4 || state == 8 || state == 12; }

// The own check box: a filled box in a 3D frame; checked states (5-8) add the check mark.
void DrawOwnCheckBox(HDC dc, const RECT& rect, int state, COLORREF fill, COLORREF topLeft, COLORREF bottomRight,
                     COLORREF mark) {
  FillSolidRect(dc, rect, fill);
  Draw3DFrame(dc, rect, topLeft, bottomRight);
  if (state < 5 || state > 8) return;
  RECT box = rect;
  // The glyph is centred in its rectangle, so taking two pixels off the bottom lifts the mark by
  // one; its size still comes from the full height.
  box.bottom -= 2;
  DrawMarlettGlyph(dc, box, L'a', Height(rect), mark, FALSE);
}

}  // namespace

// Shape 0 is a whole button, 1 rounds just its left corners and 2 just its right ones, 4 is a list
// row, and 5 is drawn pressed in any state. The method fills an alpha mask, softens its corners,
// fills the colours and blends the result.
void CThemeManager::DrawSchemeButtonFace(HDC dc, const RECT& rect, int shape, int state, BOOL useScheme) const {
  // Reversed rectangles are accepted: the size is made positive here, and the blend at the end
  // starts from the smaller coordinates.
  const int w = std::abs(Width(rect)), h = std::abs(Height(rect));
  if (!dc || w == 0 || h == 0) return;
  const ColorScheme& s = *GetColorScheme(useScheme);
  // State 3 means pressed for shapes 0 to 2 only; for a list row it is a selection and takes its
  // alpha from the scheme.
  const bool pressed = (shape <= 2 && state == 3) || shape == 5;
  // o is the alpha at mid-height and u how far it swings either way: o = 100 and u = 35 run from
  // 65 at the top to 135 at the bottom.
  int o = s.nHotAlpha, u = 35;
  if (pressed) {
    o = 220;
  } else if (shape == 4) {
    if (state == 2) {
      o = s.nListHotAlpha;
      u = 10;
    } else if (state == 3 || state == 5) {
      o = s.nListSelectAlpha;
    } else if (state == 6) {
      o = s.nListSelectAlpha + 30;
    } else {
      // A list row in any other state has no face, so the list's own background stays visible.
      return;
    }
  }
  // The frame is more opaque than the body. A hot list row with o = 60 and u = 10 gets 60 + 50 =
  // 110 on its edge, while a pressed face uses its plain 220 because its border differs in colour
  // instead.
  const int e = pressed ? o : std::min(o + 5 * u, 255);
  FaceLayer layer(w, h);
  // The gradient mask, framed; shape 2's frame starts one pixel outside on the left.
  const int frame_left = shape == 2 ? -1 : 0;
  for (int y = 0; y < h; ++y) {
    // A face one pixel high has no gradient, and the test also keeps the division by h - 1 away
    // from zero.
    const int level = h > 1 ? (o - u) + (2 * u * y) / (h - 1) : o;
    for (int x = 0; x < w; ++x) {
      const bool edge = x == frame_left || x == w - 1 || y == 0 || y == h - 1;
      layer.Alpha(x, y) = edge ? Grey(e) : Grey(level);
    }
  }
  const bool round_left = shape != 2, round_right = shape != 1;
  // Fades the corner pixel, its two neighbours and the diagonal one inside. With e = 220 they
  // become 44, 132, 132 and 187, which reads as a rounded corner. It has to follow the mask loop,
  // which would overwrite these values; Inside drops pixels that fall off very small faces.
  const auto corner = [&](int cx, int cy, int dx, int dy) {
    const auto set = [&](int x, int y, double f) {
      if (layer.Inside(x, y)) layer.Alpha(x, y) = Grey(static_cast<int>(std::lround(e * f)));
    };
    set(cx, cy, 0.2);
    set(cx + dx, cy, 0.6);
    set(cx, cy + dy, 0.6);
    set(cx + dx, cy + dy, 0.85);
  };
  if (round_left) {
    corner(0, 0, 1, 1);
    corner(0, h - 1, 1, -1);
  }
  if (round_right) {
    corner(w - 1, 0, -1, 1);
    corner(w - 1, h - 1, -1, -1);
  }
  // The colour layer: the selection colour, or the pressed body inside a border frame.
  const COLORREF border = GetBorderColor(nullptr, useScheme);
  const COLORREF body = shape == 5 ? s.clrFace : s.clrWindow;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool edge = x == frame_left || x == w - 1 || y == 0 || y == h - 1;
      // An unpressed face has one colour throughout, so its frame and gradient come from the mask
      // alone.
      layer.Color(x, y) = !pressed ? s.clrSelection : edge ? border : body;
    }
  }
  if (pressed) {
    // The pixel diagonally inside each rounded corner gets a colour midway between border and
    // body, so the border seems to bend there.
    const COLORREF inner = HalfWay(border, body);
    if (round_left) {
      for (int y : {1, h - 2}) if (layer.Inside(1, y)) layer.Color(1, y) = inner;
    }
    if (round_right) {
      for (int y : {1, h - 2}) if (layer.Inside(w - 2, y)) layer.Color(w - 2, y) = inner;
    }
  }
  layer.Blend(dc, std::min(rect.left, rect.right), std::min(rect.top, rect.bottom));
}

void CThemeManager::DrawPushButton(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL checked, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  const COLORREF face = checked ? OffsetColor(s.clrFace, 40) : s.clrFace;
  // The gradient covers the whole rectangle, so it must come before the frame.
  GradientFillVFromColor(dc, rect, face, s.nFaceGradient);
  const COLORREF border = GetBorderColor(hwnd, useScheme);
  if (state == 3) {
    Draw3DFrame(dc, rect, border, s.clrHighlight);
  } else {
    Draw3DFrame(dc, rect, s.clrHighlight, border);
  }
}

void CThemeManager::DrawToolButton(HDC dc, HWND /*hwnd*/, const RECT& rect, int state, BOOL checked,
                                   BOOL useScheme) const {
  // A checked button looks pressed even while hot. Unchecked buttons in states other than 2 and 3
  // draw nothing, leaving the bar behind them visible.
  if (checked || state == 3) {
    DrawSchemeButtonFace(dc, rect, 0, 3, useScheme);
  } else if (state == 2) {
    DrawSchemeButtonFace(dc, rect, 0, 2, useScheme);
  }
}

void CThemeManager::DrawToolbarButtonPart(HDC dc, const RECT& rect, int /*part*/, int state, BOOL useScheme) const {
  // The button part and the drop-down part of a split button share the tool button's face.
  DrawToolButton(dc, nullptr, rect, state, FALSE, useScheme);
}

void CThemeManager::DrawToolSeparatorImpl(HDC dc, HWND /*hwnd*/, const RECT& rect, BOOL horizontalBar,
                                         int scheme) const {
  const ColorScheme& s = *GetColorSchemeByIndex(scheme);
  if (horizontalBar) {
    const RECT r{rect.left, rect.top + 2, rect.right, rect.bottom - 2};
    // The groove is two adjacent lines, shadow then highlight. For left 0 and width 6, x is 3 and
    // the lines fall on columns 2 and 3.
    const int x = r.left + (Width(r) + 1) / 2;
    DrawSolidLine(dc, x - 1, r.top, x - 1, r.bottom, s.clrShadow);
    DrawSolidLine(dc, x, r.top, x, r.bottom, s.clrHighlight);
  } else {
    const RECT r{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
    const int y = r.top + Height(r) / 2;
    DrawSolidLine(dc, r.left, y - 1, r.right, y - 1, s.clrShadow);
    DrawSolidLine(dc, r.left, y, r.right, y, s.clrHighlight);
  }
}

void CThemeManager::DrawRebarBackgroundImpl(HDC dc, HWND /*hwnd*/, const RECT& rect, int scheme,
                                           int /*background*/) const {
  FillSolidRect(dc, rect, GetColorSchemeByIndex(scheme)->clrFace);
}

void CThemeManager::DrawRebarGripperImpl(HDC dc, HWND /*hwnd*/, const RECT& rect, int scheme, int background) const {
  const ColorScheme& s = *GetColorSchemeByIndex(scheme);
  // The single raised bar needs both scheme 0 and background mode 0; scheme 0 with another
  // background gets the dots.
  if (scheme == 0 && background == 0) {
    // The raised bar of the classic look.
    Draw3DFrameInclusive(dc, RECT{rect.left + 1, rect.top + 2, rect.left + 3, rect.bottom - 2}, s.clrHighlight,
                         s.clrShadow);
    return;
  }
  // Two columns of 2 x 2 dots, each with a light top-left pixel.
  for (int y = rect.top + 3; y < rect.bottom - 2; y += 4) {
    for (const int x : {rect.left + 1, rect.left + 4}) {
      FillSolidRect(dc, RECT{x, y, x + 3, y + 3}, s.clrShadow);
      SetPixelV(dc, x, y, s.clrHighlight);
    }
  }
}

// The width is the same for the bar and the dots, so a change of scheme or background does not
// move the bands' contents.
int CThemeManager::MeasureRebarGripper(HDC /*dc*/, HWND /*hwnd*/, int /*scheme*/, int /*background*/) { return 6; }

RECT CThemeManager::GetToolbarButtonContentRect(HDC /*dc*/, HWND /*hwnd*/, const RECT& rect, int /*state*/) {
  return Deflated(rect, 1);
}

void CThemeManager::DrawCheckBox(HDC dc, HWND /*hwnd*/, const RECT& rect, int state) const {
  UINT flags = DFCS_BUTTONCHECK;
  // The third state replaces the plain check-box flag instead of adding to it. State 12 thus ends
  // as DFCS_BUTTON3STATE, DFCS_CHECKED and DFCS_INACTIVE, and state 7 as DFCS_BUTTONCHECK and
  // DFCS_CHECKED.
  if (state >= 9 && state <= 12) flags = DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (state >= 5 && state <= 8) flags |= DFCS_CHECKED;
  if (state == 4 || state == 8 || state == 12) flags |= DFCS_INACTIVE;
  RECT box = rect;
  DrawFrameControl(dc, &box, DFC_BUTTON, flags);
}

void CThemeManager::DrawListCheckBox(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const {
  // Scheme 0 stands for the system colours, so the standard frame control is drawn there; the box
  // drawn by hand is for schemes 1 to 4.
  if (!useScheme || nScheme == 0) {
    DrawCheckBox(dc, hwnd, rect, state);
    return;
  }
  const ColorScheme& s = *GetColorScheme(useScheme);
  const bool disabled = IsDisabledCheckState(state);
  DrawOwnCheckBox(dc, rect, state, disabled ? s.clrFace : s.clrWindow, GetBorderColor(hwnd, useScheme),
                  s.clrHighlight, disabled ? s.clrGrayText : s.clrWindowText);
}

void CThemeManager::DrawPanelCheckBox(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const {
  if (!useScheme || nScheme == 0) {
    DrawCheckBox(dc, hwnd, rect, state);
    return;
  }
  const ColorScheme& s = *GetColorScheme(useScheme);
  const bool disabled = IsDisabledCheckState(state), dark = s.bDark != FALSE;
  const COLORREF mark = disabled ? s.clrGrayText : dark ? OffsetColor(s.clrWindowText, -30) : s.clrWindowText;
  // Unlike the list version, an enabled box in a light scheme is filled with the face colour; the
  // window colour is kept for enabled boxes in dark schemes.
  DrawOwnCheckBox(dc, rect, state, !disabled && dark ? s.clrWindow : s.clrFace, GetBorderColor(hwnd, useScheme),
                  dark ? s.clrLight : s.clrHighlight, mark);
}

void CThemeManager::DrawListItemBackground(HDC dc, HWND /*hwnd*/, const RECT& rect, int state, BOOL useScheme) const {
  // These are the states for which shape 4 has an alpha. A new row state must be added both here
  // and in DrawSchemeButtonFace, or it draws nothing or falls back to the wrong early exit.
  if (state == 2 || state == 3 || state == 5 || state == 6) DrawSchemeButtonFace(dc, rect, 4, state, useScheme);
}

void CThemeManager::DrawListFocusRect(HDC dc, const RECT& rect, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  // The DC's text and background colours are changed just for the focus rectangle and then put
  // back, so the caller's later text output is unaffected.
  const COLORREF text = SetTextColor(dc, s.clrWindowText);
  const COLORREF back = SetBkColor(dc, s.clrWindow);
  const RECT inner = Deflated(rect, 1);
  ::DrawFocusRect(dc, &inner);
  SetBkColor(dc, back);
  SetTextColor(dc, text);
}

void CThemeManager::DrawTreeExpander(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  const bool open = state == 2;
  // Without a window the expander counts as enabled.
  const COLORREF colour = !hwnd || IsWindowEnabled(hwnd) ? s.clrWindowText : s.clrGrayText;
  DrawMarlettGlyph(dc, rect, open ? L'u' : L'8', Height(rect) - (open ? 3 : 2), colour, FALSE);
}

void CThemeManager::DrawEditFrame(HDC dc, HWND hwnd, const RECT& rect, int /*state*/, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  // The scheme look has a single frame one pixel thick, the classic one two nested frames.
  // DrawSpinButton pulls its buttons in by the same one or two pixels.
  if (useScheme && nScheme != 0) {
    Draw3DFrame(dc, rect, GetBorderColor(hwnd, useScheme), s.clrHighlight);
    return;
  }
  Draw3DFrame(dc, rect, s.clrShadow, s.clrHighlight);
  Draw3DFrame(dc, Deflated(rect, 1), s.clrDarkShadow, s.clrLight);
}

void CThemeManager::DrawSpinButton(HDC dc, HWND hwnd, const RECT& rect, BOOL up, int state, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  RECT glyph{};
  if (useScheme && nScheme != 0) {
    RECT r = rect;
    // The right side and the outer side, top for up and bottom for down, are pulled in, while the
    // side where the two buttons meet stays put.
    r.right -= 1;
    (up ? r.top : r.bottom) += up ? 1 : -1;
    FillSolidRect(dc, r, s.clrFace);
    GradientFillVFromColor(dc, r, s.clrFace, s.nFaceGradient);
    const COLORREF border = GetBorderColor(hwnd, useScheme);
    if (state == 3) {
      Draw3DFrame(dc, r, border, s.clrHighlight);
    } else {
      Draw3DFrame(dc, r, s.clrHighlight, border);
    }
    glyph = Deflated(r, 1);
    // In the scheme look a pressed arrow also moves one pixel right and down; the classic look
    // shows the press through its edges alone.
    if (state == 3) glyph = Shifted(glyph, 1, 1);
  } else {
    RECT r = rect;
    r.right -= 2;
    (up ? r.top : r.bottom) += up ? 2 : -2;
    FillSolidRect(dc, r, s.clrFace);
    ClassicButtonEdges(dc, r, s, state == 3);
    glyph = Deflated(r, 1);
    glyph.left += 1;
  }
  DrawMarlettGlyph(dc, glyph, up ? L't' : L'u', Height(glyph), state == 4 ? s.clrGrayText : s.clrWindowText, FALSE);
}

void CThemeManager::DrawComboFrame(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL /*editable*/,
                                   BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  RECT fill = rect;
  if (useScheme && nScheme != 0) {
    FillSolidRectInclusive(dc, fill, state == 4 ? s.clrFace : s.clrWindow);
    Draw3DFrame(dc, rect, GetBorderColor(hwnd, useScheme), s.clrHighlight);
    return;
  }
  FillSolidRectInclusive(dc, fill, s.clrWindow);
  Draw3DFrame(dc, rect, s.clrShadow, s.clrHighlight);
  Draw3DFrame(dc, Deflated(rect, 1), s.clrDarkShadow, s.clrLight);
}

void CThemeManager::DrawComboDropButton(HDC dc, HWND hwnd, const RECT& rect, int state, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  FillSolidRect(dc, rect, s.clrFace);
  RECT arrow{};
  int height = 0;
  if (useScheme && nScheme != 0) {
    const COLORREF border = GetBorderColor(hwnd, useScheme);
    if (state == 3) {
      Draw3DFrame(dc, rect, border, s.clrLight);
    } else {
      Draw3DFrame(dc, rect, s.clrLight, border);
    }
    // The gradient stays one pixel inside because the frame is already drawn and would be covered.
    GradientFillVFromColor(dc, Deflated(rect, 1), s.clrFace, s.nFaceGradient);
    arrow = Deflated(rect, 3);
    if (state == 3) arrow = Shifted(arrow, 1, 1);
    // For a button 17 pixels high the arrow's rectangle is 11 high and the glyph 9; in the classic
    // branch both are 13.
    height = Height(arrow) - 2;
  } else {
    ClassicButtonEdges(dc, rect, s, state == 3);
    arrow = Deflated(rect, 2);
    arrow.left += 1;
    height = Height(arrow);
  }
  DrawMarlettGlyph(dc, arrow, L'u', height, state == 4 ? s.clrGrayText : s.clrWindowText, FALSE);
}

void CThemeManager::DrawTrackbarThumb(HDC dc, HWND hwnd, const RECT& rect, int /*state*/, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  Draw3DFrame(dc, rect, s.clrHighlight, GetBorderColor(hwnd, useScheme));
  GradientFillHFromColor(dc, Deflated(rect, 1), s.clrFace, s.nFaceGradient);
}

BOOL CThemeManager::GetScrollThumbGripRect(HDC /*dc*/, HWND /*hwnd*/, BOOL vertical, const RECT& thumb, RECT* out,
                                           BOOL /*useScheme*/) const {
  const int along = vertical ? Height(thumb) : Width(thumb);
  // Short thumbs get no grip, and out is then left unwritten, so callers must test the result
  // first.
  if (along < 25 || !out) return FALSE;
  // Eleven pixels along the bar hold the four marks DrawScrollBar makes: two pixels each, starting
  // at 0, 3, 6 and 9. Across the bar three pixels stay free on either side.
  const SIZE grip = vertical ? SIZE{Width(thumb) - 6, 11} : SIZE{11, Height(thumb) - 6};
  const int dx = static_cast<int>(std::floor((Width(thumb) - grip.cx) / 2.0 + 0.5));
  // Halves round up: a vertical thumb 40 high leaves 29 pixels, 14.5 becomes 15, and with its top
  // at 100 the grip runs from 115 to 126.
  const int dy = static_cast<int>(std::floor((Height(thumb) - grip.cy) / 2.0 + 0.5));
  *out = RECT{thumb.left + dx, thumb.top + dy, thumb.left + dx + grip.cx, thumb.top + dy + grip.cy};
  return TRUE;
}

void CThemeManager::DrawScrollBar(const ScrollBarPaintInfo& info, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  const HDC dc = info.dc;
  const bool vertical = info.vertical != 0;
  const COLORREF border = GetBorderColor(info.window, useScheme);
  // Gradients run across the bar.
  const auto across = [&](const RECT& r, COLORREF colour, int amount) {
    if (vertical) {
      GradientFillHFromColor(dc, r, colour, amount);
    } else {
      GradientFillVFromColor(dc, r, colour, amount);
    }
  };
  const COLORREF base = !info.window || IsWindowEnabled(info.window) ? s.clrWindow : s.clrFace;
  // Spans from the first arrow's top left to the second's bottom right, so the first must be the
  // upper or left one. The track is covered by this one fill, and the thumb and arrows go on top.
  const RECT whole{info.firstArrow.left, info.firstArrow.top, info.secondArrow.right, info.secondArrow.bottom};
  // From the base colour less 5 to plus 5: the amount runs the other way.
  across(whole, base, -5);
  // An inactive bar shows just its empty background, without thumb or arrows.
  if (!info.active) return;
  // The thumb starts one pixel in from the left, or from the top on a horizontal bar, so a line of
  // background stays visible; the arrows do the same.
  RECT thumb = info.thumb;
  (vertical ? thumb.left : thumb.top) += 1;
  across(thumb, s.clrFace, s.nFaceGradient);
  Draw3DFrame(dc, thumb, s.clrHighlight, border);
  RECT grip{};
  if (GetScrollThumbGripRect(dc, info.window, vertical, info.thumb, &grip, useScheme)) {
    for (int line = 0; line < 4; ++line) {
      const int at = line * 3;
      const RECT mark = vertical ? RECT{grip.left, grip.top + at, grip.right, grip.top + at + 2}
                                 : RECT{grip.left + at, grip.top, grip.left + at + 2, grip.bottom};
      Draw3DFrame(dc, mark, s.clrHighlight, border);
    }
  }
  struct Arrow {
    RECT rect;
    int state;
    bool first;
  };
  for (const Arrow& arrow : {Arrow{info.firstArrow, info.firstArrowState, true},
                             Arrow{info.secondArrow, info.secondArrowState, false}}) {
    // Arrow states come in blocks of four, the third pressed and the fourth disabled. The first
    // arrow uses 1 to 4 or 9 to 12, the second 5 to 8 or 13 to 16.
    const bool disabled = arrow.first ? (arrow.state == 4 || arrow.state == 12) : (arrow.state == 8 || arrow.state == 16);
    const bool pressed = arrow.first ? (arrow.state == 3 || arrow.state == 11) : (arrow.state == 7 || arrow.state == 15);
    RECT r = arrow.rect;
    (vertical ? r.left : r.top) += 1;
    across(r, s.clrFace, s.nFaceGradient);
    if (disabled) {
      Draw3DFrame(dc, r, s.clrShadow, s.clrShadow);
    } else if (pressed) {
      Draw3DFrame(dc, r, border, s.clrHighlight);
    } else {
      Draw3DFrame(dc, r, s.clrHighlight, border);
    }
    RECT glyph = Deflated(r, 2);
    if (pressed) glyph = Shifted(glyph, 1, 1);
    // In Marlett 5 and 6 point up and down, 3 and 4 left and right.
    const wchar_t ch = arrow.first ? (vertical ? L'5' : L'3') : (vertical ? L'6' : L'4');
    DrawMarlettGlyph(dc, glyph, ch, Height(glyph), disabled ? s.clrGrayText : s.clrButtonText, FALSE);
  }
}

RECT CThemeManager::DrawSizeGrip(POINT corner, HDC dc, BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  const int size = GetSystemMetrics(SM_CXSMICON);
  // corner is the last pixel inside the grip, hence the + 1 for the exclusive right and bottom.
  // With size 16 and corner (99, 99) the grip runs from 84 to 100 both ways.
  const RECT grip{corner.x + 1 - size, corner.y + 1 - size, corner.x + 1, corner.y + 1};
  DrawMarlettGlyph(dc, grip, L'p', size, s.clrShadow, FALSE);
  // The two glyphs are complementary parts of one grip symbol, laid over the same rectangle to
  // give shaded and lit ridges.
  DrawMarlettGlyph(dc, grip, L'o', size, s.clrHighlight, FALSE);
  return grip;
}

void CThemeManager::DrawGroupHeader(HDC dc, const wchar_t* caption, const RECT& rect, BOOL hasButton, BOOL expanded,
                                    BOOL useScheme) const {
  const ColorScheme& s = *GetColorScheme(useScheme);
  // The negated amount turns the gradient round compared with the push buttons' one.
  GradientFillVFromColor(dc, rect, s.clrFace, -s.nFaceGradient);
  DrawFrameRect(dc, rect, PS_SOLID, 1, s.clrShadow);
  DrawSolidLine(dc, rect.left + 1, rect.top + 1, rect.right - 1, rect.top + 1, s.clrHighlight);
  DrawSolidLine(dc, rect.left + 1, rect.bottom - 2, rect.right - 1, rect.bottom - 2, s.clrHighlight);
  const int h = Height(rect);
  RECT text{10, rect.top + 1, rect.right - (hasButton ? h : 0), rect.bottom};
  DrawLabelText(dc, caption, text, hBoldDialogFont, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX,
                s.clrButtonText, s.bDark);
  if (!hasButton) return;
  // The button is a square as wide as the header is high, the same width the caption gives up. A
  // header of 24 leaves 14 pixels for the glyph.
  const RECT square = Deflated(RECT{rect.right - h, rect.top, rect.right, rect.bottom}, 5);
  DrawMarlettGlyph(dc, square, expanded ? L'6' : L'3', Height(square), s.clrGrayText, s.bDark);
}

void CThemeManager::DrawDropDownButton(HDC dc, const RECT& rect, const wchar_t* text, int state,
                                       BOOL useScheme) const {
  if (!dc || IsRectEmpty(&rect)) return;
  // Only the hot and pressed states have a face; otherwise the label and arrow go straight onto
  // the existing background. The face must come first because it is blended over the whole
  // rectangle.
  if (state == 2 || state == 3) DrawToolButton(dc, nullptr, rect, state, FALSE, useScheme);
  const ColorScheme& s = *GetColorScheme(useScheme);
  const COLORREF colour = state == 4 ? s.clrGrayText : s.clrMenuText;
  // Dark schemes put a shadow under the text and arrow, except in the normal state 1.
  const BOOL shadow = s.bDark && state != 1;
  const RECT label{rect.left + GetMenuMetric(6), rect.top, rect.right - GetMenuMetric(7), rect.bottom};
  DrawLabelText(dc, text ? text : L"", label, hMessageFont, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP, colour, shadow);
  const RECT square{rect.right - Height(rect), rect.top, rect.right, rect.bottom};
  DrawMarlettGlyph(dc, square, L'u', 12, colour, shadow);
}

RECT CThemeManager::GetButtonContentRect(HDC /*dc*/, HWND /*hwnd*/, const RECT& rect, int /*state*/,
                                         BOOL /*useScheme*/) const {
  return Deflated(rect, 2);
}

SIZE CThemeManager::GetSliderThumbSize(BOOL /*useScheme*/) const { return SIZE{6, 14}; }
