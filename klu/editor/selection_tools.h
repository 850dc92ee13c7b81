// SPDX-License-Identifier: GPL-3.0-or-later
// The six selection tools: rectangle, ellipse, magic wand and the three lassos. Each draws a
// shape over the image, turns it into an 8-bit coverage mask of the document's size once the
// shape is finished and combines the mask into the document's selection (new, add, subtract or
// intersect, chosen on the option bar or by Shift and Ctrl held), as one undo step. Their
// common base also moves the selection by dragging it or with the arrow keys, drops it with
// Escape and blurs the mask by the feather before it joins the selection.
#pragma once

#include <functional>
#include <vector>

#include "kba/kim.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/image_document.h"

// A rectangle or ellipse being dragged, in document pixels.
struct SKluDragShape {
  int valid = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int square = 0;      // width and height kept equal
  int fromCentre = 0;  // the press point is the centre
};

// The combine modes of a shape with the selection.
enum : int { kCombineNew = 0, kCombineAdd = 1, kCombineSubtract = 2, kCombineIntersect = 3 };
// What a press does: draws a new shape, moves the selection, closes the polygon.
enum : int { kPressDraws = 0, kPressMoves = 1, kPressCloses = 2 };
constexpr COLORREF kWhite = 0xFFFFFF;

// A key message (down or up, with or without Alt) of Escape or Enter.
bool IsEscapeOrEnterKey(const MSG* message);

// The wait cursor for as long as the object lives.
class ScopedWaitCursor {
 public:
  ScopedWaitCursor();
  ~ScopedWaitCursor();
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// Draws into the mask through a DC that copies and fills polygons by the even-odd rule; false
// when the DC cannot be made.
bool DrawInWhite(HIMAGE mask, const std::function<void(HDC)>& draw);
// A rectangle or ellipse in the box (right and bottom excluded), or a polygon, filled white
// with a 1-pixel white outline.
enum : int { kShapeRectangle = 0, kShapeEllipse = 1 };
void FillWhite(HDC dc, int shape, const RECT& box);
void FillWhitePolygon(HDC dc, const POINT* points, int count);
// Draws the shape four times at twice its size into a work image as large as the mask at most,
// one quadrant of the mask at a time, and averages each 2 x 2 block into the mask, so that the
// coverage of an edge pixel is 0, 63, 127, 191 or 255. `draw` gets the work image's DC, the
// quadrant's origin in mask pixels and the sub-pixel offset, and draws in white. False when
// the work image cannot be made.
bool DrawSupersampled(HIMAGE mask, const std::function<void(HDC, POINT origin, POINT offset)>& draw);

class CKluEditorTool_SelectionBase : public CKluEditorToolSelecting {
 public:
  // The theme's cursor kind of the tool's four mode cursors.
  explicit CKluEditorTool_SelectionBase(int cursorKind);
  ~CKluEditorTool_SelectionBase() override;

  // 0..3 the mode cursors, 4 the close cursor, 5 the move cursor, else the arrow.
  virtual HCURSOR GetModeCursor(unsigned index);
  // The combine mode from Shift and Ctrl, unless a shape or a move is under way.
  virtual void UpdateCombineMode();
  // What a press at the client point would do in the mode.
  virtual void HitTest(int* state, int mode, const POINT* point);
  // Discards the shape being drawn.
  virtual void ResetShape() {}
  virtual int IsInProgress();
  // Gives up the shape or the move under way: the selection is as before the press.
  virtual void Cancel();

  void Activate() override;
  void Deactivate() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  int PreTranslateKey(const MSG* message) override;
  void OnResume() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;

  // The option bar's mode command (1 normal, 2 add, 3 subtract, 4 intersect), feather (document
  // pixels) and anti-aliasing.
  void SetCombineModeCommand(int command);
  void SetFeather(int feather);
  void SetAntialias(int on) { antialias_ = on != 0; }
  int Mode() const { return mode_; }
  int PressState() const { return state_; }
  int Feather() const { return feather_; }
  bool IsMoving() const { return moving_ != 0; }

