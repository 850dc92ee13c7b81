// SPDX-License-Identifier: GPL-3.0-or-later
// The film strip's commands on one photo or on the selection: queueing develops, cancelling
// and reordering waiting ones, removing photos from the strip, and writing the clipboard's,
// the open photo's or the default settings into the photos; and its context menu.
#include <algorithm>
#include <filesystem>

#include "kdrk/develop/architect.h"
#include "kdrk/develop/photo_settings.h"
#include "kdrk/panels/raw_list_ctrl.h"
#include "kdrk/settings/develop_history.h"
#include "kdrk/settings/param_lib.h"
#include "kdrk/settings/temp_files.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

// A temporary settings file, removed when the command ends.
class TempSettingsFile {
 public:
  // Path() is empty if MakeTempFile failed. Paste and Spread therefore test it before they touch a
  // photo, and the destructor skips an empty path.
  TempSettingsFile() : path_(MakeTempFile(L"kdv", L".xml")) {}
  ~TempSettingsFile() {
    // The error_code overload of remove reports failure without throwing. An exception leaving a
    // destructor would end the program, and a leftover temporary file does not matter here.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(kp::WideToUtf8(path_), ignored);
  }
  // A copy would hold the same path, and the first of the two to be destroyed would remove the
  // file under the other.
  TempSettingsFile(const TempSettingsFile&) = delete;
  TempSettingsFile& operator=(const TempSettingsFile&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

}  // namespace

// A non-negative index gives that item, or an empty list past the end. A negative one gives the
// selection in ascending order: with items 1 and 3 of five selected the result is {1, 3}. The
// indices are valid only until items are added or deleted.
std::vector<int> CRawListCtrl::Targets(int index) const {
  if (index >= 0) return index < GetItemCount() ? std::vector<int>{index} : std::vector<int>{};
  std::vector<int> selected;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (IsItemSelected(i)) selected.push_back(i);
  }
  return selected;
}

// Info() is dereferenced without a test here and in DevelopFirst. That holds because Targets
// yields indices in range, for which Info() makes missing data.
bool CRawListCtrl::AnyWaiting(const std::vector<int>& targets) {
  return std::any_of(targets.begin(), targets.end(), [this](int i) { return Info(i)->Waiting(); });
}

// Call this after the photo's settings are loaded into the record. The preferences copied from
// params_ then replace those that came with the photo, and the source path is set last so that the
// copy cannot overwrite it.
void CRawListCtrl::ForPhoto(CParamLib& record, const wchar_t* path) const {
  record.CopyOutputPreferences(params_);
  record.ApplyOutputPreferences();
  record.SetString(kParamSrcPath, path, 0);
}

// The HasOwners() test stands for the whole command: Queue, Paste and Spread use the owner
// pointers without testing them again. Remove takes the raw index instead of Targets(), because it
// handles one photo and the selection differently.
void CRawListCtrl::OnMenuCommand(UINT command, int index) {
  if (!HasOwners()) return;
  switch (command) {
    case kStripDevelop: Queue(Targets(index)); break;
    case kStripDevelopAll: {
      std::vector<int> all(static_cast<size_t>(GetItemCount()));
      for (int i = 0; i < GetItemCount(); ++i) all[static_cast<size_t>(i)] = i;
      Queue(all);
      break;
    }
    case kStripCancelDevelop: Cancel(Targets(index)); break;
    case kStripDevelopFirst: DevelopFirst(Targets(index)); break;
    case kStripRemove: Remove(index); break;
    case kStripPasteSettings: Paste(Targets(index)); break;
    case kStripCopyCurrentSettings:
    case kStripResetToDefaults: Spread(command, Targets(index)); break;
    case kStripSelectAll:
      for (int i = 0; i < GetItemCount(); ++i) SetItemSelected(i, TRUE);
      RedrawWnd(this);
      break;
    default: break;
  }
}

