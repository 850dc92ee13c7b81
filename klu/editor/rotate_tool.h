// SPDX-License-Identifier: GPL-3.0-or-later
// The rotate tool straightens a photo: a line drawn along something that should be level or
// upright, its angle in the status bar, and a rotation of the picture that makes the line exactly
// horizontal or vertical, optionally cropped to the largest rectangle without background. The
// line is tool state: each finished drag is a tool-state undo step.
#pragma once

#include "kba/kim.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

// A line in image pixels: its start and the step to its end; present when it has a length.
struct SKluRotateLine {
  int32_t present = 0;
  int32_t x = 0, y = 0, dx = 0, dy = 0;
  bool operator==(const SKluRotateLine&) const = default;
};

// The line a w x h picture starts with: across its middle half, at half height.
SKluRotateLine DefaultRotateLine(int width, int height);
// The turn in degrees that makes the line level (|direction| up to 45 degrees) or upright.
double CorrectionAngleOf(const SKluRotateLine& line);
// The status text for a line from a to b in view pixels: its slant folded to within 45 degrees
// of level, sign reversed, as "%.2f°", "0°" within a hundredth of a degree, empty for a point.
std::wstring RotateAngleText(POINT a, POINT b);

class CKluEditorTool_Rotate : public CKluEditorTool {
 public:
  ~CKluEditorTool_Rotate() override;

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
  void OnResume() override;

  void ResetLine(bool show);
  // False without a line; else the correction in degrees.
  bool GetCorrectionAngle(double* degrees) const;
  // The rotated (and with `autoCrop` cropped) picture: S_OK, S_FALSE when nothing turns, or the failure.
  HRESULT ComputeRotated(bool autoCrop, HIMAGE* out);
  // The apply command: the picture rotated as one undo step, the line back at its default.
  void ApplyRotation();
  void SaveToolState(SKluToolState& record) const;
  void RestoreToolState(const SKluToolState& record, bool isCurrentTool);

  const SKluRotateLine& Line() const { return line_; }
  void SetLine(const SKluRotateLine& line);
  int DragKind() const { return dragKind_; }

 private:
  class IroRotateFloating;
  class IroRotateFloatingGrid;

  void ReadImageSize();
  POINT ToImage(POINT client) const;
  POINT ToView(int x, int y) const;
  RECT ImageRect() const;
  int HitTest(POINT client) const;
  void MakeLineOverlay();
  void DropLineOverlay();
  void MakeGridOverlay();
  void DropGridOverlay();
  void RunDrag(POINT client);
  void ShowAngle(const SKluRotateLine& line);
  void RecordStep();
  POINT Snapped(POINT p, bool vertical) const;
  void DrawLine(IrDrawContext* context, const SKluRotateLine& line, RECT clip) const;
  void DrawGrid(IrDrawContext* context) const;

  int width_ = 0, height_ = 0;
  SKluRotateLine line_, dragLine_, saved_;
  int dragKind_ = 0;
  unsigned heldKey_ = 0;
  IroBase* lineOverlay_ = nullptr;
  IroBase* gridOverlay_ = nullptr;
  HCURSOR idleCursor_ = nullptr, handleCursor_ = nullptr;
};
