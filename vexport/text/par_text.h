// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph text: flowing text in a rectangular frame, its characters each with a style
// of the document's text-style store, grouped into paragraphs and laid out into lines that
// wrap at the frame's width and stack down from its top. The lines read the characters, the
// frame and a few state fields of the text directly.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vexport/objects/kw_object_4p.h"
#include "vexport/text/text_char.h"
#include "vexport/text/text_line.h"
#include "vexport/view/mapper.h"

struct tagTEXTDATA_RT;

namespace vexport {
namespace view {
class CPaint;
}

class CKWDoc;
struct RichRun {
  int32_t style;
  std::string bytes;
};
// A paragraph of the rich text: its paragraph style and runs of equally styled characters.
struct RichParagraph {
  int32_t style = 0;
  std::vector<RichRun> runs;
};
class CTextStyle;
class CTextStyleManager;
struct TextFormat;

constexpr uint32_t kTypeParText = 19;

// Gives back the use of the text-style store that a document lent (`std::unique_ptr` deleter).
struct ReleaseStore {
  void operator()(CTextStyleManager* store) const;
};
constexpr int32_t kNoFormat = static_cast<int32_t>(0x80004005);

class CParText : public CKWObject4P {
 public:
  CParText();
  ~CParText() override;

  uint32_t GetType() override { return kTypeParText; }
  // The four-point object's form, then the character records (each with its length), the
  // count, caret, anchor, selection, highlighted end, current style, the paragraph count and
  // current paragraph, and the paragraph records. A loaded text is measured and laid out again
  // before it is drawn; its caret and selection start at 0.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // The rich text, then the text-frame record; 1 when the object is not exported or its rich
  // text was refused, else 0.
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // The paragraphs and runs of the text; the last paragraph ends with a paragraph end.
  std::vector<RichParagraph> RichParagraphs() const;
  // The text data block of the rich text with the ids of its styles as sent to `side` (9 for a
  // paragraph without a style); null when memory runs out. The caller frees it.
  ::tagTEXTDATA_RT* BuildRichText(IUnknown* side, void* style_map) const;
  // The block sent; its id, -1 when refused.
  int32_t SendRichText(IUnknown* side, void* style_map) const;
  int32_t Draw(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context) override;

  // 1 when the point lies in the bounds (edges included), laying the frame out first when it
  // is not valid; else 0.
  int32_t HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) override;
  // A move keeps the layout, which is relative to the frame; a scale lays the text out again
  // in its new frame. Mirrors, turns, skews and distortions only redraw: a paragraph text stays
  // an upright frame.
  void Move(POINT offset, const UndoLocation* where) override;
  void Scale(const RECT& from, const RECT& to, const UndoLocation* where) override;
  void Mirror(POINT, POINT, const UndoLocation*) override { redraw = 1; }
  void Rotate(POINT, float, const UndoLocation*) override { redraw = 1; }
  void Skew(int32_t, const RECT&, const POINT*, const UndoLocation*) override { redraw = 1; }
  void Distort(const POINT*, const POINT*, const UndoLocation*) override { redraw = 1; }

  // ---- characters and paragraphs ----
  TextCharStore& Chars() { return chars_; }
  int32_t CharCount() const { return chars_.Count(); }
  std::vector<TextPara>& Paragraphs() { return paragraphs_; }
  int32_t ParagraphCount() const { return paragraph_count_; }
  int32_t CurrentParagraph() const { return current_paragraph_; }
  // The record at a position (a negative one counts as 0); null past the last.
  const TextChar* GetCharNode(int32_t position) const;
  // The record at a position clamped to the text; null for an empty text.
  const TextChar* GetCharRecord(int32_t position) const;
  // The record's style in the given store, or in the document's without one (no reference).
  CTextStyle* GetCharStyle(const TextChar& record, CTextStyleManager* store) const;
  // The advance of the character at a position; 100 when there is none.
  int32_t GetAdvanceAt(int32_t position) const;
  // The height of the character at a position clamped to the last; 1000 for an empty text.
  int32_t GetHeightAt(int32_t position) const;
  bool IsParagraphEndAt(int32_t position) const { return IsParagraphEnd(GetCharNode(position)); }
  void SetOverflow(int32_t flag) { overflow_ = flag; }
  int32_t Overflow() const { return overflow_; }
  int32_t GetLineOption() const { return 1; }
  // Fills the metrics of a character record from its style, measured on `dc` (the screen's
  // when null); the store's when `store` is null.
  void MeasureChar(TextChar& record, HDC dc, CTextStyleManager* store);

