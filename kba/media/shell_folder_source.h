// SPDX-License-Identifier: GPL-3.0-or-later
// The folder source of a disk folder or a folder of the shell: lists the folder's entries into
// a folder's updater (the desktop and the computer folder through the shell) and keeps the
// listing current from the directory-change monitor of its journal-fed base.
#pragma once

#include <string>

#include "kba/media/journal_source.h"

class CKluFolderSource_Shell_Sync final : public CKluFolderSource_JournalBase {
 public:
  // Makes the source of the folder and opens its change monitor, handing it out with one
  // reference: E_OUTOFMEMORY when either fails.
  // `folder` is the path string (empty for the computer folder), `list` the folder's kept list
  // (null for an ordinary disk folder).
  static HRESULT Create(tagKdaContext* context, const std::wstring& folder, PCIDLIST_ABSOLUTE list,
                        IKluFolderSource** out);
  ~CKluFolderSource_Shell_Sync() override;

  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;

 protected:

 private:
  CKluFolderSource_Shell_Sync(tagKdaContext* context, std::wstring folder, PIDLIST_ABSOLUTE list);
  // Reports the folder's entries, each as its own path: E_OUTOFMEMORY is the only failure.
  void ListFileSystem(IKluFolderUpdater* updater, KluUpdateBatch* batch, bool folders, bool files);
  // Whether the folder's album, or the folder itself, has its rescans turned off.
  bool RescanDisabled() const;
  HRESULT FolderState() const;
  void ListShell(IKluFolderUpdater* updater, KluUpdateBatch* batch, bool folders, bool files);

  tagKdaContext* context_;
  std::wstring folder_;
  bool inAlbum_ = false;
  PIDLIST_ABSOLUTE list_;  // the desktop's or the computer folder's, owned
};
