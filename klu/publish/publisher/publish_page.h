// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every print publisher page: it finds the wizard as its parent, fills its controls
// from its dialog's initial data, and is told when the publication was rebuilt or the wizard's
// settings changed under it.
#pragma once

#include "klu/wizards/ext_wizard/ext_property_page.h"

class CPublishWizard;

class CPublishPage : public CExtPropertyPage {
 public:
  explicit CPublishPage(UINT templateId) : CExtPropertyPage(templateId) {}

  BOOL OnInitDialog() override;
  // A page of a settings group saves the group as last used when it is left.
  BOOL OnKillActive() override;
  // The publication was rebuilt: a page showing it draws it again (or its notice).
  virtual void RefreshPreview() {}
  // The wizard's settings changed outside the page: the page shows them again.
  virtual void UpdateFromSettings() {}
  // The publication type the page serves (the page format page's calendar mode).
  virtual void SetPublicationType(int /*type*/) {}

  CPublishWizard* GetWizard() const { return m_pWizard; }
  void SetSavesSettings(BOOL saves) { m_bSavesSettings = saves; }

 protected:
  CPublishWizard* m_pWizard = nullptr;
  BOOL m_bSavesSettings = FALSE;
};