  // Inserts narrow text before a position in a style made from the format record or, without
  // one, copied from the character before the position (character 0 at 0) or from the
  // document's current text style; an equal stored style is reused. 0, or kNoFormat when no
  // style can be had (the text is unchanged).
  int32_t InsertText(const view::CScrMapper* mapper, const char* text, const TextFormat* format, int32_t position);

  // ---- edits and the relayout after them ----
  // Inserts text before a position in the style of the character before it and lays out again
  // the lines whose starts change; the caret follows the text. 0 or kNoFormat.
  int32_t EditInsert(int32_t position, const char* text);
  // Gives characters from..to another stored style (moving their references) and lays out again.
  void EditRestyle(int32_t from, int32_t to, uint32_t style);
  // Deletes the characters between the selection's ends; the caret goes to the lower end, the
  // current style becomes that of the character before it (of a copy of the document's current
  // style when nothing is left), the paragraphs that began in the deleted text go.
  void DeleteSelection();
  // Deletes the whole text with the mapper lent for the call; the caret goes to 0. 0.
  int32_t ClearText(const view::CScrMapper* mapper);
  // The lines' starts, ends, tops and heights before an edit, which the relayout compares with.
  void SaveLineState();
  void FreeLineState();
  // After an edit of length_delta characters at a position: re-flows from the line before the
  // edit until a line past `bound` (the edit's end in the new text) ends where it ended before
  // (moved by the delta), moves the later lines,
  // or lays the whole text out when paragraphs or heights change, the delta is more than one
  // character or the re-flow reaches the text's end.
  void RelayoutFrom(int32_t edit_position, int32_t bound);
  int32_t length_delta = 0;

  // ---- the caret and the selection while edited ----
  // Carries out the pending line-move code: the target line becomes current and the caret goes
  // to its start, end or last word, or to the character under its old x. 1.
  int32_t MoveCaretByLines(bool shift);
  // Inverts the highlight of the positions from..to, line by line.
  void HighlightRange(HDC dc, int32_t from, int32_t to);
  // The whole selection, or only what changed since the last highlighted end.
  void UpdateSelectionHighlight(HDC dc, int32_t incremental);
  void InvertSelection(HDC dc);
  // One more use of a stored style; false when the document has no store.
  bool TakeStyleUse(int32_t index);
  // A typed paragraph end: the paragraph's record is duplicated (each style one more use), the
  // copy starting at `first`; the paragraph becomes current.
  void SplitParagraph(int32_t paragraph, int32_t first);
  int32_t pending_code = 0;
  int32_t selecting = 0;
  int32_t selection_active = 0;

