// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/gdi_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/layered.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Selects a new pen and brush for a drawing call and puts the DC's own back afterwards,
// deleting what it made.
class Tools {
 public:
  Tools(HDC dc, HPEN pen, HBRUSH brush, bool own_pen, bool own_brush)
      : dc_(dc), pen_(pen), brush_(brush), own_pen_(own_pen), own_brush_(own_brush) {
    old_pen_ = SelectObject(dc_, pen_);
    old_brush_ = SelectObject(dc_, brush_);
  }
  ~Tools() {
    SelectObject(dc_, old_pen_);
    SelectObject(dc_, old_brush_);
    if (own_pen_) DeleteObject(pen_);
    if (own_brush_) DeleteObject(brush_);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  bool own_pen_, own_brush_;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr;
};

HPEN NullPen() { return static_cast<HPEN>(GetStockObject(NULL_PEN)); }
HBRUSH NullBrush() { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

int Clamp(int value) { return std::clamp(value, 0, 255); }

TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour) {
  return TRIVERTEX{x, y, static_cast<USHORT>(GetRValue(colour) << 8), static_cast<USHORT>(GetGValue(colour) << 8),
                   static_cast<USHORT>(GetBValue(colour) << 8), 0};
}

void Gradient(HDC hdc, const RECT& rect, COLORREF from, COLORREF to, ULONG mode) {
  TRIVERTEX vertices[2] = {Vertex(rect.left, rect.top, from), Vertex(rect.right, rect.bottom, to)};
  GRADIENT_RECT pair{0, 1};
  GradientFill(hdc, vertices, 2, &pair, 1, mode);
}

// The four edges of a frame: the light top and left, then the dark bottom and right. Each
// colour gets one pen for both of its edges (frames are drawn many times a paint).
void DrawFrameEdges(HDC hdc, const POINT (&edges)[4][2], COLORREF light, COLORREF dark) {
  for (int pair = 0; pair < 2; ++pair) {
    const HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH));
    const Tools tools(hdc, CreatePen(PS_SOLID, 1, pair == 0 ? light : dark), brush, true, false);
    for (int edge = pair * 2; edge < pair * 2 + 2; ++edge) {
      MoveToEx(hdc, edges[edge][0].x, edges[edge][0].y, nullptr);
      LineTo(hdc, edges[edge][1].x, edges[edge][1].y);
    }
  }
}

}  // namespace

void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, int style, int width, COLORREF colour) {
  const Tools tools(hdc, CreatePen(style, width, colour), static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH)), true,
                    false);
  MoveToEx(hdc, x1, y1, nullptr);
  LineTo(hdc, x2, y2);
}

void DrawSolidLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour) {
  DrawLine(hdc, x1, y1, x2, y2, PS_SOLID, 1, colour);
}

void DrawRect(HDC hdc, const RECT& rect) { Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom); }

void DrawFrameRect(HDC hdc, const RECT& rect, int style, int width, COLORREF colour) {
  const Tools tools(hdc, CreatePen(style, width, colour), NullBrush(), true, false);
  DrawRect(hdc, rect);
}

void DrawFrameRectInclusive(HDC hdc, RECT& rect, int style, int width, COLORREF colour) {
  ++rect.right;
  ++rect.bottom;
  DrawFrameRect(hdc, rect, style, width, colour);
}

void FillSolidRect(HDC hdc, const RECT& rect, COLORREF colour) {
  const Tools tools(hdc, NullPen(), CreateSolidBrush(colour), false, true);
  DrawRect(hdc, rect);
}

void FillSolidRectInclusive(HDC hdc, RECT& rect, COLORREF colour) {
  ++rect.right;
  ++rect.bottom;
  FillSolidRect(hdc, rect, colour);
}

void DrawFilledRect(HDC hdc, const RECT& rect, int style, int width, COLORREF colour, COLORREF fill) {
  const Tools tools(hdc, CreatePen(style, width, colour), CreateSolidBrush(fill), true, true);
  DrawRect(hdc, rect);
}

