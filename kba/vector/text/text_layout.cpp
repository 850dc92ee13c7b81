// SPDX-License-Identifier: GPL-3.0-or-later
// Laying the text out: measuring the characters on their font styles (only those not measured
// yet), breaking them into lines at blanks, placing the lines from the top, centred or from the
// bottom of the frame, aligning each by its paragraph and mapping the glyphs onto the baseline.
#include <cmath>
#include <new>

#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/text/text_engine.h"

namespace {

// Turns the character list into placed lines in three steps run by Relayout: measuring stores
// sizes in the characters, breaking sums them against width_ and appends to lines_, and placing
// gives the lines their offset, fit mark and glyph positions. The order is fixed, since breaking
// reads the measured room and centring needs the total height of the lines. FinishLine completes a
// line by aligning it, mapping it onto the baseline and shifting it along direction_. The frame's
// width, height, direction and baseline must be set beforehand.
struct FontMetrics {
  int32_t height = 0, ascent = 0, descent = 0, leading = 0;
};

// Without a font or metrics the result is all zeros. The descent is stored negative: tmAscent 800,
// internal leading 150 and tmDescent 200 give descent -200 and, when otmAscent is 0, ascent 650.
FontMetrics MetricsOf(IOrvFontStyle* font, IOrvCharCache* cache) {
  FontMetrics m;
  OUTLINETEXTMETRICA* otm = nullptr;
  void* handle = nullptr;
  if (!font || FAILED(font->GetOutlineMetrics(&otm, &handle, cache)) || !otm) return m;
  const TEXTMETRICA& tm = otm->otmTextMetrics;
  m.height = tm.tmHeight;
  m.ascent = otm->otmAscent ? static_cast<int32_t>(otm->otmAscent) : tm.tmAscent - tm.tmInternalLeading;
  m.descent = -tm.tmDescent;
  m.leading = tm.tmInternalLeading + tm.tmExternalLeading;
  font->ReleaseOutlineMetrics(handle, cache);
  return m;
}

}  // namespace

COrvSmartPtr<IOrvFontStyle> COrvTextEngine::FontOf(uint32_t style) const { return fonts_.Get(styles_.get(), style); }

void COrvTextEngine::Relayout() {
  overflow_ = 0;
  lines_.clear();
  Measure();
  BreakLines();
  PlaceLines();
}

void COrvTextEngine::Measure() {
  // The font and its metrics are fetched at a change of style, and only when a character of
  // that style needs measuring.
  uint32_t current = kNoStyle;
  bool loaded = false;
  COrvSmartPtr<IOrvFontStyle> font;
  FontMetrics metrics;
  for (CharIt it = chars_.begin(); it != chars_.end(); ++it) {
    TextChar& c = *it;
    // A character without a style keeps the font of the one before it.
    if (c.style != current && c.style != kNoStyle) {
      current = c.style;
      loaded = false;
    }
    const CharIt next = std::next(it);
    const bool has_next = next != chars_.end();
    // Kerning depends on the next character, so the one before an unmeasured character is measured
    // again too. The walk goes forward, so the clearing does not spread further back.
    if (has_next && !(next->flags & kCharMeasured)) c.flags &= ~kCharMeasured;
    if (c.flags & kCharMeasured) continue;
    if (!loaded) {
      font = FontOf(current);
      metrics = MetricsOf(font.get(), cache_.get());
      loaded = true;
    }
    ABC abc{};
    // Control codes, the paragraph mark among them, take the width of a blank; without a font the
    // width stays 0.
    if (font) font->GetCharMetrics(c.code < 32 ? u' ' : wchar_t(c.code), &abc, nullptr, cache_.get());
    c.advance = abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC;
    c.height = metrics.height;
    c.ascent = metrics.ascent;
    c.descent = metrics.descent;
    c.leading = metrics.leading;
    c.kerning = 0;
    if (font && c.code >= 32 && has_next && next->style == c.style) {
      c.kerning = fonts_.Kerning(current, cache_.get(), c.code, next->code);
    }
    c.flags |= kCharMeasured;
  }
}

float COrvTextEngine::SpacingOf(size_t paragraph) const {
  if (paragraphs_.empty() || !styles_) return 1.0f;
  void* object = nullptr;
  // Paragraphs beyond the entries start over from the first: with 2 entries, paragraph 3 uses
  // entry 1.
  if (FAILED(styles_->GetStyle(paragraphs_[paragraph % paragraphs_.size()], &object, IID_IOrvParStyle))) return 1.0f;
  const float spacing = static_cast<IOrvParStyle*>(object)->GetEffectiveLineSpacing();
  static_cast<IOrvParStyle*>(object)->Release();
  return spacing;
}

