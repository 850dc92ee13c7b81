// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/caption_drawing.h"

#include <kba/kim_batch_steps.h>
#include <kba/kim_depth.h>
#include <kba/kim_fills.h>
#include <kba/kim_ipl_filters.h>
#include <kba/folder_items.h>
#include <kba/kim_sharpen.h>
#include <kba/text_templates.h>
#include <kba/image_scaling.h>
#include <kba/transparent_blits.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>

#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/text.h"

namespace {

// A GDI face name holds 32 characters including the terminating null.
constexpr int kMaxFaceLength = 31;
// Counted in characters, not bytes, for each of the two texts.
constexpr size_t kCaptionCapacity = 16384;
constexpr COLORREF kSubtitleKey = RGB(255, 0, 255);
// One level away from the key in red and blue: it looks the same but no longer compares equal to
// it.
constexpr COLORREF kSubtitleReplacement = RGB(254, 0, 254);
constexpr int kSubtitleWidth = 720;

// Deletes its picture at the end of the scope, on early returns too. It must not be copied, or the
// picture would be deleted twice; to hand the picture out, a function exchanges the member for 0.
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
  // A reach of 2 draws the text 25 times, and a reach of 0 draws it once in place, which is how
  // the face itself is drawn.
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
  // Without a target picture the call only works out the size, replacing the box in fitted_width
  // and fitted_height; the second call does the resizing.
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
  // Going from 1000 to 800 columns gives 0.25 * 1.5 = 0.375, and halving the width already reaches
  // the limit. An unchanged or enlarged width gives 0 or less and is left alone.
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
  // Centring is the one alignment that GDI applies line by line. The right, middle and bottom bits
  // move the whole text box, so the lines of a right-aligned text still start at a common left
  // edge.
  if (params.dwAlign & kKmoAlignCentre) format |= DT_CENTER;

  const int outline = Scaled(params.iOutlineWidth, scale);
  const RECT inner{area.left + outline, area.top + outline, area.right - outline, area.bottom - outline};
  const std::wstring content(text);
  RECT measured = inner;
  // DT_CALCRECT draws nothing and sets the rectangle to the size of the broken text. It needs the
  // font selected above and the same format as the drawing, or the lines would break differently.
  DrawTextW(dc.Get(), content.c_str(), static_cast<int>(content.size()), &measured, format | DT_CALCRECT);
  const int inner_width = inner.right - inner.left, inner_height = inner.bottom - inner.top;
  const int text_width = measured.right - measured.left;
  // Text taller than the area counts as exactly as tall, so middle and bottom alignment cannot
  // push its start above the top edge; it runs over the bottom instead, as DT_NOCLIP allows.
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
  // The outline goes first because its copies also cover the middle of the letters; the face is
  // then drawn over them.
  DrawAround(dc.Get(), content, at, format, outline);
  SetTextColor(dc.Get(), shown(params.clTextColor));
  DrawAround(dc.Get(), content, at, format, 0);

  // A font must not be deleted while it is selected into a device context, so the previous one
  // goes back first.
  SelectObject(dc.Get(), previous_font);
  DeleteObject(font);
  return 1;
}

