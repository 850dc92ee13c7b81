// SPDX-License-Identifier: GPL-3.0-or-later
// HTML text drawing: parse the markup into runs, derive the fonts the runs need from the
// DC's font, measure and lay out the runs, then draw them line by line.
#include "kba/html_text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "kba/runtime/html_text_hit_test.h"
#include "kba/runtime/html_text_layout.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/user.h"

namespace {

using kba::runtime::HtmlHitTestList;
using kba::runtime::HtmlRun;

enum FontKind { kRegular, kBold, kItalic, kBoldItalic, kUnderlined, kFontKinds };

// Links use the underlined font only; other runs pick theirs by bold and italic.
FontKind KindOf(const HtmlRun& run) {
  if (run.link) return kUnderlined;
  return static_cast<FontKind>((run.style.bold ? kBold : 0) | (run.style.italic ? kItalic : 0));
}

LOGFONTW Variant(LOGFONTW font, int kind) {
  if (kind == kUnderlined) font.lfUnderline = 1;
  if (kind & kBold) font.lfWeight = FW_BOLD;
  if (kind & kItalic) font.lfItalic = 1;
  return font;
}

// Thrown when a font cannot measure text; HtmlTextOut turns it into its failure result.
struct MeasureFailure {};

// The DC's font and the variants of it that a text needs. Ending it selects the DC's
// font back and deletes the variants.
class HtmlFontSet final : public kba::runtime::HtmlMeasurer {
 public:
  explicit HtmlFontSet(HDC dc) : dc_(dc), original_(static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT))) {}
  ~HtmlFontSet() {
    if (original_) SelectObject(dc_, original_);
    for (int kind = kBold; kind < kFontKinds; ++kind) {
      if (fonts_[kind]) DeleteObject(fonts_[kind]);
    }
  }
  HtmlFontSet(const HtmlFontSet&) = delete;
  HtmlFontSet& operator=(const HtmlFontSet&) = delete;

  // Creates the variants the runs need and measures "..." in every font; false on failure.
  bool Prepare(const std::vector<HtmlRun>& runs) {
    LOGFONTW base{};
    if (!original_ || GetObjectW(original_, sizeof base, &base) == 0) return false;
    fonts_[kRegular] = original_;
    for (const HtmlRun& run : runs) {
      const FontKind kind = KindOf(run);
      if (fonts_[kind]) continue;
      const LOGFONTW variant = Variant(base, kind);
      if (!(fonts_[kind] = CreateFontIndirectW(&variant))) return false;
    }
    for (int kind = kRegular; kind < kFontKinds; ++kind) {
      if (!fonts_[kind]) continue;
      if (!TryMeasure(kind, kba::runtime::kHtmlEllipsis, kba::runtime::kHtmlEllipsisLength, &ellipses_[kind]))
        return false;
    }
    return true;
  }

  void Select(const HtmlRun& run) { SelectObject(dc_, fonts_[KindOf(run)]); }

  SIZE Measure(const HtmlRun& style, const wchar_t* text, int length) override {
    SIZE size{};
    if (!TryMeasure(KindOf(style), text, length, &size)) throw MeasureFailure();
    return size;
  }

  SIZE Ellipsis(const HtmlRun& style) override { return ellipses_[KindOf(style)]; }

 private:
  // Measured heights are stretched by a tenth: that is the line spacing.
  bool TryMeasure(int kind, const wchar_t* text, int length, SIZE* size) {
    if (!SelectObject(dc_, fonts_[kind]) || !GetTextExtentPoint32W(dc_, text, length, size)) return false;
    size->cy = static_cast<LONG>(size->cy * 1.1);
    return true;
  }

  HDC dc_;
  HFONT original_;
  std::array<HFONT, kFontKinds> fonts_{};
  std::array<SIZE, kFontKinds> ellipses_{};
};

struct HtmlLine {
  int width = 0;
  int height = 0;  // the tallest run
};

std::vector<HtmlLine> LinesOf(const std::vector<HtmlRun>& runs) {
  std::vector<HtmlLine> lines(1);
  for (size_t i = 0; i < runs.size(); ++i) {
    lines.back().width += runs[i].width;
    lines.back().height = std::max(lines.back().height, runs[i].height);
    if (runs[i].line_end && i + 1 < runs.size()) lines.emplace_back();
  }
  return lines;
}

