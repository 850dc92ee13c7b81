// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/text_image.h"

#include <algorithm>

#include "kba/kim_drawing.h"
#include "kba/kim_image_ref.h"
#include "klu/publish/html/script/image_composition.h"
#include "klu/publish/html/script/script_values.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

// Renders a wrapped text block to a picture with GDI. The height is measured first, then a canvas
// of the final size is filled, the outline and the glyphs are drawn on it, and the bitmap is
// turned into an HIMAGE. Measuring and drawing must use the same font, format and text width, or
// the lines would break differently and miss the measured height. For a mask the same drawing is
// made in white on black and reduced to one channel.
constexpr COLORREF kWhite = 0xFFFFFF;

// A top-down 24-bit DIB section of the size.
HBITMAP NewCanvas(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The GDI font of the script's font, selected into the DC for the life of the object.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const CJSFont& font) : dc_(dc), font_(font.CreateGdiFont()) {
    previous_ = font_ ? SelectObject(dc_, font_) : nullptr;
  }
  ~SelectedFont() {
    // GDI must not be asked to delete a font that is still selected, so the old one goes back
    // first. The object therefore has to end before its DC does.
    if (previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

// Centring wins when both alignment flags are set, and left is the default.
UINT Format(int flags) {
  return DT_WORDBREAK | ((flags & kTextCenter) ? DT_CENTER : (flags & kTextRight) ? DT_RIGHT : DT_LEFT);
}

// The height of the wrapped text in the width.
int MeasureHeight(const std::wstring& text, int width, const CJSFont& font, UINT format) {
  // Nothing is painted here; the 1 by 1 bitmap only provides a DC to measure with. DT_CALCRECT
  // moves the bottom of the rectangle to fit the wrapped lines. Without a DC the height stays 0.
  const HBITMAP scratch = NewCanvas(1, 1);
  int height = 0;
  {
    const kp::gdi::BitmapDC dc(scratch);
    const SelectedFont selected(dc.Get(), font);
    RECT rect{0, 0, std::max(width, 1), 0};
    if (dc.Get()) DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
    height = rect.bottom - rect.top;
  }
  if (scratch) DeleteObject(scratch);
  return std::max(height, 0);
}

// Draws the text in the rectangle: the outline as the text repeated at every offset within its
// width, then the text itself on top.
void DrawBlock(HDC dc, const std::wstring& text, RECT rect, UINT format, int outline, COLORREF outlineColour,
               COLORREF textColour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, outlineColour);
  for (int dy = -outline; outline > 0 && dy <= outline; ++dy) {
    for (int dx = -outline; dx <= outline; ++dx) {
      // Keeps the offsets inside a circle, which rounds the outline's corners. Width 1 gives four
      // passes, as (1, 1) has 2 > 1; width 2 gives twelve, with (1, 1) in and (2, 1) out, since 5
      // > 4.
      if ((dx == 0 && dy == 0) || dx * dx + dy * dy > outline * outline) continue;
      RECT moved{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &moved, format);
    }
  }
  SetTextColor(dc, textColour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

// The red samples of a 24-bit picture as an 8-bit plane.
HIMAGE RedPlane(HIMAGE picture) {
  const int width = KIMWidth(picture), height = KIMHeight(picture);
  KimImageRef plane(NewConstantPlane(width, height, 0));
  const BYTE* from = KIMGetBits(picture);
  BYTE* to = plane ? KIMGetBits(plane.Get()) : nullptr;
  if (!from || !to) return 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pixels are stored as blue, green, red, hence the + 2: for x = 4 the red sample is byte 14
      // of the row. The two pictures have different row lengths, so each offset uses its own scan
      // size.
      to[static_cast<int64_t>(y) * KIMGetScanBytes(plane.Get()) + x] =
          from[static_cast<int64_t>(y) * KIMGetScanBytes(picture) + 3 * x + 2];
    }
  }
  return plane.Detach();
}

}  // namespace

HIMAGE RenderTextImage(const std::wstring& text, int width, const CJSFont& font, COLORREF background, int outline,
                       COLORREF outlineColour, int flags, bool mask) {
  outline = std::max(outline, 0);
  const UINT format = Format(flags);
  // The outline takes room on every side. With width 200 and outline 3 the text wraps in 194; if
  // it measures 40 high, the block is 46 high and the text rectangle runs from (3, 3) to (197,
  // 43).
  const int textWidth = width - 2 * outline;
  const int height = MeasureHeight(text, textWidth, font, format) + 2 * outline;
  if (width <= 0 || height <= 0) return 0;
  const HBITMAP canvas = NewCanvas(width, height);
  HIMAGE picture = 0;
  {
    const kp::gdi::BitmapDC dc(canvas);
    if (dc.Get()) {
      const SelectedFont selected(dc.Get(), font);
      const HBRUSH fill = CreateSolidBrush(mask ? 0 : background);
      RECT whole{0, 0, width, height};
      FillRect(dc.Get(), &whole, fill);
      DeleteObject(fill);
      DrawBlock(dc.Get(), text, RECT{outline, outline, outline + textWidth, height - outline}, format, outline,
                mask ? kWhite : outlineColour, mask ? kWhite : static_cast<COLORREF>(font.m_color));
      picture = KIMCreateImageFromBitmap(canvas);
    }
  }
  // Deleted only after the inner scope has ended the DC that used it.
  if (canvas) DeleteObject(canvas);
  if (!mask || !picture) return picture;
  const KimImageRef colours(picture);
  return RedPlane(colours.Get());
}
