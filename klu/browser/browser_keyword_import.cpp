// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's keyword import: the keyword panel takes, at its top level, every keyword of the
// chosen photos or of the archive's keyword list that it does not hold yet.
#include "kba/archive.h"
#include "kba/kim_info_files.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"
#include "klu/shell/files/folder_item_collector.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/malloc.h"
#include "platform/com/unknown.h"

namespace {

constexpr UINT kImportKeywordsCommand = 10081;
constexpr int kArchiveSource = 3;

// Adds each text of a zero-separated list, ended by an empty text, that the panel lacks.
void AddMissingKeywords(CKwgKeywords* panel, const wchar_t* list) {
  for (const wchar_t* keyword = list; keyword && *keyword; keyword += wcslen(keyword) + 1) {
    if (!panel->FindKeyword(keyword)) panel->AddKeyword(nullptr, keyword, nullptr, nullptr, 0, nullptr);
  }
}

// The photos of the browser's source: 1 the selection, 0 the folder, 2 with its sub-folders.
void AddPhotoKeywords(CKwgKeywords* panel, IUnknown* folder, int source) {
  const int scope = source == 1 ? kCollectSelection : source == 0 ? kCollectItems : kCollectWithSubfolders;
  CCollectedItems* photos = CollectFolderItems(scope, folder, 0, -1, -1, TRUE, FALSE, nullptr, nullptr);
  if (!photos) return;
  for (int i = 0; i < photos->GetSize(); ++i) {
    KimImageTextDescriptionW texts{};
    if (KimDetectImageExtensionsW((*photos)[i].path->c_str(), nullptr, nullptr, nullptr, &texts, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, 0)) {
      AddMissingKeywords(panel, texts.keywords);
    }
    KimFreeImageTextDescriptionStringsW(&texts);
  }
  FreeCollectedItems(photos);
}

}  // namespace

BOOL CKluBrowser::OnImportKeywordsCommand(UINT id) {
  if (id != kImportKeywordsCommand) return FALSE;
  CKwgKeywords* const panel = EnsureKeywordPanel() ? KeywordPanel() : nullptr;
  if (!panel || !m_folder.HasFolder()) return TRUE;
  kp::ComPtr<IKdaArchive> archive;
  const bool hasArchive = BindShownArchive(archive.Put()) && archive;
  CImportKeywordsDlg dialog(this);
  dialog.EnableSelectedOption(m_folder.HasSelection());
  dialog.EnableSourceListOption(hasArchive);
  if (dialog.DoModal() != IDOK) return TRUE;
  const WaitCursor wait;
  if (dialog.GetSource() == kArchiveSource) {
    wchar_t* list = nullptr;
    if (SUCCEEDED(archive->GetKeywordList(&list))) AddMissingKeywords(panel, list);
    CoTaskMemFree(list);
  } else {
    AddPhotoKeywords(panel, m_folder.GetFolderHandle(), dialog.GetSource());
  }
  return TRUE;
}
