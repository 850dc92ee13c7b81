// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/text/par_text.h"

#include <algorithm>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/caret.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/view/shape_renderer.h"
#include "vexport/text/text_metrics.h"

namespace vexport {
namespace {

// Lays out, measures, hit-tests and draws a paragraph text held in a four-cornered frame.
// Characters live in one shared store; lines are rebuilt from it, each starting where the one
// before ended, with tops counted from the styles' spacing and line heights. Styles come from the
// document's style store, so a text without a parent document falls back to fixed values. Moving
// and scaling only set flags, and the next draw or hit test recalculates the frame before using
// the lines. Drawing lends its mapper to the measuring code for the length of the call.
constexpr size_t kInitialParagraphs = 100;
constexpr int32_t kNoCharAdvance = 100;
constexpr int32_t kEmptyTextHeight = 1000;
constexpr int32_t kIndentFirst = 0, kIndentLeft = 1, kIndentRight = 2;
constexpr int32_t kSpaceBefore = 3, kSpaceAfter = 4;

// Releases a style store reference when it goes out of scope.
struct StoreHolder {
  // Holds a reference the caller already owns and adds none itself; null is allowed.
  CTextStyleManager* store;
  ~StoreHolder() {
    if (store) store->Release();
  }
};

}  // namespace

CParText::CParText() : paragraphs_(kInitialParagraphs), point_unit_(NewUnit(kUnitPoint)) {}

// Gives back one style reference for each character, and two for each paragraph record in use if
// paragraph_refs_ says the records hold them. Without a parent document no store can be reached,
// so only the unit is freed.
CParText::~CParText() {
  if (CKWDoc* document = Document()) {
    StoreHolder holder{document->GetTextStyleManager()};
    if (holder.store) {
      for (int32_t i = 0; i < chars_.Count(); ++i) holder.store->ReleaseItem(static_cast<uint32_t>(chars_.At(i).style));
      if (paragraph_refs_) {
        for (int32_t i = 0; i < paragraph_count_; ++i) {
          holder.store->ReleaseItem(static_cast<uint32_t>(paragraphs_[i].paragraph_style));
          holder.store->ReleaseItem(static_cast<uint32_t>(paragraphs_[i].second_style));
        }
      }
    }
  }
  FreeUnit(point_unit_);
}

CKWDoc* CParText::Document() const { return dynamic_cast<CKWDoc*>(Parent()); }

// Index 0 stands for no style. Callers use the returned style without releasing it; only the store
// reference taken here is dropped.
CTextStyle* CParText::StyleAt(uint32_t index) const {
  CKWDoc* document = Document();
  if (document == nullptr || index == 0) return nullptr;
  StoreHolder holder{document->GetTextStyleManager()};
  return holder.store ? holder.store->GetStyle(index) : nullptr;
}

CTextStyle* CParText::ParagraphStyle(int32_t paragraph) const {
  if (paragraph < 0 || paragraph >= paragraph_count_) return nullptr;
  return StyleAt(static_cast<uint32_t>(paragraphs_[static_cast<size_t>(paragraph)].paragraph_style));
}

float CParText::CurrentStyleSize() const {
  CKWDoc* document = Document();
  const CTextStyle* style = document ? StyleAt(document->GetCurrentTextStyleIndex()) : nullptr;
  return style ? style->Size() : 12.0f;
}

// The mapper lent by a draw or hit test comes first. Otherwise a sheet mapper is made on the first
// need and kept, taking the document's sheet and unit as they are then, or the fallback sheet and
// points when there is no document.
const view::CScrMapper* CParText::MapperInUse() const {
  if (mapper_) return mapper_;
  if (!sheet_mapper_) {
    sheet_mapper_ = std::make_unique<view::CScrMapper>();
    CKWDoc* document = Document();
    sheet_mapper_->OInit(document ? document->GetAttachedData() : &fallback_sheet_,
                         document ? document->GetUserUnit() : point_unit_, nullptr);
  }
  return sheet_mapper_.get();
}

int32_t CParText::ScaleMetric(int32_t reference, float size, bool vertical) const {
  return ScaleReferenceMetric(reference, size, vertical, *MapperInUse(), point_unit_);
}

// ---- characters ----

const TextChar* CParText::GetCharNode(int32_t position) const { return chars_.Find(std::max(position, 0)); }

// Clamps where GetCharNode only raises negatives to 0: with three characters, position 7 gives
// record 2. Null is returned for an empty text only.
const TextChar* CParText::GetCharRecord(int32_t position) const {
  return chars_.Count() > 0 ? &chars_.At(std::clamp(position, 0, chars_.Count() - 1)) : nullptr;
}

CTextStyle* CParText::GetCharStyle(const TextChar& record, CTextStyleManager* store) const {
  const uint32_t index = static_cast<uint32_t>(record.style);
  return store ? store->GetStyle(index) : StyleAt(index);
}

int32_t CParText::GetAdvanceAt(int32_t position) const {
  const TextChar* c = chars_.Find(position);
  return c ? c->advance : kNoCharAdvance;
}

// Because GetCharRecord clamps, a position past the end takes the last character's height; the
// fixed height serves only an empty text.
int32_t CParText::GetHeightAt(int32_t position) const {
  const TextChar* c = GetCharRecord(position);
  return c ? c->height : kEmptyTextHeight;
}

// A record whose style is not found keeps its old measures. The font is measured before the
// character, on the given device context or, when that is null, on the screen.
void CParText::MeasureChar(TextChar& record, HDC dc, CTextStyleManager* store) {
  CTextStyle* style = GetCharStyle(record, store);
  if (style == nullptr) return;
  if (dc) {
    style->MeasureFont(dc);
  } else {
    style->MeasureOnScreen();
  }
  MeasureTextChar(record, *style, *MapperInUse(), point_unit_);
}

// ---- lines ----

CTextLine* CParText::GetLine(int32_t index) const {
  if (lines_.empty()) return nullptr;
  // An index out of range falls back to the first line, so null means that there are no lines at
  // all.
  if (index < 0 || index >= LineCount()) index = 0;
  return lines_[static_cast<size_t>(index)].get();
}

int32_t CParText::FindLineIndex(int32_t position) const {
  int32_t i = 0;
  while (i + 1 < LineCount()) {
    const CTextLine& line = *lines_[static_cast<size_t>(i)];
    if (line.Count() < 1 || line.FirstChar() + line.Count() - 1 >= position) break;
    ++i;
  }
  return i;
}

// The first-line indent is added to the left indent: left 500 and first -200 start a paragraph's
// first line at 300 and its other lines at 500.
int32_t CParText::GetLineIndent(int32_t index) const {
  if (index < 0 || index >= LineCount()) return 0;
  const CTextLine& line = *lines_[static_cast<size_t>(index)];
  const CTextStyle* style = ParagraphStyle(line.paragraph_index);
  if (style == nullptr) return 0;
  return style->Spacing(kIndentLeft) + (line.first_of_paragraph ? style->Spacing(kIndentFirst) : 0);
}

// Takes off the right indent only, as the left one goes to the line's Fill separately. A frame
// from 0 to 100000 with a right indent of 5000 gives 95000. The corners must run clockwise from
// the top left, the order RecalcFrame sets.
int32_t CParText::GetLineWidth(int32_t index) const {
  const POINT* p = Corners();
  const CTextLine* line = index >= 0 && index < LineCount() ? lines_[static_cast<size_t>(index)].get() : nullptr;
  const CTextStyle* style = line ? ParagraphStyle(line->paragraph_index) : nullptr;
  const int32_t right_indent = style ? style->Spacing(kIndentRight) : 0;
  return std::max(p[1].x, p[2].x) - right_indent - std::max(p[0].x, p[3].x);
}

// Adds an empty line below the last one. The line above must be filled already, since its height
// and paragraph end decide the new top and paragraph.
CTextLine* CParText::AppendLine() {
  auto line = std::make_unique<CTextLine>(this);
  line->SetCharStore(&chars_);
  line->first_of_paragraph = 0;
  const CTextStyle* style = ParagraphStyle(current_paragraph_);
  if (lines_.empty()) {
    if (style) running_top_ = style->Spacing(kSpaceBefore);
    line->first_of_paragraph = 1;
  } else {
    const CTextLine& previous = *lines_.back();
    const CTextStyle* previous_style = ParagraphStyle(previous.paragraph_index);
    const float spacing = previous_style ? previous_style->LineSpacing() : 120.0f;
    // Line spacing is a percentage of the previous line's height: top 300, height 1000 and spacing
    // 120 give 1500. If that line ended its paragraph, a space after of 200 and a space before of
    // 100 make it 1800.
    running_top_ = line_tops_.back() + static_cast<int32_t>(static_cast<float>(previous.Height()) * spacing / 100.0f);
    if (previous.ends_paragraph) {
      style = NextParagraphStyle(style);
      line->first_of_paragraph = 1;
      running_top_ += (previous_style ? previous_style->Spacing(kSpaceAfter) : 0) + (style ? style->Spacing(kSpaceBefore) : 0);
      // NextParagraphStyle has moved current_paragraph_ on, so this is the new paragraph's record.
      paragraphs_[static_cast<size_t>(current_paragraph_)].first_char = previous.GetEndIndex();
    }
  }
  line->paragraph_index = current_paragraph_;
  lines_.push_back(std::move(line));
  line_tops_.push_back(running_top_);
  current_line = LineCount() - 1;
  layout_valid = 0;
  return lines_.back().get();
}

// Steps to the next paragraph and returns its style. A record that is already there but has
// paragraph style 0 keeps the style passed in.
const CTextStyle* CParText::NextParagraphStyle(const CTextStyle* style) {
  ++current_paragraph_;
  if (current_paragraph_ >= paragraph_count_) {
    // The records beyond the table's first ones are added as the paragraphs come.
    if (static_cast<size_t>(current_paragraph_) >= paragraphs_.size()) paragraphs_.resize(current_paragraph_ + 1);
    // These references are taken after the resize, which may move the records. The table starts
    // larger than its used part, so paragraph_count_, not the vector's size, tells which records
    // count.
    const TextPara& previous = paragraphs_[static_cast<size_t>(current_paragraph_ - 1)];
    TextPara& added = paragraphs_[static_cast<size_t>(current_paragraph_)];
    added.paragraph_style = previous.paragraph_style;
    added.second_style = previous.second_style;
    AddStyleRef(added.paragraph_style);
    AddStyleRef(added.second_style);
    paragraph_count_ = current_paragraph_ + 1;
    return ParagraphStyle(current_paragraph_);
  }
  if (paragraphs_[static_cast<size_t>(current_paragraph_)].paragraph_style != 0) return ParagraphStyle(current_paragraph_);
  return style;
}

void CParText::AddStyleRef(int32_t index) {
  CKWDoc* document = Document();
  if (document == nullptr || index == 0) return;
  StoreHolder holder{document->GetTextStyleManager()};
  if (holder.store) holder.store->AddRefItem(static_cast<uint32_t>(index));
}

// Lines and their tops are parallel lists and must be cut at the same index.
void CParText::DeleteLinesFrom(int32_t index) {
  if (index < 0 || index >= LineCount()) return;
  lines_.erase(lines_.begin() + index, lines_.end());
  line_tops_.erase(line_tops_.begin() + index, line_tops_.end());
}

// Rebuilds all lines from the first character, then finds the caret's line again. It does nothing
// while layout_valid is set, so a caller that wants a new layout clears that first.
void CParText::Relayout() {
  if (chars_.Count() == 0 || layout_valid) return;
  overflow_ = 0;
  const int32_t remembered = current_paragraph_;
  current_paragraph_ = 0;
  lines_.clear();
  line_tops_.clear();
  text_changed = 0;
  const std::shared_lock lock(chars_.Lock());
  int32_t start = 0;
  bool extra_line = false;
  for (;;) {
    CTextLine* line = AppendLine();
    const int32_t index = LineCount() - 1;
    line->Fill(start, GetLineIndent(index), GetLineWidth(index), running_top_);
    const int32_t end = line->GetEndIndex();
    if (end >= chars_.Count()) {
      // A text ending in a paragraph end gets one more, empty line for the caret to stand on. The
      // flag ends the loop after that line, which starts at the same end and would otherwise ask
      // for another.
      if (extra_line || !IsParagraphEndAt(end - 1)) break;
      extra_line = true;
    } else if (line->Count() == 0) {
      // A frame too narrow for any character: what does not fit stays unshown, marked as overflow.
      overflow_ = 1;
      break;
    }
    start = end;
  }
  current_paragraph_ = std::min(remembered, paragraph_count_ - 1);
  current_line = FindLineIndex(caret);
  // The loop has appended at least one line, so this is not null.
  CTextLine* holding = GetLine(current_line);
  current_paragraph_ = holding->paragraph_index;
  holding->caret_column = caret - holding->FirstChar();
  needs_relayout = 0;
}

// Turns the corners into their upright bounding box, measures again if asked, and lays the text
// out anew. The corners are set only when they differ from the box.
void CParText::RecalcFrame() {
  const POINT* p = Corners();
  int32_t left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, p[i].x);
    right = std::max(right, p[i].x);
    top = std::min(top, p[i].y);
    bottom = std::max(bottom, p[i].y);
  }
  const POINT box[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  if (!std::equal(box, box + 4, p, [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; })) SetCorners(box, nullptr);
  if (remeasure) {
    // This runs before the layout because line breaks depend on the characters' advances.
    for (int32_t i = 0; i < chars_.Count(); ++i) MeasureChar(chars_.At(i), nullptr, nullptr);
    remeasure = 0;
  }
  layout_valid = 0;
  Relayout();
  frame_valid = 1;
  redraw = 1;
}

