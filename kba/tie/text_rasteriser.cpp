// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/text_rasteriser.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

double RoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (;;) {
    const size_t brk = text.find(L"\r\n", start);
    if (brk == std::wstring::npos) {
      if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, brk - start));
    start = brk + 2;
    if (start == text.size()) return lines;  // a trailing break adds no line
  }
}

// A memory DC compatible with the screen holding one font; everything is put back and freed
// at its end.
class FontDC {
 public:
  explicit FontDC(const LOGFONTW& font) {
    screen_ = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen_);
    font_ = dc_ ? CreateFontIndirectW(&font) : nullptr;
    if (font_) previous_ = SelectObject(dc_, font_);
  }
  ~FontDC() {
    if (previous_) SelectObject(dc_, previous_);
    if (font_) DeleteObject(font_);
    if (dc_) DeleteDC(dc_);
    if (screen_) ReleaseDC(nullptr, screen_);
  }
  FontDC(const FontDC&) = delete;
  FontDC& operator=(const FontDC&) = delete;
  bool Ok() const { return font_ != nullptr; }
  HDC Get() const { return dc_; }
  TEXTMETRICW Metrics() const {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics;
  }

 private:
  HDC screen_ = nullptr;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

struct SLine {
  double start = 0, end = 0, baseline = 0, firstInk = -1, inkEnd = -1;
  std::wstring text;
};

// Glyph format, supersampling and the metrics font's height for a quality.
struct SQuality {
  UINT format;
  int v, t;
  LONG metricsHeight;
  double scale;  // metrics units per drawing pixel
};

SQuality QualityOf(int quality, LONG height) {
  SQuality q{quality == 0 ? GGO_BITMAP : GGO_GRAY8_BITMAP, 1, 1, height, 1.0};
  if (quality != 2) return q;
  q.v = height >= -19 ? 16 : height >= -39 ? 8 : height >= -59 ? 4 : 1;
  q.t = static_cast<int>(std::sqrt(static_cast<double>(q.v)));
  q.metricsHeight = -1024;
  q.scale = static_cast<double>(q.metricsHeight) / height;
  return q;
}

// Where and how the text is drawn: the area at the regions' top-left pixels.
struct SCanvas {
  STIEImageDataBufferEx* image;
  STIEImageDataBufferEx* alpha;
  int width, height;
  const STIEColor* color;

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Blends coverage c (0..1) of the colour into pixel (x, y).
  void Blend(int x, int y, double c) const {
    const auto mix = [c](uint8_t& old, uint8_t value) {
      const double v = std::floor((1.0 - c) * old + c * value + 0.5);
      old = v < 0 || v > 255 ? 255 : static_cast<uint8_t>(v);
    };
    if (alpha) mix(static_cast<uint8_t*>(alpha->GetROIPtr())[static_cast<ptrdiff_t>(y) * alpha->nStride + x],
                   color->bgra8[3]);
    if (image) {
      uint8_t* pixel = static_cast<uint8_t*>(image->GetROIPtr()) + static_cast<ptrdiff_t>(y) * image->nStride + 3 * x;
      for (int k = 0; k < 3; ++k) mix(pixel[k], color->bgra8[k]);
    }
  }
};

class TextLayout {
 public:
  TextLayout(const LOGFONTW& font, int quality, bool kerning)
      : quality_(QualityOf(quality, font.lfHeight)), draw_(font), metrics_(MetricsFont(font, quality_)) {
    transform_.eM11.value = static_cast<short>(quality_.v);
    transform_.eM22.value = static_cast<short>(quality_.t);
    text_metrics_ = draw_.Metrics();
    if (!kerning || !metrics_.Ok()) return;
    const DWORD count = GetKerningPairsW(metrics_.Get(), 0, nullptr);
    if (count == 0 || count > 300000) return;
    pairs_.resize(count);
    pairs_.resize(GetKerningPairsW(metrics_.Get(), count, pairs_.data()));
  }
  const TEXTMETRICW& Metrics() const { return text_metrics_; }

