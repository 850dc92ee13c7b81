// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/ext_wizard/ext_property_page.h"

#include "platform/ui/styles.h"

BOOL CExtPropertyPage::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  // The lists that pages place over their placeholders paint themselves whole.
  ModifyStyle(0, WS_CLIPCHILDREN);
  return result;
}
