// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/text_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <list>
#include <string>
#include <vector>

#include "kba/imageops/grey_palette.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_transparency.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
constexpr DWORD kMostKerningPairs = 300000;

int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// One line of the text: its first pen column, right end and baseline.
struct KimTextLine {
  int first = 0;
  int right = 0;
  int baseline = 0;
  bool removed = false;
  std::wstring text;
};
using KimTextLineList = std::list<KimTextLine>;

// Lines split at each carriage return and line feed pair; an empty rest after the last is dropped.
KimTextLineList SplitLines(std::wstring_view text) {
  KimTextLineList lines;
  size_t start = 0;
  for (size_t at = text.find(L"\r\n"); at != std::wstring_view::npos; at = text.find(L"\r\n", start)) {
    lines.push_back({0, 0, 0, false, std::wstring(text.substr(start, at - start))});
    start = at + 2;
  }
  if (start < text.size()) lines.push_back({0, 0, 0, false, std::wstring(text.substr(start))});
  return lines;
}

class Kerning {
 public:
  Kerning(HDC dc, bool on) {
    if (!on) return;
    const DWORD count = GetKerningPairsW(dc, 0, nullptr);
    if (count == 0 || count > kMostKerningPairs) return;
    pairs_.resize(count);
    pairs_.resize(GetKerningPairsW(dc, count, pairs_.data()));
  }
  int Amount(wchar_t first, wchar_t second) const {
    for (const KERNINGPAIR& p : pairs_) {
      if (p.wFirst == static_cast<WORD>(first) && p.wSecond == static_cast<WORD>(second)) return p.iKernAmount;
    }
    return 0;
  }

 private:
  std::vector<KERNINGPAIR> pairs_;
};

int ShiftOf(UINT format) {
  switch (format) {
    case GGO_GRAY2_BITMAP: return 6;
    case GGO_GRAY4_BITMAP: return 4;
    case GGO_GRAY8_BITMAP: return 2;
    default: return 0;
  }
}

ABC WidthsOf(HDC dc, wchar_t c) {
  ABC abc{};
  GetCharABCWidthsW(dc, c, c, &abc);
  return abc;
}

struct Layout {
  HDC dc;
  UINT format;
  TEXTMETRICW metrics;
  Kerning kerning;
  int x0;
  int step;
};

// Pen positions of each line (first column, right end) and the widest right end.
int PlaceLines(const Layout& l, KimTextLineList& lines, int first_baseline, int alignment) {
  int widest = l.x0, baseline = first_baseline;
  for (KimTextLine& line : lines) {
    int pen = l.x0, right = l.x0;
    for (size_t i = 0; i < line.text.size(); ++i) {
      const ABC abc = WidthsOf(l.dc, line.text[i]);
      if (i > 0) pen += abc.abcA + l.kerning.Amount(line.text[i - 1], line.text[i]);
      pen += static_cast<int>(abc.abcB);
      right = std::max(right, pen);
      if (i + 1 < line.text.size()) pen += abc.abcC, right = std::max(right, pen);
    }
    line.first = l.x0;
    line.right = right;
    line.baseline = baseline;
    baseline += l.step;
    widest = std::max(widest, right);
  }
  for (KimTextLine& line : lines) {
    const int shift = alignment == 1 ? (widest - line.right) / 2 : alignment == 2 ? widest - line.right : 0;
    line.first += shift;
    line.right += shift;
  }
  return widest;
}

// The glyph of a character as byte rows (255 background, 0 full ink): false to stop.
bool GlyphRows(const Layout& l, wchar_t c, std::vector<BYTE>& buffer, GLYPHMETRICS& m, DWORD* stride) {
  std::fill(buffer.begin(), buffer.end(), 0);
  m = {};
  const bool one_bit = l.format == GGO_BITMAP;
  const DWORD size = GetGlyphOutlineW(l.dc, c, l.format, &m, static_cast<DWORD>(buffer.size()), buffer.data(),
                                      &kIdentity);
  *stride = static_cast<DWORD>(KIMCalcScanBytes(static_cast<int>(m.gmBlackBoxX), 8));
  if (size == GDI_ERROR) {
    if (!one_bit && std::iswalnum(c)) return false;
    std::fill(buffer.begin(), buffer.end(), 255);
    return true;
  }
  if (one_bit) {
    const DWORD bits_stride = static_cast<DWORD>(KIMCalcScanBytes(static_cast<int>(m.gmBlackBoxX), 1));
    std::vector<BYTE> bits(buffer.begin(), buffer.begin() + std::min<size_t>(buffer.size(), size_t{bits_stride} * m.gmBlackBoxY));
    for (UINT y = 0; y < m.gmBlackBoxY; ++y) {
      for (UINT x = 0; x < m.gmBlackBoxX; ++x) {
        const size_t at = size_t{y} * bits_stride + x / 8;
        const bool ink = at < bits.size() && ((bits[at] >> (7 - x % 8)) & 1);
        buffer[size_t{y} * *stride + x] = ink ? 0 : 255;
      }
    }
    return true;
  }
  const int shift = ShiftOf(l.format);
  for (BYTE& v : buffer) v = static_cast<BYTE>(255 - std::min(v << shift, 255));
  return true;
}

