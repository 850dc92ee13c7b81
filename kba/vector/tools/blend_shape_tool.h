// SPDX-License-Identifier: GPL-3.0-or-later
// The blend tool: a blend's start object, path and end object each edited by its own tool, run
// next to this one in the tool host; a click on another part switches to that part's tool. While
// a part changes the others follow: a moved end object stretches the path so that the path's end
// stays on the object's centroid, a changed path carries the end objects onto its ends. The tool
// panel's current fill, pen, shadow and transparency, or the colour of the current pen or fill,
// go to the part edited, or to both end objects while the path is edited.
#pragma once

#include "kba/orv_object.h"
#include "kba/vector/tools/shape_tool.h"

class CBlendShapeTool final : public CShapeTool {
 public:
  CBlendShapeTool() = default;

  // 0 the start object, 1 the path, 2 the end object; -1 before the first part is chosen.
  int CurrentPart() const { return current_; }
  IOrvTool* PartTool() const { return part_tool_; }

 private:
  ~CBlendShapeTool() override = default;

  HRESULT OnAttach(HWND mainframe) override;
  void OnFinalRelease() override;
  void OnPaintMarks(IOrvView* view, IOrvMapper* mapper, HDC dc) override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  HRESULT RefreshFromObject(bool redraw) override;

  // The blend's parts, as the selection lists them after the blend.
  bool ReadParts();
  HRESULT SelectPart(int part, bool redraw);
  HRESULT StartPartTool(int part, IOrvObject* object);
  void RemovePartTool();
  // Keeps the parts attached after one of them changed.
  void FollowChange();
  // Tells the tools that the parts changed, without answering the notice itself.
  void SendChanged(const tagOBJECTDATA* parts, uint32_t count);
  IOrvObject* PartObject(int part) const;
  // The current style of the kind, in the objects' style slot, or its colour, applied to the part
  // in one undo step; S_FALSE when nothing is selected.
  HRESULT ApplyStyle(uint32_t kind, uint32_t slot, bool colour, int part, bool redraw);

  tagOBJECTDATA parts_[3]{};
  int current_ = -1;
  IOrvTool* part_tool_ = nullptr;  // not counted: the host holds it
  tagORVTOOLPOSITION* part_entry_ = nullptr;
};
