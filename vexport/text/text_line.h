// SPDX-License-Identifier: GPL-3.0-or-later
// One line of a paragraph text: the run of characters it holds, broken at the frame's width on
// word boundaries, each character placed by the paragraph's alignment in document units
// (relative to the frame's left edge) and in window pixels, the columns where its words start,
// and its drawing on a screen, a printer or a bitmap. Lines are rebuilt by layout, never stored.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdi/text.h"
#include "platform/win/types.h"
#include "vexport/model/obj_base.h"

namespace vexport {

class CParText;
class CTextStyle;
class TextCharStore;
namespace view {
class CScrMapper;
struct ShapeContext;
}

// What a paragraph text hands every line it draws.
struct LineDrawParams {
  HDC dc = nullptr;
  int32_t owner = 0;            // the view being edited draws: window positions are used
  int32_t draw_mode = 1;        // 1 on screen
  int32_t colour_selector = 1;  // the colour plate
  int32_t kind = 0;             // the device's kind word
  int32_t print = 0;            // the print pass: text in black
  int32_t smooth = 0;           // the smooth output mode: glyphs blended into the context's bitmap
  const view::ShapeContext* context = nullptr;
};

constexpr uint32_t kTypeTextLine = 25;
// The device's kind word asks for the style's chosen face name instead of the matched one.
constexpr uint32_t kKindFaceName = 0x40000;

class CTextLine : public CObjBase {
 public:
  explicit CTextLine(CParText* text);

  uint32_t GetType() override { return kTypeTextLine; }
  int32_t Save(CStream*, SaveContext*) override { return 0; }

  void SetCharStore(TextCharStore* store);
  // The first character: a position in the store, the store's count for none.
  void SetFirstChar(int32_t position);
  // The edges and top; places the start position by the paragraph's alignment.
  void SetBounds(int32_t left, int32_t right, int32_t top);
  // Takes characters from the first one until the line is full, breaks it on a word boundary,
  // places the characters and sets the text's overflow flag by the baseline.
  void Layout();
  // SetFirstChar, SetBounds, Layout; the character count.
  int32_t Fill(int32_t first, int32_t left, int32_t right, int32_t top);
  void Draw(const LineDrawParams& params);
  // The style's font at a height, with the style's chosen face name when asked.
  static LOGFONTA FontAt(const CTextStyle& style, int32_t height, bool face_name);
  void UpdatePixelPositions();

  // Moves the line by a change of length before it.
  void ShiftFirstChar(int32_t delta) { first_char_ += delta; }
  // ---- the caret of an edited text's current line ----
  // The store position nearest to document x (from the frame's left edge): before the line
  // left of it, its end with allow_end when x passes it and no paragraph mark ends the line,
  // else the character whose cell's middle x does not pass.
  int32_t IndexAtX(int32_t x, int32_t allow_end) const;
  // The text's caret by x: at the middle rule (at most before the last character, or after it
  // on the text's last line), or before the first character not left of x.
  void SetCaretAtX(int32_t x);
  void SetCaretBeforeX(int32_t x);
  void SetCaretToPosition(int32_t position) { PlaceCaret(std::clamp(position - first_char_, 0, count_)); }
  // The caret's window point: the top of its character's cell standing on the baseline.
  POINT GetCaretPoint(int32_t from_document);
  int32_t CaretHome();
  int32_t CaretEnd();
  int32_t CaretLastWord();
  void SetWordMode(int32_t on) { word_mode_ = on; }
  // A cursor key, Delete or Backspace: 0 not handled, 1 the caret moved, 2 a deletion ran, 3 a
  // shift-held line move was not completed here, 4 the text is empty. A move that leaves the
  // line leaves a line-move code for the text.
  int32_t OnKey(int32_t key, bool shift);
  void UpdateSelection(int32_t position, bool shift);
  // Inverts the highlight of columns from..to in the line's band, inside the frame.
  void InvertRange(HDC dc, int32_t from, int32_t to);
  // Inserts a typed character at the text's caret in the style of the character before it (the
  // text's current style for a line with a pending style or an empty text), moves the caret
  // after it and lays out again what it changes; a carriage return starts a paragraph with the
  // current one's styles. Backspace (8) inserts nothing. 1: the text draws from this line.
  int32_t TypeChar(int32_t character);
  int32_t pending_style = 0;
  int32_t CurrentWord() const { return current_word_; }
  int32_t caret_at_top = 0;