  // The largest glyph image of the text; 0 when none has one.
  DWORD GlyphBufferSize(const std::wstring& text) {
    DWORD largest = 0;
    for (const wchar_t ch : text) {
      GLYPHMETRICS gm{};
      const DWORD size = GetGlyphOutlineW(draw_.Get(), ch, quality_.format, &gm, 0, nullptr, &transform_);
      if (size != GDI_ERROR) largest = std::max(largest, size);
    }
    return largest;
  }

  // Lays the lines out and aligns them; answers the measured width and height.
  SIZE Layout(std::vector<SLine>& lines, int alignment, float lineSpacing) {
    double y = text_metrics_.tmAscent, block = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
      SLine& line = lines[l];
      line.baseline = y;
      Advance(line, nullptr);
      block = std::max(block, line.end);
      if (l + 1 < lines.size()) {
        y += RoundAway((text_metrics_.tmHeight + text_metrics_.tmExternalLeading) * static_cast<double>(lineSpacing));
      } else {
        y += text_metrics_.tmDescent;
      }
    }
    for (SLine& line : lines) {
      const double shift = alignment == 1 ? (block - line.end) / 2 : alignment == 2 ? block - line.end : 0.0;
      line.start += shift;
      line.end += shift;
      if (line.firstInk >= 0) line.firstInk += shift;
      if (line.inkEnd >= 0) line.inkEnd += shift;
    }
    return SIZE{static_cast<LONG>(RoundAway(block / quality_.scale)), static_cast<LONG>(RoundAway(y))};
  }

  // Runs the pen along the line: without a drawing it records the line's end and ink, with one
  // each glyph is drawn where its black box starts.
  void Advance(SLine& line, const struct SDraw* draw);

  // Draws the lines' glyphs and underlines.
  void Draw(std::vector<SLine>& lines, const SCanvas& canvas, float opacity, const LOGFONTW& font, DWORD bufferSize);

 private:
  static LOGFONTW MetricsFont(LOGFONTW font, const SQuality& quality) {
    font.lfHeight = quality.metricsHeight;
    return font;
  }
  int Kerning(wchar_t first, wchar_t second) const {
    for (const KERNINGPAIR& pair : pairs_) {
      if (pair.wFirst == first && pair.wSecond == second) return pair.iKernAmount;
    }
    return 0;
  }
  void DrawGlyph(wchar_t ch, double penX, double baseline, const SCanvas& canvas, float opacity);
  void DrawUnderline(const SLine& line, const SCanvas& canvas, float opacity, const LOGFONTW& font) const;

  SQuality quality_;
  FontDC draw_;
  FontDC metrics_;
  MAT2 transform_{};
  TEXTMETRICW text_metrics_{};
  std::vector<KERNINGPAIR> pairs_;
  std::vector<uint8_t> glyph_;
  std::vector<uint8_t> expanded_;
  std::vector<int> columns_;
};

struct SDraw {
  const SCanvas* canvas;
  float opacity;
  TextLayout* layout;
};

void TextLayout::Advance(SLine& line, const SDraw* draw) {
  double pen = line.start;
  const size_t count = line.text.size();
  double end = line.start;
  for (size_t i = 0; i < count; ++i) {
    const wchar_t ch = line.text[i];
    ABC abc{};
    GetCharABCWidthsW(metrics_.Get(), ch, ch, &abc);
    if (!draw && ch != L' ' && line.firstInk < 0) line.firstInk = pen;
    if (i > 0) pen += abc.abcA + Kerning(line.text[i - 1], ch);
    if (draw) DrawGlyph(ch, pen, line.baseline, *draw->canvas, draw->opacity);
    pen += abc.abcB;
    end = std::max(end, pen);
    if (i + 1 < count) {
      pen += abc.abcC;
      end = std::max(end, pen);
    }
    if (!draw && ch != L' ' && end > line.inkEnd) line.inkEnd = end;
  }
  if (!draw) line.end = end;
}

