// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's only main window: a wizard over the project, pictures, sounds and
// finish pages that owns the project record they all edit. Beside the wizard's own buttons it
// has New, Open, a drop-down of recent projects and Save, and a status line with the current
// slideshow's length. It asks before unsaved changes would be lost and delivers the media
// layer's events on its timer. Opening, the recent projects and saving wait for the project
// file's reader and writer: until then their buttons are shown greyed.
#pragma once

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "kmo/app/wizard_pages.h"
#include "kmo/engine/project_record.h"
#include "platform/ui/afx/afxctl.h"

class CKmoMainWizard : public CExtWizard {
 public:
  static constexpr UINT kNewCommand = 1034;
  static constexpr UINT kOpenCommand = 1032;
  static constexpr UINT kRecentCommand = 1033;
  static constexpr UINT kSaveCommand = 1035;
  static constexpr UINT kStatusText = 1036;
  static constexpr UINT kHelpCommand = 57670;
  static constexpr UINT kEventTimer = 1;

  CKmoMainWizard();
  ~CKmoMainWizard() override;

  BOOL OnInitDialog() override;

  SKmoProject& Project() { return m_project; }

  // The pages call it after every edit: the project is marked modified and the status text
  // follows.
  void OnProjectChanged();
  void UpdateStatusText();
  // TRUE when the caller may go on (nothing to save, or the changes are not wanted), FALSE to
  // stay.
  BOOL QuerySaveChanges();

  void OnNew();

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateButtonRow();

  CKmoPProject m_projectPage;
  CKmoPImages m_imagesPage;
  CKmoPSounds m_soundsPage;
  CKmoPFinish m_finishPage;
  SKmoProject m_project;
  CKBitmapButton m_newButton;
  CKBitmapButton m_openButton;
  CKBitmapButton m_recentButton;
  CKBitmapButton m_saveButton;
  CStatic m_statusText;
  CResizeStack m_rowLayout;
};