  int32_t GetEndIndex() const { return first_char_ + count_; }
  // The line reaches the store's end and its last character is not a carriage return.
  int32_t EndsTextOpen() const;
  CTextStyle* GetParagraphStyle() const;

  int32_t first_of_paragraph = 1;
  int32_t ends_paragraph = 1;
  int32_t top = 20;
  int32_t baseline = 0;
  int32_t caret_column = 0;
  int32_t paragraph_index = 0;
  int32_t keep_metrics = 0;
  int32_t changed = 0;
  int32_t wrapped = 0;
  int32_t positions_dirty = 1;

  int32_t FirstChar() const { return first_char_; }
  int32_t Count() const { return count_; }
  int32_t Height() const { return height_; }
  int32_t Descent() const { return descent_; }
  void SetMetrics(int32_t height, int32_t descent) {
    height_ = height;
    descent_ = descent;
  }
  int32_t BlankCount() const { return blank_count_; }
  int32_t UsedWidth() const { return used_width_; }
  int32_t LeftEdge() const { return left_; }
  int32_t RightEdge() const { return right_; }
  // Entry i is where character i starts, entry count where the line ends.
  const std::vector<int32_t>& DocPositions() const { return doc_positions_; }
  const std::vector<int32_t>& WindowPositions() const { return window_positions_; }
  // Columns where words start; the entries up to WordStartCount() are valid.
  const std::vector<int32_t>& WordStarts() const { return word_starts_; }
  int32_t WordStartCount() const { return word_start_count_; }

 private:
  struct Taken;
  void TakeCharacters(Taken& taken);
  void ShortenToWord(Taken& taken);
  void RecomputeMetrics();
  void EmptyLineMetrics();
  void PlaceCharacters();
  void AddWordStart(int32_t column);
  void EnsureCapacity(int32_t entries);
  int32_t AdvanceAt(int32_t column) const;
  bool IsVisible() const;
  void DrawBar(HDC dc, int32_t x, int32_t next_x, int32_t y, const struct TextChar& c) const;
  int32_t ColumnByMidpoints(int32_t x) const;
  bool EndsWithReturn() const;
  void FollowCaretWord();
  void PlaceCaret(int32_t column);
  void KeyLeft();
  void KeyRight();
  int32_t KeyDelete();
  int32_t KeyBack();
  void DrawChar(HDC dc, int32_t x, int32_t y, uint8_t character, int32_t draw_mode) const;
  // The code a character draws as: formatting marks on screen when the document shows them;
  // 0 for one that draws nothing.
  uint8_t DrawnCode(uint8_t character, int32_t draw_mode) const;
  // The character at document point (x, baseline y) drawn at four times the resolution into a
  // mask whose coverage blends the colour into the draw context's bitmap.
  void DrawCharSmooth(const struct TextChar& c, uint8_t code, const CTextStyle& style, POINT at, COLORREF colour,
                      const LineDrawParams& params) const;

  CParText* text_;
  TextCharStore* store_ = nullptr;
  int32_t first_char_ = 0;
  int32_t count_ = 0;
  int32_t blank_count_ = 0;
  int32_t height_ = 0;
  int32_t descent_ = 0;
  int32_t left_ = 100;
  int32_t right_ = 400000;
  int32_t used_width_ = 0;
  int32_t available_width_ = 0;
  int32_t word_start_count_ = 0;
  int32_t current_word_ = 0;
  int32_t word_mode_ = 0;
  std::vector<int32_t> doc_positions_;
  std::vector<int32_t> window_positions_;
  std::vector<int32_t> word_starts_;
  RECT clip_{};
};

}  // namespace vexport
