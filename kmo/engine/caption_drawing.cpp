// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/caption_drawing.h"

#include <kba/kim_batch_steps.h>
#include <kba/kim_depth.h>
#include <kba/kim_fills.h>
#include <kba/kim_ipl_filters.h>
#include <kba/kim_sharpen.h>
#include <kba/image_scaling.h>
#include <kba/transparent_blits.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/text.h"

namespace {

constexpr int kMaxFaceLength = 31;

struct ImageOwner {
  HIMAGE image;
  ~ImageOwner() { KIMDeleteImage(image); }
};

RECT WholeOr(HIMAGE image, const RECT* rect) {
  return rect != nullptr ? *rect : RECT{0, 0, KIMWidth(image), KIMHeight(image)};
}

int Scaled(double value, double scale) { return static_cast<int>(std::lround(value * scale)); }

// Draws the text at every offset of the square around (x, y) up to reach, in one colour.
void DrawAround(HDC dc, const std::wstring& text, RECT at, UINT format, int reach) {
  for (int i = -reach; i <= reach; ++i) {
    for (int j = -reach; j <= reach; ++j) {
      RECT moved{at.left + i, at.top + j, at.right + i, at.bottom + j};
      DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &moved, format);
    }
  }
}

// The fitted picture of the size that the fit code gives for the box; 0 when it cannot be made.
HIMAGE FittedPicture(HIMAGE picture, int width, int height, int fit_code, int interpolation) {
  uint32_t fitted_width = width, fitted_height = height;
  if (!KimConvertResize(picture, 0, fitted_width, fitted_height, fit_code, interpolation, 0, 0)) return 0;
  const HIMAGE fitted = KIMCreateImageFast(fitted_width, fitted_height, 24, 0, nullptr);
  if (fitted == 0) return 0;
  // The size is fitted already: the inside fit stretches to it.
  const uint32_t mode = fit_code == 1 ? 4 : fit_code;
  if (!KimConvertResize(picture, fitted, fitted_width, fitted_height, mode, interpolation, 0, 0)) {
    KIMDeleteImage(fitted);
    return 0;
  }
  return fitted;
}

// A shrunk picture is sharpened the more the stronger the shrink, at most by 1.5.
void SharpenShrunk(HIMAGE fitted, int original_width) {
  const double amount = std::min((static_cast<double>(original_width) / KIMWidth(fitted) - 1) * 1.5, 1.5);
  if (amount > 0) KimAIPSharpen(fitted, amount, 1, 0, nullptr, nullptr);
}

}  // namespace

int DrawOutlinedText(HIMAGE image, const RECT* rect, const wchar_t* text, const SKmoTextParams& params,
                     BOOL anti_alias, BOOL replace_key, COLORREF key, COLORREF replacement, double scale) {
  kp::gdi::BitmapDC dc(KIMGetBitmap(image));
  if (dc.Get() == nullptr || text == nullptr) return 1;
  const RECT area = WholeOr(image, rect);
  const std::wstring face = params.cFaceName.substr(0, kMaxFaceLength);
  const HFONT font = CreateFontW(Scaled(params.iSize, scale), 0, 0, 0, params.iWeight, params.iItalic,
                                 params.iUnderline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 anti_alias ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                                 face.c_str());
  const HGDIOBJ previous_font = SelectObject(dc.Get(), font);
  SetBkMode(dc.Get(), TRANSPARENT);
  UINT format = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX;
  if (params.dwAlign & kKmoAlignCentre) format |= DT_CENTER;

  const int outline = Scaled(params.iOutlineWidth, scale);
  const RECT inner{area.left + outline, area.top + outline, area.right - outline, area.bottom - outline};
  const std::wstring content(text);
  RECT measured = inner;
  DrawTextW(dc.Get(), content.c_str(), static_cast<int>(content.size()), &measured, format | DT_CALCRECT);
  const int inner_width = inner.right - inner.left, inner_height = inner.bottom - inner.top;
  const int text_width = measured.right - measured.left;
  const int text_height = std::min<int>(measured.bottom - measured.top, inner_height);
  int x = inner.left, y = inner.top;
  if (params.dwAlign & kKmoAlignCentre) x += (inner_width - text_width) / 2;
  if (params.dwAlign & kKmoAlignRight) x += inner_width - text_width;
  if (params.dwAlign & kKmoAlignMiddle) y += (inner_height - text_height) / 2;
  if (params.dwAlign & kKmoAlignBottom) y += inner_height - text_height;
  // Drawn in its own measured box, where centring places each line of a broken text.
  const RECT at{x, y, x + text_width, y + text_height};

  auto shown = [&](COLORREF colour) { return replace_key && colour == key ? replacement : colour; };
  SetTextColor(dc.Get(), shown(params.clOutlineColor));
  DrawAround(dc.Get(), content, at, format, outline);
  SetTextColor(dc.Get(), shown(params.clTextColor));
  DrawAround(dc.Get(), content, at, format, 0);

  SelectObject(dc.Get(), previous_font);
  DeleteObject(font);
  return 1;
}

