// SPDX-License-Identifier: GPL-3.0-or-later
// Customising how a folder shows. In this form the dialog offers no settings yet: it closes as
// cancelled and leaves the folder as it was.
#pragma once

#include <string>

#include "platform/win/types.h"

class CWnd;

class CDlgCustomizeFolder {
 public:
  CDlgCustomizeFolder(CWnd* parent, const wchar_t* folder);
  // IDCANCEL: nothing was changed.
  int DoModal();

 private:
  std::wstring m_folder;
};
