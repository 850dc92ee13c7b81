// SPDX-License-Identifier: GPL-3.0-or-later
// GDI drawing helpers of the main application: lines, frames and fills with their own pens
// and brushes, colour arithmetic, gradients, colour swatches, a memory-DC double buffer and
// painting a parent's background under a child. Each helper leaves the DC as it found it.
#pragma once

#include "platform/win/types.h"

void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, int style, int width, COLORREF colour);
void DrawSolidLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF colour);
void DrawRect(HDC hdc, const RECT& rect);
void DrawFrameRect(HDC hdc, const RECT& rect, int style, int width, COLORREF colour);
void DrawFrameRectInclusive(HDC hdc, RECT& rect, int style, int width, COLORREF colour);
// Null pen and a solid brush: the last column and row of the rectangle stay unpainted.
void FillSolidRect(HDC hdc, const RECT& rect, COLORREF colour);
// Widens the caller's rectangle by one at the right and bottom first, then fills it whole.
void FillSolidRectInclusive(HDC hdc, RECT& rect, COLORREF colour);
void DrawFilledRect(HDC hdc, const RECT& rect, int style, int width, COLORREF colour, COLORREF fill);
void DrawFilledEllipse(HDC hdc, const RECT& rect, int style, int width, COLORREF colour, COLORREF fill);
void DrawFilledPolygon(HDC hdc, const POINT* points, int count, int style, int width, COLORREF colour, COLORREF fill);
void DrawPolygonOutline(HDC hdc, const POINT* points, int count, int style, int width, COLORREF colour);
void Draw3DFrame(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark);
void Draw3DFrameInclusive(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark);
void FillRect3D(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark, COLORREF fill);
// Fills up to and including the right and bottom coordinates, then the inclusive frame.
void FillRect3DInclusive(HDC hdc, const RECT& rect, COLORREF light, COLORREF dark, COLORREF fill);

COLORREF OffsetColor(COLORREF colour, int amount);
void ScaleColor(COLORREF& colour, double factor);
COLORREF MixColors(COLORREF first, COLORREF second, double weight);

void DeflateRectSides(RECT& rect, int left, int top, int right, int bottom);
void SetWindowTransparency(HWND hwnd, BOOL enable, BYTE alpha);
SIZE MeasureTextLine(HDC hdc, const wchar_t* text);
BOOL DrawParentBackground(HWND child, HWND parent, HDC hdc);
BOOL PaintParentBackground(HWND window, HDC hdc);

void GradientFillV(HDC hdc, const RECT& rect, COLORREF top, COLORREF bottom);
void GradientFillH(HDC hdc, const RECT& rect, COLORREF left, COLORREF right);
void GradientFillVFromColor(HDC hdc, const RECT& rect, COLORREF colour, int amount);
void GradientFillHFromColor(HDC hdc, const RECT& rect, COLORREF colour, int amount);
void DrawGlossyGradient(HDC hdc, const RECT& rect, COLORREF colour);
// A 9-pixel band from a lighter colour down to the colour, then from a darker colour down to it.
void DrawTwoBandGradient(HDC hdc, const RECT& rect, COLORREF colour);
void DrawColorSwatch(HDC hdc, const RECT& rect, COLORREF colour, COLORREF background, BOOL enabled, BOOL crossed,
                     BOOL dimmed);

// Draws text in a colour with a transparent background, left aligned, in the font.
void DrawTextInColour(HDC hdc, const wchar_t* text, const RECT& rect, HFONT font, UINT format, COLORREF colour);
// Alpha-blends a premultiplied 32-bit bitmap's area (sx, sy, cx, cy) to (x, y) with per-pixel
// alpha and a constant alpha.
void AlphaBlendBitmap(HDC hdc, int x, int y, int cx, int cy, HBITMAP bitmap, int sx, int sy, BYTE alpha);

// The memory-DC double buffer: drawing between begin and end goes to a bitmap of the
// rectangle in the target's coordinates and reaches the target in one copy at the end.
struct MemDCBuffer {
  HDC hMemDC;
  HDC hTargetDC;
  HBITMAP hBitmap;
  HGDIOBJ hOldBitmap;
  RECT rect;
  int active;
};
void InitMemDCBuffer(MemDCBuffer* buffer);
HDC BeginMemDCBuffer(MemDCBuffer* buffer, HDC target, const RECT* rect);
void EndMemDCBuffer(MemDCBuffer* buffer);

// A buffer that ends when it goes out of scope.
class ScopedMemDCBuffer {
 public:
  ScopedMemDCBuffer(HDC target, const RECT& rect) {
    InitMemDCBuffer(&buffer_);
    dc_ = BeginMemDCBuffer(&buffer_, target, &rect);
  }
  ~ScopedMemDCBuffer() { EndMemDCBuffer(&buffer_); }
  ScopedMemDCBuffer(const ScopedMemDCBuffer&) = delete;
  ScopedMemDCBuffer& operator=(const ScopedMemDCBuffer&) = delete;
  HDC dc() const { return dc_; }

 private:
  MemDCBuffer buffer_;
  HDC dc_ = nullptr;
};
