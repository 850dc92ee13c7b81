// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard that puts one inserted medium into the offline archive: the drive, the file formats
// to take, the folders, the size and encoding of the stored thumbnails and large previews, and
// the medium's name; the archive then reads the medium while a progress window shows it. Each
// page keeps its settings under its own key below "Dialogs\AddMedium". Nothing is written to the
// archive before Finish.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/lists/formats_list.h"
#include "klu/controls/trees/medium_folders_tree.h"
#include "klu/controls/values/slider_ctrl.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxsheet.h"

class CAddMediumSheet;
class CAddMediumProgressDialog;

// The wizard's texts.
namespace add_medium_text {
constexpr UINT kAlreadyArchived = 30014;
constexpr UINT kReadFailedFormat = 30015;
constexpr UINT kCancelled = 30016;
constexpr UINT kAddFailedFormat = 30017;
constexpr UINT kNoName = 30018;
constexpr UINT kNameUnusable = 30019;
constexpr UINT kNoMedium = 30020;
constexpr UINT kAdded = 30021;
constexpr UINT kNoDrive = 30022;
constexpr UINT kArchiveClosed = 30023;
constexpr UINT kOtherMedium = 30024;
}  // namespace add_medium_text

// The numbered text in a message box over the page; the button chosen.
int AddMediumMessage(CWnd* page, UINT text, UINT type);
// The numbered format with the status code filled in, as an error.
void TellAddMediumCode(CWnd* page, UINT format, HRESULT code);

// The folder records the folders page's tree shows, mirroring the medium's folder tree.
class MediumFolderRecords {
 public:
  // Builds the records from the tree (empties them for null).
  void Build(tagKdaArchiveMediumInfo* medium);
  // Writes the checks back: a folder goes in when it is taken, its files when it is checked.
  void WriteBack(tagKdaArchiveMediumInfo* medium) const;
  FolderTreeData* Data() { return data_.root != nullptr ? &data_ : nullptr; }

 private:
  FolderRecord* Fill(FolderRecord& record, tagKdaArchiveFolderNode& node);

  std::vector<std::unique_ptr<FolderRecord[]>> blocks_;
  FolderRecord root_;
  FolderTreeData data_;
};

class CAddMediumPathPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3006;
  static constexpr int kDrivesId = 20035;
  static constexpr int kFoldersId = 20036;

  explicit CAddMediumPathPage(CAddMediumSheet& sheet) : CPropertyPage(kTemplate), m_sheet(sheet) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Reads the chosen drive into the sheet's medium record; FALSE (the page stays) after a message.
  BOOL OnKillActive() override;
  CDriveComboBox& Drives() { return m_drives; }
  // The file-system path of the chosen entry when it is a drive; empty otherwise.
  std::wstring ChosenDrive() const;

 private:
  CAddMediumSheet& m_sheet;
  CDriveComboBox m_drives;
};

class CAddMediumFilterPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3003;
  static constexpr int kEveryFileId = 20018;
  static constexpr int kCheckedFormatsId = 64500;
  static constexpr int kFormatsId = 20020;
  // The check boxes of the format groups 1 to 4.
  static constexpr int kGroupIds[4] = {20019, 20023, 20024, 20021};

  explicit CAddMediumFilterPage(CAddMediumSheet& sheet) : CPropertyPage(kTemplate), m_sheet(sheet) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  CFormatsListBox& Formats() { return m_formats; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool TakesCheckedFormats() const;
  void CheckGroup(int group, BOOL check);
  // Sets each group's box when every format of the group is checked.
  void ShowGroups();
  void EnableFormats();

  CAddMediumSheet& m_sheet;
  CFormatsListBox m_formats;
};

class CAddMediumFoldersPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3004;
  static constexpr int kCheckAllId = 20025;
  static constexpr int kAddEmptyId = 20026;
  static constexpr int kFileCountId = 20027;
  static constexpr int kFolderCountId = 20028;
  static constexpr int kRecursiveId = 20029;
  static constexpr int kUncheckAllId = 20030;
  static constexpr int kTreeId = 20031;

  explicit CAddMediumFoldersPage(CAddMediumSheet& sheet) : CPropertyPage(kTemplate), m_sheet(sheet) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  CAddMediumFoldersTreeCtrl& Tree() { return m_tree; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowCounts();

  CAddMediumSheet& m_sheet;
  CAddMediumFoldersTreeCtrl m_tree;
};

// The ids, presets, ranges and defaults that tell the thumbnail and the preview page apart.
struct AddMediumImageKind {
  UINT templateId;
  const char* key;
  int generateId, jpegId, qualityId, sizesId, widthId, heightId, widthLabelId, heightLabelId;
  const SIZE* presets;
  int presetCount;  // the custom entry follows them
  int minimum, maximum;
  int maximumQuality;
  BOOL generateByDefault;
};

