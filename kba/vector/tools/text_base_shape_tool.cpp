// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/text_base_shape_tool.h"

#include <cstring>

#include "kba/orv_transport.h"
#include "kba/text_engine.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tools/handle_marks.h"
#include "kba/vector/transport/transport_records.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

// The smallest text frame record, in bytes, that ReadRecord accepts.
constexpr uint32_t kBaseLineAt = 80;
constexpr COLORREF kLineColour = RGB(0, 0, 255);
constexpr COLORREF kOverflowColour = RGB(255, 0, 0);
// Bits of overflow_; each turns its own line red in DrawLines.
constexpr uint32_t kBaselineOverflows = 1, kTopLineOverflows = 2;

}  // namespace

// The header points to two parallel tables of 4-byte entries, where entry i of the slots tells the
// kind of style i of the ids. The first match wins; -1 means no match, a record shorter than its
// header or a table that runs past the end.
int32_t KvdRecordStyleOfKind(const std::vector<uint8_t>& record, uint32_t kind) {
  if (record.size() < sizeof(tagORVTRANSPORTHEADER_RT)) return -1;
  tagORVTRANSPORTHEADER_RT header{};
  std::memcpy(&header, record.data(), sizeof header);
  for (uint32_t i = 0; i < header.count; ++i) {
    uint32_t id = 0, slot = 0;
    // With ids at 100 in a record of 108 bytes, entries 0 and 1 fit (ends 104 and 108) and entry 2
    // stops the search.
    if (header.ids + 4 * (i + 1) > record.size() || header.slots + 4 * (i + 1) > record.size()) break;
    std::memcpy(&id, record.data() + header.ids + 4 * i, 4);
    std::memcpy(&slot, record.data() + header.slots + 4 * i, 4);
    if (slot == kind) return static_cast<int32_t>(id);
  }
  return -1;
}

CTextBaseShapeTool::~CTextBaseShapeTool() {
  FreeRecord();
  FreeLines();
}

// The caller releases the manager it gets; null when there is no document or it has none to give.
IOrvStyleManager* CTextBaseShapeTool::Styles() const {
  IOrvStyleManager* styles = nullptr;
  if (!document_ || FAILED(document_->GetStyleManager(&styles))) return nullptr;
  return styles;
}

// Takes or gives back one use for each style id in the record. The ids must be the same at both
// calls, or the counts in the style manager drift apart.
void CTextBaseShapeTool::UseRecordStyles(bool add) {
  if (record_.size() < sizeof(tagORVTRANSPORTHEADER_RT)) return;
  IOrvStyleManager* styles = Styles();
  if (!styles) return;
  tagORVTRANSPORTHEADER_RT header{};
  std::memcpy(&header, record_.data(), sizeof header);
  for (uint32_t i = 0; i < header.count && header.ids + 4 * (i + 1) <= record_.size(); ++i) {
    uint32_t id = 0;
    std::memcpy(&id, record_.data() + header.ids + 4 * i, 4);
    if (id == kNoStyle) continue;
    if (add) {
      styles->AddUse(id);
    } else {
      styles->ReleaseUse(id);
    }
  }
  styles->Release();
}

// The ids to give back are read from record_, so it is cleared only afterwards. A second call
// finds it empty and gives back nothing.
void CTextBaseShapeTool::FreeRecord() {
  UseRecordStyles(false);
  record_.clear();
}

void CTextBaseShapeTool::FreeLines() {
  mtFreeMegaline(baseline_);
  mtFreeMegaline(top_line_);
  baseline_ = top_line_ = nullptr;
  overflow_ = 0;
  text_style_ = -1;
}

HRESULT CTextBaseShapeTool::OnAttach(HWND mainframe) {
  const HRESULT started = CShapeTool::OnAttach(mainframe);
  if (FAILED(started)) return started;
  return RefreshFromObject(false);
}

HRESULT CTextBaseShapeTool::ReadRecord() {
  if (!object_) return E_UNEXPECTED;
  uint32_t size = 0;
  HRESULT result = object_->GetRecordSize(kRecordTextFrame, &size, 0);
  if (FAILED(result)) return result;
  if (size < kBaseLineAt) return E_FAIL;
  record_.assign(size, 0);
  result = object_->PackRecord(kRecordTextFrame, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data()), 0);
  if (FAILED(result)) {
    // No uses have been taken yet; a record left here would make FreeRecord give back uses the
    // tool never had.
    record_.clear();
    return result;
  }
  UseRecordStyles(true);
  return S_OK;
}

