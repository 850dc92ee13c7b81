// SPDX-License-Identifier: GPL-3.0-or-later
// The colinearity tool straightens converging lines: two lines laid over edges that should be
// vertical and parallel (the sides of a building photographed from below), and a keystone warp
// of the whole picture that makes both vertical. The lines are tool state: each finished drag
// is a tool-state undo step; the apply command changes the picture as one undo step.
#pragma once

#include <array>

#include "kba/kim.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/tool_state.h"

// The two lines' endpoints in image pixels: 0 and 1 the left line, 2 and 3 the right one.
using KluLinePair = std::array<POINT, 4>;

// Where the line through two points crosses the picture's top row and its bottom row (moved
// onto the left or right column when it leaves the picture sideways).
struct SKluLineBorder {
  POINT upper, lower;
};
SKluLineBorder LineBorderPoints(POINT a, POINT b, int width, int height);

// The quadrangle (top-left, top-right, bottom-right, bottom-left) onto which the picture is
// warped so that both lines become vertical; false when the lines give none.
bool ComputeCorrectionQuad(const KluLinePair& lines, int width, int height, POINT quad[4]);
// Whether the lines can be corrected: neither horizontal nor a point, a quadrangle, all
// endpoints inside, the left line left of the right one also where they cross the borders.
bool IsValidLinePair(const KluLinePair& lines, int width, int height);
// The endpoint (0 to 3) within reach of the image point, else -1; without one, the line (0
// or 1) whose perpendicular foot is within reach, else -1.
int HitTestLines(const KluLinePair& lines, POINT pointer, int* line);

class CKluEditorTool_Colinearity : public CKluEditorTool {
 public:
  CKluEditorTool_Colinearity();
  ~CKluEditorTool_Colinearity() override;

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
  void OnResume() override;

  // Both lines at their default places, a third and two thirds across, a quarter in from the
  // top and the bottom.
  void ResetLines(bool repaint);
  // The corrected picture (S_OK), S_FALSE when there is nothing to correct, or the failure.
  HRESULT BuildCorrectedImage(bool crop, HIMAGE* out);
  void SaveLinesToSnapshot(SKluToolState& record) const;
  void RestoreLinesFromSnapshot(const SKluToolState& record, bool isCurrentTool);
  // The apply command: the picture warped as one undo step, the lines back at their places.
  void ApplyCorrection();

  const KluLinePair& Lines() const { return lines_; }
  void SetLines(const KluLinePair& lines);
  int DraggedPoint() const { return dragPoint_; }
  int DraggedLine() const { return dragLine_; }

 private:
  class IroColinearity;
  friend class IroColinearity;

  void ReadImageSize();
  POINT ToPixel(POINT client) const;
  bool AtDefaultPlaces() const;
  void MakeFloating();
  void DropFloating(bool repaint);
  void MakeXor();
  void DropXor();
  void DragLinesStep(POINT client);
  void DragLine(POINT pointer);
  void DragEndpoint(POINT pointer);
  void RecordStep();
  void DrawLine(IrDrawContext* context, int line) const;

  int width_ = 0, height_ = 0;
  KluLinePair lines_{}, backup_{};
  IroBase* floating_ = nullptr;
  IroBase* xor_ = nullptr;
  int dragPoint_ = -1, dragLine_ = -1;
  // The last key pressed, so that a held key repeats nothing.
  unsigned lastKey_ = 0;
  HCURSOR idleCursor_ = nullptr, endpointCursor_ = nullptr;
  int cursorState_ = 0;
};