void TextLayout::DrawGlyph(wchar_t ch, double penX, double baseline, const SCanvas& canvas, float opacity) {
  std::fill(glyph_.begin(), glyph_.end(), uint8_t{0});
  GLYPHMETRICS gm{};
  const DWORD size = GetGlyphOutlineW(draw_.Get(), ch, quality_.format, &gm, static_cast<DWORD>(glyph_.size()),
                                      glyph_.data(), &transform_);
  if (size == GDI_ERROR || size == 0) return;
  const int bbx = static_cast<int>(gm.gmBlackBoxX), bby = static_cast<int>(gm.gmBlackBoxY);
  const int pitch = KIMCalcScanBytes(bbx, 8);
  // Ink per glyph pixel, 0..255, rows `pitch` apart.
  const uint8_t* ink = glyph_.data();
  if (quality_.format == GGO_BITMAP) {
    const int bits = KIMCalcScanBytes(bbx, 1);
    for (int y = 0; y < bby; ++y) {
      for (int x = 0; x < bbx; ++x) {
        const bool set = glyph_[static_cast<size_t>(y) * bits + x / 8] & (0x80 >> (x % 8));
        expanded_[static_cast<size_t>(y) * pitch + x] = set ? 255 : 0;
      }
    }
    ink = expanded_.data();
  } else {
    for (int y = 0; y < bby; ++y) {
      for (int x = 0; x < bbx; ++x) {
        uint8_t& level = glyph_[static_cast<size_t>(y) * pitch + x];
        level = static_cast<uint8_t>(std::min(4 * level, 255));
      }
    }
  }
  const int v = quality_.v, t = quality_.t;
  const double ox = penX / quality_.scale;
  const int col0 = static_cast<int>(ox), phase_x = static_cast<int>((ox - col0) * v);
  const double oy = baseline - static_cast<double>(gm.gmptGlyphOrigin.y) / t;
  int row = static_cast<int>(oy);
  int sub_row = static_cast<int>((oy - row) * t);
  const int count = (bbx + v - 1) / v + 1;
  columns_.assign(static_cast<size_t>(count), 0);
  for (int gy = 0; gy < bby; ++gy) {
    int column = 0, sub = phase_x;
    for (int gx = 0; gx < bbx && column < count; ++gx) {
      if (canvas.Inside(col0 + column, row)) columns_[column] += ink[static_cast<size_t>(gy) * pitch + gx];
      if (++sub == v) {
        sub = 0;
        ++column;
      }
    }
    if (++sub_row != t && gy != bby - 1) continue;
    for (int c = 0; c < count; ++c) {
      if (!canvas.Inside(col0 + c, row)) continue;
      const double coverage = std::min(1.0, (columns_[c] / (v * t)) / 255.0) * opacity;
      if (coverage > 0) canvas.Blend(col0 + c, row, coverage);
    }
    std::fill(columns_.begin(), columns_.end(), 0);
    sub_row = 0;
    ++row;
  }
}

void TextLayout::DrawUnderline(const SLine& line, const SCanvas& canvas, float opacity, const LOGFONTW& font) const {
  if (line.firstInk < 0) return;
  const double d = text_metrics_.tmAscent * (font.lfWeight <= 400 ? 0.05 : 0.07);
  const double top = line.baseline + d, bottom = line.baseline + 2 * d;
  const double left = line.firstInk / quality_.scale, right = line.inkEnd / quality_.scale;
  // The share of a pixel row or column that the span [low, high] covers at its ends.
  const auto share = [](int at, double low, double high) {
    if (at == static_cast<int>(low)) return 1.0 - (low - at);
    if (at == static_cast<int>(high)) return high - at;
    return 1.0;
  };
  for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
    for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x) {
      if (!canvas.Inside(x, y)) continue;
      const double c = share(y, top, bottom) * share(x, left, right) * opacity;
      if (c > 0) canvas.Blend(x, y, c);
    }
  }
}

