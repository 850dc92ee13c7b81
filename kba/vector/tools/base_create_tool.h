// SPDX-License-Identifier: GPL-3.0-or-later
// What every object-creation tool shares on top of the one-drag tool: the document's UI
// manager, a cursor, the pointer's position shown while hovering, drag points snapped to guide
// lines, grid and view step with the status and ruler feedback, a refusal when the current
// layer takes no objects, and the way a finished drag becomes one new, selected document object
// in one named undo step. Creation tools are transient: another tool's start removes them.
#pragma once

#include <cstdint>

#include "kba/vector/tools/object_record.h"
#include "kba/vector/tools/temp_mark_tool.h"

struct IOrvTransportCore;

// Undo step names (string ids of the library) of the new objects.
enum : uint32_t {
  kUndoNewCurve = 2297,
  kUndoNewEllipse = 2298,
  kUndoNewFreehandLine = 2299,
  kUndoNewPolygon = 2301,
  kUndoNewRectangle = 2302,
  kUndoNewTemplateShape = 2303,
  kUndoNewTable = 2304,
  kUndoNewTextFrame = 2305,
  kUndoImport = 2306,
  kUndoNewScan = 2323,
};

// Which style references a new object's record gets.
enum class ObjectStyles {
  kNone,   // the record carries none, or the tool filled them itself
  kDrawn,  // the current fill and pen, two empty slots (curves, lines, shapes)
};

class CBaseCreateTool : public CTempMarkTool {
 protected:
  CBaseCreateTool();
  ~CBaseCreateTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnSetCursor(IOrvView* view) override;
  HRESULT OnMouseMove(IOrvView* view, POINT at) override;
  HRESULT CanStart(POINT at, IOrvMapper* mapper) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;

  // Sends the record into the document as a new object on the active view's page and the
  // current layer, in one undo step named `undo_name` (unnamed for 0), and redraws it. The answer
  // is the transport's.
  HRESULT CreateObject(ObjectRecord& record, uint32_t undo_name, ObjectStyles styles);
  // Redraws the selection's bounds (the new object's) in every view of the active view's page.
  void RedrawNewObject();
  // The current fill (role 1) and pen (role 2) in slots 0 and 1; slots 2 and 3 empty with
  // roles 4 and 3.
  void FillStyleReferences(IOrvTransportCore* core, void* channel, tagORVTRANSPORTHEADER_RT* record);

  // The page the active view shows (0 without one).
  int32_t ActivePage() const;
  // The point snapped with `mapper` on the active view's page; the point itself when nothing
  // snaps. `distances` (may be null) receives the distances of the snap.
  POINT Snapped(IOrvMapper* mapper, POINT at, uint32_t flags = 0, POINT* distances = nullptr) const;
  // Status position and size of the drag and the rulers' start and end marks.
  void ShowDragFeedback(POINT start, POINT current);

  IOrvUIManager* ui_manager_ = nullptr;  // counted
  HCURSOR cursor_ = nullptr;
};
