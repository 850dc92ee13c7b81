// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/shell_change_reports.h"

#include "kba/change_journal.h"
#include "platform/shell/change_notify.h"

void KluJournalPostShellChange(LONG event, const wchar_t* path, const wchar_t* second_path) {
  if (!path || !*path) return;
  switch (event) {
    case SHCNE_CREATE:
    case SHCNE_MKDIR:
    case SHCNE_UPDATEITEM:
    case SHCNE_ATTRIBUTES:
      KluJournalNotifyChangeOrAddFileOrFolder(path, 0, nullptr);
      return;
    case SHCNE_UPDATEDIR:
      KluJournalNotifyValidateFileOrFolder(path, 0, nullptr);
      return;
    case SHCNE_MEDIAINSERTED:
    case SHCNE_DRIVEADD:
      KluJournalNotifyValidatePathBranch(path, 0, nullptr);
      return;
    case SHCNE_DELETE:
    case SHCNE_RMDIR:
    case SHCNE_MEDIAREMOVED:
    case SHCNE_DRIVEREMOVED:
      KluJournalNotifyRemoveFileOrFolder(path, 0, nullptr);
      return;
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER:
      if (second_path && *second_path) KluJournalNotifyRenameFileOrFolder(path, second_path, nullptr);
      return;
    default:
      return;
  }
}
