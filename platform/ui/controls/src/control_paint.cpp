// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/control_paint.h"

#include <algorithm>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/button.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {

ScopedSelect::ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}

ScopedSelect::~ScopedSelect() {
  if (previous_) SelectObject(dc_, previous_);
}

void FillSysColor(HDC dc, const RECT& rect, int color_index) { FillRect(dc, &rect, GetSysColorBrush(color_index)); }

void FillColor(HDC dc, const RECT& rect, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void FrameSysColor(HDC dc, const RECT& rect, int color_index) { FrameRect(dc, &rect, GetSysColorBrush(color_index)); }

namespace {

RECT Shrunk(RECT rect, int by) {
  InflateRect(&rect, -by, -by);
  return rect;
}

// Draws the segments of a polyline in a pen of the system colour.
void StrokeSysColor(HDC dc, const POINT* points, int count, int color_index) {
  HPEN pen = CreatePen(static_cast<int>(PS_SOLID), 1, GetSysColor(color_index));
  {
    ScopedSelect select(dc, pen);
    Polyline(dc, points, count);
  }
  DeleteObject(pen);
}

}  // namespace

RECT DrawButtonFace(HDC dc, const RECT& rect, const ButtonFace& face) {
  RECT inside = rect;
  if (face.default_button) {
    FrameSysColor(dc, inside, COLOR_WINDOWFRAME);
    inside = Shrunk(inside, 1);
  }
  FillSysColor(dc, inside, COLOR_BTNFACE);
  if (face.flat || (face.pushed && face.default_button)) {
    FrameSysColor(dc, inside, face.flat ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    inside = Shrunk(inside, 1);
  } else {
    DrawEdge(dc, &inside, face.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  if (face.pushed) OffsetRect(&inside, 1, 1);
  return inside;
}

void DrawCheckGlyph(HDC dc, const RECT& box, UINT check, bool pushed, bool disabled) {
  RECT face = box;
  DrawEdge(dc, &face, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  const bool grey_face = pushed || disabled || check == 2;
  FillSysColor(dc, face, grey_face ? COLOR_BTNFACE : COLOR_WINDOW);
  if (check == 0) return;
  // A tick three pixels thick from the left third down to the bottom and up to the right.
  const int left = face.left + (face.right - face.left) / 5;
  const int bottom = face.bottom - (face.bottom - face.top) / 4;
  const int mid = left + (face.right - face.left) / 4;
  const int right = face.right - (face.right - face.left) / 5;
  const int color = (disabled || check == 2) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
  for (int row = 0; row < 3; ++row) {
    const POINT tick[] = {
        {left, bottom - (mid - left) - 1 + row}, {mid, bottom - 1 + row}, {right, bottom - 1 - (right - mid) + row}};
    StrokeSysColor(dc, tick, 3, color);
  }
}

void DrawRadioGlyph(HDC dc, const RECT& box, bool checked, bool pushed, bool disabled) {
  HPEN pen = CreatePen(static_cast<int>(PS_SOLID), 1, GetSysColor(COLOR_BTNSHADOW));
  {
    ScopedSelect select_pen(dc, pen);
    ScopedSelect select_brush(dc, GetSysColorBrush((pushed || disabled) ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (checked) {
      const int inset = std::max(3, static_cast<int>(box.right - box.left) / 3);
      const RECT dot = Shrunk(box, inset);
      ScopedSelect select_dot(dc, GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      ScopedSelect select_no_pen(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, dot.left, dot.top, dot.right + 1, dot.bottom + 1);
    }
  }
  DeleteObject(pen);
}

void DrawControlFocus(HDC dc, const RECT& rect) { DrawFocusRect(dc, &rect); }

int DrawControlText(HDC dc, std::wstring_view text, RECT rect, UINT format, bool disabled) {
  if (text.empty()) return 0;
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color = disabled ? SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT)) : GetTextColor(dc);
  const int height = DrawTextW(dc, text.data(), static_cast<int>(text.size()), &rect, format);
  SetTextColor(dc, old_color);
  SetBkMode(dc, old_mode);
  return height;
}

HBRUSH ControlColorBrush(HWND control, HDC dc, UINT ctlcolor_message) {
  const WPARAM wparam = reinterpret_cast<WPARAM>(dc);
  const LPARAM lparam = reinterpret_cast<LPARAM>(control);
  HWND parent = GetParent(control);
  if (parent) {
    const LRESULT answer = SendMessageW(parent, ctlcolor_message, wparam, lparam);
    if (answer) return reinterpret_cast<HBRUSH>(answer);
  }
  return reinterpret_cast<HBRUSH>(DefWindowProcW(parent ? parent : control, ctlcolor_message, wparam, lparam));
}

UINT UiCues::PrefixFlags() const { return (hidden & kHideAccel) ? DT_HIDEPREFIX : 0; }

void InheritUiCues(HWND control, UiCues& cues) {
  HWND parent = GetParent(control);
  if (parent) cues.hidden = static_cast<UINT>(SendMessageW(parent, WM_QUERYUISTATE, 0, 0)) & 0x3;
}

bool HandleUiCuesMessage(HWND control, UiCues& cues, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // WM_UPDATEUISTATE actions: UIS_SET, UIS_CLEAR, UIS_INITIALIZE.
  constexpr WORD kSet = 1;
  constexpr WORD kClear = 2;
  constexpr WORD kInitialize = 3;
  if (message == WM_QUERYUISTATE) {
    *result = static_cast<LRESULT>(cues.hidden);
    return true;
  }
  if (message != WM_UPDATEUISTATE) return false;
  const UINT flags = HIWORD(wParam) & (UiCues::kHideFocus | UiCues::kHideAccel);
  const UINT before = cues.hidden;
  switch (LOWORD(wParam)) {
    case kSet:
      cues.hidden |= flags;
      break;
    case kClear:
      cues.hidden &= ~flags;
      break;
    case kInitialize:
      cues.hidden = flags;
      break;
    default:
      break;
  }
  if (cues.hidden != before) InvalidateRect(control, nullptr, FALSE);
  *result = DefWindowProcW(control, message, wParam, lParam);
  return true;
}

namespace {

// The bitmaps of an icon, deleted at the end (GetIconInfo hands out copies).
class IconBitmaps {
 public:
  explicit IconBitmaps(HANDLE icon) {
    if (icon) GetIconInfo(static_cast<HICON>(icon), &info_);
  }
  ~IconBitmaps() {
    if (info_.hbmMask) DeleteObject(info_.hbmMask);
    if (info_.hbmColor) DeleteObject(info_.hbmColor);
  }
  IconBitmaps(const IconBitmaps&) = delete;
  IconBitmaps& operator=(const IconBitmaps&) = delete;

  HBITMAP mask() const { return info_.hbmMask; }
  HBITMAP color() const { return info_.hbmColor; }

 private:
  ICONINFO info_{};
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

void Blit(HDC dc, HBITMAP bitmap, int x, int y, SIZE size, int source_y, DWORD rop) {
  kp::gdi::BitmapDC source(bitmap);
  if (source.Get()) BitBlt(dc, x, y, size.cx, size.cy, source.Get(), 0, source_y, rop);
}

// An icon without a colour bitmap keeps its AND mask above its XOR mask in one bitmap.
SIZE IconSize(const IconBitmaps& icon) {
  if (icon.color()) return BitmapSize(icon.color());
  const SIZE mask = BitmapSize(icon.mask());
  return SIZE{mask.cx, mask.cy / 2};
}

}  // namespace

SIZE ImageSize(HANDLE image, UINT image_type) {
  if (!image) return SIZE{0, 0};
  if (image_type == IMAGE_BITMAP) return BitmapSize(static_cast<HBITMAP>(image));
  if (image_type != IMAGE_ICON) return SIZE{0, 0};
  return IconSize(IconBitmaps(image));
}

void DrawImage(HDC dc, HANDLE image, UINT image_type, int x, int y) {
  if (!image) return;
  if (image_type == IMAGE_BITMAP) {
    Blit(dc, static_cast<HBITMAP>(image), x, y, BitmapSize(static_cast<HBITMAP>(image)), 0, SRCCOPY);
    return;
  }
  if (image_type != IMAGE_ICON) return;
  // The AND mask clears where the icon is opaque, the XOR image then puts its colours in.
  // Monochrome masks take the DC's text colour for 0 bits and its background colour for 1.
  const IconBitmaps icon(image);
  const SIZE size = IconSize(icon);
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
  Blit(dc, icon.mask(), x, y, size, 0, SRCAND);
  if (icon.color()) {
    Blit(dc, icon.color(), x, y, size, 0, SRCINVERT);
  } else {
    Blit(dc, icon.mask(), x, y, size, size.cy, SRCINVERT);
  }
  SetBkColor(dc, background);
  SetTextColor(dc, text);
}

}  // namespace kp::ui
