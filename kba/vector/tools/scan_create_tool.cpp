// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/scan_create_tool.h"

#include <cstdlib>

#include "kba/style_transport.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/tool_geometry.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// Turns one drag or click into a new bitmap object. The constructor derives the ratio that the
// base class applies while dragging; Finish builds the corners, hands the image over as a bitmap
// style and sends the record in the same session. Its early returns leave image_ with the tool,
// for the destructor to delete.
constexpr uint32_t kBitmapRole = 5;

}  // namespace

CScanCreateTool::CScanCreateTool(HIMAGE image) : image_(image) {
  const int height = image ? KIMHeight(image) : 0;
  // No image or zero height gives 0, so a drag is free and a click makes a square.
  ratio_ = height ? static_cast<float>(KIMWidth(image)) / static_cast<float>(height) : 0.0f;
  no_guide_line_query_ = 1;
}

CScanCreateTool::~CScanCreateTool() {
  if (image_) KIMDeleteImage(image_);
}

HRESULT CScanCreateTool::Finish(IOrvMapper* mapper, POINT start, POINT end) {
  POINT corners[4] = {start, {end.x, start.y}, end, {start.x, end.y}};
  if (PointsNearInView(start, end, mapper, kClickPixels)) {
    RECT client{};
    if (active_view_) active_view_->GetClient(&client);
    const POINT half_in{(client.right - client.left) / 2, 0};
    POINT half{};
    // Maps half the view's width as a length. If 400 pixels map to 6000 units, ratio 1.5 gives a
    // height of 4000.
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
    // Opened only once the bitmap exists, so the failure returns above come before any undo step.
    const UndoStepScope step(document_, kUndoNewScan);
    result = session.Send(record.Header(), kSendNewObject);
  }
  KIMDeleteImage(image_);
  // Cleared so that the destructor does not delete the image again.
  image_ = 0;
  if (SUCCEEDED(result)) RedrawNewObject();
  return S_OK;
}
