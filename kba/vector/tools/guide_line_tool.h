// SPDX-License-Identifier: GPL-3.0-or-later
// The guide-line tool: places new guide lines and moves or deletes existing ones on the view's
// page (the master page has its own), and moves the document's origin. Three view commands
// start a placement; a press on a guide line with the control tool current moves that line,
// whichever tool asks first (event 310). The line being placed is drawn in exclusive-or and the
// document changes at the release. Snapping to guide lines is off while a line is dragged.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/vector/tools/temp_mark_tool.h"

class CGLTool final : public CTempMarkTool {
 public:
  // What the tool is doing.
  enum State : int32_t { kIdle = 0, kNewHorizontal = 1, kNewVertical = 2, kMoving = 3, kMovingOrigin = 4 };

  CGLTool();

 protected:
  ~CGLTool() override;

  HRESULT OnAttach(HWND mainframe) override;
  HRESULT OnUICommand(void* first, IOrvView* view, IOrvUIManager* manager, uint32_t group, uint32_t command) override;
  HRESULT OnOtherEvent(IOrvTool* context, uint32_t code, void* record) override;

  HRESULT BeginMarks(HDC dc) override;
  void EndMarks(HDC dc) override;
  void DrawMarks(HDC dc, IOrvMapper* mapper, POINT start, POINT current) override;
  HRESULT CanStart(POINT at, IOrvMapper* mapper) override;
  HRESULT Finish(IOrvMapper* mapper, POINT start, POINT end) override;
  HRESULT Cancel() override;
  void StartDrag(POINT* start) override;
  void TrackDrag(POINT* current) override;
  void EndDrag(POINT* end) override;

 private:
  // The guide-line layer of the view's page: the master page's for page 0.
  int32_t GuideLayer(IOrvView* view) const;
  // Locked or hidden guide lines take no new or moved lines.
  bool Blocked(IOrvView* view) const;
  HRESULT HitGuideLine(IOrvMapper* mapper, POINT at, tagORVGUIDEENUM* handle, CStdNode** node) const;
  HRESULT AnswerGuideLineQuery(const GuideLineQuery* query);
  void Announce(uint32_t code);
  void Snap(POINT* at);
  void SuspendGuideSnapping();
  void ResumeGuideSnapping();
  int64_t LayerProperty(int32_t layer, uint32_t id) const;
  void SetLayerProperty(int32_t layer, uint32_t id, int64_t value);
  // One line across the client rectangle through the document point: horizontal or vertical.
  void DrawAcross(HDC dc, POINT at, bool horizontal) const;
  void DrawCross(HDC dc, POINT at) const;
  void CloseGuides();
  void DeletePens(HDC dc);

  int32_t state_ = kIdle;
  HPEN drag_pen_ = nullptr;
  HPEN mark_pen_ = nullptr;
  HGDIOBJ saved_pen_ = nullptr;
  HCURSOR horizontal_resize_ = nullptr;  // points left and right: for vertical lines
  HCURSOR vertical_resize_ = nullptr;    // points up and down: for horizontal lines
  HCURSOR move_ = nullptr;
  tagORVGUIDEENUM* guides_handle_ = nullptr;
  CStdNode* guide_node_ = nullptr;
  int32_t horizontal_ = 0;
  int32_t position_ = 0;
  int64_t saved_page_snap_ = 0;
  int64_t saved_master_snap_ = 0;
  POINT origin_{};
  RECT client_{};
  COrvSmartPtr<IOrvGuideLines> guide_lines_;
  COrvSmartPtr<IOrvVirtualLayers> layers_;
};
