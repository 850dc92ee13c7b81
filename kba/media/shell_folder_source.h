// SPDX-License-Identifier: GPL-3.0-or-later
// The folder source of a disk folder: lists the folder's entries into a folder's updater and
// keeps the listing current from the directory-change monitor of its journal-fed base.
#pragma once

#include <string>

#include "kba/media/journal_source.h"

class CKluFolderSource_Shell_Sync final : public CKluFolderSource_JournalBase {
 public:
  // Makes the source of the folder and opens its change monitor, handing it out with one
  // reference: E_OUTOFMEMORY when either fails.
  static HRESULT Create(tagKdaContext* context, const std::wstring& folder, IKluFolderSource** out);
  ~CKluFolderSource_Shell_Sync() override;

  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter* filter, int32_t sortMode) override;

 protected:
  HRESULT CreateChangePath(const wchar_t* path, IKluPath** out) override;

 private:
  CKluFolderSource_Shell_Sync(tagKdaContext* context, std::wstring folder);

  tagKdaContext* context_;
  std::wstring folder_;
};