 protected:
  // Anti-aliasing applies only without feathering.
  bool AntialiasInForce() const { return antialias_ && feather_ == 0; }
  bool HasTransaction() const { return edit_ != nullptr; }
  // Opens the selection's transaction (unless one is open) and, in mode new, clears the
  // selection through it; false when none could be opened.
  bool StartShape();
  // Opens the selection's transaction only.
  bool OpenTransaction();
  // The mask blurred by the feather and combined with the selection in the mode.
  HRESULT CombineMask(HIMAGE mask);
  // Commits the transaction under the string (S_OK), or gives it up when the commit fails.
  void CommitShape(unsigned titleId);
  // A blank mask of the document's size, or 0.
  HIMAGE NewMask() const;
  void SetPressState(int state) { state_ = state; }
  // The cursor of a press state and mode, refreshed.
  void UpdatePressState(const POINT& point);
  int keysFlag_ = 0;

 private:
  class IroDragSelection;
  void MoveSelectionTo(POINT point);
  POINT MovedPosition(POINT point) const;
  void EndSuspension();
  int Nudge(int dx, int dy);
  void FinishNudging();

  POINT moveOrigin_{};
  IroDragSelection* dragOverlay_ = nullptr;
  int suspension_ = 0;
  int cursorKind_;
  HCURSOR modeCursors_[4] = {};
  HCURSOR moveCursor_ = nullptr;
  int state_ = kPressDraws;
  int mode_ = kCombineNew;
  int savedMode_ = kCombineNew;
  int feather_ = 0;
  bool antialias_ = false;
  unsigned lastKey_ = 0;
  int nudgeStep_ = -1;
  int moving_ = 0;
  CKluImageDocument::EditTransaction* edit_ = nullptr;
};

// The rectangle and ellipse tools: a drag spans the shape, Shift squares it and Ctrl grows it
// from the press point as its centre once each key was released after the press.
class CKluEditorTool_SelectionShape : public CKluEditorTool_SelectionBase {
 public:
  CKluEditorTool_SelectionShape(int cursorKind, bool ellipse);
  ~CKluEditorTool_SelectionShape() override;
  void ResetShape() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  const SKluDragShape& Shape() const { return shape_; }

 private:
  void ComputeShape(POINT current);
  void ShowShape();
  void DropOverlay();
  // The shape drawn into a new mask, or 0.
  HIMAGE RasteriseShape() const;
  bool Drawing() const;

  const bool ellipse_;
  SKluDragShape shape_;
  IroDragRect* overlay_ = nullptr;
  int shiftArmed_ = 0, ctrlArmed_ = 0;
};

class CKluEditorTool_SelectionRect : public CKluEditorTool_SelectionShape {
 public:
  CKluEditorTool_SelectionRect() : CKluEditorTool_SelectionShape(10, false) {}
};
class CKluEditorTool_SelectionEllipse : public CKluEditorTool_SelectionShape {
 public:
  CKluEditorTool_SelectionEllipse() : CKluEditorTool_SelectionShape(11, true) {}
};

// A click selects the pixels of a colour close to the clicked one's.
class CKluEditorTool_SelectionWand : public CKluEditorTool_SelectionBase {
 public:
  CKluEditorTool_SelectionWand() : CKluEditorTool_SelectionBase(15) {}
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void SetTolerance(int tolerance) { tolerance_ = tolerance; }
  void SetContiguous(int on) { contiguous_ = on; }
  // 0 red, green and blue each; 1 the luminance; 2 hue, saturation and lightness.
  void SetMatchMode(int mode) { matchMode_ = mode; }

 private:
  int tolerance_ = 0;
  int contiguous_ = 1;
  int matchMode_ = 0;
};

// The polygon a lasso draws: document vertices, the same points anchored to the view so that
// the drawn outline stays on the image while the view zooms or scrolls, and where each fixed
// segment starts. Drawn by XOR as one polyline; changed edge by edge through update requests.
struct SKluPolygonUpdate {
  static constexpr int kTag = 0x44435850;
  int tag = kTag;
  int operation = 0;  // 0 append client points, 1 drop the live segment, 2 replace it, 3 append document points
  const POINT* points = nullptr;
  int count = 0;
};

class IroPolygonXor : public IroBase {
 public:
  // The mapping converts client points to document vertices; the live rectangle is the
  // displayed image's, to which the drawn vertices stay anchored.
  IroPolygonXor(const SKluViewMapping* mapping, const RECT* liveRect, IrViewRenderer* renderer);
  HRESULT ApplyUpdate(void* change, IrDrawContext* context, const RECT* bounds) override;
  HRESULT Draw(IrDrawContext* context, const RECT* rects, int count) override;
  HRESULT GetBounds(RECT* out) override;
  // The first and last vertex in client coordinates; 0 without vertices.
  int FirstVertex(POINT* out) const;
  int LastVertex(POINT* out) const;
  int VertexCount() const { return static_cast<int>(document_.size()); }
  const std::vector<POINT>& DocumentVertices() const { return document_; }
  // Applies the request to the vertices, drawing the changed edges through the context when
  // one is given; E_UNEXPECTED for a request of another kind.
  HRESULT Apply(const SKluPolygonUpdate& request, IrDrawContext* context);
  void Clear();

