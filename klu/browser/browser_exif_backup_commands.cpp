// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's EXIF backup commands over the selected photos: back up their metadata beside
// them, restore every block or a choice of blocks, and delete the backups. Each failing file is
// asked about with abort, retry or ignore; a photo gone since it was listed is passed over.
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/exif_backup/exif_backup_files.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

constexpr UINT kBackUpCommand = 10035, kDeleteCommand = 10038, kRestoreAllCommand = 10039,
               kRestoreChoiceCommand = 10040;
constexpr UINT kBackUpQuestion = 30451, kBackUpCaption = 30452, kDeleteQuestion = 30453, kDeleteCaption = 30454,
               kRestoreQuestion = 30463, kRestoreChoiceHeading = 30464, kRestoreCaption = 30465;
// The metadata-presence flags of items: a photo without any has nothing to back up.
constexpr uint32_t kMetadataFlags = 0x3C00;

// Any failed attribute query counts as absent, so a path that cannot be reached is treated like a
// deleted one. A folder of that name counts as existing.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Keeps the order of the photos and leaves out those without a backup; the result may be empty.
std::vector<std::wstring> WithBackup(const std::vector<std::wstring>& photos) {
  std::vector<std::wstring> kept;
  for (const std::wstring& photo : photos) {
    if (HasExifBackup(photo)) kept.push_back(photo);
  }
  return kept;
}

}  // namespace

// FALSE means only that the id belongs to another handler. A declined question, a missing
// selection or no open folder still returns TRUE, because the command has been dealt with.
BOOL CKluBrowser::OnExifBackupCommand(UINT id) {
  if (id != kBackUpCommand && id != kDeleteCommand && id != kRestoreAllCommand && id != kRestoreChoiceCommand) {
    return FALSE;
  }
  if (!m_folder.HasFolder()) return TRUE;
  const auto ask = [this](UINT question, UINT caption) {
    return AppMessageBoxId(m_hWnd, question, MB_YESNO | MB_ICONQUESTION, static_cast<int>(caption)) == IDYES;
  };
  const bool selected = FolderHasSelection(m_folder.GetFolder());
  ItemPathCriteria criteria;
  // Shared by all four commands; only the backup narrows it further, by metadata flags.
  criteria.needSelection = criteria.images = criteria.targetPaths = true;
  std::vector<std::wstring> photos;
  switch (id) {
    case kBackUpCommand: {
      if (!selected || !ask(kBackUpQuestion, kBackUpCaption)) return TRUE;
      criteria.anyOfFlags = kMetadataFlags;
      // With false, archived items are not copied to disk before their paths are collected. The
      // returned bits tell the loop whether shortcuts were among the items.
      const uint32_t collected = CollectItemPaths(photos, false, criteria);
      CQuietFileLoopPrompts prompts(this, 0, kBackUpCaption);
      // The callback's false is what leads to the question about a file. A photo that has vanished
      // therefore answers true, as if done.
      RunPerFileLoop(photos, {.shortcuts = (collected & kCollectedShortcuts) != 0, .askOnFailure = true}, prompts,
                     [](const std::wstring& photo) { return !Exists(photo) || BackUpExif(photo); });
      return TRUE;
    }
    case kRestoreAllCommand: {
      if (!selected || !ask(kRestoreQuestion, kRestoreCaption)) return TRUE;
      // Created after the question is answered, so the wait cursor covers the collecting and the
      // whole loop but not the message box.
      const WaitCursor wait;
      const uint32_t collected = CollectItemPaths(photos, false, criteria);
      CBrowserFileLoopPrompts prompts(this, kRestoreCaption, kRestoreCaption);
      RunPerFileLoop(photos, {.shortcuts = (collected & kCollectedShortcuts) != 0, .askOnFailure = true}, prompts,
                     [](const std::wstring& photo) {
                       // The order matters: RestoreExif runs only for a photo that is still there
                       // and has a backup; the other photos count as done.
                       return !Exists(photo) || !HasExifBackup(photo) || RestoreExif(photo, true);
                     });
      return TRUE;
    }
    case kRestoreChoiceCommand: {
      if (!selected) return TRUE;
      const WaitCursor wait;
      const uint32_t collected = CollectItemPaths(photos, false, criteria);
      CQuietFileLoopPrompts prompts(this, 0, kRestoreChoiceHeading);
      IKdaFolder* const folder = m_folder.GetFolder();
      RunPerFileLoop(WithBackup(photos), {.shortcuts = (collected & kCollectedShortcuts) != 0, .askOnFailure = true},
                     prompts, [folder](const std::wstring& photo) {
                       // WithBackup has already filtered the list, but a backup can disappear
                       // before its photo's turn comes.
                       if (!HasExifBackup(photo)) return true;
                       // Scanning is off only while this photo is written. The result is kept in a
                       // variable so that scanning is switched on again after a failure too; a
                       // return in between would leave it off.
                       folder->SetChangeScanning(0);
                       const bool restored = RestoreExif(photo, false);
                       folder->SetChangeScanning(1);
                       return restored;
                     });
      return TRUE;
    }
    // The check at the top lets four ids through and three have their own case, so only the delete
    // command arrives here.
    default: {
      if (!ask(kDeleteQuestion, kDeleteCaption)) return TRUE;
      const WaitCursor wait;
      const uint32_t collected = CollectItemPaths(photos, false, criteria);
      CQuietFileLoopPrompts prompts(this, 0, kDeleteCaption);
      // The question after a failure names the backup file.
      std::vector<std::wstring> backups;
      // The loop below gets backup names instead of photo paths, so the photos themselves never
      // reach DeleteFileW. A photo whose backup name cannot be formed is left out.
      for (const std::wstring& photo : WithBackup(photos)) {
        std::wstring backup;
        if (ExifBackupName(photo, backup)) backups.push_back(backup);
      }
      RunPerFileLoop(backups, {.shortcuts = (collected & kCollectedShortcuts) != 0, .askOnFailure = true}, prompts,
                     [](const std::wstring& backup) {
                       if (!Exists(backup)) return true;
                       // DeleteFileW refuses a read-only file, so the attributes are reset first.
                       // The result is not checked, since the deletion itself shows whether it
                       // worked.
                       SetFileAttributesW(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
                       if (!DeleteFileW(backup.c_str())) return false;
                       // Reached only once the file is gone, so the journal hears of no removal
                       // that failed.
                       KluJournalNotifyRemoveFileOrFolder(backup.c_str(), 0, nullptr);
                       return true;
                     });
      return TRUE;
    }
  }
}