void TextLayout::Draw(std::vector<SLine>& lines, const SCanvas& canvas, float opacity, const LOGFONTW& font,
                      DWORD bufferSize) {
  glyph_.assign(bufferSize, 0);
  if (quality_.format == GGO_BITMAP) expanded_.assign(static_cast<size_t>(bufferSize) * 8, 0);
  const SDraw draw{&canvas, opacity, this};
  for (SLine& line : lines) {
    Advance(line, &draw);
    if (font.lfUnderline) DrawUnderline(line, canvas, opacity, font);
  }
}

}  // namespace

SIZE RasterizeText(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha, const wchar_t* text,
                   const LOGFONTW& font, const STIEColor& color, float opacity, int alignment, float lineSpacing,
                   int renderQuality, int kerning) {
  TextLayout layout(font, renderQuality, kerning != 0);
  const TEXTMETRICW metrics = layout.Metrics();
  SIZE measured{0, 0};
  const std::wstring whole = text ? text : L"";
  const STIEImageDataBufferEx* area = alpha ? alpha : image;
  const auto width_of = [](const STIEImageDataBufferEx* b) { return b->rcROI.right - b->rcROI.left + 1; };
  const auto height_of = [](const STIEImageDataBufferEx* b) { return b->rcROI.bottom - b->rcROI.top + 1; };
  bool usable = !whole.empty() && (!image || image->eType == TIEImageBufferType_BGR8) &&
                (!alpha || alpha->eType == TIEImageBufferType_Gray8);
  if (usable && image && alpha) {
    usable = width_of(image) == width_of(alpha) && height_of(image) == height_of(alpha) && width_of(alpha) > 0 &&
             height_of(alpha) > 0;
  }
  const DWORD buffer_size = usable ? layout.GlyphBufferSize(whole) : 0;
  if (buffer_size > 0) {
    std::vector<SLine> lines;
    for (std::wstring& line : SplitLines(whole)) lines.push_back(SLine{0, 0, 0, -1, -1, std::move(line)});
    measured = layout.Layout(lines, alignment, lineSpacing);
    if (area && (image || alpha)) {
      const SCanvas canvas{image, alpha, width_of(area), height_of(area), &color};
      layout.Draw(lines, canvas, opacity, font, buffer_size);
    }
  }
  return SIZE{std::max<LONG>(measured.cx, 2), std::max<LONG>(measured.cy, std::max<LONG>(2, metrics.tmHeight))};
}

int FindFontHeightForHeight(const wchar_t* text, const LOGFONTW& font, float lineSpacing, int targetHeight) {
  if (!text || !*text) return 0;
  const std::wstring whole = text;
  int breaks = 0;
  for (size_t at = whole.find(L"\r\n"); at != std::wstring::npos; at = whole.find(L"\r\n", at + 2)) {
    if (at + 2 < whole.size()) ++breaks;
  }
  const double target = targetHeight / (breaks * static_cast<double>(lineSpacing) + 1.0);
  LOGFONTW trial = font;
  bool first = true, overshot = false;
  while (trial.lfHeight < 0) {
    const LONG h = FontDC(trial).Metrics().tmHeight;
    if (h <= 0) return 0;  // no font to measure
    if (first) {
      first = false;
      if (h == target) return trial.lfHeight;
      trial.lfHeight = static_cast<LONG>(RoundAway(trial.lfHeight * target / h)) - 1;
    } else if (!overshot) {
      if (h <= target) {
        --trial.lfHeight;
      } else {
        overshot = true;
        ++trial.lfHeight;
      }
    } else if (h > target) {
      ++trial.lfHeight;
    } else {
      return trial.lfHeight;
    }
  }
  return 0;
}