void DrawFilledEllipse(HDC hdc, const RECT& rect, int style, int width, COLORREF colour, COLORREF fill) {
  const Tools tools(hdc, CreatePen(style, width, colour), CreateSolidBrush(fill), true, true);
  Ellipse(hdc, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawFilledPolygon(HDC hdc, const POINT* points, int count, int style, int width, COLORREF colour, COLORREF fill) {
  const Tools tools(hdc, CreatePen(style, width, colour), CreateSolidBrush(fill), true, true);
  Polygon(hdc, points, count);
}

void DrawPolygonOutline(HDC hdc, const POINT* points, int count, int style, int width, COLORREF colour) {
  const Tools tools(hdc, CreatePen(style, width, colour), NullBrush(), true, false);
  Polygon(hdc, points, count);
}

void Draw3DFrame(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark) {
  const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  DrawFrameEdges(hdc, {{{l, t}, {r - 1, t}}, {{l, t}, {l, b - 1}}, {{l, b - 1}, {r - 1, b - 1}}, {{r - 1, t}, {r - 1, b}}},
                 light, dark);
}

void Draw3DFrameInclusive(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark) {
  const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  DrawFrameEdges(hdc, {{{l, t}, {r, t}}, {{l, t}, {l, b}}, {{l, b}, {r + 1, b}}, {{r, t}, {r, b + 1}}}, light, dark);
}

void FillRect3D(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark, COLORREF fill) {
  FillSolidRect(hdc, rect, fill);
  Draw3DFrame(hdc, rect, light, dark);
}

void FillRect3DInclusive(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark, COLORREF fill) {
  FillSolidRect(hdc, RECT{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, fill);
  Draw3DFrameInclusive(hdc, rect, light, dark);
}

COLORREF OffsetColor(COLORREF colour, int amount) {
  return RGB(Clamp(GetRValue(colour) + amount), Clamp(GetGValue(colour) + amount), Clamp(GetBValue(colour) + amount));
}

void ScaleColor(COLORREF& colour, double factor) {
  const auto scale = [factor](BYTE channel) { return Clamp(static_cast<int>(channel * factor + 0.5)); };
  colour = RGB(scale(GetRValue(colour)), scale(GetGValue(colour)), scale(GetBValue(colour)));
}

COLORREF MixColors(COLORREF first, COLORREF second, double weight) {
  const float w = static_cast<float>(weight);
  const auto mix = [w](BYTE a, BYTE b) {
    const float product = static_cast<float>(b) * (1.0f - w) + static_cast<float>(a) * w;
    return Clamp(static_cast<int>(static_cast<double>(product) + 0.5));
  };
  return RGB(mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
             mix(GetBValue(first), GetBValue(second)));
}

void DeflateRectSides(RECT& rect, int left, int top, int right, int bottom) {
  rect.left += left;
  rect.top += top;
  rect.right -= right;
  rect.bottom -= bottom;
}

void SetWindowTransparency(HWND hwnd, BOOL enable, BYTE alpha) {
  if (!hwnd) return;
  const LONG_PTR ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  if (!enable) {
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    return;
  }
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style | WS_EX_LAYERED);
  SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA);
}

SIZE MeasureTextLine(HDC hdc, const wchar_t* text) {
  RECT box{};
  DrawTextW(hdc, text, -1, &box, DT_SINGLELINE | DT_CALCRECT);
  return SIZE{std::abs(box.right - box.left), std::abs(box.bottom - box.top)};
}

BOOL DrawParentBackground(HWND child, HWND parent, HDC hdc) {
  POINT origin{0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT previous{};
  OffsetWindowOrgEx(hdc, origin.x, origin.y, &previous);
  const auto dc = reinterpret_cast<WPARAM>(hdc);
  if (SendMessageW(parent, WM_ERASEBKGND, dc, 0) == 0) {
    const auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWLP_WNDPROC));
    if (procedure) CallWindowProcW(procedure, parent, WM_ERASEBKGND, dc, 0);
  }
  SetWindowOrgEx(hdc, previous.x, previous.y, nullptr);
  return TRUE;
}

BOOL PaintParentBackground(HWND window, HDC hdc) {
  const HWND parent = window ? GetParent(window) : nullptr;
  return parent ? DrawParentBackground(window, parent, hdc) : FALSE;
}

void GradientFillV(HDC hdc, const RECT& rect, COLORREF top, COLORREF bottom) {
  Gradient(hdc, rect, top, bottom, GRADIENT_FILL_RECT_V);
}

void GradientFillH(HDC hdc, const RECT& rect, COLORREF left, COLORREF right) {
  Gradient(hdc, rect, left, right, GRADIENT_FILL_RECT_H);
}

void GradientFillVFromColor(HDC hdc, const RECT& rect, COLORREF colour, int amount) {
  GradientFillV(hdc, rect, OffsetColor(colour, amount), OffsetColor(colour, -amount));
}

