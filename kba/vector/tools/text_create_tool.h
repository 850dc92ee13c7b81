// SPDX-License-Identifier: GPL-3.0-or-later
// The text creation tool: a frame dragged for frame text, a base line dragged for text along a
// line, or a click, after which the text dialog of the host application gives the frame's size.
// The new text object gets its font, paragraph and (empty) text styles from the user
// interface's current text settings and is handed to the text editing tool. A one-shot tool.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/orv_document.h"
#include "kba/vector/tools/base_create_tool.h"

class CTextCreateTool : public CBaseCreateTool {
 public:
  CTextCreateTool();

 protected:
  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnModifierDown(uint32_t bits) override { return OnModifier(bits); }
  HRESULT OnModifierUp(uint32_t bits) override { return OnModifier(bits); }
  HRESULT OnUICommand(void* context, IOrvView* view, IOrvUIManager* manager, uint32_t group,
                      uint32_t command) override;
  HRESULT BeginMarks(HDC dc) override { return BeginFrameMarks(dc); }
  void EndMarks(HDC dc) override { EndFrameMarks(dc); }
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;

 private:
  HRESULT OnModifier(uint32_t bits);
  bool AlongLine() const { return variant_ == 1; }
  // The frame of a click: the size the text dialog gives; false when it was cancelled.
  bool AskFrame(POINT at, POINT (&corners)[4]);
  // A tenth of the view's width plus height, in document units: how far below its base line a
  // frame reaches when only the line is given.
  double DefaultHeight(IOrvMapper* mapper) const;
  // The path of the curve object at the point as a block of its own; empty when none lies there.
  std::vector<uint8_t> CurveAt(POINT at, IOrvMapper* mapper, tagOBJECTDATA* curve) const;
  // Sends the text object along `base_line` (a packed path; the frame's first side when empty),
  // in one undo step that also deletes `replaced` when given.
  HRESULT CreateText(const POINT (&corners)[4], std::vector<uint8_t> base_line, tagOBJECTDATA* replaced);

  int32_t variant_ = 0;  // 0 frame text, 1 text along a line
  POINT pointer_{};      // the last pointer, for tracking again
  int32_t angle_constraint_ = 0;
};
