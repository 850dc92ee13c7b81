// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/floating_text_layer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/text_rasteriser.h"

namespace {

constexpr int32_t kLargestFont = -2048;

LONG RoundAway(double v) { return static_cast<LONG>(v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)); }

double Length(const STIEDoublePoint& a, const STIEDoublePoint& b) { return std::sqrt(a.GetDistanceSqrTo(b)); }

// A 64-byte aligned buffer of width x height pixels of the type, freed with the object.
struct TextBuffer {
  TextBuffer(int width, int height, TIEImageBufferType type)
      : stride(width * TIEBytesPerPixel(type)),
        data(TIEAlignedAlloc(static_cast<size_t>(stride) * height)),
        buffer(TIEDescribeBuffer(data, stride, width, height, type, POINT{0, 0})) {}
  ~TextBuffer() { TIEAlignedFree(data); }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  const int stride;
  void* const data;
  STIEImageDataBufferEx buffer;
};

}  // namespace

CTIETemporaryLayer_FloatingText::CTIETemporaryLayer_FloatingText(CTIEDocument* document, int32_t symbol)
    : CTIETemporaryLayer_FloatingImage(document), symbol_(symbol) {}

HRESULT CTIETemporaryLayer_FloatingText::Init() {
  CTIETemporaryLayer_FloatingImage::Init();
  info_ = STIELayer_FloatingText_TextInfo{};
  LOGFONTW& font = info_.font;
  font.lfHeight = 36;
  font.lfEscapement = 1;
  font.lfWeight = 400;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_NATURAL_QUALITY;
  wcsncpy(font.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
  info_.textColor = 0xff7f00;
  info_.lineSpacing = 1.0f;
  info_.boxColor = 0xffffff;
  info_.renderQuality = 2;
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingText::UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info) {
  return _UpdateTextInfo(info, false, true);
}

HRESULT CTIETemporaryLayer_FloatingText::GetTextInfo(STIELayer_FloatingText_TextInfo& info) {
  info = info_;
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingText::_UpdateTextInfo(const STIELayer_FloatingText_TextInfo& info, bool keepFrame,
                                                          bool draw) {
  info_ = info;
  text_changed_ = 1;
  if (!draw) return S_OK;
  const SIZE before = SourceSize();
  RenderText();
  const SIZE after = SourceSize();
  const bool measured = before.cx > 0 && before.cy > 0 && after.cx > 0 && after.cy > 0;
  if (!keepFrame && measured) FollowTextSize(before, after);
  return S_OK;
}

// A frame of one pixel has no length to scale: that direction keeps its size.
void CTIETemporaryLayer_FloatingText::FollowTextSize(SIZE before, SIZE after) {
  STIELayer_FloatingImage_WarpInfo warp;
  GetWarpInfo(warp);
  STIEDoublePoint* c = warp.corners;  // top-left, top-right, bottom-right, bottom-left
  const double rx = before.cx == 1 ? 1.0 : static_cast<double>(after.cx - 1) / (before.cx - 1);
  const double ry = before.cy == 1 ? 1.0 : static_cast<double>(after.cy - 1) / (before.cy - 1);
  if (rx != 1.0) {
    c[1] = GetPointOnLineFromFactor(c[0], c[1], rx);
    c[2] = GetPointOnLineFromFactor(c[3], c[2], rx);
    warp.center = GetPointOnLineFromFactor(STIEDoublePoint::CreateAVG(c[0], c[3]), warp.center, rx);
  }
  if (ry != 1.0) {
    c[2] = GetPointOnLineFromFactor(c[1], c[2], ry);
    c[3] = GetPointOnLineFromFactor(c[0], c[3], ry);
    warp.center = GetPointOnLineFromFactor(STIEDoublePoint::CreateAVG(c[0], c[1]), warp.center, ry);
  }
  UpdateWarpInfo(warp);
}

SIZE CTIETemporaryLayer_FloatingText::Measure(int32_t height) const {
  LOGFONTW font = info_.font;
  font.lfHeight = height;
  return RasterizeText(nullptr, nullptr, info_.renderText.c_str(), font, STIEColor(0.0f, 1.0f), 0.0f, info_.alignment,
                       info_.lineSpacing, info_.renderQuality, 1);
}

void CTIETemporaryLayer_FloatingText::RenderText() {
  DropSource();
  const SIZE size = RasterizeText(nullptr, nullptr, info_.renderText.c_str(), info_.font, STIEColor(0.0f, 1.0f), 0.0f,
                                  info_.alignment, info_.lineSpacing, info_.renderQuality, 1);
  if (size.cx > 0 && size.cy > 0) {
    TextBuffer image(size.cx, size.cy, TIEImageBufferType_BGR8), alpha(size.cx, size.cy, TIEImageBufferType_Gray8);
    if (image.data && alpha.data) {
      const bool boxed = info_.boxed != 0;
      BufferOp_SetC(STIEColor(boxed ? info_.boxColor : info_.textColor, uint8_t{255}), image.data, image.stride,
                    size.cx, size.cy, TIEImageBufferType_BGR8);
      BufferOp_SetC(STIEColor(boxed ? 1.0f : 0.0f, boxed ? 1.0f : 0.0f), alpha.data, alpha.stride, size.cx, size.cy,
                    TIEImageBufferType_Gray8);
      if (boxed) {
        RasterizeText(&image.buffer, &alpha.buffer, info_.renderText.c_str(), info_.font,
                      STIEColor(info_.textColor, uint8_t{255}), info_.boxTextOpacity, info_.alignment,
                      info_.lineSpacing, info_.renderQuality, 1);
      } else {
        RasterizeText(nullptr, &alpha.buffer, info_.renderText.c_str(), info_.font, STIEColor(0.0f, 1.0f), 1.0f,
                      info_.alignment, info_.lineSpacing, info_.renderQuality, 1);
      }
      UpdateImageAndAlpha(&image.buffer, &alpha.buffer);  // a failure leaves the layer inactive
    }
  }
  MarkDocument();
  text_changed_ = 0;
}

// ---- Fitting a frame ----

// The font height for which the text fills the target in the requested directions, or 0.
// From a proportional estimate it grows the font until a requested direction exceeds (all of
// them, when reaching), then shrinks it until it fits (until not all exceed, when reaching).
int32_t CTIETemporaryLayer_FloatingText::FitFontHeight(double width, double height, bool fitWidth, bool fitHeight,
                                                       bool reach, SIZE* measured) const {
  int32_t font = FindFontHeightForHeight(info_.renderText.c_str(), info_.font, info_.lineSpacing,
                                         static_cast<int>(height));
  if (font == 0) font = -1;
  bool over_w = false, over_h = false, first = true;
  const auto all_over = [&] { return (!fitWidth || over_w) && (!fitHeight || over_h); };
  while (font < 0) {
    font = std::max(font, kLargestFont);
    const SIZE m = Measure(font);
    *measured = m;
    const bool wide = fitWidth && m.cx > width, tall = fitHeight && m.cy > height;
    if (reach ? all_over() : over_w || over_h) {
      const bool fits = reach ? !((!fitWidth || wide) && (!fitHeight || tall)) : !(wide || tall);
      if (font == -1 || fits) return font;
      ++font;
      continue;
    }
    if (m.cx == width && m.cy == height) return font;
    over_w = over_w || wide;
    over_h = over_h || tall;
    if (all_over()) {
      ++font;
      continue;
    }
    if (font < kLargestFont + 1) {
      over_w = over_h = true;
      continue;
    }
    if (first) {
      first = false;
      const double rw = width / m.cx, rh = height / m.cy;
      font = RoundAway(font * (fitWidth && fitHeight && !reach ? std::min(rw, rh) : std::max(rw, rh)));
      over_w = over_h = false;
    }
    --font;
  }
  return 0;
}

HRESULT CTIETemporaryLayer_FloatingText::UpdateTextInfoFromCurrentSize(int32_t draw) {
  STIELayer_FloatingImage_WarpInfo warp;
  GetWarpInfo(warp);
  const STIEDoublePoint* c = warp.corners;
  const LONG frame_w = RoundAway(std::max(Length(c[0], c[1]), Length(c[3], c[2])) + 1);
  const LONG frame_h = RoundAway(std::max(Length(c[0], c[3]), Length(c[1], c[2])) + 1);
  SIZE measured{};
  const int32_t result = FitFontHeight(frame_w, frame_h, true, true, warp.fitInside == 0, &measured);
  if (text_changed_ || result != info_.font.lfHeight) {
    STIELayer_FloatingText_TextInfo info = info_;
    info.font.lfHeight = result;
    _UpdateTextInfo(info, true, draw != 0);
  }
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingText::CheckNewToolSize(const STIEDoubleSize&, STIEDoubleSize& size,
                                                          int32_t& fontHeight, int32_t fitWidth, int32_t fitHeight) {
  if (!fitWidth && !fitHeight) return S_FALSE;
  SIZE measured{};
  fontHeight = FitFontHeight(size.cx, size.cy, fitWidth != 0, fitHeight != 0, false, &measured);
  size = STIEDoubleSize(static_cast<double>(measured.cx), static_cast<double>(measured.cy));
  return S_OK;
}

// ---- Undo ----

HRESULT CTIETemporaryLayer_FloatingText::QueryCopyForUndo(CTIETemporaryLayer** copy) {
  if (!copy) return E_INVALIDARG;
  auto* layer = new (std::nothrow) CTIETemporaryLayer_FloatingText(Document(), symbol_);
  *copy = layer;
  if (!layer) return E_OUTOFMEMORY;
  CopyFloatingStateTo(layer);
  layer->info_ = info_;
  return S_OK;
}

HRESULT CTIETemporaryLayer_FloatingText::ReplaceFromUndo(CTIETemporaryLayer** slot) {
  CTIETemporaryLayer* copy = nullptr;
  if (FAILED(QueryCopyForUndo(&copy))) return E_OUTOFMEMORY;
  static_cast<CTIETemporaryLayer_FloatingText*>(copy)->RenderText();
  PutInSlot(copy, slot);
  return S_OK;
}