// Hits anywhere within the bounds, edges included, whether or not a character lies there. A stale
// frame is recalculated first, with the caller's mapper lent for that step if it is a screen
// mapper.
int32_t CParText::HitTest(POINT point, const view::CMapper* mapper, uint32_t) {
  ComputeBounds();
  const tagBOUNDRECT& b = Bounds();
  if (!b.valid || point.x < b.left || point.x > b.right || point.y < b.top || point.y > b.bottom) return 0;
  if (!frame_valid) {
    if (const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper)) mapper_ = screen;
    RecalcFrame();
    mapper_ = nullptr;
  }
  return 1;
}

void CParText::Move(POINT offset, const UndoLocation* where) {
  redraw = 1;
  // A shift keeps the frame's width, so the line breaks still hold. frame_valid is left alone, so
  // a recalculation already due still happens at the next draw.
  layout_valid = 1;
  CKWObject4P::Move(offset, where);
}

// The target is put in order first, so dragging an edge past the opposite one does not mirror the
// text: left 500 and right 100 become 100 and 500. The new width needs new line breaks, which wait
// for the next draw or hit test.
void CParText::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  const RECT normal{std::min(to.left, to.right), std::min(to.top, to.bottom), std::max(to.left, to.right),
                    std::max(to.top, to.bottom)};
  layout_valid = 0;
  frame_valid = 0;
  CKWObject4P::Scale(from, normal, where);
}

