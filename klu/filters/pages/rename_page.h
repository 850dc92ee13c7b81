// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the rename element: where each processed file is written and under
// which name. The name and extension templates keep a history of their last 16 texts, take
// their tokens from a menu (short tokens) or from the token template dialog (template form,
// a name beginning with "*"), and the output folder is made and tested before a run.
#pragma once

#include <array>
#include <string>

#include "klu/controls/templates/template_editors.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_page.h"
#include "platform/win/clock.h"

class CPathFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3057;
  static constexpr int kBrowseId = 20390, kTokenId = 20391, kWebNameId = 20393, kRenameId = 20394, kCaseId = 20395,
                       kDateSourceId = 20396, kOverwriteId = 20397, kExtensionId = 20398, kNameId = 20399,
                       kDigitsId = 20400, kCounterStartId = 20401, kCounterStepId = 20402, kFolderId = 20403,
                       kSourceFolderId = 20404, kOtherFolderId = 20405;
  static constexpr int kHistoryLength = 16;
  static constexpr UINT kExtensionHint = 31338;

  CPathFilterPage();

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  int ValidateAndApply(CFilterQueue* queue, int position) override;
  void OnSourceImage(HIMAGE, HIMAGE, HIMAGE, const wchar_t* path) override;
  int CanRun() override;

  // Whether the name template asks for the counter: "{C}" in the short-token form, "{COUNTER}"
  // or a "{COUNTER#" token in the template form (a name beginning with "*").
  static bool HasCounter(const std::wstring& nameTemplate);
  // The definitions the token dialog previews the template form with.
  static std::wstring PreviewDefinitions(const std::wstring& extension, int counter, int digits,
                                         const SYSTEMTIME& date);
  // The folder a run writes into for the folder text and the source file: an absolute text
  // stands, a relative one is taken from the source file's folder (the root without one).
  static std::wstring ResolveFolder(const std::wstring& folder, const std::wstring& sourcePath);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadHistories();
  void SaveHistory(CNameTemplateCombo& combo, const wchar_t* countValue, const wchar_t* entryFormat);
  void FillHistory(CNameTemplateCombo& combo, const std::array<std::wstring, kHistoryLength>& history,
                   const std::wstring& current);
  void SetTextQuietly(CWnd& control, const wchar_t* text);
  BOOL TakeSelectedEntry(CComboBox& combo);
  void OnFieldChange();
  void OnNameChange(BOOL selected);
  void OnExtensionChange(BOOL selected);
  void OnFolderSelected();
  void OnBrowse();
  void OnToken();
  void InsertMenuToken(CNameTemplateCombo& target);
  SYSTEMTIME SourceDate() const;
  void EnableCounter(BOOL enable);
  BOOL IsTemplateForm() const;

  int counterStart = 1, counterStep = 1, counterDigits = 1;
  int previewCounter = 1;
  std::wstring nameTemplate = L"{N}", extensionTemplate = L"{E}";
  int letterCase = 0, overwrite = 0, folderChoice = 0, rename = 0, dateSource = 0, webName = 0;
  CNameTemplateCombo nameCombo, extensionCombo;
  CNameTemplateButton tokenButton;
  CExtSpinEdit startEdit, stepEdit, digitsEdit;
  std::array<std::wstring, kHistoryLength> nameHistory, extensionHistory;
  CKBitmapButton browseButton;
  CHistoryComboBox folderCombo;
  int resetBeforeRun = 0, resetOnChange = 1;
  std::wstring sourcePath;
  // Notifications the controls send while the page exchanges its data are not the user's.
  BOOL exchanging = FALSE;
};

CFilterPage2* CreatePathFilterPage();
