// SPDX-License-Identifier: GPL-3.0-or-later
// The main wizard's page base (the project, pictures, sounds and finish pages have files of
// their own). Each page shows its header texts and its wizard buttons when it becomes active,
// answers the wizard's help button and lets the wizard close only once the question about
// unsaved changes allows it. Pages and their sub-pages put their own windows in the places of
// their templates' placeholder controls.
#pragma once

#include "klu/wizards/ext_wizard/ext_property_page.h"

class CKmoMainWizard;

class CKmoWizardPage : public CExtPropertyPage {
 public:
  // `buttons`: the PSWIZB_ set the page shows.
  CKmoWizardPage(UINT templateId, UINT titleId, UINT subtitleId, DWORD buttons);

  BOOL OnSetActive() override;
  BOOL OnQueryCancel() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CKmoMainWizard* wizard = nullptr;

 private:
  DWORD m_buttons;
};

// The placeholder control's rectangle in the dialog, after which the placeholder is destroyed;
// FALSE, leaving `rect` as it is, when the dialog holds no such control.
BOOL TakePlaceholder(HWND dialog, UINT id, RECT& rect);
// The window is made a visible child in the placeholder's place, with its id and the text.
void CreateInPlaceholder(CWnd& window, HWND dialog, UINT id, const wchar_t* text);
