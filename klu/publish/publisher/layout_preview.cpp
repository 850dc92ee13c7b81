// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/layout_preview.h"

#include "kba/orv_document.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "platform/ui/user.h"
#include "platform/win/process.h"

// Shows a publication's template document in a preview control placed over a hidden placeholder,
// or a notice in its stead. Create comes first, because Show and ShowValid act on the windows it
// sets up. Show swaps documents by way of Release, and ShowValid decides which of the two windows
// is seen. The object holds one reference to the shown document until Release.
void CPublishLayoutPreview::Create(CWnd* page, CResizeStack& stack, int placeholderId, int noticeId,
                                   const wchar_t* notice) {
  const HWND placeholder = ::GetDlgItem(page->m_hWnd, placeholderId);
  RECT area{};
  ::GetWindowRect(placeholder, &area);
  ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  ::ShowWindow(placeholder, SW_HIDE);
  if (control_.Create(page, area, static_cast<UINT>(placeholderId) + 1)) {
    control_.ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    control_.SetPageView(TRUE);  // the whole page, not just what is drawn on it, fits the control
    stack.AddWindow(&control_, 1, 1, 2, 3);
  }
  notice_ = ::GetDlgItem(page->m_hWnd, noticeId);
  if (notice) ::SetWindowTextW(notice_, notice);
  stack.AddWindow(notice_, 1, 1, 2, 3);
}

void CPublishLayoutPreview::Release() {
  // The control lets go of the image before the reference is dropped, as the document may end with
  // that reference.
  if (control_.m_hWnd) control_.Clear(FALSE, TRUE);
  if (shown_.object) static_cast<IUnknown*>(shown_.object)->Release();
  // Emptied so that a second Release, such as the destructor's, finds nothing to give back.
  shown_ = KdaLoadedImage{};
}

void CPublishLayoutPreview::Show(IOrvDocument* document) {
  Release();
  if (!document || !control_.m_hWnd) return;
  document->AddRef();
  shown_ = KdaLoadedImage{KDA_LOADED_VECTOR, document, ::GetCurrentThreadId()};
  control_.SetImage(&shown_, -1, FALSE);
}

void CPublishLayoutPreview::ShowValid(BOOL valid) {
  if (control_.m_hWnd) ::ShowWindow(control_.m_hWnd, valid ? SW_SHOWNA : SW_HIDE);
  if (notice_) ::ShowWindow(notice_, valid ? SW_HIDE : SW_SHOWNA);
}