  // The format of the character before a position (character 0 at 0) with its line's paragraph
  // settings, indents and spacings in the mapper's unit. 0, or kNoFormat for an empty text or a
  // style that is not stored (the record then only partly filled).
  int32_t GetTextFormat(const view::CScrMapper* mapper, int32_t position, TextFormat* record);
  // Mode 0, a copy within the document: every character's and paragraph's style takes one more
  // use. Mode 1, a move to `to`: each style is copied into `to`'s store (an equal one reused)
  // and the source's use given back.
  void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) override;

  // ---- editing in a window ----
  // Edit mode in a window of a view whose mapper maps the document: the frame is drawn afresh,
  // the window's caret (2 pixels wide, as high as the character before it) placed and shown.
  // The text follows the mapper's zoom and scroll; `view` (or none) is scrolled to keep the
  // caret visible.
  void BeginEdit(HWND window, const view::CScrMapper* mapper, view::CPaint* view);
  // Takes the caret away and lays the text out again when an edit left the layout incomplete.
  void EndEdit();
  int32_t IsEditing() const { return editing_; }
  static constexpr int32_t kCaretWidth = 2;
  void SuspendCaret();
  // Another window or mapper for the edit; the caret is shown again with no selection.
  void AttachWindow(HWND window, const view::CScrMapper* mapper);
  // The view's zoom, size or scroll changed: the caret is made again for the new scale and
  // placed at its line's caret point.
  void OnMapperChanged();
  // Selects the word under the point (the whole line when it holds fewer than two words).
  void OnLButtonDblClk(UINT keys, POINT point);
  // Scrolls the view so that the caret (its window point and height) comes into the visible
  // rectangle, by a page or up to the caret, never far beyond the text; nothing when it shows.
  void ScrollCaretIntoView(POINT at, int32_t height);
  // The edited view scrolled by an offset in document units while its drawing is paused.
  void ScrollView(POINT offset);
  // The window's key and character messages: the cursor keys, Delete and Backspace move or
  // delete through the line holding the caret; a character replaces the selection.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key);
  void OnChar(UINT character, UINT repeat, UINT flags);
  // The mouse in document coordinates: pressing places the caret, dragging selects.
  void OnLButtonDown(UINT keys, POINT point, HWND window, const view::CScrMapper* mapper);
  void OnMouseMove(UINT keys, POINT point, HWND window, const view::CScrMapper* mapper);
  void OnLButtonUp(UINT keys, POINT point, HWND window, const view::CScrMapper* mapper);
  // The line whose band holds a y offset from the frame's top (the first above it, the last
  // below the text).
  int32_t LineFromY(int32_t offset) const;
  // Creates the caret for the character before it and places it (shown with no selection).
  void UpdateCaret();

  // ---- the clipboard ----
  // The selection as plain text (bytes and a zero) and as the suite's own block; 0 with an
  // empty selection or when the clipboard cannot be opened, else 1.
  int32_t CopySelection();
  // The own block of the characters from..to: version 2, the counts, the document's identity
  // and copy stamp, the character records, one record per style used and the style map.
  std::vector<uint8_t> OwnFormatBlock(int32_t from, int32_t to);
  // The own block when the clipboard offers a readable one, else its plain text (a beep when
  // it offers none), inserted at the caret. 0 when the clipboard cannot be opened, else 1.
  int32_t Paste();
  // Inserts the characters of an own block at the caret with their metrics: from this
  // document's last copy with their style indices, from another with its styles made anew.
  // The number inserted; kNotOwnFormat for a block older than version 2, kRefused (nothing
  // changed) for one whose counts pass its size or whose map or style indices do not hold.
  int32_t PasteOwnFormat(const uint8_t* bytes, size_t size);
  static constexpr int32_t kNotOwnFormat = -2, kRefused = -1;

  // ---- formats and commands ----
  // Gives each selected character a new unnamed style: a copy of its own with the attributes
  // of the stored style that the mask names (0x01 face, 0x02 size, 0x04 weight, 0x08 italic,
  // 0x10 underline, 0x20 strike-out, 0x40 colour, 0x80 flags word). A copy equal to the one
  // built for the character before shares its index. The text is laid out again.
  void ApplyStyle(uint32_t style_index, uint32_t mask);
  // Bold (1: weight 800, or 200 from above 500), italic (2), strike-out (4) or underline (8)
  // switched in a copy of the current style, which becomes current and goes to the selection.
  void ToggleCharAttribute(int32_t kind);
  // 1, 2, 3, 4: bold, italic, underline, strike-out; 10 to 13 the paragraph's alignment; 20 and
  // 21 the document's current face and size on the selection; 22 and 40 to 49 the document's
  // selected style on the paragraph; 30 copy, 31 cut, 32 paste, 34 select all, 50 a no-break
  // space typed at the caret. 1 when served.
  int32_t OnCommand(int32_t code);
  // The caret's paragraph gets a new style copied from the document's current text style with
  // the alignment bits of `alignment` (0x1000 left, 0x8000 centred, 0x2000 right, 0x4000
  // justified), and all of its characters its flags word.
  void SetAlignment(uint32_t alignment);
  // The caret's paragraph takes the document's current style index as its style, and all of its
  // characters the attributes of that style (not its flags word).
  void SetParagraphStyle();
  // An unnamed copy of the document's current text style goes to the store and becomes the
  // document's current text style; the selection takes the attributes of the mask from it.
  void ApplyCurrentStyle(uint32_t mask);
  // After a style was chosen at the caret: the current line holds it for what is typed next, an
  // empty line takes its metrics and its paragraph the style; in edit mode with nothing
  // selected the caret is made again for it.
  void AfterStyleChange(const CTextStyle& style);
  // The whole text in the colour, in or outside edit mode; the colour is consumed. 0.
  int32_t SetColorAll(CColor* colour);
  // The object's own style changes (never an undo record); in edit mode the selection then
  // takes the fill's main colour, the pen's colour or the colour (nothing at all for none).
  void SetFillStyle(const CFillStyle* fill, const UndoLocation* where) override;
  void SetPenStyle(const CPenStyle* pen, const UndoLocation* where) override;
  void SetPenColor(const CColor* colour, const UndoLocation* where) override;
  // Copy and cut with a selection; paste when the clipboard offers text; the others always.
  int32_t IsCommandEnabled(int32_t code) const;
  // The document's current text style and format fields follow the caret's style and its
  // paragraph's flags word, and the status shows the caret's line and column (from 1).
  void UpdateStatus();

  // ---- the frame (after the frame recalculation an axis-aligned rectangle) ----
  int32_t FrameLeft() const { return Corners()[0].x; }
  int32_t FrameTop() const { return Corners()[0].y; }
  int32_t FrameWidth() const { return std::abs(Corners()[1].x - Corners()[0].x); }
  int32_t FrameHeight() const { return std::abs(Corners()[3].y - Corners()[0].y); }

  // ---- styles and mapping ----
  CKWDoc* Document() const;
  // The style at a store index (no reference), or null.
  CTextStyle* StyleAt(uint32_t index) const;
  CTextStyle* ParagraphStyle(int32_t paragraph) const;
  // The size of the document's current text style; 12 when it has none.
  float CurrentStyleSize() const;
  // The mapper in use: the one lent for an operation, else one of the document's sheet.
  const view::CScrMapper* MapperInUse() const;
  void SetMapper(const view::CScrMapper* mapper) { mapper_ = mapper; }
  const tagUNIT* PointUnit() const { return point_unit_; }
  // A length of a font's reference metrics (at the reference height) in document units for a
  // size in points: through the mapper's point conversion, over the reference height, by 87/77.
  int32_t ScaleMetric(int32_t reference, float size, bool vertical) const;

  // ---- lines ----
  int32_t LineCount() const { return static_cast<int32_t>(lines_.size()); }
  // The line at an index; line 0 for an index out of range; null without lines.
  CTextLine* GetLine(int32_t index) const;
  int32_t FindLineIndex(int32_t position) const;
  CTextLine* FindLine(int32_t position) const { return GetLine(FindLineIndex(position)); }
  int32_t LineTop(int32_t index) const { return line_tops_[static_cast<size_t>(index)]; }
  // The line's left edge from the frame's: the left indent (with the first-line indent on a
  // paragraph's first line) of its paragraph's style.
  int32_t GetLineIndent(int32_t index) const;
  // The line's right edge from the frame's left edge.
  int32_t GetLineWidth(int32_t index) const;
  // Lays the whole text out again (nothing while the layout is valid or the text empty).
  void Relayout();
  CTextLine* AppendLine();
  void DeleteLinesFrom(int32_t index);
  // Makes the corners the axis-aligned box round them, measures again when asked, lays the
  // text out and marks the frame valid.
  void RecalcFrame();

  // ---- state the lines read and set ----
  int32_t relayout_needed = 1;  // the lines after the current one must be laid out again
  int32_t suppress_highlight = 0;
  int32_t redraw = 0;
  int32_t text_changed = 0;
  int32_t needs_relayout = 1;
  int32_t layout_valid = 0;
  int32_t caret = 0;
  int32_t anchor = 0;
  int32_t selection_start = 0;
  int32_t selection_end = 0;
  int32_t last_highlight = 0;
  int32_t current_style = 0;
  int32_t current_line = 0;
  int32_t remeasure = 0;
  int32_t frame_valid = 0;

  // Shows formatting marks on screen (the document's switch).
  int32_t show_marks = 0;

 protected:
  // The style of the paragraph after the current one, which becomes current: its own, the one
  // in use when its record has none, or, past the last record, a record made from the one before.
  const CTextStyle* NextParagraphStyle(const CTextStyle* style);
  void AddStyleRef(int32_t index);
  struct LineState {
    int32_t first, end, top, height;
  };
  bool ReflowFrom(int32_t edit_position, int32_t bound, int32_t delta);
  void FullRelayout();
  void RemoveParagraphsIn(int32_t low, int32_t high, CTextStyleManager* store);
  uint32_t CopyOfCurrentStyle(CTextStyleManager& store);
  // An unnamed copy of the document's current text style, with `change` made, stored and
  // measured; the document's current text style takes it. Its index with the store's use for
  // the caller, 0 when it cannot be had.
  template <typename Change>
  uint32_t StoreCurrentStyle(Change change);
  // The caret's paragraph, which becomes current, and its characters' range.
  int32_t CaretParagraph();
  void SelectParagraph(int32_t paragraph);
  // The whole paragraph of the caret restyled by ApplyStyle without a highlight, the selection
  // then cleared.
  void RestyleParagraph(int32_t paragraph, uint32_t style, uint32_t mask);
  void ColourSelection(COLORREF colour);
  std::vector<LineState> snapshot_;
  int32_t paragraph_changed_ = 0;
  void InsertMeasured(const char* text, int32_t index, int32_t position, CTextStyleManager& store);

  int32_t paragraph_refs_ = 0;  // the paragraph records hold references on their styles
  int32_t running_top_ = 0;
  int32_t paragraph_count_ = 1;
  int32_t current_paragraph_ = 0;

 private:
  void DrawPlaceholder(HDC dc, const view::CScrMapper& mapper) const;
  void DrawOverflowMark(HDC dc, const view::CScrMapper& mapper) const;
  void EraseFrame(HDC dc, const view::CScrMapper& mapper) const;
  void PlaceStart(CTextLine& line, const CTextStyle* style) const;

  void RedrawInEdit();
  // The line holding the caret before a character is typed: its place, its characters and
  // its window positions.
  struct LineSpan {
    int32_t index, line_count, column, count, top, height, next_first;
    std::vector<int32_t> x;
  };
  // How far the typed character moved the pixels before and after the caret.
  struct TypedShift {
    int32_t before, after;
  };
  LineSpan SpanOf(int32_t index);
  // True with the shifts when the typed character stayed on its line, which kept its band, no
  // other line took or gave characters, and the positions before the caret moved by one amount
  // and those after it by another, as the alignment placed them.
  bool TypedWithinLine(const LineSpan& before, TypedShift* shift);
  void ScrollInTyped(const LineSpan& before, TypedShift shift);
  void TypeIntoEmpty(char character);
  void SelectionEndFromPoint(POINT point);
  void PlaceCaretAt(POINT point);
  int32_t CaretHeight() const;
  // The word of the current line holding the caret: its first and end positions.
  std::pair<int32_t, int32_t> CaretWord() const;
  void ListenToMapper(const view::CScrMapper* mapper);
  // The registered notification leaves its mapper's chain when the edit ends or the text goes.
  struct NotifyRelease {
    view::CMapper* mapper;
    void operator()(view::CMapperNotify* notify) const;
  };
  std::unique_ptr<view::CMapperNotify, NotifyRelease> mapper_notify_;
  RECT visible_{0, 0, 0, 0};
  int32_t caret_scrolled_ = 0;
  view::CPaint* view_ = nullptr;
  int32_t editing_ = 0;
  int32_t modified_in_edit_ = 0;
  int32_t dragging_ = 0;
  HWND edit_window_ = nullptr;
  const view::CScrMapper* edit_mapper_ = nullptr;
  TextCharStore chars_;
  std::vector<TextPara> paragraphs_;
  std::vector<std::unique_ptr<CTextLine>> lines_;
  std::vector<int32_t> line_tops_;
  int32_t overflow_ = 0;
  const view::CScrMapper* mapper_ = nullptr;
  mutable std::unique_ptr<view::CScrMapper> sheet_mapper_;
  tagUNIT* point_unit_ = nullptr;
  mutable CSheetUnit fallback_sheet_;
};

}  // namespace vexport