class CAddMediumImagePage : public CPropertyPage {
 public:
  CAddMediumImagePage(CAddMediumSheet& sheet, const AddMediumImageKind& kind)
      : CPropertyPage(kind.templateId), m_sheet(sheet), m_kind(kind) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // The list entry of that size: a preset's index, else the custom entry.
  int PresetOf(int width, int height) const;
  tagKdaArchivePreviewSpec Settings() const;
  BOOL Generates() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Width, height and quality when nothing is stored.
  virtual tagKdaArchivePreviewSpec Defaults() const = 0;
  // Hands the settings to the sheet.
  virtual void Commit() = 0;

  CAddMediumSheet& m_sheet;

 private:
  void EnableControls();
  int Quality() const;

  const AddMediumImageKind& m_kind;
  CExtSliderCtrl m_width;
  CExtSliderCtrl m_height;
  CSpinEdit m_quality;
  CComboBox m_sizes;
};

class CAddMediumThumbnailPage : public CAddMediumImagePage {
 public:
  static const AddMediumImageKind kKind;
  explicit CAddMediumThumbnailPage(CAddMediumSheet& sheet) : CAddMediumImagePage(sheet, kKind) {}

 protected:
  tagKdaArchivePreviewSpec Defaults() const override;
  void Commit() override;
};

class CAddMediumPreviewPage : public CAddMediumImagePage {
 public:
  static const AddMediumImageKind kKind;
  explicit CAddMediumPreviewPage(CAddMediumSheet& sheet) : CAddMediumImagePage(sheet, kKind) {}

 protected:
  tagKdaArchivePreviewSpec Defaults() const override;
  void Commit() override;
};

class CAddMediumNamePage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3005;
  static constexpr int kEjectId = 20032;
  static constexpr int kNameId = 20033;
  static constexpr int kSerialId = 20034;

  explicit CAddMediumNamePage(CAddMediumSheet& sheet) : CPropertyPage(kTemplate), m_sheet(sheet) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Adds the medium; FALSE (the wizard stays) after a message.
  BOOL OnWizardFinish() override;

 private:
  void ShowMedium();
  void SelectName();

  CAddMediumSheet& m_sheet;
};

class CAddMediumSheet : public CPropertySheet {
 public:
  // The registry key of every page's own key and of "ExternalPreviews".
  static constexpr char kKey[] = "Dialogs\\AddMedium";

  CAddMediumSheet(UINT caption, IKdaArchive* archive, CWnd* parent, UINT firstPage);
  ~CAddMediumSheet() override;

  IKdaArchive* Archive() const { return m_spArchive.Get(); }
  tagKdaArchiveMediumInfo* Medium() const { return m_pMedium; }
  MediumFolderRecords& Folders() { return m_folders; }
  // Frees the medium record read before, then describes the medium of the drive.
  HRESULT MountMedium(const wchar_t* drive);
  // Keeps a copy of the filter (null: every file), takes every folder in again and counts the
  // medium's folders through it.
  HRESULT SetExtFilter(const KdaExtFilter* filter);
  void SetThumbnails(BOOL generate, const tagKdaArchivePreviewSpec& settings);
  void SetPreviews(BOOL generate, const tagKdaArchivePreviewSpec& settings);
  // Adds the medium under the name while the progress window shows the reading.
  HRESULT AddMedium(const wchar_t* name, BOOL eject);
  // Posts the wizard buttons (PSWIZB_*) to the sheet.
  void PostWizardButtons(DWORD buttons);

  // The path page's "Folders" choice, handed to every archive call.
  BOOL m_bIndexFolders = TRUE;

  CAddMediumPathPage m_pathPage{*this};
  CAddMediumFilterPage m_filterPage{*this};
  CAddMediumFoldersPage m_foldersPage{*this};
  CAddMediumThumbnailPage m_thumbnailPage{*this};
  CAddMediumPreviewPage m_previewPage{*this};
  CAddMediumNamePage m_namePage{*this};

 private:
  void FreeMedium();

  kp::ComPtr<IKdaArchive> m_spArchive;
  tagKdaArchiveMediumInfo* m_pMedium = nullptr;
  KdaExtFilter* m_hExtFilter = nullptr;
  BOOL m_bThumbnails = FALSE;
  tagKdaArchivePreviewSpec m_thumbnail{};
  BOOL m_bPreviews = FALSE;
  tagKdaArchivePreviewSpec m_preview{};
  MediumFolderRecords m_folders;
};
