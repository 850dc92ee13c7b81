// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph and colour commands of a paragraph text: alignment and paragraph styles given
// to the caret's paragraph, the document's current face and size given to the selection, and
// colours from the object's fill, pen and the document's object interface. Each builds a new
// unnamed style from the document's current text style (an equal stored one is reused), which
// the document's current text style then follows, and never edits a stored style.
#include <algorithm>
#include <memory>

#include "platform/ui/caret.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

// Style commands here turn on counted uses in the document's style store: StoreCurrentStyle hands
// back an index with one use attached, and its caller leaves that use with a record or the style
// awaiting typing, or returns it through ReleaseItem. SetParagraphStyle differs, taking the
// document's current style index as it stands. Both paragraph commands borrow the selection
// through RestyleParagraph, while the fill and pen commands reach ColourSelection only during
// editing. Where AfterStyleChange is called, it comes last, bringing the caret's line into step
// with the new style.
constexpr uint32_t kMaskColour = 0x40, kMaskFlags = 0x80, kMaskCharacter = 0x7F;
constexpr uint32_t kAlignmentBits = 0x1000 | 0x2000 | 0x4000 | 0x8000;

using HeldStore = std::unique_ptr<CTextStyleManager, ReleaseStore>;
// The handle goes back through ReleaseStore on every exit. A unique_ptr does not run its deleter
// on null, so a text without a document needs no special case.
HeldStore StoreOf(CKWDoc* document) { return HeldStore(document ? document->GetTextStyleManager() : nullptr); }

}  // namespace

// Returns 0 when there is no store, no current style or no stored result. Changes accumulate,
// because the document's current style takes on each result: an alignment followed by a colour
// yields a style carrying both.
template <typename Change>
uint32_t CParText::StoreCurrentStyle(Change change) {
  CKWDoc* document = Document();
  const HeldStore store = StoreOf(document);
  CTextStyle* current = document ? document->GetCurrentTextStyle() : nullptr;
  if (store == nullptr || current == nullptr) return 0;
  auto* copy = new CTextStyle(CKString(" "), *current);
  change(*copy);
  uint32_t index = 0;
  if (!store->AddStyle(copy, &index) || index == 0) return 0;
  // Fetched by index rather than through copy, since the store may have answered with an equal
  // style it already held.
  CTextStyle* stored = store->GetStyle(index);
  stored->MeasureOnScreen();
  current->Assign(*stored);
  current->MeasureOnScreen();
  return index;
}

// Without a line at the caret the last known paragraph stands. At least one paragraph record must
// exist, or the clamp's upper bound would fall below its lower one.
int32_t CParText::CaretParagraph() {
  const CTextLine* line = FindLine(std::clamp(caret, 0, CharCount()));
  current_paragraph_ = std::clamp(line ? line->paragraph_index : current_paragraph_, 0, paragraph_count_ - 1);
  return current_paragraph_;
}

// The range is half open: with paragraphs starting at 0, 12 and 30 in 45 characters, paragraph 1
// selects 12 to 30 and paragraph 2 selects 30 to 45.
void CParText::SelectParagraph(int32_t paragraph) {
  const int32_t first = paragraph == 0 ? 0 : paragraphs_[static_cast<size_t>(paragraph)].first_char;
  const int32_t next = paragraph + 1 < paragraph_count_ ? paragraphs_[static_cast<size_t>(paragraph) + 1].first_char
                                                        : CharCount();
  selection_start = std::clamp(first, 0, CharCount());
  selection_end = std::clamp(next, selection_start, CharCount());
}

// The selection held before the call is not restored; it ends empty at 0.
void CParText::RestyleParagraph(int32_t paragraph, uint32_t style, uint32_t mask) {
  SelectParagraph(paragraph);
  suppress_highlight = 1;
  ApplyStyle(style, mask);
  suppress_highlight = 0;
  selection_start = selection_end = last_highlight = 0;
  selecting = selection_active = 0;
}

void CParText::SetAlignment(uint32_t alignment) {
  // The old alignment bits are cleared first so that two cannot combine: flags 0x2001 with
  // alignment 0x4000 become 0x4001.
  const uint32_t index = StoreCurrentStyle(
      [alignment](CTextStyle& style) { style.SetFlags((style.Flags() & ~kAlignmentBits) | alignment); });
  const HeldStore store = StoreOf(Document());
  if (index == 0 || store == nullptr) return;
  const int32_t paragraph = CaretParagraph();
  TextPara& record = paragraphs_[static_cast<size_t>(paragraph)];
  if (paragraph_refs_) store->ReleaseItem(static_cast<uint32_t>(record.paragraph_style));
  record.paragraph_style = static_cast<int32_t>(index);  // the record keeps the store's use
  paragraph_changed_ = 1;
  RestyleParagraph(paragraph, index, kMaskFlags);
  if (const CTextStyle* style = store->GetStyle(index)) AfterStyleChange(*style);
}