uint32_t COrvTextEngine::FlagsOf(int paragraph) const {
  if (paragraph < 0 || paragraphs_.empty() || !styles_) return 0;
  const uint32_t style = paragraphs_[static_cast<size_t>(paragraph) % paragraphs_.size()];
  void* object = nullptr;
  if (style == kNoStyle || FAILED(styles_->GetStyle(style, &object, IID_IOrvParStyle))) return 0;
  const uint32_t flags = static_cast<IOrvParStyle*>(object)->GetEffectiveFlags();
  static_cast<IOrvParStyle*>(object)->Release();
  return flags;
}

void COrvTextEngine::BreakLines() {
  longest_ = 0;
  total_height_ = 0;
  size_t paragraph = 0;
  float spacing = SpacingOf(paragraph);
  CharIt start = chars_.begin();
  while (start != chars_.end()) {
    const LineEnd end = FindLineEnd(start);
    if (!MakeLine(start, end.last, end.paragraph_end, spacing)) return;
    if (end.paragraph_end) spacing = SpacingOf(++paragraph);
    start = std::next(end.last);
  }
}

COrvTextEngine::LineEnd COrvTextEngine::FindLineEnd(CharIt start) {
  int64_t sum = 0;
  for (CharIt c = start; c != chars_.end(); ++c) {
    sum += c->Room();
    // A sum equal to the width still fits: with width 1000, rooms of 400, 300, 300 and 200
    // overflow at the fourth character. The test precedes the one for the paragraph mark, so a
    // mark that overflows is handled as a blank by OverflowEnd.
    if (sum > width_) return OverflowEnd(start, c);
    if (c->code == kParagraphMark) return {c, true};
  }
  return {std::prev(chars_.end()), true};
}

// The end of a line whose character `at` no longer fits.
COrvTextEngine::LineEnd COrvTextEngine::OverflowEnd(CharIt start, CharIt at) {
  const auto ends = [this](CharIt last) {
    return LineEnd{last, last->code == kParagraphMark || std::next(last) == chars_.end()};
  };
  if (at->code > 32) {
    // Back to the nearest blank after the line's start.
    for (CharIt b = at; b != start;) {
      --b;
      // A blank at the very start is no break, as it would leave a line of just that blank. In "ab
      // cde" overflowing at e, the walk stops at the blank and c starts the next line.
      if (b == start) break;
      if (b->code <= 32) return ends(b);
    }
    // A word longer than the line is cut before the overflowing character. A first character too
    // wide by itself still gets a line, so BreakLines moves forward at each step.
    return at == start ? ends(start) : LineEnd{std::prev(at), false};
  }
  // A blank that overflows keeps the blanks after it on the line, up to a paragraph mark.
  CharIt last = at;
  while (last->code != kParagraphMark) {
    const CharIt next = std::next(last);
    if (next == chars_.end() || next->code > 32) break;
    last = next;
  }
  return ends(last);
}

bool COrvTextEngine::MakeLine(CharIt first, CharIt last, bool paragraph_end, float spacing) {
  try {
    TextLine line;
    line.first = first;
    line.last = last;
    const CharIt after = std::next(last);
    const TextChar* tallest = nullptr;
    for (CharIt c = first; c != after; ++c) {
      ++line.count;
      // The mark's own size counts only when it is the line's sole character, which gives an empty
      // paragraph its height.
      if (c->code == kParagraphMark && !(first == last)) continue;
      if (!tallest || c->height > tallest->height) tallest = &*c;
    }
    if (!tallest) tallest = &*first;
    line.height = static_cast<int32_t>(float(tallest->height) * spacing + 0.5f);
    line.ascent = tallest->ascent;
    line.descent = tallest->descent;
    // The extra is the leading plus what the spacing adds: height 1000, leading 150 and spacing
    // 1.5 give a line height of 1500 and an extra of 650.
    line.extra = line.height + tallest->leading - tallest->height;
    line.flags = paragraph_end ? kLineEndsParagraph : 0;
    line.positions.resize(line.count);
    line.angles.resize(line.count);
    total_height_ += line.height;
    if (line.count > longest_) longest_ = line.count;
    lines_.push_back(std::move(line));
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // the lines made so far stay
  }
}

