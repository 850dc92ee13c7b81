// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/text/text_line.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "vexport/model/text_style.h"
#include "vexport/text/par_text.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

constexpr size_t kInitialPositions = 600;
constexpr size_t kPositionGrowth = 50;
constexpr uint32_t kAlignMask = 0xF000;
constexpr uint32_t kAlignLeft = 0x1000, kAlignRight = 0x2000, kAlignJustified = 0x4000, kAlignCentred = 0x8000;
constexpr int32_t kNoCharAdvance = 100;
// On screen, glyphs up to this many pixels high are shown as grey bars.
constexpr int32_t kBarPixels = 8;
constexpr int32_t kDrawModeScreen = 1;

// A missing style counts as left aligned.
uint32_t AlignmentOf(const CTextStyle* style) { return style ? style->Flags() & kAlignMask : kAlignLeft; }

// Selects a font of the style at a pixel height and keeps it until another replaces it.
class LineFont {
 public:
  LineFont(HDC dc, bool face_name) : dc_(dc), face_name_(face_name) {}
  ~LineFont() {
    if (font_) {
      SelectObject(dc_, previous_);
      DeleteObject(font_);
    }
  }
  // A copy would delete the same font a second time.
  LineFont(const LineFont&) = delete;
  LineFont& operator=(const LineFont&) = delete;

  void Select(const CTextStyle& style, int32_t height) {
    // The new font is selected before the old one is deleted, because a font must not be deleted
    // while a device context holds it. Only the first selection stores what was there before,
    // which the destructor puts back.
    const HFONT made = view::CreateFontNarrow(CTextLine::FontAt(style, height, face_name_));
    const HGDIOBJ old = SelectObject(dc_, made);
    if (font_) {
      DeleteObject(font_);
    } else {
      previous_ = old;
    }
    font_ = made;
  }

