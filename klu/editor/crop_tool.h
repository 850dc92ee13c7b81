// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool: a rectangle laid over the photo, made, moved and resized with the pointer or
// the arrow keys, held to a behaviour (free, a fixed ratio, the image's own ratio, a fixed
// size), shown with the outside darkened and composition guides inside, and finally cropped to.
// The rectangle is tool state: each committed change is a tool-state undo step, and only the
// apply command changes the image.
#pragma once

#include "klu/editor/crop_presets.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

// A rectangle of image pixels; valid while width and height are both nonzero.
struct SKluCropRect {
  int valid = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SKluCropRect&) const = default;
};

// The largest point on the line through the anchor of the ratio's slope towards the pointer,
// within the bounds (exclusive right and bottom edges as coordinates).
POINT RatioCorner(POINT anchor, int rx, int ry, POINT pointer, const RECT& bounds);

class CKluEditorTool_Crop : public CKluEditorTool {
 public:
  // The behaviour's modes.
  enum : int { kFree = 0, kFixedRatio = 1, kImageRatio = 2, kFixedSize = 3 };
  // Where the pointer is: outside, inside, on an edge or a corner.
  enum : int { kOutside = 0, kInside = 1, kTop, kBottom, kLeft, kRight, kTopLeft, kTopRight, kBottomLeft, kBottomRight };

  CKluEditorTool_Crop();
  ~CKluEditorTool_Crop() override;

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
  void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;

  void SetCropRect(const SKluCropRect& rect);
  void SetDragRect(const SKluCropRect& rect);
  // The rectangle with inclusive edges; 0 (and all zero) without one.
  int GetCropRect(RECT* out) const;
  int HasCropRect() const { return crop_.valid; }
  const SKluCropRect& CropRect() const { return crop_; }
  void ClearCropRect(bool recordStep, bool repaint);
  // The behaviour's own rectangle, set as a step.
  void ResetCropRect();
  void SetGuideKind(int kind);
  int GetGuideKind() const { return guideKind_; }
  void SetShade(int on);
  void SetBehaviour(int mode, int x, int y);
  void GetBehaviour(int* mode, int* x, int* y) const;
  int Handle() const { return handle_; }
  bool IsDragging() const { return IsLeftPressed(); }

  // The preset list, bound to the option bar's combo box, with the stored item selected.
  void InitPresets();
  // A choice in the combo box (edited off) or a user edit of X or Y (edited on) made into the
  // behaviour, which the rectangle is then fitted to.
  void OnBehaviourControlChanged(bool edited);
  // The behaviour stored (0 becoming 1) and the rectangle fitted to it, without a step.
  void ApplyBehaviour(int mode, int x, int y);
  // The swap button: the fields exchanged, the behaviour derived from them and the rectangle
  // turned, as a step.
  void SwapBehaviour();
  // The fields exchanged and the behaviour derived from them and the item, unrounded; the
  // item follows where a preset no longer matches, and the behaviour becomes the last accepted.
  void SwapBarValues(int* mode, int* x, int* y);
  const CCropPresetList& Presets() const { return presets_; }

  void SaveToSnapshot(SKluToolState& record) const;
  void RestoreFromSnapshot(const SKluToolState& record, bool isCurrentTool);
  // The photo cropped to the rectangle as one undo step; false (after telling the user when
  // the picture could not be cropped) when nothing changed.
  bool ApplyCrop();

 private:
  class IroCropFloating;
  class IroCropXor;
  friend class IroCropFloating;
  friend class IroCropXor;

  SIZE ImageSize() const;
  // The rectangle's corners in client coordinates, inclusive; false when it does not convert.
  bool ToClient(const SKluCropRect& rect, RECT* out) const;
  POINT ToBoundary(POINT client) const;
  POINT ToPixel(POINT client) const;
  int HitTest(POINT client) const;
  SKluCropRect DragStep(POINT client);
  SKluCropRect NewRect(POINT client);
  SKluCropRect MovedRect(POINT client) const;
  SKluCropRect ResizedRect(POINT client) const;
  SKluCropRect Clipped(int left, int top, int right, int bottom) const;
  // The initial rectangle of the behaviour.
  SKluCropRect BehaviourRect() const;
  int ArrowKey(unsigned key);
  void MakeFloating(bool guides);
  void DropFloating(bool repaint);
  void DropXor();
  void ShowRectSize(const SKluCropRect& rect);
  void RecordStep();
  void DrawFrame(IrDrawContext* context, const RECT& client) const;
  // The option bar's X and Y fields, and the item of the behaviour combo box (-1 without one).
  bool ReadFields(float* x, float* y) const;
  void WriteFields(float x, float y);
  // The fields show a ratio with its first decimal, anything else in whole pixels.
  void SetFieldFormat(bool ratio);
  // The pointer snapped to an image edge or corner near the dragged side or corner.
  POINT SnappedResizePoint(POINT p, bool keepRatio) const;
  int ComboItem() const;
  void SelectComboItem(int item);
  // The rectangle moved into the image and cut to it.
  SKluCropRect Inside(SKluCropRect rect) const;

  HCURSOR cropCursor_ = nullptr;
  SKluCropRect crop_, drag_, press_;
  int handle_ = kOutside;
  int mode_ = kFree, ratioX_ = 1, ratioY_ = 1;
  int guideKind_ = 0;
  IroBase* xor_ = nullptr;
  IroBase* floating_ = nullptr;
  int keyChanged_ = 0;
  int shade_ = 1;
  CCropPresetList presets_;
  bool presetsReady_ = false;
  int lastItem_ = 0, lastMode_ = kFree, lastX_ = 1, lastY_ = 1;
};
