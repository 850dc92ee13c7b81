// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that joins the photos chosen in the browser into one multipage TIFF file in the
// folder of the focused photo: every page of every file becomes a page of the result, in the
// order of the list. It asks the file name (with a history) and the compression, with a
// quality for JPEG compression; its settings live under "Dialogs\TIFFAssembly". Files that
// cannot be read are left out and named afterwards; the file is written under a temporary
// name and takes the target's place only when complete.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/controls/templates/template_editors.h"
#include "klu/controls/values/slider_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CDlgTiffAssembly : public CDialog {
 public:
  static constexpr UINT kTemplate = 3359;
  static constexpr int kDefaultsId = 22727, kCompressionId = 22728, kNameId = 22729, kQualityId = 22730,
                       kQualityLabelId = 22635;
  static constexpr const wchar_t* kHistoryName = L"TIFFAssemblyFileName";
  static constexpr const wchar_t* kSettingsKey = L"Dialogs\\TIFFAssembly";

  // The output folder and the default name come from the focused path, or from the first file
  // when it is empty; the name is the file's name without extension followed by "_mp".
  CDlgTiffAssembly(CWnd* parent, const wchar_t* focusedPath, const std::vector<std::wstring>& files);
  ~CDlgTiffAssembly() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* message) override;

  const std::wstring& GetOutputFolder() const { return folder_; }
  const std::wstring& GetDefaultName() const { return defaultName_; }
  // The settings of the last OK.
  const tagKbaFormatInfo& GetSaveSettings() const { return settings_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowQualityEnabled();
  void OnDefaults();
  // Takes the quality and the compression from the controls.
  void ReadControls();
  // Saves the name history and the settings (the controls are gone by the window's end) and
  // ends the dialog: after OK and Cancel alike.
  void Close(int result);
  // The chosen name in the output folder with the extension "tif".
  std::wstring TargetPath();
  // Writes the joined pages; false when the user asked for another name.
  bool WriteJoined(const std::wstring& target, HIMAGE document);

  const std::vector<std::wstring>& files_;
  std::wstring folder_, defaultName_;
  CPathTemplateCombo name_;
  std::unique_ptr<CExtSliderCtrl> slider_;
  int quality_;
  int compression_ = 0;
  tagKbaFormatInfo settings_{};
};