// Where a line starts for the horizontal part of the DC's text alignment.
int LineStart(int x, const HtmlLine& line, UINT align) {
  switch (align & TA_CENTER) {
    case TA_RIGHT: return x - line.width;
    case TA_CENTER: return x - line.width / 2;
    default: return x;
  }
}

// Keeps the DC's text alignment and colour and puts them back at the end of drawing.
class TextStateKeeper {
 public:
  TextStateKeeper(HDC dc, UINT align) : dc_(dc), align_(align), color_(GetTextColor(dc)) {}
  ~TextStateKeeper() {
    SetTextAlign(dc_, align_);
    SetTextColor(dc_, color_);
  }
  TextStateKeeper(const TextStateKeeper&) = delete;
  TextStateKeeper& operator=(const TextStateKeeper&) = delete;

  COLORREF color() const { return color_; }

 private:
  HDC dc_;
  UINT align_;
  COLORREF color_;
};

int DrawRuns(HDC dc, POINT origin, const std::vector<HtmlRun>& runs, HtmlFontSet& fonts, HtmlHitTestList* hits,
             int* height) {
  const UINT align = GetTextAlign(dc);
  if (align == GDI_ERROR) return 0;
  const TextStateKeeper keeper(dc, align);
  SetTextAlign(dc, align & ~TA_CENTER);
  const std::vector<HtmlLine> lines = LinesOf(runs);
  size_t line = 0;
  POINT at{LineStart(origin.x, lines[0], align), origin.y};
  for (size_t i = 0; i < runs.size(); ++i) {
    const HtmlRun& run = runs[i];
    fonts.Select(run);
    SetTextColor(dc, run.style.highlight ? RGB(255, 0, 0) : keeper.color());
    if (run.length > 0) TextOutW(dc, at.x, at.y, run.text, run.length);
    if (hits && run.link) hits->entries.push_back({run.link, RECT{at.x, at.y, at.x + run.width, at.y + run.height}});
    at.x += run.width;
    if (run.line_end && i + 1 < runs.size()) {
      at.y += lines[line].height;
      at.x = LineStart(origin.x, lines[++line], align);
    }
  }
  if (height) {
    *height = 0;
    for (const HtmlLine& each : lines) *height += each.height;
  }
  return 1;
}

int DrawHtmlText(HDC dc, POINT origin, const wchar_t* text, int max_width, int* height, void** hit_test) {
  std::vector<HtmlRun> runs = kba::runtime::ParseHtmlText(text);
  HtmlFontSet fonts(dc);
  if (!fonts.Prepare(runs)) return 0;
  for (HtmlRun& run : runs) kba::runtime::MeasureHtmlRun(run, fonts);
  kba::runtime::LayoutHtmlRuns(runs, max_width, fonts);
  auto hits = hit_test ? std::make_unique<HtmlHitTestList>() : nullptr;
  const int result = DrawRuns(dc, origin, runs, fonts, hits.get(), height);
  if (hit_test && result) *hit_test = hits.release();
  return result;
}

}  // namespace

namespace Kba {

int HtmlTextOut(HDC dc, int x, int y, const wchar_t* text, int max_width, int* height, void** hit_test) {
  if (height) *height = 0;
  if (hit_test) *hit_test = nullptr;
  if (!dc || !text || max_width < -1) return 0;
  if (!*text) return 1;
  try {
    return DrawHtmlText(dc, POINT{x, y}, text, max_width, height, hit_test);
  } catch (...) {
    // A font that fails to measure or memory running out: the DC is already restored.
    return 0;
  }
}

const wchar_t* HtmlHitTestUrl(void* hit_test, POINT point) {
  if (!hit_test) return nullptr;
  const auto& entries = static_cast<const HtmlHitTestList*>(hit_test)->entries;
  const auto hit = std::find_if(entries.rbegin(), entries.rend(),
                                [&](const HtmlHitTestList::Entry& entry) { return PtInRect(&entry.rect, point); });
  if (hit == entries.rend() || hit->link->address().empty()) return nullptr;
  return hit->link->address().c_str();
}

void HtmlFreeHitTestHandle(void* hit_test) {
  // The handle was handed to the caller by HtmlTextOut; this takes it back.
  std::unique_ptr<HtmlHitTestList> list(static_cast<HtmlHitTestList*>(hit_test));
}

}  // namespace Kba
