// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_format.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/src/font_object.h"
#include "platform/gdi/src/text_draw.h"
#include "platform/gdi/src/text_shape.h"
#include "platform/gdi/text.h"

namespace kp::gdi {
namespace {

// Lays out text in a rectangle and then either measures it or draws it. FormatText drives the
// work: it strips the "&" prefixes, cuts the clean text into lines, may drop lines that lie too
// low, and measures what is left only then, because an ellipsis changes a line's text. A Layout
// carries the font, flags and usable width through these steps, together with a one-entry memo of
// the last shape that is updated even through a const reference, so two threads must not share one
// Layout. Break positions and Line::end index the clean text; CleanText::source leads back to the
// caller's text.
constexpr std::wstring_view kEllipsis = L"...";
constexpr size_t kNone = static_cast<size_t>(-1);

// The text without its "&" prefixes: "&&" stands for "&", "&x" marks x as the mnemonic
// (the first one counts) and a lone "&" at the end goes.
struct CleanText {
  std::wstring text;
  // Grows in step with `text`. "a&b" gives the text "ab", the sources 0 and 2, and mnemonic 1.
  std::vector<size_t> source;  // the source index of each character
  size_t mnemonic = kNone;
};

CleanText StripPrefixes(std::wstring_view text, bool prefixes) {
  CleanText clean;
  for (size_t i = 0; i < text.size(); ++i) {
    if (prefixes && text[i] == L'&') {
      if (++i >= text.size()) break;
      // The index is taken before the character is pushed, so it is the place the character is
      // about to get in the clean text.
      if (text[i] != L'&' && clean.mnemonic == kNone) clean.mnemonic = clean.text.size();
    }
    clean.text.push_back(text[i]);
    clean.source.push_back(i);
  }
  return clean;
}

struct Layout {
  const ResolvedFont& font;
  bool rtl = false;
  bool expand_tabs = false;
  LONG tab_width = 0;
  LONG available = 0;  // the width of the rectangle less the margins
  // The flags as FormatText cleaned them, not the raw request: with DT_TABSTOP the second byte is
  // already zero here.
  UINT format = 0;
  // The text shaped last and its shape: a line is measured to see whether it fits, measured
  // again for its place and then drawn, and is shaped only the first time.
  mutable std::wstring shaped_text;
  mutable std::shared_ptr<const ShapedText> shaped;
};

bool IsTab(const Layout& layout, wchar_t c) { return layout.expand_tabs && c == L'\t'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }
// Broader than its name: Hangul syllables and fullwidth forms also count, so lines may break
// beside them as well.
bool IsIdeograph(wchar_t c) {
  return (c >= 0x2E80 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7B0) || (c >= 0xF900 && c < 0xFB00) ||
         (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x20000 && c < 0x30000);
}

// The stop is strictly beyond x when x is not negative: with a tab width of 56, both 56 and 60
// lead to 112. A tab width of 0 returns x, so such a tab takes no room and the division by zero is
// avoided.
LONG NextTabStop(const Layout& layout, LONG x) {
  return layout.tab_width > 0 ? (x / layout.tab_width + 1) * layout.tab_width : x;
}

// The shape of `text`: the last one again when the text is the same.
std::shared_ptr<const ShapedText> Shaped(const Layout& layout, std::wstring_view text) {
  // The null test matters for an empty text, which equals the initial `shaped_text` before
  // anything has been shaped.
  if (!layout.shaped || layout.shaped_text != text) {
    layout.shaped = ShapeText(layout.font, text, layout.rtl);
    layout.shaped_text.assign(text);
  }
  return layout.shaped;
}

// The advance of each character; tabs that expand count 0 here and are resolved by
// position (Advance).
std::vector<LONG> Advances(const Layout& layout, std::wstring_view text) { return Shaped(layout, text)->advances; }

// `x` is the distance from the start of the line, not a device position. A tab's advance depends
// on it, so callers have to add up advances from left to right.
LONG Advance(const Layout& layout, wchar_t c, LONG advance, LONG x) {
  return IsTab(layout, c) ? NextTabStop(layout, x) - x : advance;
}

LONG Width(const Layout& layout, std::wstring_view text) {
  const auto shaped = Shaped(layout, text);
  const std::vector<LONG>& advances = shaped->advances;
  LONG x = 0;
  for (size_t i = 0; i < text.size(); ++i) x = ClampCoordinate(int64_t{x} + Advance(layout, text[i], advances[i], x));
  return x;
}

struct Line {
  std::wstring text;
  size_t end = 0;           // where the line ends in the clean text
  size_t mnemonic = kNone;  // in `text`
  bool shortened = false;
  LONG width = 0;
};

// The longest start of `text` that fits in `room` with `suffix` after it.
std::wstring ShortenedStart(const Layout& layout, std::wstring_view text, LONG room, std::wstring_view suffix) {
  // The suffix is reserved first. With a room of 100, a suffix of 12 and characters of 10, eight
  // are kept (80 + 12 fits, 90 + 12 does not). If not even one fits, the result is the suffix
  // alone, which may itself be wider than the room.
  const LONG suffix_width = Width(layout, suffix);
  const std::vector<LONG> advances = Advances(layout, text);
  LONG x = 0;
  size_t kept = 0;
  while (kept < text.size()) {
    const LONG next = ClampCoordinate(int64_t{x} + Advance(layout, text[kept], advances[kept], x));
    if (int64_t{next} + suffix_width > room) break;
    x = next;
    ++kept;
  }
  return std::wstring(text.substr(0, kept)).append(suffix);
}

// Adds the ellipsis even to a line that would fit without it; FitToHeight relies on this.
// Line::end stays as it was, so the characters hidden by the ellipsis still count as laid out.
void EndEllipsis(const Layout& layout, Line& line) {
  line.text = ShortenedStart(layout, line.text, layout.available, kEllipsis);
  line.shortened = true;
  // The size less the ellipsis is the number of characters kept; a mnemonic at or after that place
  // was cut away and must not underline a dot.
  if (line.mnemonic != kNone && line.mnemonic >= line.text.size() - kEllipsis.size()) line.mnemonic = kNone;
}

void PathEllipsis(const Layout& layout, Line& line) {
  const size_t separator = line.text.find_last_of(L"/\\");
  // Without a separator, or with one only at the very start, there is nothing before the tail to
  // shorten.
  if (separator == std::wstring::npos || separator == 0) return EndEllipsis(layout, line);
  // For "C:\dir\file.txt" the tail is "...\file.txt", and as much of "C:\dir" as fits goes before
  // it.
  const std::wstring tail = std::wstring(kEllipsis).append(line.text.substr(separator));
  line.text = ShortenedStart(layout, std::wstring_view(line.text).substr(0, separator), layout.available, tail);
  line.shortened = true;
  line.mnemonic = kNone;
  // The line is still too wide when the tail alone exceeds the room. Only DT_END_ELLIPSIS then
  // lets the file name be cut too.
  if (Width(layout, line.text) > layout.available && (layout.format & DT_END_ELLIPSIS)) EndEllipsis(layout, line);
}

// DT_CALCRECT measures the whole text: the rectangle grows to hold it instead.
void ShortenIfWide(const Layout& layout, Line& line) {
  if ((layout.format & DT_CALCRECT) || Width(layout, line.text) <= layout.available) return;
  if (layout.format & DT_PATH_ELLIPSIS) return PathEllipsis(layout, line);
  if (layout.format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) EndEllipsis(layout, line);
}

// Needs i >= 1, since it looks at the character before. Blanks stay with the word they follow: the
// break comes at the first character after them.
bool BreakBefore(const Layout& layout, std::wstring_view text, size_t i) {
  if (IsBlank(text[i - 1]) && !IsBlank(text[i])) return true;
  if (layout.format & DT_NOFULLWIDTHCHARBREAK) return false;
  return !IsBlank(text[i]) && (IsIdeograph(text[i]) || IsIdeograph(text[i - 1]));
}

size_t SkipBlanks(std::wstring_view text, size_t i, size_t end) {
  while (i < end && IsBlank(text[i])) ++i;
  return i;
}

// Takes off ordinary spaces only; a trailing tab or ideographic space stays in the line and counts
// in its width.
size_t TrimBlanks(std::wstring_view text, size_t begin, size_t end) {
  while (end > begin && text[end - 1] == L' ') --end;
  return end;
}

struct Break {
  size_t line_end;
  // Where the following line starts. Characters between `line_end` and here belong to no line.
  size_t next;
  bool long_word;
};

// Where the line that starts at `begin` ends when words are broken.
Break FindBreak(const Layout& layout, std::wstring_view text, const std::vector<LONG>& advances, size_t begin,
                size_t end) {
  LONG x = 0;
  size_t last_break = kNone;
  size_t i = begin;
  for (; i < end; ++i) {
    // Noted before the width test, so that a word whose first character already overflows can move
    // to the next line whole.
    if (i > begin && BreakBefore(layout, text, i)) last_break = i;
    const LONG advance = Advance(layout, text[i], advances[i], x);
    // The first character is accepted however wide it is, which guarantees that each line advances
    // and the loop in BreakParagraph ends. Blanks never overflow: with 10 per character and 75
    // available, "aaa bbb ccc" reaches 80 at the second space, breaks at the first "c", and the
    // line ends after "bbb".
    if (i > begin && int64_t{x} + advance > layout.available && !IsBlank(text[i])) break;
    x = ClampCoordinate(int64_t{x} + advance);
  }
  if (i == end) return {TrimBlanks(text, begin, end), end, false};
  if (last_break != kNone && last_break > begin) {
    return {TrimBlanks(text, begin, last_break), SkipBlanks(text, last_break, end), false};
  }
  if (layout.format & DT_EDITCONTROL) return {i, i, false};
  // No break place was found before the overflow, so the word runs on past the edge to the next
  // one or to the end of the paragraph.
  size_t word_end = i;
  while (word_end < end && !BreakBefore(layout, text, word_end)) ++word_end;
  return {TrimBlanks(text, begin, word_end), SkipBlanks(text, word_end, end), true};
}

Line MakeLine(const CleanText& clean, size_t begin, size_t end) {
  Line line;
  line.text = clean.text.substr(begin, end - begin);
  line.end = end;
  if (clean.mnemonic != kNone && clean.mnemonic >= begin && clean.mnemonic < end) line.mnemonic = clean.mnemonic - begin;
  return line;
}

void BreakParagraph(const Layout& layout, const CleanText& clean, size_t begin, size_t end, std::vector<Line>& lines) {
  const bool word_break = (layout.format & DT_WORDBREAK) && !(layout.format & DT_SINGLELINE);
  if (!word_break) {
    lines.push_back(MakeLine(clean, begin, end));
    ShortenIfWide(layout, lines.back());
    return;
  }
  const std::wstring_view text = clean.text;
  const std::vector<LONG> all = Advances(layout, text.substr(begin, end - begin));
  // The paragraph is shaped on its own, but FindBreak indexes by clean text. The zeros in front
  // align the two: for a paragraph at 40, its first advance lands at index 40.
  std::vector<LONG> advances(begin, 0);
  advances.insert(advances.end(), all.begin(), all.end());
  size_t start = begin;
  do {
    const Break found = FindBreak(layout, text, advances, start, end);
    lines.push_back(MakeLine(clean, start, found.line_end));
    // An overlong word stays whole here even with DT_END_ELLIPSIS; only DT_WORD_ELLIPSIS cuts it.
    const bool shorten = !found.long_word || (layout.format & DT_WORD_ELLIPSIS);
    if (shorten) ShortenIfWide(layout, lines.back());
    // The test comes after the body, so an empty paragraph still yields one empty line and keeps
    // its height.
    start = found.next;
  } while (start < end);
}

std::vector<Line> BreakLines(const Layout& layout, const CleanText& clean) {
  std::vector<Line> lines;
  const std::wstring_view text = clean.text;
  if (layout.format & DT_SINGLELINE) {
    BreakParagraph(layout, clean, 0, text.size(), lines);
    return lines;
  }
  size_t begin = 0;
  while (true) {
    // No further line end gives npos, which the minimum turns into the end of the text. A text
    // that ends in a newline gets one more, empty line.
    const size_t end = std::min(text.find_first_of(L"\r\n", begin), text.size());
    BreakParagraph(layout, clean, begin, end, lines);
    if (end == text.size()) break;
    // "\r\n" is one line end, while "\n\r" is two with an empty line between them.
    begin = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

LONG LineHeight(const ResolvedFont& font, UINT format) {
  return font.metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? font.metrics.tmExternalLeading : 0);
}

// Drops the lines below the rectangle: the ones that do not fit whole with DT_EDITCONTROL,
// and with an ellipsis asked for, the last line kept shows that text follows.
void FitToHeight(const Layout& layout, LONG height, LONG line_height, std::vector<Line>& lines) {
  const bool edit = layout.format & DT_EDITCONTROL;
  const bool ellipsis = layout.format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
  if (!(edit || ellipsis) || !(layout.format & DT_WORDBREAK) || (layout.format & DT_SINGLELINE)) return;
  // Rounds down, so a height of 50 with lines of 16 keeps three; the first line stays even if the
  // rectangle is lower than it.
  const size_t fitting = static_cast<size_t>(std::max<LONG>(1, line_height > 0 ? height / line_height : 1));
  if (lines.size() <= fitting) return;
  lines.resize(fitting);
  if (!ellipsis) return;
  EndEllipsis(layout, lines.back());
}

LONG LineLeft(const Layout& layout, const RECT& rect, const DrawTextRequest& request, LONG width) {
  const int64_t left = int64_t{rect.left} + request.left_margin;
  // A line wider than the room makes the difference negative and sticks out equally on both sides:
  // with left 10, room 100 and width 140 it starts at -10.
  if (layout.format & DT_CENTER) return ClampCoordinate(left + (int64_t{layout.available} - width) / 2);
  if (layout.format & DT_RIGHT) return ClampCoordinate(int64_t{rect.right} - request.right_margin - width);
  return ClampCoordinate(left);
}

// Draws one line: pieces between expanded tabs are shaped and drawn on their own.
void DrawLine(DeviceContext& dc, const Layout& layout, const Line& line, POINT cell, const RECT* clip) {
  const std::wstring_view text = line.text;
  LONG x = 0;
  size_t begin = 0;
  const bool prefix_only = layout.format & DT_PREFIXONLY;
  const bool underline = line.mnemonic != kNone && !(layout.format & DT_HIDEPREFIX);
  while (begin <= text.size()) {
    size_t end = begin;
    while (end < text.size() && !IsTab(layout, text[end])) ++end;
    // Holding the pointer keeps this shape alive whatever the memo in Layout is replaced with.
    const auto kept = Shaped(layout, text.substr(begin, end - begin));
    const ShapedText& shaped = *kept;
    const POINT at{ClampCoordinate(int64_t{cell.x} + x), cell.y};
    if (!prefix_only) DrawShapedLine(dc, layout.font, shaped, at, clip);
    // The mnemonic counts within the line, the columns within the piece, hence the subtraction. A
    // mnemonic that is itself an expanded tab lies in no piece and gets no underline.
    if (underline && line.mnemonic >= begin && line.mnemonic < end) {
      const auto [first, second] = CharacterColumns(shaped, line.mnemonic - begin);
      const LONG top = at.y + layout.font.metrics.tmAscent + layout.font.underline_offset;
      FillSolid(dc, RECT{at.x + first, top, at.x + second, top + layout.font.underline_thickness}, clip,
                dc.State().text_color);
    }
    x = ClampCoordinate(int64_t{x} + shaped.width);
    if (end == text.size()) break;
    // Stops count from the start of the line, as in Width, so the drawn line takes the width that
    // was used to align it.
    x = NextTabStop(layout, x);
    begin = end + 1;
  }
}

LONG TabWidth(const ResolvedFont& font, const DrawTextRequest& request) {
  // Reads the raw request, because the second byte is cleared in the flags that Layout holds. A
  // negative tab length counts as 0.
  const int length = (request.format & DT_TABSTOP) ? static_cast<int>((request.format >> 8) & 0xFF) : request.tab_length;
  return ClampCoordinate(int64_t{std::max(0, length)} * font.metrics.tmAveCharWidth);
}

// The top of the first line: DT_VCENTER and DT_BOTTOM move a single line.
LONG FirstLineTop(UINT format, const RECT& rect, LONG total) {
  if (!(format & DT_SINGLELINE)) return rect.top;
  // Text taller than the rectangle starts above it: a height of 20 and a total of 30 give an
  // offset of -5.
  if (format & DT_VCENTER) return ClampCoordinate(rect.top + (int64_t{rect.bottom} - rect.top - total) / 2);
  if (format & DT_BOTTOM) return ClampCoordinate(int64_t{rect.bottom} - total);
  return rect.top;
}

void Report(const std::vector<Line>& lines, const CleanText& clean, size_t length, DrawTextResult& result) {
  const bool all = lines.empty() || lines.back().end >= clean.source.size();
  // The clean index is mapped back so that prefixes count: if only the first line of "a&b\ncd" is
  // kept, it ends at 2 in the clean text and the answer is 3.
  result.length_drawn = static_cast<UINT>(all ? length : clean.source[lines.back().end]);
  if (lines.empty() || !lines.front().shortened) return;
  result.shown = lines.front().text;
  result.shortened = true;
}

}  // namespace

bool FormatText(DeviceContext& dc, const DrawTextRequest& request, RECT& rect, DrawTextResult& result) {
  const auto font = SelectedFont(dc);
  if (!font) return false;
  // DT_TABSTOP puts the tab length into the second byte, where other flags also lie.
  const UINT format = (request.format & DT_TABSTOP) ? (request.format & ~0xFF00u) : request.format;
  const int64_t room = int64_t{rect.right} - rect.left - request.left_margin - request.right_margin;
  const Layout layout{*font, (format & DT_RTLREADING) != 0, (format & DT_EXPANDTABS) != 0, TabWidth(*font, request),
                      ClampCoordinate(std::max<int64_t>(0, room)), format, {}, {}};
  const CleanText clean = StripPrefixes(request.text, !(format & DT_NOPREFIX));
  std::vector<Line> lines = BreakLines(layout, clean);
  const LONG line_height = LineHeight(*font, format);
  // Has to come before the widths, the total and Report, which all work on the lines that remain.
  if (!(format & DT_CALCRECT)) FitToHeight(layout, ClampCoordinate(int64_t{rect.bottom} - rect.top), line_height, lines);
  LONG widest = 0;
  for (Line& line : lines) {
    line.width = Width(layout, line.text);
    widest = std::max(widest, line.width);
  }
  const LONG total = ClampCoordinate(int64_t{line_height} * static_cast<int64_t>(lines.size()));
  const LONG top = FirstLineTop(format, rect, total);
  // Runs from the rectangle's top to the bottom of the last line, including the shift of a single
  // line: a line of 16 centred in 40 starts at 12 and gives 28.
  result.height = ClampCoordinate(int64_t{top} - rect.top + total);
  Report(lines, clean, request.text.size(), result);
  if (format & DT_CALCRECT) {
    // Computed from the left edge and the widest line, so the rectangle can shrink as well as
    // grow; left and top stay.
    rect.right = ClampCoordinate(int64_t{rect.left} + request.left_margin + widest + request.right_margin);
    rect.bottom = ClampCoordinate(int64_t{rect.top} + total);
    return true;
  }
  const RECT* clip = (format & DT_NOCLIP) ? nullptr : &rect;
  for (size_t i = 0; i < lines.size(); ++i) {
    const POINT cell{LineLeft(layout, rect, request, lines[i].width),
                     ClampCoordinate(top + int64_t{line_height} * static_cast<int64_t>(i))};
    DrawLine(dc, layout, lines[i], cell, clip);
  }
  return true;
}

}  // namespace kp::gdi
