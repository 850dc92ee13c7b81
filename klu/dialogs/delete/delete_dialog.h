// SPDX-License-Identifier: GPL-3.0-or-later
// The delete dialog: the confirmation of every delete. It lists what goes, with the companion
// files of the photos (EXIF backup, sound note, XMP and THM side files, and on request every
// file of the same name), lets single entries be left out, remembers which companions the
// user wants, and then moves the checked entries into the trash or deletes them permanently.
#pragma once

#include <string>
#include <vector>

#include "klu/controls/ext_check_list_box.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/files.h"

// A delete asked for: what to delete (a double-zero list of full paths), whether into the
// trash, the window that asked, and whether it ended before everything was deleted.
struct KluDeleteRequest {
  HWND owner = nullptr;
  const wchar_t* files = nullptr;
  bool toTrash = true;
  bool aborted = false;
};

class CFileDeleteDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3091;
  static constexpr int kCancelId = 20772;
  static constexpr int kDetailsId = 20773;
  static constexpr int kExifBackupId = 20774;
  static constexpr int kOtherExtensionsId = 20775;
  static constexpr int kListId = 20776;
  static constexpr int kIconId = 20777;
  static constexpr int kDeleteId = 20778;
  static constexpr int kCompanionsLabelId = 20779;
  static constexpr int kSoundId = 20780;
  static constexpr int kSummaryId = 20781;
  static constexpr int kThmId = 20782;
  static constexpr int kXmpId = 20783;

  // What the dialog answers (the request is marked aborted for the last two).
  static constexpr int kDeleted = 0;
  static constexpr int kNothingToDelete = 18;
  static constexpr int kOutOfMemory = 8;
  static constexpr int kCancelled = 1223;
  static constexpr int kFailed = 5;

  // Reads the remembered companion kinds; the request outlives the dialog.
  explicit CFileDeleteDlg(KluDeleteRequest* request);
  ~CFileDeleteDlg() override;

  BOOL OnInitDialog() override;
  // After DoModal: 0 when everything checked was deleted.
  int Result() const { return m_nResult; }
  // 0 a single entry without the list, 1 the list, 2 the list and the companion boxes.
  int DetailsState() const { return m_nDetails; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  struct Entry {
    std::wstring path;
    WIN32_FIND_DATAW data;
  };

  void RefreshList();
  void ApplyDetailsState();
  void ReadCompanionBoxes();
  void OnCompanionsChanged();
  void OnDelete();
  void SaveChoices() const;
  bool IsEntryFolder(const Entry& entry) const;
  CString SummaryText() const;
  int CheckedCount() const;

  KluDeleteRequest* m_pRequest;
  std::vector<std::wstring> m_sources;
  std::vector<Entry> m_entries;
  bool m_bRecycle;
  bool m_bOneFolder;
  std::wstring m_strFolder;  // the folder of the first source, with its trailing separator
  int m_nDetails = -1;
  int m_nResult = kCancelled;
  CString m_strDetailsLabel;
  int m_nListTop = 0, m_nCompanionsTop = 0, m_nFullHeight = 0;
  CompanionFileOptions m_kinds{};
  HICON m_hIcon = nullptr;
  CStatic m_icon;
  CExtCheckListBox m_list;
};