void Stamp(HIMAGE target, const std::vector<BYTE>& glyph, const GLYPHMETRICS& m, DWORD stride, int pen, int baseline) {
  const int width = KIMWidth(target), height = KIMHeight(target);
  for (UINT r = 0; r < m.gmBlackBoxY; ++r) {
    const int row = baseline - m.gmptGlyphOrigin.y + static_cast<int>(r);
    if (row < 0 || row >= height) continue;
    BYTE* out = KIMGetBits(target) + static_cast<int64_t>(height - 1 - row) * KIMGetScanBytes(target);
    for (UINT c = 0; c < m.gmBlackBoxX; ++c) {
      const int column = pen + static_cast<int>(c);
      const size_t at = size_t{r} * stride + c;
      if (column < 0 || column + 2 >= width || at >= glyph.size()) continue;
      const BYTE g = glyph[at];
      BYTE& t = out[column];
      if (g < 255 && (t == 255 || g == 0)) t = g;
    }
  }
}

// Ink rows across each line, as many as the thickness (ascent + descent) / 20 but at least one,
// the first placed by `top_of` from the line's baseline and the thickness.
template <typename Top>
void Rule(HIMAGE target, const KimTextLineList& lines, const TEXTMETRICW& m, Top top_of) {
  const int thickness = (m.tmAscent + m.tmDescent) / 20;
  const int rows = thickness == 0 ? 1 : thickness;
  const int width = KIMWidth(target), height = KIMHeight(target);
  for (const KimTextLine& line : lines) {
    const int top = top_of(line.baseline, thickness);
    for (int row = top; row < top + rows; ++row) {
      if (row < 0 || row >= height) continue;
      BYTE* out = KIMGetBits(target) + static_cast<int64_t>(height - 1 - row) * KIMGetScanBytes(target);
      for (int x = std::max(line.first, 0); x < std::min(line.right, width); ++x) out[x] = 0;
    }
  }
}

// The underline starts a row below the baseline, or its thickness and one more.
void Underline(HIMAGE target, const KimTextLineList& lines, const TEXTMETRICW& m) {
  Rule(target, lines, m, [](int baseline, int thickness) { return baseline + (thickness == 0 ? 1 : thickness + 1); });
}

// The strike-out is centred a third of the cell's ascent (less its internal leading) above the
// baseline: the middle of the lower-case letters, where the fonts' own strike-out lies.
void StrikeOut(HIMAGE target, const KimTextLineList& lines, const TEXTMETRICW& m) {
  const int middle = (m.tmAscent - m.tmInternalLeading) / 3;
  Rule(target, lines, m, [middle](int baseline, int thickness) { return baseline - middle - thickness / 2; });
}

// Owns a memory DC with a font selected.
class FontDC {
 public:
  explicit FontDC(const LOGFONTW& font) : dc_(CreateCompatibleDC(nullptr)), font_(CreateFontIndirectW(&font)) {
    if (!dc_ || !font_) return;
    old_font_ = SelectObject(dc_, font_);
    old_mode_ = SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, 0);
  }
  ~FontDC() {
    if (dc_ && old_font_) SelectObject(dc_, old_font_), SetBkMode(dc_, old_mode_);
    if (dc_) DeleteDC(dc_);
    if (font_) DeleteObject(font_);
  }
  FontDC(const FontDC&) = delete;
  FontDC& operator=(const FontDC&) = delete;
  HDC Get() const { return font_ ? dc_ : nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_font_ = nullptr;
  int old_mode_ = 0;
};

}  // namespace

