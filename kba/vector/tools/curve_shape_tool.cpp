// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/curve_shape_tool.h"

#include <vector>

#include "kba/vector/tools/curve_record.h"
#include "kba/vector/transport/transport_records.h"

namespace {

// Tool-panel commands: the property page, the node-drag option, join, break.
constexpr uint32_t kPropertyPage = 3, kNodeOption = 39, kJoin = 38, kBreak = 45;
constexpr intptr_t kCurvePage = 1;
constexpr uint32_t kCurveCaption = 2375;
constexpr uint32_t kShiftKeys = 0x01 | 0x10;

}  // namespace

CCurveShapeTool::CCurveShapeTool() : CCurveShapeTool(0) {}

CCurveShapeTool::CCurveShapeTool(int part)
    : CNodeShapeTool(kRecordCurve, kCurvePage, kCurveCaption), standalone_(part == 0) {}

HRESULT CCurveShapeTool::OnAttach(HWND mainframe) {
  // The frame family's start, without its property page: the page is the curve's own.
  HRESULT result = CShapeTool::OnAttach(mainframe);
  if (FAILED(result)) return result;
  result = RefreshFromObject(false);
  const CommandGroup panel = ToolPanel();
  panel.SetBits(kNodeOption, kUIStateEnabled, true, true);
  if (standalone_) {
    panel.Pass(kPropertyPage, kCurvePage);
  } else {
    editor_.SelectFirstNode();
  }
  return result;
}

void CCurveShapeTool::LoadEditor() {
  const uint32_t at = PackedOutlineOffset(kRecordCurve);
  uint32_t size = 0;
  if (record_.size() >= at + 4) std::memcpy(&size, record_.data() + at, 4);
  editor_.Clear();
  if (size == 0 || record_.size() < at + size) return;
  // The pack is re-based on an aligned copy of its own.
  std::vector<uint64_t> block((size + 7) / 8);
  std::memcpy(block.data(), record_.data() + at, size);
  auto* bytes = reinterpret_cast<uint8_t*>(block.data());
  if (!mpplMegaPackCheck(bytes, size)) return;
  editor_.LoadPath(mpplMegaPackRecord(bytes));
}

void CCurveShapeTool::ApplyEdit() {
  tagMEGAPPLINE_RT path{};
  editor_.StorePath(&path);
  ObjectRecord record = CurveRecord(path, 0);
  Delete(path);
  const uint8_t* bytes = record.At(0);
  record_.assign(bytes, bytes + record.Size());
  CommitRecord(kCurveCaption);
}

void CCurveShapeTool::DeleteSelectedNodes() {
  EraseMarks();
  // A blend's path keeps at least one segment.
  if (!editor_.DeleteNodes(standalone_)) {
    DrawAllMarks();
    return;
  }
  if (editor_.GetSegmentCount() > 0) {
    ApplyEdit();
    return;
  }
  // Nothing is left of the curve: it goes, and the tool with it.
  DeleteObjectsAndEnd();
}

bool CCurveShapeTool::OwnNodeCommand(uint32_t command) {
  if (command == kJoin) {
    EraseMarks();
    // With Shift the end nodes are joined, else a closing segment is added.
    editor_.Join((Modifiers() & kShiftKeys) == 0);
    ApplyEdit();
    return true;
  }
  if (command != kBreak) return false;
  // A blend's path breaks only as a single closed sub-path at exactly one selected node.
  if (!standalone_ && !(editor_.PathCount() == 1 && editor_.SelectedCount() == 1 && editor_.Path(0).closed)) {
    return true;
  }
  EraseMarks();
  EditNodes(editor_.BreakAtSelected());
  return true;
}
