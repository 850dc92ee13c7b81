// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/guide_line.h"

#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"
#include "vexport/model/stream.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"

namespace vexport {

// Stores, snaps, draws and drags the guide lines of a page. A line is either a segment with its
// own ends or runs across the whole client area, and its position is a y when horizontal and an x
// when vertical. Drawing inverts pixels, so a drag works by drawing the line again where it was
// and then at its new place. BeginDrag must succeed before DragTo and EndDrag, which use the
// device context, mapper and area it keeps.
int32_t CGuideLine::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  for (int32_t* field : {&hidden_, &locked_, &highlighted_}) stream->ReadInt(*field);
  return 0;
}

int32_t CGuideLine::Save(CStream* stream, SaveContext*) {
  for (int32_t field : {hidden_, locked_, highlighted_}) stream->WriteInt(field);
  return 0;
}

CGLine::CGLine(int32_t position, int32_t start, int32_t end, int32_t horizontal, int32_t highlighted, int32_t locked)
    : CGuideLine(highlighted, locked), segment_(1), horizontal_(horizontal), position_(position), start_(start),
      end_(end) {}

int32_t CGLine::Load(CStream* stream, LoadContext* context) {
  CGuideLine::Load(stream, context);
  // The fields are read in the order Save writes them; changing one list without the other would
  // break stored documents.
  for (int32_t* field : {&segment_, &horizontal_, &position_, &start_, &end_}) stream->ReadInt(*field);
  return 0;
}

int32_t CGLine::Save(CStream* stream, SaveContext* context) {
  CGuideLine::Save(stream, context);
  for (int32_t field : {segment_, horizontal_, position_, start_, end_}) stream->WriteInt(field);
  return 0;
}

int32_t CGLine::SetLine(int32_t horizontal, int32_t position, int32_t start, int32_t end) {
  horizontal_ = horizontal;
  position_ = position;
  // A line across the whole area has no use for ends, so the given ones are ignored.
  if (segment_ != 0) {
    start_ = start;
    end_ = end;
  }
  return 0;
}

// Only the axis across the line is touched. A vertical line at 100 with tolerance 5 takes a point
// at x 103: the distance 3 goes to best_x and out x becomes 100. A later line at 105 is nearer,
// with 2, and replaces it; on a tie the earlier line stays.
int32_t CGLine::Snap(const POINT* point, POINT* out, int32_t* best_x, int32_t* best_y, int32_t tolerance) const {
  const int32_t distance = std::abs((horizontal_ != 0 ? point->y : point->x) - position_);
  int32_t* best = horizontal_ != 0 ? best_y : best_x;
  if (distance >= tolerance || distance >= *best) return 0;
  *best = distance;
  (horizontal_ != 0 ? out->y : out->x) = position_;
  return 1;
}

void CGLine::DrawLine(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t highlight) const {
  DrawLineAt(dc, mapper, area, position_, highlighted_ != 0 || highlight != 0);
}

void CGLine::DrawLineAt(HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t position,
                        bool lit) const {
  if (mapper == nullptr || area == nullptr) return;
  const bool horizontal = horizontal_ != 0;
  // The bounds are exclusive: a line exactly on the edge of the area is not drawn.
  const bool inside = horizontal ? area->top < position && position < area->bottom
                                 : area->left < position && position < area->right;
  if (!inside) return;
  // Segments are magenta when lit and grey otherwise; whole lines are green when lit and blue
  // otherwise.
  const COLORREF colour = segment_ != 0 ? (lit ? RGB(192, 0, 192) : RGB(192, 192, 192))
                                        : (lit ? RGB(0, 255, 0) : RGB(0, 0, 255));
  const POINT ends[2] = {horizontal ? POINT{start_, position} : POINT{position, start_},
                         horizontal ? POINT{end_, position} : POINT{position, end_}};
  POINT screen[2] = {};
  if (mapper->DBtoVWArray(ends, 2, screen, 0, 0, 0, 0) != 2) return;
  // Only the converted position is kept for a whole line; its ends are taken from the client
  // rectangle.
  if (segment_ == 0) {
    RECT client{};
    mapper->GetClient(&client);
    screen[0] = horizontal ? POINT{client.left, screen[0].y} : POINT{screen[0].x, client.top};
    screen[1] = horizontal ? POINT{client.right, screen[0].y} : POINT{screen[0].x, client.bottom};
  }
  // Under this mode, drawing the same line a second time restores the pixels beneath it. DragTo
  // and EndDrag erase that way, so colour and ends must match the first drawing.
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  if (horizontal)
    view::HorizontalDottedLine(dc, screen[0].x, screen[1].x, screen[0].y, 2, colour);
  else
    view::VerticalDottedLine(dc, screen[0].y, screen[1].y, screen[0].x, 2, colour);
  SetROP2(dc, previous);
}