// ---- drawing ----

void CParText::EraseFrame(HDC dc, const view::CScrMapper& mapper) const {
  const POINT* p = Corners();
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(WHITE_PEN));
  Rectangle(dc, mapper.DBtoVWx(p[0].x), mapper.DBtoVWy(p[0].y), mapper.DBtoVWx(p[2].x), mapper.DBtoVWy(p[2].y));
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

void CParText::DrawPlaceholder(HDC dc, const view::CScrMapper& mapper) const {
  const POINT* p = Corners();
  const int32_t x0 = mapper.DBtoVWx(p[0].x), y0 = mapper.DBtoVWy(p[0].y);
  const int32_t x2 = mapper.DBtoVWx(p[2].x), y2 = mapper.DBtoVWy(p[2].y);
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, x0, y0, x2, y2);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x2, y2);
  MoveToEx(dc, x2, y0, nullptr);
  LineTo(dc, x0, y2);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

// Draws a red line along the frame's bottom edge when Relayout had to leave characters out.
void CParText::DrawOverflowMark(HDC dc, const view::CScrMapper& mapper) const {
  if (!overflow_) return;
  const POINT* p = Corners();
  const POINT from = mapper.DocToScreen(&p[3]);
  const POINT to = mapper.DocToScreen(&p[2]);
  const HPEN red = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  const HGDIOBJ old_pen = SelectObject(dc, red);
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
  // The pen must be out of the device context before it is deleted.
  SelectObject(dc, old_pen);
  DeleteObject(red);
}