uint64_t KimRenderTextGlyphs(HDC dc, HIMAGE target, int x, int y, const wchar_t* text, int underline, int strike_out,
                             UINT format, int kerning, int margin, int alignment, float line_spacing,
                             KimTextProgress progress, void* user) {
  if (!text || !*text) return 0;
  if (target) {
    KimInitAlphaPalette(target);
    std::memset(KIMGetBits(target), 255, KIMSizeImage(target));
  }
  Layout l{dc, format, {}, Kerning(dc, kerning != 0), 0, 0};
  if (!GetTextMetricsW(dc, &l.metrics)) return 0;
  const int ht = l.metrics.tmHeight;
  const int p = margin ? ht / 10 + 2 : 0, q = p / 2;
  const std::wstring_view all(text);
  DWORD largest = 1;
  for (const wchar_t c : all) {
    GLYPHMETRICS m{};
    const DWORD size = GetGlyphOutlineW(dc, c, format, &m, 0, nullptr, &kIdentity);
    if (size == GDI_ERROR) return 0;
    largest = std::max({largest, size, static_cast<DWORD>(KIMCalcScanBytes(static_cast<int>(m.gmBlackBoxX), 8)) *
                                           m.gmBlackBoxY});
  }
  std::vector<BYTE> glyph(static_cast<size_t>(largest) * (format == GGO_BITMAP ? 8 : 1));
  KimTextLineList lines = SplitLines(all);
  l.x0 = x + 2 + q;
  l.step = RoundAway(ht * static_cast<double>(line_spacing));
  PlaceLines(l, lines, y + 2 + q + ht - l.metrics.tmDescent, alignment);
  int done = 0, widest_pen = l.x0;
  const int total = static_cast<int>(all.size());
  for (const KimTextLine& line : lines) {
    int pen = line.first;
    for (size_t i = 0; i < line.text.size(); ++i, ++done) {
      if (progress && progress(done, total, user) < 0) return 0;
      const wchar_t c = line.text[i];
      const ABC abc = WidthsOf(dc, c);
      if (i > 0) pen += abc.abcA + l.kerning.Amount(line.text[i - 1], c);
      GLYPHMETRICS m{};
      DWORD stride = 0;
      if (!GlyphRows(l, c, glyph, m, &stride)) return 0;
      if (target && m.gmBlackBoxX > 0) Stamp(target, glyph, m, stride, pen, line.baseline);
      pen += i + 1 == line.text.size() ? static_cast<int>(m.gmBlackBoxX) : static_cast<int>(abc.abcB) + abc.abcC;
      widest_pen = std::max(widest_pen, pen);
    }
    done += 2;  // the line break
  }
  if (underline && target) Underline(target, lines, l.metrics);
  if (strike_out && target) StrikeOut(target, lines, l.metrics);
  const int64_t width = int64_t{widest_pen} - l.x0 + 8 + q;
  const int64_t height = int64_t{static_cast<int64_t>(lines.size()) - 1} * l.step + ht + 4 + q;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;
  return static_cast<uint64_t>(width) | static_cast<uint64_t>(height) << 32;
}

HIMAGE KimCreateTextImage(const wchar_t* text, const LOGFONTW* font, int x, int y, int kerning, int anti_alias,
                          uint32_t colour, uint32_t, int alignment, float line_spacing, KimTextProgress progress,
                          void* user) {
  if (!text || !font) return 0;
  const FontDC dc(*font);
  if (!dc.Get()) return 0;
  const UINT format = anti_alias ? GGO_GRAY8_BITMAP : GGO_BITMAP;
  const uint64_t size = KimRenderTextGlyphs(dc.Get(), 0, x, y, text, font->lfUnderline, font->lfStrikeOut, format,
                                            kerning, 1, alignment, line_spacing, nullptr, nullptr);
  const int width = static_cast<int>(size & 0xFFFFFFFF), height = static_cast<int>(size >> 32);
  if (width <= 0 || height <= 0) return 0;
  KimImageRef drawn(KimCreateImageEx(width, height, 8, 1, 1));
  if (!drawn || !KimRenderTextGlyphs(dc.Get(), drawn.Get(), x, y, text, font->lfUnderline, font->lfStrikeOut, format,
                                     kerning, 1, alignment, line_spacing, progress, user)) {
    return 0;
  }
  KimImageRef copy(KimCreateImageFromEx(drawn.Get(), 1));
  BYTE* coverage = KIMGetBits(drawn.Get());
  const DWORD bytes = KIMSizeImage(drawn.Get());
  for (DWORD i = 0; i < bytes; ++i) coverage[i] = static_cast<BYTE>(255 - coverage[i]);
  if (!copy) return drawn.Detach();
  BYTE* ink = KIMGetBits(copy.Get());
  for (DWORD i = 0; i < bytes; ++i) ink[i] = ink[i] != 255 ? 1 : 0;
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(copy.Get()));
  table[0] = {255, 255, 255, 0};
  table[1] = {static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour), 0};
  KIMFillDIBColorTable(copy.Get());
  if (KIMSetImageTransparentEx(copy.Get(), drawn.Get())) drawn.Detach();
  return copy.Detach();
}

int KimGetTextHeight(const wchar_t* text, const LOGFONTW* font, float line_spacing, int reference_height,
                     int target_height) {
  if (!text || !font || reference_height < 1) return 0;
  const std::wstring_view all(text);
  int lines = 1;
  for (size_t at = all.find(L"\r\n"); at != std::wstring_view::npos; at = all.find(L"\r\n", at + 2)) {
    if (at + 2 < all.size()) ++lines;
  }
  LOGFONTW scaled = *font;
  const float height = static_cast<float>(font->lfHeight) / reference_height * target_height;
  scaled.lfHeight = RoundAway(height);
  const FontDC dc(scaled);
  TEXTMETRICW m{};
  if (!dc.Get() || !GetTextMetricsW(dc.Get(), &m)) return 0;
  const double room = target_height - (m.tmHeight / 10 + 2) / 2 - 4;
  return RoundAway(room / ((lines - 1) * static_cast<double>(line_spacing) + 1)) - m.tmInternalLeading;
}
