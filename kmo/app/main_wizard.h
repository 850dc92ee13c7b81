// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's only main window: a wizard over the project, pictures, sounds and
// finish pages that owns the project record they all edit. Beside the wizard's own buttons it
// has New, Open, a drop-down of recent projects and Save, and a status line with the current
// slideshow's length. It asks before unsaved changes would be lost and delivers the media
// layer's events on its timer. It opens and saves project files, keeping the ten most recent
// ones in the registry; a failed open or save is told in a box and changes nothing.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/resize_stack.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "kmo/app/finish_page.h"
#include "kmo/app/images_page.h"
#include "kmo/app/project_page.h"
#include "kmo/app/sounds_page.h"
#include "kmo/app/wizard_page.h"
#include "kmo/engine/project_record.h"
#include "platform/ui/afx/afxctl.h"

// The folder of the path with its closing slash, or the user's documents folder when the path
// names no folder: where the file dialogs start.
std::wstring KmoStartFolder(const std::wstring& path);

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
  CKmoPImages& ImagesPage() { return m_imagesPage; }

  // The pages call it after every edit: the project is marked modified and the status text
  // follows.
  void OnProjectChanged();
  void UpdateStatusText();
  // TRUE when the caller may go on (nothing to save, saved, or the changes are not wanted),
  // FALSE to stay.
  BOOL QuerySaveChanges();

  void OnNew();
  void OnOpen();
  void OnRecent();
  void OnSave();

  // S_OK or E_FAIL. A file that cannot be read or holds no project, and a save that fails, are
  // told in a box and leave the project (and a file already at the path) as they were.
  HRESULT LoadProject(const std::wstring& path);
  HRESULT SaveProject(const std::wstring& path);
  // E_FAIL when the dialog is cancelled, else the result of the load or save.
  HRESULT OpenWithDialog();
  HRESULT SaveWithDialog();

  // The recent project files, most recent first, at most ten.
  static void ReadProjectHistory(std::vector<std::wstring>& list);
  static void WriteProjectHistory(const std::vector<std::wstring>& list);
  static void AddToProjectHistory(const std::wstring& path);
  static std::wstring GetLastOpenedProject();
  static std::wstring GetLastSavedProject();

 protected:
  void PreSubclassWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateButtonRow();
  void ShowFileError(UINT textId, std::initializer_list<std::wstring> values);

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

// The folder of the path with its closing slash, or the user's documents folder when the path
// names no folder.
std::wstring KmoStartFolder(const std::wstring& path);
