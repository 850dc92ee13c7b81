// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/scan_create_tool.h"

#include <climits>
#include <cstdlib>

#include "kba/style_transport.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/ui/cursor.h"

namespace {

constexpr uint32_t kPlacementToolNumber = 7;
constexpr uint32_t kPlacementCursor = 1401;
constexpr uint32_t kBitmapRole = 5;
// Snapping to the view step only, without guide lines and grid.
constexpr uint32_t kViewStepOnly = 3;
// How far along the proportions' line its second point lies.
constexpr LONG kRatioLineLength = 100000;

}  // namespace

CScanCreateTool::CScanCreateTool(HIMAGE image) : image_(image) {
  const int height = image ? KIMHeight(image) : 0;
  ratio_ = height ? static_cast<float>(KIMWidth(image)) / static_cast<float>(height) : 0.0f;
  no_guide_line_query_ = 1;
  one_shot_ = 1;
  reset_current_tool_ = 1;
  tool_number_ = kPlacementToolNumber;
}

CScanCreateTool::~CScanCreateTool() {
  if (image_) KIMDeleteImage(image_);
}

HRESULT CScanCreateTool::OnAttach(HWND mainframe) {
  const HRESULT attached = CBaseCreateTool::OnAttach(mainframe);
  if (FAILED(attached)) return attached;
  cursor_ = LibraryCursor(kPlacementCursor);
  if (cursor_) SetCursor(cursor_);
  return S_OK;
}

POINT CScanCreateTool::Proportional(POINT pointer) const {
  if (ratio_ == 0) return Snapped(drag_mapper_, pointer);
  const POINT along{start_.x + kRatioLineLength, start_.y + static_cast<LONG>(kRatioLineLength / ratio_)};
  POINT foot{};
  PerpendicularFoot(start_, along, pointer, &foot);
  POINT distances{};
  POINT snapped = Snapped(drag_mapper_, foot, 0, &distances);
  const LONG dx = std::abs(distances.x), dy = std::abs(distances.y);
  if (dy < dx && distances.x != INT_MAX) {
    // Only the snap of x holds: y follows the proportions, snapped to the view step.
    const POINT follow{snapped.x, static_cast<LONG>((snapped.x - start_.x) / ratio_) + start_.y};
    snapped.y = Snapped(drag_mapper_, follow, kViewStepOnly).y;
  } else if (dx < dy && distances.y != INT_MAX) {
    const POINT follow{static_cast<LONG>((snapped.y - start_.y) * ratio_) + start_.x, snapped.y};
    snapped.x = Snapped(drag_mapper_, follow, kViewStepOnly).x;
  }
  return snapped;
}

void CScanCreateTool::TrackDrag(POINT* current) {
  *current = Proportional(*current);
  ShowDragFeedback(start_, *current);
}

void CScanCreateTool::EndDrag(POINT* end) {
  TrackDrag(end);
  ClearRulerEnd();
}

HRESULT CScanCreateTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  POINT corners[4] = {start, {end.x, start.y}, end, {start.x, end.y}};
  if (PointsNearInView(start, end, mapper, kClickPixels)) {
    RECT client{};
    if (active_view_) active_view_->GetClient(&client);
    const POINT half_in{(client.right - client.left) / 2, 0};
    POINT half{};
    mapper->TransformPoints(&half_in, &half, 1, nullptr, nullptr, kMapToDocument | kMapLengths);
    const LONG width = std::abs(half.x);
    const LONG height = ratio_ != 0 ? static_cast<LONG>(width / ratio_) : width;
    corners[1] = {start.x + width, start.y};
    corners[2] = {start.x + width, start.y + height};
    corners[3] = {start.x, start.y + height};
  }
  HRESULT result = S_OK;
  {
    const DocumentChannel session(document_);
    if (FAILED(session.Result())) return session.Result();
    result = SendPosition(session, 0);
    if (FAILED(result)) return result;
    int32_t bitmap = -1;
    styleTransportBitmap(&bitmap, document_, session.Channel(), 0, reinterpret_cast<void*>(image_));
    if (bitmap == -1) return S_FALSE;
    ObjectRecord record(kRecordBitmapObject, 40, 1);
    PutFrame(record, corners);
    record.SetStyle(0, static_cast<uint32_t>(bitmap), kBitmapRole);
    const UndoStepScope step(document_, kUndoNewScan);
    result = session.Send(record.Header(), kSendNewObject);
  }
  KIMDeleteImage(image_);
  image_ = 0;
  if (SUCCEEDED(result)) RedrawNewObject();
  return S_OK;
}
