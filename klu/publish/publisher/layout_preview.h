// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of a publisher page: the viewer's preview control over the page's placeholder,
// showing the publication's template document (the generated layout) through a counted
// reference, and the notice shown in its place while the layout does not fit.
#pragma once

#include "kba/media_loader.h"
#include "klu/viewer/preview_ctrl.h"

struct IOrvDocument;
class CExtPropertyPage;
class CResizeStack;

class CPublishLayoutPreview {
 public:
  CPublishLayoutPreview() = default;
  ~CPublishLayoutPreview() { Release(); }
  CPublishLayoutPreview(const CPublishLayoutPreview&) = delete;
  CPublishLayoutPreview& operator=(const CPublishLayoutPreview&) = delete;

  // Creates the control over the placeholder (hidden), both it and the notice following the
  // page's size; the notice gets its text.
  void Create(CWnd* page, CResizeStack& stack, int placeholderId, int noticeId, const wchar_t* notice);
  // Drops the document shown so far and shows this one (null: none), zoomed to fit.
  void Show(IOrvDocument* document);
  void Release();
  // The preview while the layout fits, else the notice.
  void ShowValid(BOOL valid);

  CKluPreviewCtrl& Control() { return control_; }

 private:
  CKluPreviewCtrl control_;
  KdaLoadedImage shown_{};
  HWND notice_ = nullptr;
};
