// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's address combo: the location chooser that stretches across the navigation bar
// of the browser's rebar, listing the drives and the folders opened before, with the open folder
// selected. A location the user chooses or types there reaches the browser as the chooser's
// notification (OnWiringNotify), through the bar and the rebar, and opens.
#include "klu/browser/browser_frame.h"

void CKluBrowser::UpdateAddressBar(IKluPath* location) {
  CDriveComboBox& address = m_wndReBar.GetDriveBox();
  if (address.GetSafeHwnd() != nullptr) address.SelectPath(location);
}

bool CKluBrowser::AddressComboHasKeyboard() const {
  const HWND address = m_wndReBar.GetDriveBox().GetSafeHwnd();
  const HWND focus = ::GetFocus();
  return address != nullptr && focus != nullptr && (focus == address || ::IsChild(address, focus));
}
