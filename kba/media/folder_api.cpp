// SPDX-License-Identifier: GPL-3.0-or-later
// The folder API's requests to the change journal.
#include "kba/change_journal.h"
#include "kba/folder_items.h"

void KdaFolderForceRescanFromPathW(void*, const wchar_t* path) {
  KluJournalNotifyValidateFileOrFolder(path, 0, nullptr);
}

void KdaFolderForceRescanFromPathEx(void*, const wchar_t* path, int branch) {
  if (branch) {
    KluJournalNotifyValidatePathBranch(path, 0, nullptr);
  } else {
    KluJournalNotifyValidateFileOrFolder(path, 0, nullptr);
  }
}
