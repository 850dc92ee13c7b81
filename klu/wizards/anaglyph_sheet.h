// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard as the shell needs it until the wizard is built: a modal run that keeps
// what it was asked (for the shell's checks) and answers that the user cancelled.
#pragma once

#include <string>

#include "platform/ui/afx/afxwnd.h"

struct tagKdaContext;

class CAnaglyphSheet {
 public:
  struct Request {
    HWND parent = nullptr;
    std::wstring registryKey;
    int mode = 0;
    tagKdaContext* context = nullptr;
  };

  CAnaglyphSheet(CWnd* parent, UINT caption, const wchar_t* registryKey, int mode, tagKdaContext* context, int flags);

  // IDCANCEL.
  INT_PTR DoModal();
  // What the last run was asked.
  static const Request& LastRequest();

 private:
  Request m_request;
};