// Each photo is developed with its own stored settings and the open photo's output choices.
void CRawListCtrl::Queue(const std::vector<int>& targets) {
  // The loop reads each photo's stored settings, so the open photo's current ones must be stored
  // first. Otherwise its job would run with the settings of the last save.
  owner_->SaveSettingsToPhoto();
  bool queued = false;
  {
    // The inner braces end the wait cursor before the queue is started.
    const WaitCursor wait;
    for (const int i : targets) {
      const std::wstring path = GetItemText(i);
      CParamLib record;
      // Defaults go in first, so the record has a value for whatever the photo's settings do not
      // supply. The result of LoadFromPhoto is not tested: a photo without settings of its own is
      // still queued.
      record.LoadDefaults(kAllGroups);
      record.LoadFromPhoto(path.c_str());
      ForPhoto(record, path.c_str());
      record.SetString(kParamForcedName, L"", 0);
      const int job = architect_->QueueDevelop(path.c_str(), nullptr, &record, 0);
      if (job < 0) continue;  // the photo keeps its marks
      SetJob(i, job);
      queued = true;
    }
  }
  if (!queued) return;
  RedrawWnd(this);
  // On a paused queue the jobs just stay waiting.
  if (!architect_->IsQueuePaused()) architect_->RunQueue(TRUE);
}

// Waiting() needs a job and no progress yet, so a photo at 1 percent is left alone. The test of
// architect_ matters for RemovePhoto, which can be called without owners. The caller does the
// repainting.
BOOL CRawListCtrl::CancelJob(int index) {
  RawListItemInfo* info = Info(index);
  if (!info || !info->Waiting() || !architect_) return FALSE;
  architect_->RemoveQueued(info->job);
  info->job = 0;
  return TRUE;
}

void CRawListCtrl::Cancel(const std::vector<int>& targets) {
  for (const int i : targets) CancelJob(i);
  RedrawWnd(this);
}

// The waiting jobs go to the head of the queue in list order: the last one first.
void CRawListCtrl::DevelopFirst(const std::vector<int>& targets) {
  // Each move puts a job at the very front, so the list is walked backwards. With items 1, 3 and 4
  // waiting, the moves are 4, 3, 1 and the queue then starts with 1, 3, 4.
  for (auto i = targets.rbegin(); i != targets.rend(); ++i) {
    const RawListItemInfo* info = Info(*i);
    if (info->Waiting()) architect_->MoveQueuedToFront(info->job);
  }
  RedrawWnd(this);
}

// A photo that develops already keeps its job; it only leaves the strip.
void CRawListCtrl::Remove(int index) {
  if (index >= 0) {
    RemovePhoto(index);
  } else {
    // Jobs are cancelled and data freed while the indices still hold; the items themselves go
    // afterwards in one call. CancelJob comes first because it needs the job number in the data.
    // SetItemData returns the old pointer and leaves null in the item.
    for (const int i : Targets(-1)) {
      CancelJob(i);
      delete static_cast<RawListItemInfo*>(SetItemData(i, nullptr));
    }
    DeleteSelectedItems(TRUE, FALSE);
  }
  const std::vector<int> selected = Targets(-1);
  // The first item still selected becomes current, otherwise the old position limited to the new
  // end. If position 4 was current and four items remain, item 3 is taken; an empty list gives -1.
  const int current = selected.empty() ? std::min(GetCurSel(), GetItemCount() - 1) : selected.front();
  SetCurrent(current, FALSE, FALSE, TRUE);
}

// The clipboard's groups replace those of each photo's stored settings; its other groups stay.
void CRawListCtrl::Paste(const std::vector<int>& targets) {
  // This first paste only finds out whether the clipboard can be used, before a temporary file is
  // made or a photo changed.
  CParamLib clipboard;
  if (!history_->PasteFromClipboard(clipboard)) return;
  const TempSettingsFile file;
  if (file.Path().empty()) return;
  const std::wstring open = owner_->OpenPhotoPath();
  bool open_among = false, written = false;
  for (const int i : targets) {
    const std::wstring path = GetItemText(i);
    CParamLib record;
    // The order of the layers decides the result: defaults, the photo's stored settings, the
    // clipboard's groups, then the output preferences. Each later step overrides what the earlier
    // ones set.
    record.LoadDefaults(kAllGroups);
    record.LoadFromPhoto(path.c_str());
    history_->PasteFromClipboard(record);
    ForPhoto(record, path.c_str());
    written = record.SaveToFile(file.Path().c_str(), kAllGroups);
    if (written) StoreSettingsInPhoto(path.c_str(), file.Path().c_str(), nullptr, 0);
    MarkChanged(i);
    open_among |= !open.empty() && kp::EqualsNoCase(path, open);
  }
  // The open photo's settings also live in params_. If that record kept the old values, the next
  // SaveSettingsToPhoto would write them back over the pasted ones. The change is prepared in a
  // copy and handed over in one SetBlock call.
  if (open_among) {
    CParamLib copy;
    copy.CopyFrom(*params_);
    history_->PasteFromClipboard(copy);
    ForPhoto(copy, open.c_str());
    params_->SetBlock(kParamWholeRecord, &copy, 1);
  }
  if (written) StartFade();
  RedrawWnd(this);
}

