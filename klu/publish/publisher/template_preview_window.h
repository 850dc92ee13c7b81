// SPDX-License-Identifier: GPL-3.0-or-later
// The window that shows one page of the publication with its photo frames: a click selects the
// frame under the mouse (or clears the selection), and a photo dragged from the image list
// drops into the frame under the mouse with the window's current fit mode and orientation.
// While a view of the publication is attached, the view draws the window and takes its size,
// keyboard, timer and scroll messages.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/ui/afx/afxwnd.h"

class CPublishDocument;
struct IOrvView;

// The page told of what the window's mouse changed.
class TemplatePreviewListener {
 public:
  virtual ~TemplatePreviewListener() = default;
  // The selection or a frame's photo changed: the page's buttons follow.
  virtual void UpdateButtons() = 0;
  // A frame holding a photo was selected: the page's choices show its fit mode and orientation.
  virtual void ShowPlacement(int fitMode, int orientation) = 0;
};

class CTemplatePreviewWnd : public CWnd {
 public:
  CTemplatePreviewWnd();
  ~CTemplatePreviewWnd() override;

  // A bordered child of the parent over the rectangle (the parent's client coordinates).
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // The view drawn in the window and the publication it shows; null detaches.
  void Attach(IOrvView* view, CPublishDocument* model);
  void SetListener(TemplatePreviewListener* listener) { listener_ = listener; }

  // The image list starts a drag of its item onto the frames of the shown page.
  void BeginDrag(int listIndex, const std::wstring& path);
  void EndDrag();
  BOOL IsDragging() const { return dragging_; }

  // The selected frame (a global frame index, -1 none), which the model highlights.
  int GetSelectedFrame() const { return selected_; }
  void SelectFrame(int frame);
  // The fit mode and orientation code a drop places with.
  int GetFitMode() const { return fitMode_; }
  int GetOrientation() const { return orientation_; }
  void SetPlacement(int fitMode, int orientation);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  using Corners = std::array<POINT, 4>;
  bool ToView(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  int FrameAt(POINT point) const;
  int DropFrameAt(POINT point) const;
  void OnButtonDown(POINT point);
  void OnDrop(POINT point);
  void InvalidateFrame(int frame);
  void NotifyButtons() const;

  IOrvView* view_ = nullptr;
  CPublishDocument* model_ = nullptr;
  TemplatePreviewListener* listener_ = nullptr;
  BOOL dragging_ = FALSE;
  std::wstring dragPath_;
  int dragIndex_ = -1;
  int dropFirst_ = 0;
  std::vector<Corners> dropCorners_;
  int selected_ = -1;
  int fitMode_ = 2;
  int orientation_ = 0;
  HCURSOR dropAllowed_ = nullptr;
  HCURSOR dropRefused_ = nullptr;
};
