// SPDX-License-Identifier: GPL-3.0-or-later
// What every object-creation tool shares on top of the one-drag tool: the document's UI
// manager, a cursor, the pointer's position shown while hovering, drag points snapped to guide
// lines, grid and view step with the status and ruler feedback, a refusal when the current
// layer takes no objects, and the way a finished drag becomes one new, selected document object
// in one named undo step. Creation tools are transient: another tool's start removes them.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/vector/tools/object_record.h"
#include "kba/vector/tools/temp_mark_tool.h"

struct IOrvTransportCore;
struct tagORVTRANSPORTHEADER_RT;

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

// The sending mode of a new object, which becomes the only one selected.
constexpr uint32_t kSendNewObject = 0x6;
// The style query kinds of the current fill and pen.
constexpr uint32_t kCurrentFillQuery = 10;
constexpr uint32_t kCurrentPenQuery = 12;
// A release within this many pixels of the press is a click.
constexpr int kClickPixels = 5;

// The document's transport core with a channel into the document (an import session), closed
// when it goes.
class DocumentChannel {
 public:
  explicit DocumentChannel(IOrvDocument* document);
  ~DocumentChannel();
  DocumentChannel(const DocumentChannel&) = delete;
  DocumentChannel& operator=(const DocumentChannel&) = delete;

  HRESULT Result() const { return result_; }
  IOrvTransportCore* Core() const { return core_.get(); }
  void* Channel() const { return channel_; }
  HRESULT Send(tagORVTRANSPORTHEADER_RT* record, uint32_t mode) const;

 private:
  COrvSmartPtr<IOrvTransportCore> core_;
  void* channel_ = nullptr;
  HRESULT result_ = S_OK;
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

  // Sends the record into the document after the position record of the active view's page and
  // the current layer, in one undo step named `undo_name` (unnamed for 0), and redraws the
  // selection's bounds. By default the record makes a new selected object; `send_mode`
  // kReceiveApplyToSelection makes it replace the selected one. The answer is the transport's.
  HRESULT CreateObject(ObjectRecord& record, uint32_t undo_name, ObjectStyles styles,
                       uint32_t send_mode = kSendNewObject);
  // Redraws the selection's bounds (the new object's) in every view of the active view's page.
  void RedrawNewObject();
  // The current fill (role 1) and pen (role 2) in slots 0 and 1; slots 2 and 3 empty with
  // roles 4 and 3.
  void FillStyleReferences(IOrvTransportCore* core, void* channel, tagORVTRANSPORTHEADER_RT* record);

  // The position record before a new object: the active view's page and the current layer.
  HRESULT SendPosition(const DocumentChannel& session, uint32_t mode);
  // A new object's width and height (of the corners' box) at 36 and 40, the corners at 44.
  static void PutFrame(ObjectRecord& record, const POINT (&corners)[4]);
  // A cursor of the library's resource module; null when it has none.
  static HCURSOR LibraryCursor(uint32_t id);
  // Gives back one use of a style of the document.
  void ReleaseStyleUse(uint32_t id);
  // The plain drag figure: the rectangle from the start to the current point in a red pen of
  // one pixel, in exclusive-or.
  HRESULT BeginFrameMarks(HDC dc);
  void EndFrameMarks(HDC dc);
  static void DrawFrameMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current);

  // The page the active view shows (0 without one).
  int32_t ActivePage() const;
  // The document's current layer (0 when it has no layers).
  int32_t CurrentLayer() const;
  // The point snapped with `mapper` on the active view's page; the point itself when nothing
  // snaps. `distances` (may be null) receives the distances of the snap.
  POINT Snapped(IOrvMapper* mapper, POINT at, uint32_t flags = 0, POINT* distances = nullptr) const;
  // Status position and size of the drag and the rulers' start and end marks.
  void ShowDragFeedback(POINT start, POINT current);

  IOrvUIManager* ui_manager_ = nullptr;  // counted
  HCURSOR cursor_ = nullptr;

 private:
  HPEN frame_pen_ = nullptr;
  HGDIOBJ saved_pen_ = nullptr;
};