int COrvTextEngine::ParagraphOfLine(size_t line) const {
  if (paragraphs_.empty()) return -1;
  size_t ends = 0;
  for (size_t i = 0; i < line && i < lines_.size(); ++i) ends += lines_[i].EndsParagraph() ? 1 : 0;
  return static_cast<int>(ends % paragraphs_.size());
}

// F of the placement tables: 1 for an unmirrored frame.
bool COrvTextEngine::Unflipped() const {
  // Each of the three flips the sense once, so two cancel: upside-down text in a mirrored frame
  // counts as unflipped again.
  const bool mirrored_bit = placement_.flags & kTextMirrored;
  const bool upside_down = placement_.flags & kTextUpsideDown;
  return mirrored_bit ^ upside_down ^ (mirrored_ == 0);
}

// Computes the line's far edge from its offset o, by the reference in use. The edge must lie
// strictly inside: in an unflipped frame of height 1000 with reference 0 and descent -200, o 700
// gives 900 and fits, while o 800 gives 1000 and does not.
bool COrvTextEngine::BottomFits(const TextLine& l, int32_t o) const {
  const bool f = Unflipped();
  const int32_t h = l.height, a = l.ascent, d = l.descent;
  int32_t e = 0;
  switch (Reference()) {
    case 0: e = f ? o - d : o + a; break;
    case 1: e = f ? o + a - d : o; break;
    case 2: e = f ? o + h / 2 : o + a - d - (h - h / 2); break;
    case 3: e = f ? o : o + a - d; break;
    default: return false;
  }
  return e < frame_height_;
}

bool COrvTextEngine::TopFits(const TextLine& l, int32_t o) const {
  const bool f = Unflipped();
  const int32_t h = l.height, a = l.ascent, d = l.descent;
  int32_t v = 0;
  switch (Reference()) {
    case 0: v = f ? o - a : o + d; break;
    case 1: v = f ? o : o + d - a; break;
    case 2: v = f ? o + d - a + (h - h / 2) : o - h / 2; break;
    case 3: v = f ? o + d - a : o; break;
    default: return false;
  }
  return v > 0;
}

void COrvTextEngine::MarkFits(TextLine& line, bool fits, uint32_t overflow_bit) {
  // The overflow is reported even when clipping is off; the line is then still shown.
  if (!fits && Reference() <= 3) overflow_ |= overflow_bit;
  if (fits || !clip_) {
    line.flags |= kLineFits;
  } else {
    line.flags &= ~kLineFits;
  }
}

void COrvTextEngine::PlaceLines() {
  switch (placement_.flags & kTextVerticalMask) {
    case kTextVerticalCentred: PlaceCentred(); break;
    case kTextVerticalBottom: PlaceBottom(); break;
    default: PlaceTop(); break;
  }
}

void COrvTextEngine::PlaceTop() {
  const int r = Reference();
  int32_t o = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    TextLine& l = lines_[i];
    if (i == 0) {
      if (placement_.flags & kTextBelowTop) {
        o += r == 1 ? l.extra : r == 2 ? (l.extra + l.ascent - l.descent) / 2
             : r == 3 ? l.extra + l.ascent - l.descent : l.extra + l.ascent;
      }
    } else {
      const TextLine& p = lines_[i - 1];
      // Joins the lower part of the previous line to the upper part of this one. For two equal
      // lines with ascent 650, descent -200 and extra 650, each reference gives a step of 1500.
      o += r == 1 ? p.ascent + l.extra - p.descent
           : r == 2 ? (p.extra + p.ascent - p.descent) / 2 + (l.extra + l.ascent - l.descent) / 2
           : r == 3 ? l.extra + l.ascent - l.descent : l.extra + l.ascent - p.descent;
    }
    l.flags &= ~kLineFits;
    MarkFits(l, BottomFits(l, o), kTextOverflowBottom);
    FinishLine(i, o);
  }
}

void COrvTextEngine::PlaceCentred() {
  // The low four flag bits become 3 before the fit tests read them, and the change stays in
  // placement_ for the passes.
  placement_.flags = (placement_.flags & ~0xCu) | 3;
  const bool f = Unflipped();
  int32_t o = (frame_height_ - total_height_) / 2;
  for (size_t i = 0; i < lines_.size(); ++i) {
    TextLine& l = lines_[i];
    // Unflipped, o is the line's lower edge, so the first line moves down by its height too: a
    // frame of 1000 with two lines of 300 starts at 200 and gives 500 and 800. A flipped one gives
    // 200 and 500.
    if (i > 0 || f) o += l.height;
    l.flags &= ~kLineFits;
    const bool top = TopFits(l, o);
    MarkFits(l, top, kTextOverflowTop);
    // MarkFits sets the mark anew, so testing the bottom of a line whose top failed could show it
    // again.
    if (top) MarkFits(l, BottomFits(l, o), kTextOverflowBottom);
    FinishLine(i, o);
  }
}

