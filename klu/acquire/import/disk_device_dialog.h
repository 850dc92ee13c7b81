// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog: the photos of a card, a folder or a camera as ticked thumbnails, the
// destination root and its date subfolder, the import options as last used settings and
// presets, and the transfer through the import engine. After a transfer that closes it, the
// caller shows the reported folder in the browser.
#pragma once

#include <string>

#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/import_settings.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/shell/presets/preset_store.h"

struct tagKdaContext;

class CDiskDeviceDlg : public CExtDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3069;
  static constexpr int kListId = 20571, kSourceId = 20570, kBrowseSourceId = 20569, kCameraId = 20550;
  static constexpr int kSourceLabelId = 20557, kDestinationId = 20556, kBrowseDestinationId = 20555;
  static constexpr int kSubfolderLabelId = 20575, kStatusId = 20568, kTickAllId = 20567, kTickNoneId = 20551;
  static constexpr int kRereadId = 20566, kTransferId = 20553, kOptionsId = 20560, kNotifyId = 20554;
  static constexpr int kPresetsId = 20561, kSavePresetId = 20564, kDeletePresetId = 20563, kDefaultsId = 20562;

  // The browser's import passes its folder and no source; a card's arrival passes the volume
  // root (or a camera name) as the source and TRUE.
  CDiskDeviceDlg(CWnd* parent, tagKdaContext* context, const wchar_t* source, const wchar_t* browserFolder,
                 BOOL startedByDevice);
  ~CDiskDeviceDlg() override;

  BOOL OnInitDialog() override;
  // After DoModal: the folder to show in the browser (empty when none).
  const wchar_t* GetReportedFolder() const { return reportedFolder_; }
  const ImportSettings& Settings() const { return settings_; }
  CDiskDeviceEngine& Engine() { return engine_; }
  CImageSelectListCtrl& List() { return list_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}  // Enter applies a typed text, it never closes the dialog
  void OnCancel() override { Close(IDCANCEL); }

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

 private:
  void ChooseDestination();
  void ChooseSource();
  bool AskForSource();
  void FindCardPhotoFolder();
  void ApplySource(const std::wstring& text);
  void ApplyDestination(const std::wstring& text);
  void ReloadList();
  void UpdateLabels();
  void UpdateTransferState();
  void SnapshotSettings();
  void OnTransfer();
  void OnBrowseSource();
  void OnBrowseDestination();
  void OnChooseCamera();
  void OnOptions();
  void Close(int result);
  std::wstring ComboText(CHistoryComboBox& combo);
  bool TransferEnabled();

  CDiskDeviceEngine engine_;
  CImageSelectListCtrl list_;
  CHistoryComboBox sources_, destinations_;
  CComboBox presets_;
  CKBitmapButton browseSource_, browseDestination_;
  CButton deletePreset_;
  tagKdaContext* context_;
  std::wstring source_, destination_, browserFolder_;
  wchar_t reportedFolder_[MAX_PATH] = {};
  BOOL startedByDevice_;
  bool initialised_ = false;
  ImportSettings settings_, snapshot_;
  BOOL notify_ = FALSE, notifySnapshot_ = FALSE;
};

// Opens the import for a connected volume or camera (or, with no source, from the browser's
// folder) over the owner; after a transfer the reported folder, when it exists, in folder.
INT_PTR OpenImportDialog(CWnd* owner, const wchar_t* source, const wchar_t* browserFolder, BOOL startedByDevice,
                         std::wstring* folder);
