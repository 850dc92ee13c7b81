// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/table_tool_cell_editor.h"

#include "kba/object_packers.h"
#include "kba/style_transport.h"
#include "kba/tool_events.h"
#include "kba/vector/tools/base_create_tool.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// Edits one cell's text by packing a text frame record around the cell's text style and leaving
// the editing itself to the base class. RefreshFromObject takes the shared style or makes an empty
// one, builds the record and then the lines. TakeEditedText replaces the style, and OnFinalRelease
// gives it back. From the first step to the last, own_style_ stands for one use of the style, and
// both shared pointers are tested before each write because Forget can null them.
constexpr uint32_t kShiftBits = kModifierShift | 0x10, kCtrlBits = kModifierLeftCtrl | kModifierRightCtrl;

}  // namespace

CTableCellEditTool::CTableCellEditTool(tagORVTOOLPOSITION** slot, const TableCellTextFrame& frame,
                                       int32_t* text_style, bool caret_at_end)
    : slot_(slot), frame_(frame), shared_style_(text_style), caret_at_end_(caret_at_end) {}

HRESULT CTableCellEditTool::RefreshFromObject(bool) {
  // The record is built once; a later refresh must not replace text that is being edited.
  if (!record_.empty()) return S_OK;
  // The text is the cell's, not the table's: the table's bounds are not the text's area.
  if (object_) object_->Release();
  object_ = nullptr;
  IOrvStyleManager* styles = nullptr;
  if (FAILED(document_->GetStyleManager(&styles)) || !styles) return E_UNEXPECTED;
  if (shared_style_ && *shared_style_ != -1) {
    own_style_ = static_cast<uint32_t>(*shared_style_);
    styles->AddUse(own_style_);
  } else {
    int32_t made = -1;
    const DocumentChannel session(document_);
    if (SUCCEEDED(session.Result())) styleTransportEmptyTextFromUI(&made, document_, session.Channel(), 0);
    own_style_ = static_cast<uint32_t>(made);
    // A style made in the session holds no use of its own: the editor's is its first.
    if (own_style_ != kNoStyle) styles->AddUse(own_style_);
    if (shared_style_) *shared_style_ = made;
  }
  if (own_style_ == kNoStyle) {
    styles->Release();
    return E_FAIL;
  }
  // The fourth corner follows from the other three, so turned frames work too: origin (10,20),
  // x_end (110,20) and y_end (10,60) give (110,60).
  const POINT far{frame_.x_end.x + frame_.y_end.x - frame_.origin.x, frame_.x_end.y + frame_.y_end.y - frame_.origin.y};
  // The call without a buffer only returns the size to allocate; the second call, with the same
  // arguments, fills the record.
  const uint32_t size = objPackTextFrame(nullptr, 0, kNoStyle, kNoStyle, own_style_, &frame_.origin, &frame_.x_end,
                                         &far, &frame_.y_end, frame_.flags);
  record_.assign(size, 0);
  objPackTextFrame(record_.data(), size, kNoStyle, kNoStyle, own_style_, &frame_.origin, &frame_.x_end, &far,
                   &frame_.y_end, frame_.flags);
  reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record_.data())->type = kRecordTextFrame;
  // The record's reference holds a use of its own, which the text base gives back with it.
  styles->AddUse(own_style_);
  styles->Release();
  return RebuildLines(false);
}

HRESULT CTableCellEditTool::RebuildLines(bool redraw) {
  const HRESULT result = CTextEditShapeTool::RebuildLines(redraw);
  // The request for the caret is dropped only once an editor exists to carry it out; later
  // rebuilds then leave the caret where the user put it.
  if (SUCCEEDED(result) && caret_at_end_ && Editor()) {
    Editor()->TextEnd(FALSE);
    caret_at_end_ = false;
  }
  return result;
}

// Adds no use for the new style: the one OnFinalRelease gives back later must come with it.
void CTableCellEditTool::TakeEditedText(uint32_t style) {
  if (IOrvStyleManager* styles = nullptr; SUCCEEDED(document_->GetStyleManager(&styles)) && styles) {
    styles->ReleaseUse(own_style_);
    styles->Release();
  }
  own_style_ = style;
  if (shared_style_) *shared_style_ = static_cast<int32_t>(style);
}

HRESULT CTableCellEditTool::OnKeyDown(uint32_t key) {
  if (key == kToolKeyEscape) return S_FALSE;
  if (key == kToolKeyReturn && (Modifiers() & (kShiftBits | kCtrlBits))) return S_FALSE;
  return CTextEditShapeTool::OnKeyDown(key);
}

void CTableCellEditTool::OnFinalRelease() {
  if (IOrvStyleManager* styles = nullptr;
      own_style_ != kNoStyle && document_ && SUCCEEDED(document_->GetStyleManager(&styles)) && styles) {
    styles->ReleaseUse(own_style_);
    styles->Release();
  }
  own_style_ = kNoStyle;
  if (slot_) *slot_ = nullptr;
  if (shared_style_) *shared_style_ = -1;
  CTextEditShapeTool::OnFinalRelease();
}