// Returns 1 when drawn, and 0 without a screen mapper or device context, or when the update area
// misses the text. That last exit leaves redraw set. A null context means drawing straight to a
// window, which also erases the frame first.
int32_t CParText::Draw(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context) {
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (screen == nullptr || dc == nullptr) return 0;
  mapper_ = screen;
  ComputeBounds();
  if (update) {
    tagBOUNDRECT bounds = Bounds();
    const tagBOUNDRECT area{update->left, update->top, update->right, update->bottom, 1};
    if (!bounds.Intersects(&area)) {
      mapper_ = editing_ ? edit_mapper_ : nullptr;
      return 0;
    }
  }
  // Comes before the character lock below, because Relayout takes the same lock itself.
  if (!frame_valid || needs_relayout) RecalcFrame();
  // Drawn on the edited window, the text goes over its caret: the caret is off meanwhile.
  const bool on_window = editing_ && context == nullptr;
  if (on_window) HideCaret(edit_window_);
  LineDrawParams params;
  params.dc = dc;
  params.draw_mode = context ? context->device_kind : 1;
  params.colour_selector = context ? context->colour_mode : 1;
  params.kind = context ? context->kind_word : 0;
  params.smooth = context && context->quality == view::kQualitySmooth ? 1 : 0;
  params.context = context;
  if (context == nullptr) EraseFrame(dc, *screen);
  // The wire-frame and fast output modes show every text as its placeholder box only.
  const int32_t output_mode = context ? context->quality : 0;
  const bool box_only = output_mode == view::kQualityWireFrame || output_mode == view::kQualityFast;
  // An empty text being edited shows its white frame to type into.
  const bool placeholder =
      (!editing_ && chars_.Count() == 0 && params.draw_mode == 1 && !(params.kind & 0x10000)) || box_only;
  if (placeholder) DrawPlaceholder(dc, *screen);
  // Box-only modes skip the lines, the selection and the overflow mark alike.
  if (!box_only) {
    {
      const std::shared_lock lock(chars_.Lock());
      for (const auto& line : lines_) line->Draw(params);
    }
    if (!placeholder && params.draw_mode == 1) {
      // The lines drew over the selection: it is inverted again.
      if (on_window && selection_start != selection_end) {
        InvertSelection(dc);
        last_highlight = selection_end;
      }
      DrawOverflowMark(dc, *screen);
    }
  }
  // A drawing made while the view scrolls to the caret leaves the caret to be placed anew.
  if (on_window && !caret_scrolled_) ShowCaret(edit_window_);
  caret_scrolled_ = 0;
  redraw = 0;
  // The borrowed mapper may not outlive the call, so the pointer goes back to the editing window's
  // mapper, or to null when not editing.
  mapper_ = editing_ ? edit_mapper_ : nullptr;
  return 1;
}

}  // namespace vexport