// The first redraw must come while the old lines are still held, the second once the new ones are.
// After a failed read record_ is empty and DrawMarksInView draws no lines.
HRESULT CTextBaseShapeTool::RefreshFromObject(bool redraw) {
  if (redraw) RedrawMarksInAllViews();
  FreeRecord();
  FreeLines();
  HRESULT result = ReadRecord();
  if (SUCCEEDED(result)) result = RebuildLines(false);
  if (SUCCEEDED(result)) AfterRefresh();
  if (redraw) RedrawMarksInAllViews();
  return result;
}

// Works on the bytes of record_ in place, so the record must not be empty.
tagTEXTPLACEMENT CTextBaseShapeTool::Placement() {
  tagTEXTPLACEMENT placement{};
  textPreparePlacement(&placement, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data()));
  return placement;
}

HRESULT CTextBaseShapeTool::RebuildLines(bool redraw) {
  if (record_.empty()) return E_FAIL;
  if (redraw) RedrawMarksInAllViews();
  FreeLines();
  tagTEXTPLACEMENT placement = Placement();
  tagTRANSFORMMATRIX2D matrix{};
  textPrepareFrameMatrix(&placement, &matrix, nullptr, nullptr, nullptr);
  const tagMEGAPPLINE_RT nominal = mpplMegaPackRecord(placement.baseline);
  HRESULT result = mtTransformMegaline(&nominal, &baseline_, &matrix);
  if (FAILED(result)) return result;
  // The top line: the baseline carried across the frame to its top side.
  const tagTRANSFORMMATRIX2D across{1, 0, 0, 1, double(placement.p3.x - placement.p0.x),
                                    double(placement.p3.y - placement.p0.y)};
  // The offset is p3 - p0: with p0 at (0, 0) and p3 at (0, 5000), the baseline point (100, 0) goes
  // to (100, 5000).
  result = mtTransformMegaline(baseline_, &top_line_, &across);
  if (FAILED(result)) return result;
  text_style_ = KvdRecordStyleOfKind(record_, kTextStyleKind);
  if (text_style_ == -1) return E_FAIL;
  IOrvTextEngine* engine = nullptr;
  result = KvdCreateTextEngine(&engine);
  if (FAILED(result)) return result;
  result = engine->SetDocument(document_);
  if (SUCCEEDED(result)) {
    // Set on the local placement only, so the record that ApplyRecord sends stays as it was.
    placement.flags |= kTextLinesOnly;
    result = engine->RenderRichText(&placement, static_cast<uint32_t>(text_style_), nullptr, GUID_NULL);
    engine->GetTextInfo(&overflow_, nullptr);
  }
  engine->Release();
  if (redraw) RedrawMarksInAllViews();
  return result;
}

// R2_NOTXORPEN shows the pen's own colour on white, and drawing the same line again restores the
// pixels: white becomes blue, then white.
void CTextBaseShapeTool::DrawLines(HDC dc, IOrvMapper* mapper) const {
  const int old_mode = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  HPEN blue = CreatePen(PS_SOLID, 0, kLineColour), red = CreatePen(PS_SOLID, 0, kOverflowColour);
  HGDIOBJ old_pen = SelectObject(dc, (overflow_ & kBaselineOverflows) ? red : blue);
  DrawPathInView(dc, mapper, baseline_);
  SelectObject(dc, (overflow_ & kTopLineOverflows) ? red : blue);
  DrawPathInView(dc, mapper, top_line_);
  // The old pen goes back first, because GDI does not delete a pen that is still selected into a
  // device context.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  SetROP2(dc, old_mode);
  DeleteObject(blue);
  DeleteObject(red);
}

void CTextBaseShapeTool::DrawMarksInView(IOrvView* view, IOrvMapper* mapper, HDC dc) {
  if (!record_.empty() && mapper && dc && ShowsObjectPage(view)) DrawLines(dc, mapper);
}

HRESULT CTextBaseShapeTool::OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) {
  if (code == kToolStopped) {
    // Giving back the style uses needs document_, so this comes before the base class handles the
    // stop.
    FreeRecord();
    FreeLines();
  }
  return CShapeTool::OnOtherEvent(sender, code, record);
}

// Without styles the packet goes out with an empty style table, made by zeroing the header in
// place for the call. The record must already be read.
HRESULT CTextBaseShapeTool::ApplyRecord(bool with_styles) {
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data());
  const tagORVTRANSPORTHEADER_RT kept = *header;
  if (!with_styles) header->count = 0, header->ids = 0, header->slots = 0;
  HRESULT result = S_OK;
  {
    // The braces end the undo step before the lines are rebuilt, so it spans only the change to
    // the object.
    const UndoStepScope step(document_, kUndoTextFrame);
    result = ApplyPacket(header, true);
  }
  *header = kept;
  const HRESULT rebuilt = RebuildLines(true);
  return FAILED(result) ? result : rebuilt;
}
