// SPDX-License-Identifier: GPL-3.0-or-later
// The gradual filter tool: a colour laid over the picture, full on one side of a line and
// fading out across a band, as a photographer's graduated filter. The filter lives in the
// document's temporary layer until it is applied or discarded; the tool mirrors the layer's
// line, shows its ends and band markers, and turns each gesture (a new line, an end moved, the
// line moved, the band dragged wider or across) into one undo step.
#pragma once

#include "klu/editor/editor_tools.h"
#include "klu/editor/image_document.h"

struct GradualFilterPreset;

// One filter line in document pixels; A = B means no line.
struct GradientLine {
  POINT a{};
  POINT b{};
  int transition = 50;  // band width, percent of the picture's height
  COLORREF colour = 2590;
  int transparency = 128;  // 0 opaque to 255 clear

  bool Empty() const { return a.x == b.x && a.y == b.y; }
  bool operator==(const GradientLine& other) const {
    return a.x == other.a.x && a.y == other.a.y && b.x == other.b.x && b.y == other.b.y &&
           transition == other.transition && colour == other.colour && transparency == other.transparency;
  }
};

// Opacity in percent and transparency 0 to 255, each rounded half up.
int TransparencyOfOpacity(int opacity);
int OpacityOfTransparency(int transparency);

class CKluEditorTool_GradualFilter : public CKluEditorToolSelecting {
 public:
  static constexpr int kSwapButton = 10192, kColourButton = 10193, kTransitionSpin = 10195;
  // The drag modes: a new line, end A, end B, the line, the band markers (first or second,
  // the line mostly horizontal or mostly vertical).
  enum : int { kNewLine = 0, kEndA, kEndB, kWholeLine, kFirstMarkerH, kFirstMarkerV, kSecondMarkerH, kSecondMarkerV };

  ~CKluEditorTool_GradualFilter() override;
  int ReleaseOverlays() override;
  void Activate() override;
  void Deactivate() override;
  void OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) override;
  int SetToolCursor() override;
  void OnMouseMove(unsigned flags, const POINT* point, float pressure) override;
  void OnLButtonDown(unsigned flags, const POINT* point, float pressure, int doubleClick) override;
  void OnLButtonUp(unsigned flags, const POINT* point, float pressure) override;
  void OnRButtonDown(unsigned flags, const POINT* point, int doubleClick) override;
  int OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

  // Applies the filter into the picture, or discards it; each one undo step.
  void Commit();
  void Discard();
  bool HasGradualLayer() const;
  // The layer bar's apply and cancel reach the filter while it is pending.
  int HasPendingLayer() override { return HasGradualLayer() ? 1 : 0; }
  void ApplyPendingLayer() override { Commit(); }
  void CancelPendingLayer() override { Discard(); }
  // A filter exists that a preset can be taken from or a direction swapped in.
  bool CanEditPreset() const;
  // The option bar's values and commands as the view passes them on.
  void SetTransitionSize(int size);
  void SetColour(COLORREF colour);
  void SwapDirection();
  void SetPickMode(int on) { pickMode_ = on; }
  // The tool's values as a preset, and a preset's values taken (a filter made when none exists).
  void FillPresetRecord(GradualFilterPreset& record) const;
  void ApplyPreset(const GradualFilterPreset& record);
  // After an undo or redo step: the line follows the document's layer.
  void RestoreToolState(bool isCurrentTool) { SyncFromLayer(isCurrentTool); }
  // The default line across the middle half of the picture at half its height.
  void ResetDefaultLine(bool redraw);

  const GradientLine& CurrentLine() const { return current_; }
  int DragMode() const { return dragMode_; }
  int PickMode() const { return pickMode_; }
  // The band markers of a line in client coordinates; false without a line.
  bool BandMarkers(const GradientLine& line, POINT* m1, POINT* m2) const;
  // Sets the drag mode the client point would start.
  void HitTestHandles(POINT client);

 private:
  class IroGradualFilter;

  SIZE ImageSize() const;
  POINT ToImage(POINT client) const;
  POINT ToClient(POINT image) const;
  // The image-pixel length of a client pixel (picture width over its width on screen).
  double ImagePerClient() const;
  void FollowPointer(POINT client);
  void MoveLine(POINT client);
  void TransitionFromPointer(POINT client);
  void FinishNewLine(POINT client);
  void PickColour(POINT client);
  STIELayer_GradualFilter_GradientInfo GradientOf(const GradientLine& line) const;
  void CreateLayer(const GradientLine& line, bool create);
  void LayerChange(const GradientLine& line, bool create);
  void UpdateLayerChange(const GradientLine& line) { LayerChange(line, false); }
  void SyncFromLayer(bool withBar);
  void ShowLineOverlay(bool redraw);
  void HideLineOverlay();
  void ShowDragOverlay();
  void HideDragOverlay();
  void ShowOnBar() const;
  void DeselectPresetIfDifferent(int property, int value) const;
  static GradientLine DefaultLine() { return GradientLine{}; }

  HCURSOR toolCursor_ = nullptr;
  HCURSOR pointCursor_ = nullptr;
  int pickMode_ = 0;
  int suppressTransition_ = 0;
  int applyingPreset_ = 0;
  GradientLine current_, drag_, saved_;
  int dragMode_ = kNewLine;
  IroGradualFilter* lineOverlay_ = nullptr;
  IroGradualFilter* dragOverlay_ = nullptr;
  CKluImageDocument::EditTransaction* edit_ = nullptr;
  int replaced_ = 0;
  POINT lastMove_{-1, -1};
};
