// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the tools that edit one drawing object through its own handles: the object (the
// first selected one when the tool starts), the one-drag protocol of the mark tool with a hit
// test at the press, a drag that did nothing handing its click on to the other tools, one
// operation that applies a changed data packet to the object and redraws it, and the panel
// commands that are blocked or mean something else while such a tool runs. A shape tool is
// transient: the cancel of the tools removes it.
#pragma once

#include <cstdint>

#include "kba/orv_object.h"
#include "kba/vector/tools/command_group.h"
#include "kba/vector/tools/temp_mark_tool.h"

struct tagORVTRANSPORTHEADER_RT;

// The events a shape tool sends all tools around a click it does not use.
constexpr uint32_t kToolClickPassedOn = 309;
// A document event: an object's data changed.
constexpr uint32_t kEventObjectChanged = 425;
// The event that names the object a shape tool edits instead of the first selected one.
constexpr uint32_t kToolEditObject = 29;

#pragma pack(push, 4)
struct ShapeToolObject {  // event 29
  uint32_t size;     // 48
  uint32_t version;  // 1
  IUnknown* document;
  tagOBJECTDATA object;
};
#pragma pack(pop)
static_assert(sizeof(ShapeToolObject) == 48);

class CShapeTool : public CTempMarkTool {
 protected:
  CShapeTool();
  ~CShapeTool() override;

  // Decides at the press, before the drag starts, which handle the pointer took (view point).
  virtual void HitTest(POINT /*at*/) {}
  // Reads the object again after a change from outside.
  virtual HRESULT RefreshFromObject(bool /*redraw*/) { return S_OK; }
  // Applies a changed data packet: to the selected objects through the document's transport
  // when the object came from the selection, else to the object itself; with `redraw`, the
  // selection's old and new bounds are redrawn in the active view. The views let go of the
  // document around it; the answer is the views' to the resume, whatever the apply did.
  virtual HRESULT ApplyPacket(tagORVTRANSPORTHEADER_RT* packet, bool redraw);
  // The box of the document points the tool's marks at rest are drawn about (all zero for none).
  // A redrawing apply redraws it too, grown by the marks' reach in pixels, so that the handles
  // outside the object's bounds (a star's or an ellipse's frame corners) are drawn again.
  virtual RECT MarkPointsBounds() const { return RECT{}; }

  HRESULT OnAttach(HWND mainframe) override;
  void OnFinalRelease() override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnLButtonUp(IOrvView* view, POINT at) override;
  HRESULT OnKeyDown(uint32_t key) override;
  // The marks are drawn into a view that joins the document and taken off one that leaves it.
  void OnViewAdded(IOrvView* view) override;
  void OnViewRemoved(IOrvView* view) override;
  void OnSelectionChanged(int32_t holds_objects) override;
  void OnRangeEvent(IOrvTool* sender, uint32_t code, void* record) override;
  // Event 29: the named object of the document becomes the edited one (E_FAIL for none).
  HRESULT OnOtherEvent(IOrvTool* sender, uint32_t code, void* record) override;
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  HRESULT CanStart(POINT at, IOrvMapper* mapper) override;
  void DragEnded(POINT at, HRESULT result) override;

  // Deletes the selected objects, tells the status bar that the control tool runs and leaves the
  // host.
  void DeleteObjectsAndEnd();
  // True when the view shows the page of the selection the tool started with.
  bool ShowsObjectPage(IOrvView* view) const;
  // The tool panel (the document's command group) and the active view's panel.
  CommandGroup ToolPanel() const { return CommandGroup(ui_manager_, GUID_UIDocument); }

  IOrvObject* object_ = nullptr;          // counted
  IOrvUIManager* ui_manager_ = nullptr;   // counted
  int32_t selection_page_ = 0;
  bool object_from_selection_ = true;
  bool applying_ = false;
  bool invoke_on_close_ = false;
  HCURSOR cursor_ = nullptr;
  HCURSOR cursor_override_ = nullptr;
};