void GradientFillHFromColor(HDC hdc, const RECT& rect, COLORREF colour, int amount) {
  GradientFillH(hdc, rect, OffsetColor(colour, amount), OffsetColor(colour, -amount));
}

void DrawGlossyGradient(HDC hdc, const RECT& rect, COLORREF colour) {
  const COLORREF light = OffsetColor(colour, 15), low = OffsetColor(colour, -3);
  GradientFillV(hdc, RECT{rect.left, rect.top, rect.right, rect.top + 12}, light, low);
  GradientFillV(hdc, RECT{rect.left, rect.top + 12, rect.right, rect.bottom}, low, colour);
}

void DrawTwoBandGradient(HDC hdc, const RECT& rect, COLORREF colour) {
  const COLORREF light = OffsetColor(colour, 10), dark = OffsetColor(colour, -10);
  GradientFillV(hdc, RECT{rect.left, rect.top, rect.right, rect.top + 9}, light, colour);
  GradientFillV(hdc, RECT{rect.left, rect.top + 9, rect.right, rect.bottom}, dark, colour);
}

void DrawColorSwatch(HDC hdc, const RECT& rect, COLORREF colour, COLORREF background, BOOL enabled, BOOL crossed,
                     BOOL dimmed) {
  const double w = !enabled ? 0.17 : dimmed ? 0.6 : 1.0;
  FillSolidRect(hdc, RECT{rect.left, rect.top, rect.right + 1, rect.bottom + 1}, MixColors(RGB(0, 0, 0), background, w));
  FillSolidRect(hdc, RECT{rect.left + 1, rect.top + 1, rect.right, rect.bottom}, MixColors(colour, background, w));
  if (!crossed) return;
  DrawLine(hdc, rect.left + 1, rect.bottom - 2, rect.right - 2, rect.top + 1, PS_SOLID, 2,
           MixColors(RGB(255, 128, 128), background, w));
  DrawLine(hdc, rect.left + 1, rect.bottom - 2, rect.right - 1, rect.top, PS_SOLID, 1,
           MixColors(RGB(255, 0, 0), background, w));
}

void DrawTextInColour(HDC hdc, const wchar_t* text, const RECT& rect, HFONT font, UINT format, COLORREF colour) {
  if (!hdc || !text) return;
  const HGDIOBJ previous = SelectObject(hdc, font);
  const COLORREF old_color = SetTextColor(hdc, colour);
  const UINT old_align = SetTextAlign(hdc, TA_LEFT);
  const int old_mode = SetBkMode(hdc, TRANSPARENT);
  RECT box = rect;
  DrawTextW(hdc, text, -1, &box, format);
  SetBkMode(hdc, old_mode);
  SetTextAlign(hdc, old_align);
  SetTextColor(hdc, old_color);
  SelectObject(hdc, previous);
}

void AlphaBlendBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP bitmap, int sx, int sy, BYTE alpha) {
  if (!hdc || !bitmap) return;
  const HDC source = CreateCompatibleDC(hdc);
  const HGDIOBJ previous = SelectObject(source, bitmap);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  AlphaBlend(hdc, x, y, cx, cy, source, sx, sy, cx, cy, blend);
  SelectObject(source, previous);
  DeleteDC(source);
}

void InitMemDCBuffer(MemDCBuffer* buffer) { *buffer = MemDCBuffer{}; }

HDC BeginMemDCBuffer(MemDCBuffer* buffer, HDC target, const RECT* rect) {
  buffer->rect = *rect;
  buffer->hTargetDC = target;
  buffer->hMemDC = CreateCompatibleDC(target);
  buffer->hBitmap = CreateCompatibleBitmap(target, std::abs(rect->right - rect->left), std::abs(rect->bottom - rect->top));
  buffer->hOldBitmap = SelectObject(buffer->hMemDC, buffer->hBitmap);
  SetWindowOrgEx(buffer->hMemDC, rect->left, rect->top, nullptr);
  buffer->active = 1;
  return buffer->hMemDC;
}

void EndMemDCBuffer(MemDCBuffer* buffer) {
  if (!buffer->active) return;
  const RECT& r = buffer->rect;
  BitBlt(buffer->hTargetDC, r.left, r.top, r.right - r.left, r.bottom - r.top, buffer->hMemDC, r.left, r.top, SRCCOPY);
  SelectObject(buffer->hMemDC, buffer->hOldBitmap);
  DeleteObject(buffer->hBitmap);
  DeleteDC(buffer->hMemDC);
  buffer->active = 0;
}
