// SPDX-License-Identifier: GPL-3.0-or-later
// An edited paragraph text and its view: it follows the view's zoom and scroll through a
// notification of the view's mapper, takes another window or mapper, and scrolls the view to
// keep the caret in its visible rectangle.
#include <algorithm>

#include "platform/ui/caret.h"
#include "vexport/text/par_text.h"
#include "vexport/view/draw_position.h"
#include "vexport/view/paint.h"

namespace vexport {
namespace {

// Beyond the text's edges a scroll leaves this margin in pixels.
constexpr int32_t kScrollMargin = 20;

// Tells an edited text of its mapper's view changes (zoom, size, scroll).
class CParTextMapperNotify : public view::CMapperNotify {
 public:
  explicit CParTextMapperNotify(CParText* text) : text_(text) {}
  void OnViewChanged() override {
    view::CMapperNotify::OnViewChanged();
    text_->OnMapperChanged();
  }

 private:
  CParText* text_;
};

bool Inside(const RECT& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A signed length of pixels in document units.
int32_t Units(int32_t pixels, int32_t (view::CScrMapper::*convert)(int32_t) const, const view::CScrMapper& m) {
  return pixels >= 0 ? (m.*convert)(pixels) : -(m.*convert)(-pixels);
}

}  // namespace

void CParText::NotifyRelease::operator()(view::CMapperNotify* notify) const {
  if (mapper != nullptr) {
    mapper->RemoveMapperNotify(notify);
    mapper->Release();
  }
  notify->Release();
}

void CParText::ListenToMapper(const view::CScrMapper* mapper) {
  mapper_notify_.reset();
  if (mapper == nullptr) return;
  // The chain of notifications is the mapper's bookkeeping, not part of what it maps.
  auto* listened = const_cast<view::CScrMapper*>(mapper);
  auto* notify = new CParTextMapperNotify(this);
  // The mapper is held while the text listens to it, so that it is there to leave even when
  // the view let it go first.
  listened->AddRef();
  listened->AddMapperNotify(notify);
  mapper_notify_ = std::unique_ptr<view::CMapperNotify, NotifyRelease>(notify, NotifyRelease{listened});
}

void CParText::AttachWindow(HWND window, const view::CScrMapper* mapper) {
  edit_mapper_ = mapper;
  mapper_ = mapper;
  edit_window_ = window;
  if (!editing_) return;
  layout_valid = 1;
  if (selection_start == selection_end) ShowCaret(edit_window_);
  redraw = 1;
}

void CParText::OnMapperChanged() {
  if (!editing_ || edit_mapper_ == nullptr) return;
  HideCaret(edit_window_);
  layout_valid = 1;
  redraw = 1;
  mapper_ = edit_mapper_;
  current_line = std::max(FindLineIndex(caret), 0);
  CTextLine* line = GetLine(current_line);
  if (line == nullptr) return;
  current_paragraph_ = line->paragraph_index;
  line->SetCaretToPosition(caret);
  for (int32_t i = 0; i < LineCount(); ++i) GetLine(i)->positions_dirty = 1;
  edit_mapper_->GetClient(&visible_);
  CreateCaret(edit_window_, nullptr, kCaretWidth, CaretHeight());
  if (selection_start != selection_end) return;
  const POINT at = line->GetCaretPoint(1);
  SetCaretPos(at.x, at.y);
  ShowCaret(edit_window_);
}

void CParText::ScrollView(POINT offset) {
  if (view_ == nullptr) return;
  view_->PauseDrawing(view::kCommandStop);
  view_->ScrollBy(offset.x, offset.y);
  view_->ScrollEnd();
  view_->PauseDrawing(view::kCommandResume);
}

void CParText::ScrollCaretIntoView(POINT at, int32_t height) {
  const RECT& v = visible_;
  if (CharCount() == 0 || (Inside(v, at.x, at.y) && Inside(v, at.x, at.y + height))) return;
  const view::CScrMapper& m = *edit_mapper_;
  const CTextLine* line = GetLine(current_line);
  const TextChar& at_caret = *GetCharRecord(caret);
  int32_t w = m.absDBtoVWx(at_caret.advance);
  int32_t h = m.absDBtoVWy(at_caret.height);
  if (5 * w >= v.right - v.left) w = 0;
  if (3 * h >= v.bottom - v.top) h = 0;
  int32_t dx = 0, dy = 0;
  if (at.x < v.left) {
    dx = v.left + w - v.right;
    if (at.x < v.left + dx) dx = w + at.x - v.right;
    const int32_t start = m.DBtoVWx(FrameLeft() + GetLineIndent(current_line));
    if (v.left + dx < start) dx = start - v.left - kScrollMargin;
  } else if (at.x >= v.right) {
    dx = v.right - v.left - w;
    if (v.right + dx < at.x) dx = at.x - v.left - w;
    const int32_t end_x = line == nullptr || line->Count() == 0 ? FrameWidth() : line->DocPositions()[static_cast<size_t>(line->Count())];
    const int32_t end = m.DBtoVWx(FrameLeft() + end_x);
    if (end < v.right + dx && current_line != LineCount() - 1) dx = end - v.right + kScrollMargin;
  }
  const int32_t top = at.y, bottom = at.y + height;
  if (!(bottom > v.bottom && top < v.top)) {
    if (top < v.top) {
      dy = v.top + h - v.bottom;
      if (top < v.top + dy) dy = h + top - v.bottom;
      const int32_t frame_top = m.DBtoVWy(FrameTop());
      if (v.top + dy < frame_top) dy = frame_top - v.top - kScrollMargin;
    } else if (bottom > v.bottom) {
      dy = v.bottom - v.top - h;
      if (v.bottom + dy < top) dy = top + height - v.top - h;
      const int32_t text_bottom = m.DBtoVWy(FrameTop() + LineTop(LineCount() - 1)) + height;
      if (text_bottom < v.bottom + dy) dy = text_bottom - v.bottom + kScrollMargin;
    }
  }
  caret_scrolled_ = 1;
  ScrollView({Units(dx, &view::CScrMapper::absVWtoDBx, m), Units(dy, &view::CScrMapper::absVWtoDBy, m)});
  if (selection_start != selection_end) return;
  CreateCaret(edit_window_, nullptr, kCaretWidth, m.absDBtoVWy(GetHeightAt(caret)));
  if (CTextLine* current = GetLine(current_line)) {
    const POINT placed = current->GetCaretPoint(1);
    SetCaretPos(placed.x, placed.y);
  }
  ShowCaret(edit_window_);
}

}  // namespace vexport