// The open photo's settings (copy) or the defaults with an empty history (reset) into each photo.
void CRawListCtrl::Spread(UINT command, const std::vector<int>& targets) {
  const TempSettingsFile file;
  if (file.Path().empty()) return;
  const bool reset = command == kStripResetToDefaults;
  // Unlike in Paste, one record serves all targets, since nothing of a photo's own settings is
  // kept. Only the source path changes from photo to photo.
  CParamLib record;
  if (reset) {
    record.LoadDefaults(kAllGroups);
  } else {
    record.CopyFrom(*params_);
  }
  // Matters for the reset: the defaults would otherwise replace the output choices too.
  record.CopyOutputPreferences(params_);
  record.ApplyOutputPreferences();
  const std::vector<BYTE> empty_history = CDevelopHistory::MakeEmptyBlob();
  const std::wstring open = owner_->OpenPhotoPath();
  bool open_among = false, written = false;
  for (const int i : targets) {
    const std::wstring path = GetItemText(i);
    record.SetString(kParamSrcPath, path.c_str(), 0);
    written = record.SaveToFile(file.Path().c_str(), kAllGroups);
    if (written) {
      StoreSettingsInPhoto(path.c_str(), file.Path().c_str(), reset ? empty_history.data() : nullptr,
                           reset ? static_cast<int>(empty_history.size()) : 0);
    }
    MarkChanged(i);
    open_among |= !open.empty() && kp::EqualsNoCase(path, open);
  }
  // Copying needs no such step, because the settings came from params_ and the open photo's record
  // already holds them.
  if (reset && open_among) owner_->ResetToDefaults();
  if (written) StartFade();
  RedrawWnd(this);
}

// With items 2 and 5 selected, a press on 5 gives -1 for both, and a press on 3 gives 3 alone,
// leaving the selection as it is.
int CRawListCtrl::MenuTarget(POINT point) const {
  const int hit = HitTest(point, FALSE);
  if (hit < 0) return -2;
  return IsItemSelected(hit) ? -1 : hit;
}

void CRawListCtrl::PrepareMenu(HMENU menu, int target) {
  // One waiting photo among the targets is enough to enable both entries; the commands pass over
  // those that do not wait.
  const UINT waiting = AnyWaiting(Targets(target)) ? MF_ENABLED : MF_GRAYED;
  EnableMenuItem(menu, kStripCancelDevelop, MF_BYCOMMAND | waiting);
  EnableMenuItem(menu, kStripDevelopFirst, MF_BYCOMMAND | waiting);
  EnableMenuItem(menu, kStripPasteSettings, MF_BYCOMMAND | (history_->IsClipboardEmpty() ? MF_GRAYED : MF_ENABLED));
}

void CRawListCtrl::OnContextMenu(POINT point) {
  if (!HasOwners()) return;
  const int target = MenuTarget(point);
  // The -2 must stop here, since Targets() takes any negative index for the selection.
  if (target == -2) return;
  const HMENU bar = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFilmStripMenu));
  if (!bar) return;
  // The popup belongs to the menu bar loaded above, so destroying the bar frees both.
  const HMENU menu = GetSubMenu(bar, 0);
  PrepareMenu(menu, target);
  // Hit testing works in client coordinates, but the popup wants screen coordinates.
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  // With TPM_RETURNCMD the choice comes back as the result, 0 when the menu was dismissed, and no
  // WM_COMMAND is sent for it.
  const UINT command = ExtTrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr,
                                         useScheme);
  DestroyMenu(bar);
  if (command) OnMenuCommand(command, target);
}

}  // namespace kdrk