int DrawDropShadow(HIMAGE target, const RECT* rect, const SKmoShadowParams& shadow) {
  const RECT area = WholeOr(target, rect);
  // dAlpha is a transparency: 0 gives the full strength of 255, 0.25 gives 191 and 1 gives 0.
  const int strength = std::clamp(static_cast<int>((1 - shadow.dAlpha) * 255), 0, 255);
  // Taking off 90 degrees makes angle 0 point up and 90 to the right, since y grows downwards.
  // With an offset of 5, angle 90 moves the shadow by (5, 0) and angle 180 by (0, 5).
  const double direction = (shadow.dAngle - 90) * std::numbers::pi / 180;
  const int dx = static_cast<int>(std::cos(direction) * shadow.iOffset + 0.5);
  const int dy = static_cast<int>(std::sin(direction) * shadow.iOffset + 0.5);
  const int blur = std::max(shadow.iBlur, 0);
  // The mask is wider than the rectangle by the blur on every side, which gives the soft edge room
  // to spread; only the inner part is filled with the strength.
  const int width = area.right - area.left + 2 * blur;
  const int height = area.bottom - area.top + 2 * blur;
  ImageOwner mask{KIMCreateImage(width, height, 8)};
  if (mask.image == 0) return 0;
  // A grey palette makes each index stand for its own level.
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
  // This rectangle includes its right and bottom edges, unlike the others here, hence the - 1. An
  // area from 100 to 300 with blur 10 and dx 5 gives a width of 220, from 95 to 314.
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
  // The shadow follows the fitted picture, not the whole rectangle, and has to be drawn before the
  // picture that covers its middle. If it cannot be made, the picture is still drawn.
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

void DrawCaptionPair(HIMAGE image, const wchar_t* info_path, const wchar_t* title, const wchar_t* subtitle,
                     const SKmoTextParams& title_params, const SKmoTextParams& subtitle_params, double border,
                     BOOL burned_in, COLORREF key, COLORREF replacement, double scale) {
  IKdaItem* item = info_path != nullptr ? KdaCreateShellItem(nullptr, info_path, 5) : nullptr;
  if (item == nullptr) return;
  auto title_text = std::make_unique<wchar_t[]>(kCaptionCapacity);
  auto subtitle_text = std::make_unique<wchar_t[]>(kCaptionCapacity);
  const wchar_t* sources[] = {title != nullptr ? title : L"", subtitle != nullptr ? subtitle : L""};
  wchar_t* outputs[] = {title_text.get(), subtitle_text.get()};
  const size_t capacities[] = {kCaptionCapacity, kCaptionCapacity};
  // The texts are expanded into the two buffers, which outlive the item, so it can be released
  // before any drawing.
  Kda::ReplaceExifInStringsW(item, 2, sources, outputs, capacities, 0, nullptr, 0, 1, nullptr);
  item->Release();

  const int width = KIMWidth(image), height = KIMHeight(image);
  // The margins are cut to whole pixels: a border of 0.1 on 720 by 576 leaves 72 columns and 57
  // rows free on each side.
  const int mx = static_cast<int>(width * border), my = static_cast<int>(height * border);
  const RECT margin{mx, my, width - mx, height - my};
  // The two flags are opposites: smoothed letters would blend with the key colour into shades that
  // are neither key nor text, so a keyed picture gets hard edges and a burned-in one gets smooth
  // ones.
  DrawOutlinedText(image, &margin, title_text.get(), title_params, burned_in, !burned_in, key, replacement, scale);
  DrawOutlinedText(image, &margin, subtitle_text.get(), subtitle_params, burned_in, !burned_in, key, replacement,
                   scale);
}

HIMAGE RenderSubtitlePicture(int frame_width, int frame_height, double border, const wchar_t* info_path,
                             const wchar_t* title, const wchar_t* subtitle, const SKmoTextParams& title_params,
                             const SKmoTextParams& subtitle_params, double scale) {
  ImageOwner picture{KIMCreateImageFast(frame_width, frame_height, 24, 0, nullptr)};
  if (picture.image == 0) return 0;
  KIMFillImageByRGBColor(picture.image, kSubtitleKey);
  // The text is laid out at the frame's own width and squeezed afterwards, so its line breaks
  // match the frame's. A frame of 1024 columns shrinks to about 0.70 of its width, while the
  // height stays.
  DrawCaptionPair(picture.image, info_path, title, subtitle, title_params, subtitle_params, border, FALSE,
                  kSubtitleKey, kSubtitleReplacement, scale);
  // The exchange takes the picture out of its owner, which would otherwise delete it on return.
  if (frame_width == kSubtitleWidth) return std::exchange(picture.image, 0);
  ImageOwner narrow{KIMCreateImageFast(kSubtitleWidth, frame_height, 24, 0, nullptr)};
  if (narrow.image == 0) return 0;
  uint32_t width = kSubtitleWidth, height = frame_height;
  // Nearest neighbour keeps the picture to its few colours.
  if (!KimConvertResize(picture.image, narrow.image, width, height, 4, 0, 0, 0)) return 0;
  return std::exchange(narrow.image, 0);
}

void DrawImageCaptions(HIMAGE image, const SImageCaptions& captions, double scale) {
  // Burned-in text replaces no colour, so the key and replacement passed here have no effect.
  DrawCaptionPair(image, captions.cInfoFileName.c_str(), captions.cTitle.c_str(), captions.cSubtitle.c_str(),
                  captions.titleParams, captions.subtitleParams, captions.dBorder, TRUE, 0, 0, scale);
}

HIMAGE CentredOn(HIMAGE picture, int width, int height, COLORREF background) {
  // Owned from the start, so the picture is released on both ways out, and on success only after
  // it has been copied.
  ImageOwner owned{picture};
  const HIMAGE canvas = KIMCreateImageFast(width, height, 24, 0, nullptr);
  if (canvas == 0) return 0;
  KIMFillImageByRGBColor(canvas, background);
  // A picture larger than the canvas gets negative offsets, which keep the two middles together:
  // 792 columns on 720 start at -36.
  IPLBlt(picture, canvas, (width - KIMWidth(picture)) / 2, (height - KIMHeight(picture)) / 2);
  return canvas;
}

HIMAGE FitImageToFrame(HIMAGE image, int frame_width, int frame_height, double scale, int fit_code, int quality,
                       COLORREF background) {
  if (image == 0) return 0;
  HIMAGE picture = image;
  if (KIMbpp(picture) != 24) {
    picture = KimMakeTrueColor(image, -1);
    // From here on the local picture is the one to release, since the image given is either the
    // same picture or already deleted.
    KIMDeleteImage(image);
    if (picture == 0) return 0;
  }
  // Scale 0.9 turns 720 by 576 into 648 by 518, fractions cut off. A 1600 by 1200 image fitted
  // inside becomes 648 by 486, is padded to 648 by 518 and is then centred on the full frame at
  // (36, 29).
  const int sw = static_cast<int>(frame_width * scale), sh = static_cast<int>(frame_height * scale);
  uint32_t fitted_width = sw, fitted_height = sh;
  if (!KimConvertResize(picture, 0, fitted_width, fitted_height, fit_code, quality, 0, 0)) {
    KIMDeleteImage(picture);
    return 0;
  }
  // Resizing is skipped when the picture already has the size worked out above, so it is not
  // resampled or sharpened without need.
  if (KIMWidth(picture) != static_cast<int>(fitted_width) || KIMHeight(picture) != static_cast<int>(fitted_height)) {
    const int original_width = KIMWidth(picture);
    const HIMAGE fitted = FittedPicture(picture, sw, sh, fit_code, quality);
    KIMDeleteImage(picture);
    if (fitted == 0) return 0;
    picture = fitted;
    if (quality == 3) SharpenShrunk(picture, original_width);
  }
  if (KIMWidth(picture) < sw || KIMHeight(picture) < sh) picture = CentredOn(picture, sw, sh, background);
  // CentredOn has released its input even when it answers 0, so a failure above must not reach the
  // size checks or a second call.
  if (picture != 0 && (KIMWidth(picture) < frame_width || KIMHeight(picture) != frame_height)) {
    picture = CentredOn(picture, frame_width, frame_height, background);
  }
  return picture;
}
