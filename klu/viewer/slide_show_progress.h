// SPDX-License-Identifier: GPL-3.0-or-later
// The small captioned pop-up a viewer shows while it walks a folder for its list of images and
// the walk takes more than a second: a fixed label, the count of images listed so far (read
// from the viewer twice a second) and a Cancel button; Cancel or Escape stops the walk and
// closes the window. The window never deletes its object: the viewer owns both for one build
// of its list.
#pragma once

#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"

class CKluViewer;

// The texts of the window in the language module.
constexpr UINT IDS_SLIDE_SHOW_PROGRESS_CAPTION = 31419;
constexpr UINT IDS_SLIDE_SHOW_PROGRESS_CANCEL = 31420;
constexpr UINT IDS_SLIDE_SHOW_PROGRESS_LABEL = 31454;

class CSlideShowProgress : public CWnd {
 public:
  static constexpr wchar_t kClassName[] = L"WND_KDASLIDESHOWPROGRESS";
  static constexpr UINT kCancelId = 1020;
  static constexpr UINT_PTR kCountTimer = 1;
  static constexpr UINT kCountPeriodMs = 500;

  CSlideShowProgress() = default;
  ~CSlideShowProgress() override;

  // Registers the window class; the viewer does so once when it is made.
  static bool RegisterWindowClass();
  // Makes the window hidden, captioned, at 0,0, owned by the viewer's frame; its creation
  // sizes it and centres it on that owner. FALSE when it cannot be made.
  BOOL CreateHidden(CWnd* owner);
  // The viewer whose walk is shown (not owned; may stay null).
  void SetViewer(CKluViewer* viewer) { this->viewer = viewer; }

  CButton cancelButton;
  CStatic countLabel;
  CStatic textLabel;
  CKluViewer* viewer = nullptr;
  UINT_PTR timerId = 0;

 protected:
  int OnCreate(LPCREATESTRUCTW lpCreateStruct);
  void OnPaint();
  void OnTimer(UINT_PTR nIDEvent);
  void OnCancel();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  // Stops the count, asks the viewer's walk to stop and closes the window.
  void Cancel();
};