void CParText::SetParagraphStyle() {
  CKWDoc* document = Document();
  const HeldStore store = StoreOf(document);
  if (store == nullptr) return;
  // A store in hand implies a document, so the pointer needs no check of its own.
  const uint32_t index = document->GetCurrentTextStyleIndex();
  if (store->GetStyle(index) == nullptr) return;
  const int32_t paragraph = CaretParagraph();
  TextPara& record = paragraphs_[static_cast<size_t>(paragraph)];
  // Two uses are added because two fields of the record will name the style. Adding before
  // releasing keeps the style in use even when the record already named it.
  if (paragraph_refs_) {
    store->AddRefItem(index);
    store->AddRefItem(index);
    store->ReleaseItem(static_cast<uint32_t>(record.paragraph_style));
    store->ReleaseItem(static_cast<uint32_t>(record.second_style));
  }
  record.paragraph_style = record.second_style = static_cast<int32_t>(index);
  paragraph_changed_ = 1;
  // The mask 0x7F includes the colour bit 0x40 but leaves out the flags bit 0x80 that SetAlignment
  // passes.
  RestyleParagraph(paragraph, index, kMaskCharacter);
  if (const CTextStyle* style = store->GetStyle(index)) AfterStyleChange(*style);
}

void CParText::ApplyCurrentStyle(uint32_t mask) {
  const uint32_t index = StoreCurrentStyle([](CTextStyle&) {});
  if (index == 0) return;
  ApplyStyle(index, mask);
  if (const HeldStore store = StoreOf(Document())) store->ReleaseItem(index);
}

void CParText::AfterStyleChange(const CTextStyle& style) {
  CTextLine* line = GetLine(current_line);
  if (line == nullptr) return;
  if (editing_) HideCaret(edit_window_);
  line->pending_style = 1;
  line->caret_at_top = 0;
  const HeldStore store = StoreOf(Document());
  if (line->Count() == 0 && store != nullptr && paragraph_count_ > 0) {
    // The empty line stands in the new style: its metrics, and its paragraph's style.
    auto* copy = new CTextStyle(CKString(" "), style);
    uint32_t index = 0;
    if (store->AddStyle(copy, &index) && index != 0) {
      store->GetStyle(index)->MeasureOnScreen();
      TextPara& record = paragraphs_[static_cast<size_t>(std::clamp(line->paragraph_index, 0, paragraph_count_ - 1))];
      if (paragraph_refs_) store->ReleaseItem(static_cast<uint32_t>(record.paragraph_style));
      record.paragraph_style = static_cast<int32_t>(index);
      const int32_t height = ScaleMetric(style.Metrics().cell_height, style.Size(), true);
      const int32_t descent = ScaleMetric(style.Metrics().descent, style.Size(), true);
      line->SetMetrics(height, descent);
      // With top 100, height 40 and descent 10 the baseline is 150, and a frame lower than that
      // marks the text as overflowing.
      line->baseline = height + line->top + descent;
      line->caret_at_top = 1;
      if (FrameHeight() < line->baseline) overflow_ = 1;
      line->SetBounds(line->LeftEdge(), line->RightEdge(), line->top);
    }
  }
  // With a selection the caret stays hidden, as it was left above.
  if (!editing_ || selection_start != selection_end) return;
  UpdateCaret();
}

void CParText::ColourSelection(COLORREF colour) {
  modified_in_edit_ = 1;
  const uint32_t index = StoreCurrentStyle([colour](CTextStyle& style) { style.SetColor(CColor(colour)); });
  if (index == 0) return;
  current_style = static_cast<int32_t>(index);
  suppress_highlight = 0;
  // With nothing selected the style waits for what is typed next: it keeps the store's use.
  const bool selected = selection_start != selection_end;
  ApplyStyle(index, kMaskColour);
  if (const HeldStore store = StoreOf(Document()); store != nullptr && selected) store->ReleaseItem(index);
  // The document's current style already carries the new colour, so the caret's line follows it
  // even with nothing selected.
  if (CKWDoc* document = Document()) AfterStyleChange(*document->GetCurrentTextStyle());
}

void CParText::SetFillStyle(const CFillStyle* fill, const UndoLocation*) {
  CKWObject4P::SetFillStyle(fill, nullptr);
  if (editing_ && fill != nullptr) ColourSelection(fill->GetColor().GetRGB(1));
}

void CParText::SetPenStyle(const CPenStyle* pen, const UndoLocation*) {
  CKWObject4P::SetPenStyle(pen, nullptr);
  if (editing_ && pen != nullptr) ColourSelection(pen->GetColor().GetRGB(1));
}

void CParText::SetPenColor(const CColor* colour, const UndoLocation*) {
  if (colour == nullptr) return;
  CKWObject4P::SetPenColor(colour, nullptr);
  if (editing_) ColourSelection(colour->GetRGB(1));
}

// Takes over one reference to the colour and releases it even if no style could be stored. The
// selection is widened to the whole text for ApplyStyle and then put back, whether or not the text
// is being edited.
int32_t CParText::SetColorAll(CColor* colour) {
  if (colour == nullptr) return 0;
  modified_in_edit_ = 1;
  const uint32_t index = StoreCurrentStyle([colour](CTextStyle& style) { style.SetColor(*colour); });
  if (index != 0) {
    current_style = static_cast<int32_t>(index);
    const int32_t start = selection_start, end = selection_end;
    selection_start = 0;
    selection_end = CharCount();
    ApplyStyle(index, kMaskColour);
    selection_start = start;
    selection_end = end;
    if (const HeldStore store = StoreOf(Document())) store->ReleaseItem(index);
  }
  colour->Release();
  return 0;
}

}  // namespace vexport
