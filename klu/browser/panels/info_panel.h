// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel: the facts of the shared cache's current photo in groups (general file
// facts, image details, camera data, GPS, descriptive texts) with a histogram of its preview.
// Which rows show follows each row's display mode and the kind of the file; the descriptive
// fields can be edited in place and are written into the file when the photo stops being
// current or the panel goes. A button copies the rows as plain text, another opens the display-mode settings.
#pragma once

#include <string>
#include <vector>

#include "klu/browser/panels/file_panel_base.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/panel_list.h"
#include "platform/com/unknown.h"

struct InfoPanelField;

// The panel list window of the information panel.
class CFileInformationPanelCtrl : public CExtPanelCtrl {};

// What kind of file the rows are shown for: none, a file that is no image, an image without
// readable metadata, an image with it, a folder.
enum InfoPanelCategory : int {
  kInfoCategoryNone = 0,
  kInfoCategoryFile = 1,
  kInfoCategoryPlainImage = 2,
  kInfoCategoryImage = 3,
  kInfoCategoryFolder = 4,
};

// The category of the item (none without one).
int InfoPanelCategoryOf(IKdaItem* item);
// The table row from which the category hides every row (the row count when it hides none).
int InfoPanelCategoryEnd(int category);
// Every row's shown mode for the category; TRUE when one changed.
BOOL ApplyInfoPanelCategory(int category);

class CKluFileInformationPanelNew : public CKluFilePanelBase {
  DECLARE_DYNCREATE(CKluFileInformationPanelNew)

 public:
  static constexpr wchar_t kRegistryKey[] = L"SidePanel\\MainInformation";
  static constexpr UINT kPanelCaptionText = 31120;
  static constexpr UINT kHistogramCaptionText = 31119;
  static constexpr UINT kTitleText = 31745;
  static constexpr UINT kHistogramId = 500;
  static constexpr UINT kSettingsButton = 1001;
  static constexpr UINT kCopyButton = 1002;
  static constexpr UINT kSettingsText = 30800;
  static constexpr UINT kCopyText = 31082;

  CKluFileInformationPanelNew();
  ~CKluFileInformationPanelNew() override;

  void OnSelect(Entry* entry) override;
  void OnImageReady(Entry* entry) override;
  void OnClear(BOOL redraw) override;
  BOOL GetTitle(wchar_t* buffer, int size) override;

  // Writes the modified rows into the current item's file. A row's modified flag is cleared
  // only once the file took the changes; S_FALSE when no row was modified, the first failure
  // otherwise (the rows then stay modified).
  HRESULT CommitEdits();
  // All rows up to where the category hides the rest, as the copy button puts them on the
  // clipboard; empty for category none.
  std::wstring CopyText() const;
  // Puts CopyText on the clipboard; FALSE when there is nothing to copy or the clipboard refuses.
  BOOL CopyToClipboard();
  void ShowSettings();

  int GetCategory() const { return category; }
  IKdaItem* GetItem() const { return item.Get(); }
  CExtPanelContainer* GetContainer() const { return container; }
  CFileInformationPanelCtrl& GetPanelCtrl() { return panelCtrl; }
  // What the last commit answered (S_OK before any).
  HRESULT GetLastCommitResult() const { return lastCommit; }
  // The row was edited in this panel since its values were filled and is not written yet.
  BOOL IsRowModified(int row) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Create();
  void BuildContent();
  void AddRow(const InfoPanelField& field, int number);
  void ApplyShownStates();
  void UpdateValues();
  void HideAllRows();
  void Relayout();
  void MarkModified(int row);
  // CommitEdits when a built row is modified; a failure is logged and kept as the last result.
  void CommitPendingEdits();
  std::wstring RowCaption(int row) const;
  std::wstring RowValue(int row) const;

  kp::ComPtr<IKdaItem> item;
  CFileInformationPanelCtrl panelCtrl;
  CExtPanelContainer* container = nullptr;
  BOOL built = 0;
  int category = kInfoCategoryNone;
  std::vector<std::wstring> captions;
  std::vector<BYTE> modifiedRows;  // one flag per table row
  HRESULT lastCommit = S_OK;
};