 private:
  HDC dc_;
  bool face_name_;
  HFONT font_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

// Works on a copy, so the style keeps its own height. A positive height asks GDI for a cell
// height, which is what TextChar::height holds.
LOGFONTA CTextLine::FontAt(const CTextStyle& style, int32_t height, bool face_name) {
  LOGFONTA font = style.LogFont();
  font.lfHeight = height;
  if (face_name) {
    const char* face = style.FaceName();
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    // strncpy writes no terminator when the name fills the space.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  return font;
}

// The right end of the characters taken so far, in document units from the frame's left.
// ShortenToWord takes advances off it again, and what remains past left_ becomes the used width.
struct CTextLine::Taken {
  int32_t x = 0;
};

CTextLine::CTextLine(CParText* text)
    : text_(text),
      doc_positions_(kInitialPositions, 0),
      window_positions_(kInitialPositions, 0),
      word_starts_(kInitialPositions, 0) {
  doc_positions_[0] = left_;
}

void CTextLine::SetCharStore(TextCharStore* store) {
  store_ = store;
  first_char_ = 0;
}

// An index outside the text, a negative one too, becomes the end of the text, which gives an empty
// line.
void CTextLine::SetFirstChar(int32_t position) {
  first_char_ = store_->Has(position) ? position : store_->Count();
}

CTextStyle* CTextLine::GetParagraphStyle() const { return text_->ParagraphStyle(paragraph_index); }

// Sets where an empty line begins for its alignment. For an empty text this stays in force, since
// Layout then returns before it places characters.
void CTextLine::SetBounds(int32_t left, int32_t right, int32_t top_edge) {
  left_ = left;
  right_ = right;
  top = top_edge;
  switch (AlignmentOf(GetParagraphStyle())) {
    case kAlignLeft:
    case kAlignJustified: doc_positions_[0] = left; break;
    case kAlignRight: doc_positions_[0] = right; break;
    case kAlignCentred: doc_positions_[0] = (left + right) / 2; break;
    default: break;
  }
  UpdatePixelPositions();
}

// The order matters: Layout reads the first character and the bounds. The alignment comes from
// paragraph_index, so that has to be set before the call.
int32_t CTextLine::Fill(int32_t first, int32_t left, int32_t right, int32_t top_edge) {
  SetFirstChar(first);
  SetBounds(left, right, top_edge);
  Layout();
  return count_;
}

// 1 when the line reaches the end of the text without a closing carriage return: the second line
// of "ab\rcd" gives 1, the line "abc\r" gives 0. The test of count_ comes first, so an empty line
// reads no character before itself.
int32_t CTextLine::EndsTextOpen() const {
  const int32_t end = GetEndIndex();
  if (end < store_->Count()) return 0;
  return count_ == 0 || store_->At(end - 1).character != kCarriageReturn ? 1 : 0;
}

// Entry 0 is column 0, set by Layout, and the count leaves it out. A repeated column is ignored,
// as when a carriage return after a blank is reported both as a word and as the mark.
void CTextLine::AddWordStart(int32_t column) {
  if (word_start_count_ > 0 && word_starts_[static_cast<size_t>(word_start_count_)] == column) return;
  if (word_start_count_ == 0 && column == 0) return;
  EnsureCapacity(word_start_count_ + 2);
  word_starts_[static_cast<size_t>(++word_start_count_)] = column;
}

// The three arrays grow together, so checking the size of one is enough.
void CTextLine::EnsureCapacity(int32_t entries) {
  while (static_cast<size_t>(entries) > doc_positions_.size()) {
    const size_t grown = doc_positions_.size() + kPositionGrowth;
    doc_positions_.resize(grown, 0);
    window_positions_.resize(grown, 0);
    word_starts_.resize(grown, 0);
  }
}

int32_t CTextLine::AdvanceAt(int32_t column) const {
  const TextChar* c = store_->Find(first_char_ + column);
  return c ? c->advance : kNoCharAdvance;
}

// Takes characters until the text ends, a carriage return is taken or the right edge is reached.
// The character that reaches the edge is included; ShortenToWord decides what goes back.
void CTextLine::TakeCharacters(Taken& taken) {
  bool previous_blank = false;
  for (;;) {
    TextChar* c = store_->Find(first_char_ + count_);
    if (c == nullptr) {
      ends_paragraph = 1;
      return;
    }
    // Clears the mark of an earlier layout, which ShortenToWord would otherwise take for a word's
    // start.
    c->word_start = 0;
    if (previous_blank && !IsBlank(c->character)) {
      c->word_start = 1;
      AddWordStart(count_);
    }
    height_ = std::max(height_, c->height);
    descent_ = std::min(descent_, c->descent);
    taken.x += c->advance;
    ++count_;
    if (c->character == kCarriageReturn) {
      AddWordStart(count_ - 1);
      ends_paragraph = 1;
      return;
    }
    ends_paragraph = 0;
    previous_blank = IsBlank(c->character);
    if (previous_blank) ++blank_count_;
    if (taken.x >= right_) return;
  }
}

// Gives characters back until one that starts a word has gone. For "aaa bbb cccc" at width 100,
// ten characters are taken; dropping "cc" leaves 8 and x = 80, and the trailing blank then brings
// the used width to 70 and the blanks from 2 to 1.
void CTextLine::ShortenToWord(Taken& taken) {
  const int32_t whole_count = count_, whole_x = taken.x, whole_blanks = blank_count_;
  wrapped = 1;
  ends_paragraph = 0;
  bool found = false;
  while (count_ > 0 && !found) {
    const TextChar& dropped = store_->At(first_char_ + count_ - 1);
    taken.x -= dropped.advance;
    if (IsBlank(dropped.character)) --blank_count_;
    --count_;
    // A line's opening word carries no mark, so a line of one long word runs down to 0 and is
    // restored below.
    found = dropped.word_start != 0;
  }
  if (!found) {
    // A word longer than the line breaks after the character that crossed the right edge.
    count_ = whole_count;
    taken.x = whole_x;
    blank_count_ = whole_blanks;
  } else {
    // The blanks at the end stay in the line but take no width and count for no justification.
    for (int32_t k = count_; k > 0 && IsBlank(store_->At(first_char_ + k - 1).character); --k) {
      taken.x -= store_->At(first_char_ + k - 1).advance;
      --blank_count_;
    }
  }
  while (word_start_count_ > 0 && word_starts_[static_cast<size_t>(word_start_count_)] > count_) --word_start_count_;
}

// The characters given back may have been the tallest, so the height and descent are taken again
// from those that stay. With keep_metrics the present values remain as a minimum.
void CTextLine::RecomputeMetrics() {
  if (!keep_metrics) height_ = descent_ = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const TextChar& c = store_->At(first_char_ + i);
    height_ = std::max(height_, c.height);
    descent_ = std::min(descent_, c.descent);
  }
}

void CTextLine::EmptyLineMetrics() {
  const CTextStyle* style = text_->ParagraphStyle(text_->CurrentParagraph());
  if (style == nullptr) return;
  const float size = text_->CurrentStyleSize();
  height_ = text_->ScaleMetric(style->Metrics().cell_height, size, true);
  // Positive: the baseline of an empty line is its bottom.
  descent_ = std::abs(text_->ScaleMetric(style->Metrics().descent, size, true));
}

void CTextLine::Layout() {
  text_->relayout_needed = 0;
  const int32_t old_count = count_;
  blank_count_ = 0;
  changed = 1;
  if (old_count != 0 && !keep_metrics) height_ = descent_ = 0;
  // Computed before count_ is reset, for the comparison at the end of the layout.
  const int32_t after_old_end = store_->Has(first_char_ + old_count) ? first_char_ + old_count : -1;
  count_ = used_width_ = 0;
  word_start_count_ = 0;
  word_starts_[0] = 0;
  if (store_->Count() == 0) {
    EmptyLineMetrics();
    baseline = top + height_ + descent_;
    return;
  }
  // A first character equal to the count is let through: that is the empty line after a closing
  // carriage return.
  if (first_char_ > store_->Count()) return;
  wrapped = 0;
  ends_paragraph = 1;
  Taken taken{left_};
  if (store_->Has(first_char_) && taken.x < right_) TakeCharacters(taken);
  // The open end counts as a word boundary too; it is entered before the shortening, which removes
  // it again if it lies past the new end.
  if (EndsTextOpen() && count_ > 0) AddWordStart(count_);
  const bool reached_edge = taken.x >= right_;
  if (reached_edge && count_ > 0) ShortenToWord(taken);
  if (reached_edge) RecomputeMetrics();
  used_width_ = taken.x - left_;
  available_width_ = right_ - left_;
  PlaceCharacters();
  const int32_t last = count_ > 0 ? first_char_ + count_ - 1 : -1;
  // The two are equal when the line grew by exactly one character, as after typing: from first 0
  // and 5 characters to 6, both are 5. They also match when neither exists. Otherwise, even with
  // an unchanged count, the flag is set.
  if (after_old_end != last) text_->relayout_needed = 1;
  if (count_ == 0 || height_ == 0 || descent_ == 0) EmptyLineMetrics();
  baseline = top + height_ + descent_;
  // The baseline is compared, not the line's bottom, so descenders may hang below the frame
  // without counting. Each layout that gets here overwrites the flag.
  text_->SetOverflow(text_->FrameHeight() < baseline ? 1 : 0);
  UpdatePixelPositions();
}

void CTextLine::PlaceCharacters() {
  // One entry more than there are characters: entry i is the left edge of column i and the last
  // one is the end of the line.
  EnsureCapacity(count_ + 1);
  std::vector<int32_t>& at = doc_positions_;
  const auto flow = [&](int32_t extra) {
    for (int32_t i = 0; i < count_; ++i) {
      const bool blank = IsBlank(store_->At(first_char_ + i).character);
      // Widens trailing blanks as well, although they were left out of blank_count_; they then lie
      // past the right edge.
      at[static_cast<size_t>(i) + 1] = at[static_cast<size_t>(i)] + AdvanceAt(i) + (blank ? extra : 0);
    }
  };
  switch (AlignmentOf(GetParagraphStyle())) {
    case kAlignLeft:
      at[0] = left_;
      flow(0);
      break;
    case kAlignRight: {
      at[static_cast<size_t>(count_)] = right_;
      // A line that closes with a carriage return, or has text after it, hangs its last character
      // beyond the edge so that the visible text ends flush. For "abc\r" with a return 7 wide and
      // the edge at 100, the end is 107 and "c" ends at 100.
      if (count_ > 0 && (!EndsTextOpen() || store_->At(first_char_ + count_ - 1).character == kCarriageReturn)) {
        at[static_cast<size_t>(count_)] += AdvanceAt(count_ - 1);
      }
      for (int32_t i = count_; i > 0; --i) at[static_cast<size_t>(i) - 1] = at[static_cast<size_t>(i)] - AdvanceAt(i - 1);
      break;
    }
    case kAlignJustified: {
      at[0] = left_;
      const bool spread = word_start_count_ > 0 && wrapped && blank_count_ > 0;
      // For "aaa bbb " at width 100, used 70 with one blank, the blank grows by 30 and "bbb" ends
      // at 100. The division drops its remainder, so a line can end a few units short. A
      // paragraph's last line is not wrapped and gets nothing.
      flow(spread ? (right_ - used_width_ - left_) / blank_count_ : 0);
      break;
    }
    case kAlignCentred:
      // Trailing blanks of a wrapped line are not in the used width, so they don't push the text
      // off centre.
      at[0] = left_ + (right_ - used_width_ - left_) / 2;
      flow(0);
      break;
    default: break;
  }
}

// The document positions count from the frame's left; the window positions and the clip also
// depend on the mapper, so they must be renewed when its zoom changes.
void CTextLine::UpdatePixelPositions() {
  const view::CScrMapper* mapper = text_->MapperInUse();
  const int32_t frame_left = text_->FrameLeft();
  if (count_ == 0) {
    window_positions_[0] = mapper->DBtoVWx(frame_left + doc_positions_[0]);
  } else {
    mapper->DBtoVWArrayX(doc_positions_.data(), count_ + 1, window_positions_.data(), frame_left);
  }
  const RECT frame{frame_left, text_->FrameTop(), frame_left + text_->FrameWidth() + 1,
                   text_->FrameTop() + text_->FrameHeight()};
  clip_ = mapper->DocToScreenRect(&frame);
  positions_dirty = 0;
}

bool CTextLine::IsVisible() const {
  const view::CScrMapper* mapper = text_->MapperInUse();
  RECT client{};
  mapper->GetClient(&client);
  const RECT visible = mapper->VWtoDB(&client);
  const int32_t left = text_->FrameLeft() + left_, right = text_->FrameLeft() + right_;
  const int32_t line_top = text_->FrameTop() + top, line_bottom = line_top + height_;
  // Sorted first, so the overlap test holds whichever way round the mapper returns the corners.
  // Ranges that just touch count as visible.
  const int32_t v_left = std::min(visible.left, visible.right), v_right = std::max(visible.left, visible.right);
  const int32_t v_top = std::min(visible.top, visible.bottom), v_bottom = std::max(visible.top, visible.bottom);
  return left <= v_right && right >= v_left && line_top <= v_bottom && line_bottom >= v_top;
}

void CTextLine::DrawBar(HDC dc, int32_t x, int32_t next_x, int32_t y, const TextChar& c) const {
  const view::CScrMapper* mapper = text_->MapperInUse();
  const int32_t bottom = y - mapper->absDBtoVWy(c.descent);
  const int32_t height = mapper->absDBtoVWy(c.height);
  // A bar that would reach the frame's bottom is left out whole, not cut.
  if (bottom >= mapper->DBtoVWy(text_->FrameTop() + text_->FrameHeight())) return;
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  // GDI leaves out the right edge, and with a null pen one pixel more; the added pixel makes up
  // for one of these.
  Rectangle(dc, x, bottom - height, next_x + 1, bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

// Lines out of view are skipped on screen alone; other modes draw them wherever the window stands.
// The owner uses the stored window positions, other callers get theirs converted from the document
// positions.
void CTextLine::Draw(const LineDrawParams& params) {
  if (params.draw_mode == kDrawModeScreen && !IsVisible()) return;
  if (store_->Count() == 0 || count_ <= 0) return;
  const view::CScrMapper* mapper = text_->MapperInUse();
  if (params.owner && (positions_dirty || text_->redraw)) UpdatePixelPositions();
  // Guards against characters erased since the line was laid out.
  const int32_t count = std::min(count_, store_->Count() - first_char_);
  if (count <= 0) return;
  HDC dc = params.dc;
  // With baseline alignment, characters of different sizes share the one y.
  const UINT old_align = SetTextAlign(dc, TA_BASELINE);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  LineFont font(dc, (params.kind & kKindFaceName) != 0);
  const CTextStyle* current = nullptr;
  const int32_t y = mapper->DBtoVWy(text_->FrameTop() + baseline);
  const RECT frame{text_->FrameLeft(), text_->FrameTop(), text_->FrameLeft() + text_->FrameWidth() + 1,
                   text_->FrameTop() + text_->FrameHeight()};
  clip_ = mapper->DocToScreenRect(&frame);
  const auto x_of = [&](int32_t i) {
    return params.owner ? window_positions_[static_cast<size_t>(i)]
                        : mapper->DBtoVWx(text_->FrameLeft() + doc_positions_[static_cast<size_t>(i)]);
  };
  for (int32_t i = 0; i < count; ++i) {
    const TextChar& c = store_->At(first_char_ + i);
    const int32_t pixels = mapper->absDBtoVWy(c.height);
    const int32_t x = x_of(i);
    // Outside screen mode even tiny characters are drawn as glyphs.
    if (pixels > kBarPixels || params.draw_mode != kDrawModeScreen) {
      const CTextStyle* style = text_->StyleAt(static_cast<uint32_t>(c.style));
      if (style == nullptr) continue;
      if (params.smooth) {
        const COLORREF colour = params.print ? RGB(0, 0, 0) : style->Color().GetRGB(params.colour_selector);
        // The smooth path is given document coordinates, not pixels, and skips the font selection
        // below.
        const POINT at{text_->FrameLeft() + doc_positions_[static_cast<size_t>(i)], text_->FrameTop() + baseline};
        if (const uint8_t code = DrawnCode(c.character, params.draw_mode)) {
          DrawCharSmooth(c, code, *style, at, colour, params);
        }
        continue;
      }
      // Comparing the style is enough, since a character's height is its style's cell height; a
      // run of one style makes one font.
      if (style != current) {
        font.Select(*style, pixels);
        SetTextColor(dc, params.print ? RGB(0, 0, 0) : style->Color().GetRGB(params.colour_selector));
        current = style;
      }
      DrawChar(dc, x, y, c.character, params.draw_mode);
    } else if (c.character > ' ') {
      // The next column exists even for the last character, because the positions hold the line's
      // end as well.
      DrawBar(dc, x, x_of(i + 1), y, c);
    }
  }
  SetBkMode(dc, old_mode);
  SetTextAlign(dc, old_align);
}

// 0 means that nothing is drawn. A carriage return therefore shows only on screen with the marks
// on, where it becomes a pilcrow before the test for control codes.
uint8_t CTextLine::DrawnCode(uint8_t character, int32_t draw_mode) const {
  uint8_t code = character;
  if (draw_mode == kDrawModeScreen && text_->show_marks) {
    if (code == kCarriageReturn) code = kPilcrow;
    if (code == kNoBreakSpace) code = kMiddleDot;
  }
  return code < ' ' ? 0 : code;
}

void CTextLine::DrawChar(HDC dc, int32_t x, int32_t y, uint8_t character, int32_t draw_mode) const {
  const uint8_t code = DrawnCode(character, draw_mode);
  if (code == 0) return;
  const char byte = static_cast<char>(code);
  const bool clipped = draw_mode == kDrawModeScreen;
  // The frame's clip is in screen pixels, so it is passed in screen mode alone.
  ExtTextOutA(dc, x, y, clipped ? ETO_CLIPPED : 0, clipped ? &clip_ : nullptr, &byte, 1, nullptr);
}

}  // namespace vexport
