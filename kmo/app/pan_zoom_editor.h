// SPDX-License-Identifier: GPL-3.0-or-later
// The control in which the user draws a picture's own pan-and-zoom: the output frame with the
// picture in it twice, the begin panel on the left and the end panel on the right, each with a
// dotted selection moved and sized with the mouse. The host reads and writes both selections
// as fractions of the frame and hears of changes by two messages to the parent: "changed"
// after a new picture, a zoom set with notice and the end of a drag, "changing" during a drag.
#pragma once

#include "kba/kim.h"
#include "kmo/app/pan_zoom_tracker.h"
#include "kmo/engine/project_record.h"
#include "platform/ui/afx/afxwnd.h"

class CKmoCustomPanAndZoomEditor : public CWnd {
 public:
  static constexpr UINT kChangedMessage = 0x1343;
  static constexpr UINT kChangingMessage = 0x1344;
  static constexpr UINT kHintText = 31865;

  // One side of the control: its client rectangle, the frame fitted into it, the picture
  // fitted into the frame (client coordinates) and the selection in frame coordinates.
  struct Panel {
    RECT panel{};
    RECT frame{};
    RECT picture{};
    SPanZoomRectTracker tracker;
  };

  CKmoCustomPanAndZoomEditor();
  ~CKmoCustomPanAndZoomEditor() override;
  CKmoCustomPanAndZoomEditor(const CKmoCustomPanAndZoomEditor&) = delete;
  CKmoCustomPanAndZoomEditor& operator=(const CKmoCustomPanAndZoomEditor&) = delete;

  // Shows the entry's picture (its cached preview, loaded again with `reload`) and rectangles;
  // without an entry only the layout is made again. Tells the parent in every case.
  void SetImage(SKmoProject& project, const SKmoImageFile* entry, BOOL reload);
  void RecalcLayout();
  // FALSE, changing nothing, when the rounded rectangle is the one shown. No repaint.
  BOOL SetBeginRect(double left, double top, double right, double bottom);
  BOOL SetEndRect(double left, double top, double right, double bottom);
  void GetBeginRect(double rect[4]) const;
  void GetEndRect(double rect[4]) const;
  // A square of that size in frame fractions around the rectangle's centre, kept in the frame.
  void SetBeginZoom(double size, BOOL notify);
  void SetEndZoom(double size, BOOL notify);
  double GetBeginZoom() const;
  double GetEndZoom() const;
  void SetBackgroundColor(COLORREF color);

  const Panel& BeginPanel() const { return m_begin; }
  const Panel& EndPanel() const { return m_end; }
  COLORREF BackgroundColor() const { return m_background; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  BOOL SetRect(Panel& panel, const double rect[4]);
  void GetRect(const Panel& panel, double rect[4]) const;
  void SetZoom(Panel& panel, double size, BOOL notify);
  double GetZoom(const Panel& panel) const;
  void HandleMouse(SPanZoomMouseEvent& event);
  // Runs the panel's tracker on the event in frame coordinates; TRUE when it ran.
  bool Route(Panel& panel, SPanZoomMouseEvent& event, bool otherDragging);
  void Notify(UINT message);
  void OnPaint();
  void OnEraseBackground(HDC dc);
  void ReleaseImages();

  int m_ready = 0;
  HIMAGE m_source = 0;
  HIMAGE m_display = 0;
  int m_frameWidth = 0, m_frameHeight = 0;
  double m_aspect = 1.0;
  int m_pictureWidth = 0, m_pictureHeight = 0;
  COLORREF m_background = 0;
  Panel m_begin;
  Panel m_end;
  LPCWSTR m_cursor;
};