 private:
  void Append(POINT client, IrDrawContext* context);
  void RemoveLast(IrDrawContext* context);
  void DropLiveSegment(IrDrawContext* context);
  void StartSegment();

  const SKluViewMapping* const mapping_;
  const RECT* const liveRect_;
  std::vector<POINT> document_;
  std::vector<SKluAnchoredPoint> view_;
  std::vector<int> segmentStarts_;
};

// What the lassos share: the polygon overlay, changed through update requests, and closing it
// into the selection.
class CKluEditorTool_SelectionLassoBase : public CKluEditorTool_SelectionBase {
 public:
  using CKluEditorTool_SelectionBase::CKluEditorTool_SelectionBase;
  ~CKluEditorTool_SelectionLassoBase() override;
  IroPolygonXor* Polygon() const { return polygon_; }

 protected:
  bool CreatePolygon();
  void ReleasePolygon();
  // Through the overlay's renderer while it is shown, so that only the changed edges are
  // redrawn; straight into its arrays otherwise.
  void UpdatePolygon(int operation, const POINT* points, int count);
  void AppendClient(POINT client) { UpdatePolygon(0, &client, 1); }
  // The polygon (more than two vertices) closed, drawn into a mask and combined with the
  // selection; 1 when a mask was combined.
  int ClosePolygonIntoSelection();

 private:
  IroPolygonXor* polygon_ = nullptr;
};

// The freehand lasso: the polygon of the pointer's path from press to release.
class CKluEditorTool_SelectionLasso : public CKluEditorTool_SelectionLassoBase {
 public:
  CKluEditorTool_SelectionLasso() : CKluEditorTool_SelectionLassoBase(12) {}
  void ResetShape() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

 private:
  // 1 when a mask was combined.
  int Finish(POINT point);
  void FinishAndCommit(POINT point);
};

// The polygonal lasso (kind 1: straight segments between clicks, edge-following with Alt) and
// the magnetic lasso (kind 2: edge-following segments, straight with Alt).
class CKluEditorTool_SelectionLassoPolygonal : public CKluEditorTool_SelectionLassoBase {
 public:
  CKluEditorTool_SelectionLassoPolygonal() : CKluEditorTool_SelectionLassoBase(13) {}
  ~CKluEditorTool_SelectionLassoPolygonal() override;
  void SetLassoMode(int mode) { lassoMode_ = mode; }
  int LassoMode() const { return lassoMode_; }
  void SetSensitivity(int value) { sensitivity_ = value; }
  void SetSmoothing(int value) { smoothing_ = value; }
  void SetAddEndPoint(int on) { addEndPoint_ = on; }

  HCURSOR GetModeCursor(unsigned index) override;
  void HitTest(int* state, int mode, const POINT* point) override;
  void ResetShape() override;
  int IsInProgress() override;
  void Cancel() override;
  int PreTranslateKey(const MSG* message) override;
  void Deactivate() override;
  void OnSuspend() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  bool IsPolygonActive() const { return polygonActive_ != 0; }

 private:
  void Track(POINT point);
  void AppendEdgeSegment(POINT point);
  void Finish(const POINT* point);

  int lassoMode_ = 1;
  int sensitivity_ = 40, smoothing_ = 10, addEndPoint_ = 0;
  int polygonActive_ = 0;
  bool captureHeld_ = false;
  HCURSOR magneticCursors_[4] = {};
  HCURSOR closeCursor_ = nullptr;
};