int DrawDropShadow(HIMAGE target, const RECT* rect, const SKmoShadowParams& shadow) {
  const RECT area = WholeOr(target, rect);
  const int strength = std::clamp(static_cast<int>((1 - shadow.dAlpha) * 255), 0, 255);
  const double direction = (shadow.dAngle - 90) * std::numbers::pi / 180;
  const int dx = static_cast<int>(std::cos(direction) * shadow.iOffset + 0.5);
  const int dy = static_cast<int>(std::sin(direction) * shadow.iOffset + 0.5);
  const int blur = std::max(shadow.iBlur, 0);
  const int width = area.right - area.left + 2 * blur;
  const int height = area.bottom - area.top + 2 * blur;
  ImageOwner mask{KIMCreateImage(width, height, 8)};
  if (mask.image == 0) return 0;
  for (int i = 0; i < 256; ++i) KIMSetColorToPalette(mask.image, i, RGB(i, i, i));
  const int stride = KIMGetScanBytes(mask.image);
  BYTE* bits = KIMGetBits(mask.image);
  for (int y = blur; y < height - blur; ++y) {
    std::fill_n(bits + static_cast<size_t>(y) * stride + blur, width - 2 * blur, static_cast<BYTE>(strength));
  }
  if (blur > 0) IPLBlurCenter(mask.image, mask.image, blur);
  ImageOwner colour{KIMCreateImageFast(width, height, 24, 0, nullptr)};
  if (colour.image == 0) return 0;
  KIMFillImageByRGBColor(colour.image, shadow.clColor);
  const RECT at{area.left - blur + dx, area.top - blur + dy, area.left - blur + dx + width - 1,
                area.top - blur + dy + height - 1};
  IPLTransparentBlt(colour.image, target, mask.image, 0, 0, at, 0);
  return 1;
}

int DrawPictureInRect(HIMAGE target, const RECT* rect, HIMAGE picture, int fit_code, int /*reserved*/, BOOL shadow,
                      const SKmoShadowParams& shadow_params) {
  if (picture == 0 || target == 0) return 0;
  const RECT area = WholeOr(target, rect);
  ImageOwner fitted{FittedPicture(picture, area.right - area.left, area.bottom - area.top, fit_code, 3)};
  if (fitted.image == 0) return 0;
  SharpenShrunk(fitted.image, KIMWidth(picture));
  const int width = KIMWidth(fitted.image), height = KIMHeight(fitted.image);
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  if (shadow) {
    const RECT shadow_rect{x, y, x + width, y + height};
    DrawDropShadow(target, &shadow_rect, shadow_params);
  }
  IPLBlt(fitted.image, target, x, y);
  return 1;
}

int FillChessboardRect(HIMAGE target, const RECT* rect) {
  const RECT area = WholeOr(target, rect);
  ImageOwner board{KIMCreateImageFast(area.right - area.left, area.bottom - area.top, 24, 0, nullptr)};
  if (board.image == 0) return 0;
  KIMFillImageByChessBoard(board.image, 8, 8, 0, 0, RGB(64, 0, 0), RGB(0, 0, 64));
  IPLBlt(board.image, target, area.left, area.top);
  return 1;
}
