// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the tools that place a floating layer over the photo (a pasted picture, a text,
// a symbol): the layer's placement is its warp record, four corners and a centre in document
// pixels, which the tool reshapes by handles, mode buttons and keys without touching the
// layer's pixels until the layer is committed. Every change is one undo step.
#pragma once

#include <array>
#include <cstdint>

#include "kba/tie_layer_info.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/image_document.h"

// The floating layer's geometry: a present flag and the warp record, in document pixels.
struct SKluFloatingRect {
  int32_t present = 0;
  STIELayer_FloatingImage_WarpInfo warp{};

  // Equal flags and models, the five points exactly equal.
  bool operator==(const SKluFloatingRect& other) const;
  // The four corners and the centre, only while present; the present flag.
  bool GetPoints(STIEDoublePoint points[5]) const;
  // Adds the vector to each point whose bit is set (bits 0-3 corners, bit 4 centre).
  void TranslateByMask(const STIEDoubleSize& by, unsigned mask);
  // Turns the corners about the centre by the angle in radians.
  void RotateCorners(double angle);
  // The midpoint of the midpoints of corners 0-1 and 2-3.
  STIEDoublePoint QuadCentre() const;
};

// The transform modes of the frame's buttons and the view's commands.
enum : int {
  kFloatTransform = 0,
  kFloatScale = 1,
  kFloatRotate = 2,
  kFloatSkew = 3,
  kFloatDistort = 4,
  kFloatPerspective = 5,
};
// What a press starts.
enum : int {
  kFloatDragNone = 0,
  kFloatDragButton = 1,
  kFloatDragMove = 2,
  kFloatDragCentre = 3,
  kFloatDragScale = 4,
  kFloatDragRotate = 5,
  kFloatDragSkew = 6,
  kFloatDragDistort = 7,
  kFloatDragPerspective = 8,
};
// What lies under a point: 1-4 corners, 5 the centre, 6-9 edges 0-1 to 3-0, 10 inside, 11
// outside, 12-17 the mode buttons, 0 nothing.
enum : int { kFloatHitCentre = 5, kFloatHitInside = 10, kFloatHitOutside = 11, kFloatHitButton = 12 };

// One drag's working record: the points being reshaped from those saved at the press.
struct SKluFloatingDrag {
  unsigned keys = 0;  // the mouse message's key flags (MK_CONTROL is 8)
  int kind = 0, hit = 0;
  std::array<STIEDoublePoint, 5> points{};
  std::array<STIEDoublePoint, 5> start{};
  STIEDoublePoint quadCentre;
  bool centreFollows = false;
  STIEDoublePoint down, current;
  STIEDoubleSize delta;
  bool keep = true;  // the proportions are kept

  bool Control() const { return (keys & 8) != 0; }
};

class CKluEditorTool_PasteLayer : public CKluEditorTool {
 public:
  CKluEditorTool_PasteLayer(unsigned changeText, unsigned commitText, int cursorKind);
  ~CKluEditorTool_PasteLayer() override;

  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnRButtonUp(unsigned flags, const POINT* point) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
  void OnModuleShow() override;

  virtual int GetToolId() { return 0; }
  // Merges the layer into the image (one step); 0.
  virtual int Commit();
  // Removes the layer (one step).
  virtual void Discard();
  virtual bool HasOwnLayer() { return false; }
  // The layer bar's apply and cancel reach the tool holding its layer.
  int HasPendingLayer() override { return HasOwnLayer() ? 1 : 0; }
  void ApplyPendingLayer() override { Commit(); }
  void CancelPendingLayer() override { Discard(); }
  void HitTestAtCursor();
  virtual void HitTest(POINT client);
  virtual void DragMove(SKluFloatingDrag& drag);
  virtual void DragCentre(SKluFloatingDrag& drag);
  virtual void DragScale(SKluFloatingDrag& drag);
  virtual void DragRotate(SKluFloatingDrag& drag);
  virtual void DragSkew(SKluFloatingDrag& drag);
  virtual void DragDistort(SKluFloatingDrag& drag);
  virtual void DragPerspective(SKluFloatingDrag& drag);
  virtual void OnGeometryChanged() { RefreshFromDocument(true, false); }
  virtual void Nudge(int dx, int dy);
  virtual void RefreshFromDocument(bool show, bool hideFrame);

  // ---- For the view's commands ----
  void SetTransformMode(int mode);
  // The layer back at its natural rectangle (one step).
  void ResetWarp();
  void SetEdgeSoftness(int value);

  // ---- State ----
  int TransformMode() const { return mode_; }
  int DragKind() const { return dragKind_; }
  int HitCode() const { return hit_; }
  bool HasGeometry() const { return !noLayer_ && geometry_.present != 0; }
  const SKluFloatingRect& Geometry() const { return geometry_; }
  bool IsStepOpen() const { return step_ != nullptr; }
  bool FrameShown() const { return frame_ != nullptr; }
  int EdgeSoftness() const { return softness_; }
  // The screen points of the four corner handles and the centre; false without geometry.
  bool HandlePoints(POINT out[5]) const;
  // The top-left corners of the six 16 x 16 mode buttons.
  bool ButtonPositions(POINT out[6]) const;
  // Status pane 3: the layer's place and size, or the text that there is none.
  void ShowStatus();

 protected:
  // Whether the document's temporary layer is of the kind.
  bool LayerIs(ETIETemporaryLayerType kind) const;
  // Starts the layer's mode afresh for a new layer.
  void ResetTransformMode() { mode_ = kFloatTransform; }
  // The change step's text and the one of commits.
  unsigned ChangeText() const { return changeText_; }
  CKluImageDocument::EditTransaction*& Step() { return step_; }
  // Begins and ends the view's interaction: the periodic refresh paused, the repaint timer on.
  void BeginInteraction();
  void EndInteraction();
  // The view repainted at once.
  void RepaintView();
  void InvalidateView();
  STIEDoublePoint ToImage(POINT client) const;
  STIEDoublePoint ToView(const STIEDoublePoint& image) const;
  // The top-left corner of a new layer of the size: the point, or centred in the visible part
  // of the image and kept inside it.
  POINT LayerOrigin(SIZE layer, const POINT* at) const;
  // The warp record of an upright rectangle of the size at the origin, its centre in the middle.
  static STIELayer_FloatingImage_WarpInfo UprightWarp(POINT origin, SIZE size);

 private:
  class IroFloatingRectEx;

  void DropFrame();
  void InvalidateFrame();
  void DragUpdate(unsigned flags, POINT client);
  void ApplyDragRecord(const SKluFloatingDrag& drag);
  void EscapeStep();
  void SetWarpModel(int bilinear);
  void CommitStep();
  HCURSOR Cursor(int index, int kind);

  const unsigned changeText_, commitText_;
  const int cursorKind_;
  IroFloatingRectEx* frame_ = nullptr;
  SKluFloatingRect geometry_;
  bool noLayer_ = true;
  int mode_ = kFloatTransform;
  int dragKind_ = kFloatDragNone;
  int hit_ = 0;
  std::array<STIEDoublePoint, 5> saved_{};
  CKluImageDocument::EditTransaction* step_ = nullptr;
  bool keyboardStep_ = false;
  bool interaction_ = false;
  int softness_ = 0;
  int lastSoftnessStep_ = -1;
  std::array<HCURSOR, 8> cursors_{};
};

// The paste-layer tools that show the selection.
class CKluEditorTool_PasteLayerSelecting : public CKluEditorTool_PasteLayer {
 public:
  using CKluEditorTool_PasteLayer::CKluEditorTool_PasteLayer;
  int UsesSelection() override { return 1; }
};
