// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a location to the user's favourites. In this form the dialog asks nothing: the location
// goes to the end of the list under its display name and the list is saved.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

class CWnd;

class CFavAddDlg {
 public:
  CFavAddDlg(CWnd* parent, IKluPath* location);
  // IDOK once the location was added and the list saved; IDCANCEL without a location.
  int DoModal();

 private:
  kp::ComPtr<IKluPath> m_location;
};
