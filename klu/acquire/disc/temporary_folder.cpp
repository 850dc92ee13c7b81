// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/disc/temporary_folder.h"

#include <cstdlib>

#include "klu/publish/html/publish_file_utils.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

CTemporaryFolder::CTemporaryFolder(const wchar_t* prefix) {
  wchar_t folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  if (length == 0 || length >= MAX_PATH) return;
  std::string pattern = kp::WideToUtf8(folder);
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += kp::WideToUtf8(prefix) + "XXXXXX";
  // mkdtemp makes the folder itself, for this process's user only: no name that another
  // program could have made first, and no fixed fallback name.
  if (mkdtemp(pattern.data())) path_ = kp::Utf8ToWide(pattern);
}

CTemporaryFolder::~CTemporaryFolder() {
  if (IsMade()) DeleteFolderTree(path_);
}