void COrvTextEngine::PlaceBottom() {
  const int r = Reference();
  int32_t o = frame_height_;
  for (size_t i = lines_.size(); i-- > 0;) {
    TextLine& l = lines_[i];
    if (i + 1 < lines_.size()) {
      const TextLine& p = lines_[i + 1];
      o -= r == 1 ? p.extra + l.ascent - l.descent
           : r == 2 ? (p.extra + p.ascent - p.descent) / 2 + (l.extra + l.ascent - l.descent) / 2
           : r == 3 ? p.extra + p.ascent - p.descent : p.extra + p.ascent - l.descent;
    }
    l.flags &= ~kLineFits;
    MarkFits(l, TopFits(l, o), kTextOverflowTop);
    FinishLine(i, o);
  }
}

std::vector<int32_t> COrvTextEngine::AlignedStarts(size_t index) const {
  const TextLine& line = lines_[index];
  std::vector<int32_t> starts(line.count);
  std::vector<const TextChar*> chars;
  chars.reserve(line.count);
  for (CharIt c = line.first; chars.size() < line.count; ++c) chars.push_back(&*c);
  uint32_t value = FlagsOf(ParagraphOfLine(index)) & kParagraphAlignmentMask;
  if (value > 4) value = 0;
  // Value 2 widens the blanks but leaves a paragraph's last line as it is; value 4 widens them
  // there too.
  if (value == 2 && line.EndsParagraph()) value = 0;
  // The extent up to the last visible character; the trailing blanks do not count.
  int last_visible = -1;
  for (int i = static_cast<int>(line.count) - 1; i >= 0 && last_visible < 0; --i) {
    if (chars[i]->code > 32) last_visible = i;
  }
  int64_t s = 0;
  for (int i = 0; i <= last_visible; ++i) s += chars[i]->Room();
  int64_t p = 0, extra = 0;
  if (value == 1) p = width_ - s;
  if (value == 3) p = (width_ - s) / 2;
  if (value == 2 || value == 4) {
    int spaces = 0;
    for (int i = 0; i < last_visible; ++i) spaces += chars[i]->code == 32 ? 1 : 0;
    // The division drops the remainder: 210 units over 4 blanks give 52 each and leave 2 unused at
    // the end.
    extra = spaces ? (width_ - s) / spaces : 0;
  }
  for (size_t i = 0; i < line.count; ++i) {
    starts[i] = static_cast<int32_t>(p);
    p += chars[i]->Room();
    if (chars[i]->code == 32 && static_cast<int>(i) < last_visible) p += extra;
  }
  return starts;
}

void COrvTextEngine::FinishLine(size_t index, int32_t o) {
  if (placement_.flags & kTextLinesOnly) return;
  TextLine& line = lines_[index];
  MapOntoPath(line, AlignedStarts(index));
  const int32_t dx = static_cast<int32_t>(o * direction_[0]);
  const int32_t dy = static_cast<int32_t>(o * direction_[1]);
  for (POINT& p : line.positions) {
    p.x += dx;
    p.y += dy;
  }
}

void COrvTextEngine::MapOntoPath(TextLine& line, const std::vector<int32_t>& starts) {
  std::vector<double> distances(line.count);
  std::vector<int32_t> advances(line.count);
  CharIt c = line.first;
  for (size_t i = 0; i < line.count; ++i, ++c) {
    advances[i] = c->advance;
    // The path is sampled at the middle of the glyph, so that on a curve the glyph sits evenly
    // about that point; the loop below then steps back half an advance. On a level baseline from x
    // 0, start 100 and advance 60 sample at 130 and return to x 100.
    distances[i] = starts[i] + c->advance / 2;
  }
  tagMEGAPPLINE_RT path = Path();
  mpplGeneratePointsOnMPPL(&path, distances.data(), line.positions.data(), line.angles.data(),
                           static_cast<int>(line.count));
  for (size_t i = 0; i < line.count; ++i) {
    const float a = line.angles[i];
    const float half = float(advances[i]) * 0.5f;
    // The direction of angle a is (cos a, -sin a) here, which is why going back subtracts from x
    // but adds to y.
    line.positions[i].x -= static_cast<int32_t>(std::cos(a) * half + 0.5f);
    line.positions[i].y += static_cast<int32_t>(std::sin(a) * half + 0.5f);
  }
}
