// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that sends photos chosen in the browser into the document archive: a thumbnail
// list of the photos, a preview of the current one, and a side panel (scrolling when its rows do
// not fit) with one row per parameter of the archive's table. Each photo gets its record of
// parameters when it is first shown; OK checks the required values and sends every photo, Cancel
// and the write button can put the values into the source files. While the user resizes the
// dialog the preview draws fast, and fits the photo at full quality a second after the first
// change. Values are remembered under "Dialogs\KUA".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/dialogs/preview_resize_delay.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/preview_windows.h"
#include "klu/wizards/archive/archive_config.h"
#include "klu/wizards/archive/archive_run.h"
#include "platform/ui/afx/afxcombo.h"

class CExtPanelContainer;
class CExtPanelCtrl;

// The photo list: a grid of 120 x 90 thumbnail cells with the keyboard focus, each item's text
// the photo's full path and, once the photo has been shown, its record as the item's data.
class COKRSListCtrl : public CExtListCtrl {
 public:
  COKRSListCtrl();
};

class COKRSDialog : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 40003;
  static constexpr int kListId = 22862, kPreviewId = 22863, kPanelId = 22864, kTurnLeftId = 22865;
  static constexpr int kTurnRightId = 22866, kPreviousId = 22867, kNextId = 22868, kGpsMapId = 22869;
  static constexpr int kDepartmentId = 22870, kSectionId = 22871, kCertificateId = 22872, kTracklogId = 22873;
  static constexpr int kWriteSourcesId = 22874, kIdentifierId = 22875, kAgendaId = 22876;
  static constexpr const wchar_t* kRegistryKey = L"Dialogs\\KUA";

  COKRSDialog(CWnd* parent, std::vector<std::wstring> files);
  ~COKRSDialog() override;

  BOOL OnInitDialog() override;

  // The panel control of a parameter's row: its kind, or the combo boxes and check box with
  // ids of their own.
  static int RowId(int kind);

  // Loads the track files (sorted by time together) and gives every photo with a record the
  // track's position at its date.
  void AssignGpsFromTracks(const std::vector<std::wstring>& files);

  // What the dialog holds, for its callers and tests.
  const ArchivePhotoData* Photo(int index) const;
  const ArchiveCommonValues& Common() const { return common_; }
  const ArchiveConfig& Config() const { return config_; }
  int Current() const { return current_; }
  CExtPanelContainer* Panel() const { return panel_; }
  CExtPanelCtrl* PanelList() const { return panelList_.get(); }
  COKRSListCtrl& List() { return list_; }
  CSinglePreview& Preview() { return preview_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  bool ReadConfiguration();
  void PlaceList();
  void BuildPanel();
  void LayOutPanel();
  void AddRow(const ArchiveParameter& parameter);
  void LoadCommonValues();
  void WriteCommonValues() const;
  void ReadCommonValues();
  void FillSections();
  void EnableReduction();
  void SelectPhoto(int index);
  void ShowSelectedPhoto();
  void CreatePhotoData(int index, HIMAGE image);
  void StorePanelToPhoto(int index);
  void Turn(int quarter);
  void PickGpsFromMap();
  void ChooseIdentifier();
  void ChooseTrackFiles();
  bool Send();
  void SaveParametersToSourceFiles();
  int Error(const std::wstring& text, UINT type = MB_OK | MB_ICONERROR);

  std::vector<std::wstring> files_;
  std::vector<std::unique_ptr<ArchivePhotoData>> photos_;
  int current_ = -1;
  ArchiveConfig config_;
  ArchiveCommonValues common_;
  COKRSListCtrl list_;
  CSinglePreview preview_;
  KimImageRef shown_;  // the current photo as the preview shows it
  PreviewResizeDelay resizeDelay_{[this](BOOL fast) { preview_.SetFastDrawing(fast); }};
  // The panel sits in a list of one panel without a header, which scrolls it; the list owns it.
  std::unique_ptr<CExtPanelCtrl> panelList_;
  CExtPanelContainer* panel_ = nullptr;
  CComboBox* departments_ = nullptr;
  CComboBox* sections_ = nullptr;
  HFONT bold_ = nullptr;  // the theme's bold dialog font, not owned
};