// Returns the distance, or -1 for a miss or a locked line. The tolerance is 3 view units converted
// by the mapper; if that comes to 3, a line at 100 is hit from 98 to 102.
int32_t CGLine::HitDistance(const POINT* point, const view::CMapper* mapper) const {
  if (locked_ != 0) return -1;
  const bool horizontal = horizontal_ != 0;
  const int32_t tolerance = horizontal ? mapper->absVWtoDBy(3) : mapper->absVWtoDBx(3);
  const int32_t at = horizontal ? point->y : point->x;
  if (at - tolerance < position_ && position_ < at + tolerance) return std::abs(position_ - at);
  return -1;
}

int32_t CGLine::BeginDrag(HWND window, const view::CMapper* mapper, const tagBOUNDRECT* area) {
  dragging_ = 1;
  drag_window_ = window;
  // The mapper is kept as a pointer and must live until EndDrag, whereas the area is copied.
  drag_mapper_ = mapper;
  drag_area_ = area != nullptr ? *area : tagBOUNDRECT{};
  drag_dc_ = GetDC(window);
  drag_position_ = position_;
  if (drag_dc_ == nullptr) return 0;
  // Records whether the line is on the screen. A hidden line is not, and erasing it in the first
  // DragTo would draw it instead.
  shown_ = hidden_ == 0 ? 1 : 0;
  drag_cursor_ = SetCursor(LoadCursorW(nullptr, horizontal_ != 0 ? IDC_SIZENS : IDC_SIZEWE));
  return 1;
}

void CGLine::DragTo(const POINT* point) {
  if (shown_) DrawLineAt(drag_dc_, drag_mapper_, &drag_area_, drag_position_, highlighted_ != 0);
  drag_position_ = horizontal_ != 0 ? point->y : point->x;
  DrawLineAt(drag_dc_, drag_mapper_, &drag_area_, drag_position_, highlighted_ != 0);
  shown_ = 1;
}

void CGLine::EndDrag(int32_t commit) {
  if (shown_) DrawLineAt(drag_dc_, drag_mapper_, &drag_area_, drag_position_, highlighted_ != 0);
  // Committing takes over the last dragged position and draws nothing here. Cancelling leaves
  // position_ alone and puts a visible line back there.
  if (commit) position_ = drag_position_;
  else if (hidden_ == 0) DrawLine(drag_dc_, drag_mapper_, &drag_area_, 0);
  ReleaseDC(drag_window_, drag_dc_);
  drag_dc_ = nullptr;
  dragging_ = 0;
  shown_ = 0;
  SetCursor(drag_cursor_);
}

void CGLine::GetInfo(int32_t info[4], const POINT* offset) const {
  const int32_t shift = horizontal_ != 0 ? offset->y : offset->x;
  info[0] = (segment_ != 0 ? 2 : 0) | (horizontal_ != 0 ? 1 : 0);
  info[1] = position_ + shift;
  info[2] = start_ + shift;
  info[3] = end_ + shift;
}

}  // namespace vexport
