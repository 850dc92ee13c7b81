// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's commands that change the shown file or its metadata: delete, copy, move,
// rename, the lossless turns on disk, the rating, the colour label and the metadata dialog. The
// file operations go through the application's single road for them; the list, the strip and
// the display follow only when an operation succeeded.
#include <cwchar>
#include <string>

#include "kba/kim_info.h"
#include "kba/media_events.h"
#include "kbadlgs/image_properties.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/photo_edits/file_transforms.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/viewer/slide_show_transition.h"
#include "klu/viewer/slide_show_wnd.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/com/unknown.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kRatingValue = 91;
constexpr uint32_t kLabelValue = 107;
constexpr uint32_t kGpsValue = 82;
// In bytes, since InfoItemDetails carries its size in bytes: 129 wide characters, terminator
// included, take 258. GetLabelText divides it back into characters for its buffer.
constexpr uint32_t kLabelBytes = 129 * sizeof(wchar_t);
constexpr UINT kRenameTitle = 31336;
constexpr UINT kCommitFailedText = 30767;
constexpr int kCommitFailedCaption = 100;
// The label commands: no label, then one per label of the application's table.
constexpr UINT kNoLabelCommand = 1924;
// Command 1927 therefore means entry 2 of the label table.
constexpr UINT kFirstLabelCommand = 1925;

// The double-zero-terminated list of one file.
std::wstring FileList(const std::wstring& path) { return path + L'\0'; }

// The folder part of a path, separator included; empty without one.
std::wstring FolderPart(const std::wstring& path) {
  // Keeping the separator makes the result usable as a prefix: "C:\Pics\" does not match a file in
  // "C:\Pics2".
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// Whether the item's rating and label can be written: the media layer tells it by the item's
// flags rather than per value.
bool MetadataWritable(IKdaItem* item) {
  uint32_t flags = 0;
  // Both the call and the flag have to agree; a failed query counts as not writable.
  return SUCCEEDED(item->TestFlags(KDA_ITEM_METADATA_WRITABLE, &flags)) && (flags & KDA_ITEM_METADATA_WRITABLE) != 0;
}

}  // namespace

// Reached from the default branch of DoAction. TRUE means that the action is known, not that the
// operation succeeded or that the user confirmed it.
BOOL CKluSlideShow::DoFileAction(unsigned action) {
  switch (action) {
    case kRecycle:
    case kDelete:
      DeleteCurrentFile(action == kDelete);
      return TRUE;
    case kCopyTo:
    case kMoveTo:
      CopyOrMoveCurrentFile(action == kMoveTo);
      return TRUE;
    case kRename:
      RenameCurrentFile();
      return TRUE;
    case kTurnFileLeft:
      TurnCurrentFile(kKluTransformRotateLeft);
      return TRUE;
    case kTurnFileRight:
      TurnCurrentFile(kKluTransformRotateRight);
      return TRUE;
    default:
      return FALSE;
  }
}

// Asks a freshly made item for the file path, which can differ from the path stored in the list.
// Any failure gives an empty string, which the callers take as nothing to do.
std::wstring CKluSlideShow::CurrentFilePath() {
  if (!current || !current->entry.path[0] || !current->entry.pathObject) return {};
  kp::ComPtr<IKdaItem> item;
  if (FAILED(current->entry.pathObject->CreateItem(mediaContext, item.Put(), 0, nullptr)) || !item) return {};
  wchar_t path[MAX_PATH] = {};
  if (FAILED(item->GetFilePath(path, MAX_PATH))) return {};
  return path;
}

// Needs a current entry. Moves to a neighbour while the old node is still linked, since Step finds
// its way from it, and removes the node afterwards. Removing photo 3 of 5 sets the count to 4,
// lowers the index to 2 and steps to 3, so the photo that followed is shown as 3 of 4. Removing
// the last one shows its predecessor, and removing a sole photo ends the show.
void CKluSlideShow::RemoveCurrentEntry() {
  ViewerImageNode* old = current;
  // Step changes currentIndex, but the strip has to be told the position the photo had before.
  const int oldPosition = currentIndex;
  // Lowered before Step, whose ShowCurrent updates the captions, so that they are filled with the
  // new count.
  --imageCount;
  if (ViewerImageList::NextOf(old)) {
    // The following image takes the same position.
    --currentIndex;
    Step(kNext);
  } else if (ViewerImageList::PreviousOf(old)) {
    Step(kPrevious);
  } else {
    EndShow();
  }
  // Remove hands the entry's contents out here, and with them the reference to the path object,
  // which this function then releases.
  ViewerImageEntry payload;
  imageList->Remove(old, &payload);
  if (payload.pathObject) payload.pathObject->Release();
  // After the sole photo has gone, the index drops from 1 to 0 along with the count.
  if (currentIndex > imageCount) currentIndex = imageCount;
  if (thumbStrip.m_hWnd) {
    ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kRemoveMessage, oldPosition - 1, 0);
  }
}

// Drops the other entries whose files disappeared together with the deleted one. Looks at paths
// beginning with the same folder, subfolders included, and leaves the current entry to
// RemoveCurrentEntry.
void CKluSlideShow::RemoveVanishedEntries(const std::wstring& deletedPath) {
  const std::wstring folder = FolderPart(deletedPath);
  if (folder.empty()) return;
  // While the count is raised, removed nodes stay linked, so the loop can still follow node->next
  // after a removal.
  ++imageList->locked;
  // Counts the surviving entries from zero, so it names the place in the strip once the earlier
  // removals are handled. With the fourth of five photos current and the second and third gone,
  // position 1 is posted twice and currentIndex falls from 4 to 2.
  int position = 0;
  for (ViewerImageNode* node = imageList->first; node; node = node->next) {
    if (node->flags & kViewerNodeRemoved) continue;
    const std::wstring path = node->entry.path;
    if (node == current || path.compare(0, folder.size(), folder) != 0 || FileExists(path.c_str())) {
      ++position;
      continue;
    }
    --imageCount;
    // Entries after the current photo do not shift its position.
    if (position < currentIndex - 1) --currentIndex;
    if (thumbStrip.m_hWnd) ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kRemoveMessage, position, 0);
    // Marked only while the list is locked; the compaction below frees the node.
    imageList->Remove(node, nullptr);
  }
  --imageList->locked;
  imageList->Compact();
}

void CKluSlideShow::DeleteCurrentFile(BOOL permanently) {
  // Taken before the operation, because afterwards the file is no longer there to be asked about.
  const std::wstring path = CurrentFilePath();
  if (path.empty()) return;
  const int type = permanently ? FileOperationDeletePermanently : FileOperationDelete;
  BOOL done;
  {
    PauseGuard guard(*this);
    done = RunFileOperation(m_hWnd, nullptr, FileList(path).c_str(), type, FALSE, FALSE);
  }
  // A cancelled or failed deletion leaves list, strip and display as they are.
  if (!done) return;
  ::SetFocus(m_hWnd);
  KdaCheckForEvents(0);
  // The vanished neighbours go first, so that the step away from the current photo does not land
  // on one of them and starts from a corrected index.
  RemoveVanishedEntries(path);
  RemoveCurrentEntry();
}

void CKluSlideShow::CopyOrMoveCurrentFile(BOOL move) {
  const std::wstring path = CurrentFilePath();
  if (path.empty()) return;
  BOOL done = FALSE;
  {
    PauseGuard guard(*this);
    CCopyMoveToDlg dialog(this, move ? 0 : 1, FolderPart(path).c_str());
    // The returns inside the block also end the guard, so a cancelled dialog leaves no pause
    // behind.
    if (dialog.DoModal() != IDOK) return;
    const std::wstring target = dialog.GetTargetFolder();
    if (!KluPrepareCopyMoveTarget(m_hWnd, target.c_str(), TRUE)) return;
    // Finished on return, so that a moved file leaves the list only once it has gone.
    done = RunFileOperationModal(m_hWnd, target.c_str(), FileList(path).c_str(),
                                 move ? FileOperationMove : FileOperationCopy, FALSE, FALSE);
  }
  // A copy leaves the original where it was, so the list changes after a move alone.
  if (!done || !move) return;
  KdaCheckForEvents(0);
  RemoveCurrentEntry();
}

void CKluSlideShow::RenameCurrentFile() {
  const std::wstring path = CurrentFilePath();
  if (path.empty() || !FileExists(path.c_str())) return;
  // Compared before the rename, while both paths still name the old file. The stored path is
  // replaced later just when it was the file's own path; an entry listed under another path keeps
  // it.
  const BOOL listedPath = kp::EqualsNoCase(path.c_str(), current->entry.path);
  kp::ComPtr<IKdaItem> item;
  if (FAILED(current->entry.pathObject->CreateItem(mediaContext, item.Put(), 0, nullptr)) || !item) return;
  std::wstring newPath;
  {
    PauseGuard guard(*this);
    CRenameDlg dialog(kRenameTitle, item.Get(), this);
    if (dialog.DoModal() != IDOK || !dialog.GetNewName() || !dialog.GetNewPath()) return;
    newPath = dialog.GetNewPath();
    // The entry stores its path in a fixed buffer, so a name that would not fit is refused before
    // the file is touched.
    if (newPath.size() >= MAX_PATH) return;
    if (!RunFileOperation(m_hWnd, newPath.c_str(), FileList(path).c_str(), FileOperationRename, FALSE, FALSE)) return;
  }
  ViewerImageEntry& entry = current->entry;
  if (listedPath) wcsncpy(entry.path, newPath.c_str(), MAX_PATH - 1);
  IKluPath* renamed = nullptr;
  // The old path object is released after a new one has been made; if that fails, the entry keeps
  // the old one and its reference. The new reference passes to the entry without a further AddRef.
  if (SUCCEEDED(KluCreateShellPathFromPath(newPath.c_str(), &renamed)) && renamed) {
    if (entry.pathObject) entry.pathObject->Release();
    entry.pathObject = renamed;
  }
  // Going to the same position requests the photo through its new path object and refreshes the
  // captions and the strip's selection.
  GoTo(currentIndex - 1, TRUE);
  if (thumbStrip.m_hWnd) {
    ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kRenamedMessage, currentIndex - 1,
                   reinterpret_cast<LPARAM>(current));
  }
}

// Unlike Turn, this rewrites the file. It applies to a displayed still image whose list entry has
// a path.
void CKluSlideShow::TurnCurrentFile(int code) {
  Entry* entry = DisplayedStillImage();
  if (!entry || !current || !current->entry.path[0]) return;
  if (!TransformFile(current->entry.path, code)) return;
  // The turn is now part of the file. An angle left over from Turn would be added to it, so it is
  // cleared before the entry is asked for its image again.
  current->entry.rotation = 0;
  entry->EnsureFullResolution(1, 1);
  if (thumbStrip.m_hWnd) {
    ::PostMessageW(thumbStrip.m_hWnd, CKluSlideShowThumbList::kChangedMessage, currentIndex - 1,
                   reinterpret_cast<LPARAM>(current));
  }
  if (transition) {
    transition->SkipNextEffect();
  } else {
    previewCtrl.InvalidateDisplayImage();
  }
}

BOOL CKluSlideShow::TransformFile(const wchar_t* path, int code) {
  if (!ConfirmChangeOriginal(this)) return FALSE;
  // The browser's questions over this window: read-only files, colour models, formats that
  // cannot be rewritten and failures; one file, so no progress window.
  CBrowserFileLoopPrompts loop(this, 0, 0);
  KluTransformPrompts prompts = KluBrowserTransformPrompts(loop, this);
  // With a single file there is no progress to report, so the step callback simply lets the work
  // continue.
  prompts.step = [] { return true; };
  const WaitCursor wait;
  // The list holds one file, so a result of 1 means that it was transformed; a skipped or failed
  // file gives FALSE.
  return KluTransformFiles({path}, code, KluCoordinatorTransformOptions(), prompts) == 1;
}

// ---- Rating and colour label ----

IKdaItem* CKluSlideShow::StillImageItem() {
  // The pointer is borrowed: the entry keeps the reference, and callers must not release it.
  Entry* entry = DisplayedStillImage();
  return entry ? entry->item.Get() : nullptr;
}

// Shared end of SetRating and SetLabel. A number travels inside details with a null value, a text
// through value. Setting and committing count as one step: if either fails, the pending change is
// discarded, so it does not linger in the item. The captions are refreshed both ways, since their
// templates can show the value.
BOOL CKluSlideShow::CommitDetail(IKdaItem* item, const void* value, InfoItemDetails* details) {
  if (FAILED(item->SetDetailValue(value, details)) || FAILED(item->CommitChanges())) {
    item->DiscardChanges();
    AppMessageBoxId(m_hWnd, kCommitFailedText, MB_OK | MB_ICONERROR, kCommitFailedCaption);
    UpdateCaptions();
    return FALSE;
  }
  UpdateCaptions();
  return TRUE;
}

// Without a still image the answer is 0 and read-only. Writability is decided before the value is
// read, so a photo without a rating can still be given one.
int CKluSlideShow::GetRating(BOOL* readOnly) {
  *readOnly = 1;
  IKdaItem* item = StillImageItem();
  if (!item) return 0;
  InfoItemDetails details{};
  details.id = kRatingValue;
  details.size = sizeof(int32_t);
  *readOnly = !MetadataWritable(item);
  if (item->GetDetailValue(nullptr, &details) != S_OK) return 0;
  return details.type == kInfoTypeInteger ? details.value.integer : 0;
}

BOOL CKluSlideShow::SetRating(int rating) {
  Entry* entry = GetCurrentEntry();
  // The range is checked before the viewer is told, so it hears of ratings from 0 to 5 alone.
  if (!entry || !entry->item || rating < 0 || rating > 5) return FALSE;
  if (viewer) viewer->OnRatingChanged(rating);
  InfoItemDetails details{};
  details.id = kRatingValue;
  details.size = sizeof(int32_t);
  details.type = kInfoTypeInteger;
  details.value.integer = rating;
  return CommitDetail(entry->item.Get(), nullptr, &details);
}

void CKluSlideShow::OnUpdateRating(CCmdUI* cmdUI, int rating) {
  BOOL readOnly = 1;
  const int itemRating = GetRating(&readOnly);
  // GetRating also answers 0 when no still image is shown; the extra test keeps the command for
  // rating 0 from being ticked then.
  cmdUI->SetCheck(StillImageItem() && itemRating == rating);
  cmdUI->Enable(!readOnly);
}

BOOL CKluSlideShow::OnUpdateRatingIndicator(int* rating) {
  BOOL readOnly = 1;
  *rating = GetRating(&readOnly);
  // The answer tells whether the rating can be changed; the rating itself goes out through the
  // pointer.
  return !readOnly;
}

BOOL CKluSlideShow::SetLabel(const wchar_t* name) {
  Entry* entry = GetCurrentEntry();
  if (!entry || !entry->item || !name) return FALSE;
  InfoItemDetails details{};
  details.id = kLabelValue;
  // Counted in bytes with the terminator: "Red" gives (3 + 1) * 2 = 8.
  details.size = static_cast<uint32_t>((wcslen(name) + 1) * sizeof(wchar_t));
  details.type = kInfoTypeText;
  return CommitDetail(entry->item.Get(), name, &details);
}

// The answer tells whether the label can be changed, not whether there is one; a photo without a
// label leaves the text empty and can still answer TRUE.
BOOL CKluSlideShow::GetLabelText(std::wstring* text) {
  text->clear();
  IKdaItem* item = StillImageItem();
  if (!item) return FALSE;
  wchar_t label[kLabelBytes / sizeof(wchar_t)] = {};
  InfoItemDetails details{};
  details.id = kLabelValue;
  details.size = kLabelBytes;
  if (item->GetDetailValue(label, &details) == S_OK && details.type == kInfoTypeText) *text = label;
  return MetadataWritable(item);
}

void CKluSlideShow::OnUpdateLabel(CCmdUI* cmdUI) {
  std::wstring label;
  const BOOL changeable = GetLabelText(&label);
  BOOL checked = FALSE;
  if (StillImageItem()) {
    if (cmdUI->m_nID == kNoLabelCommand) {
      // The command for no label is ticked when the shown image has none.
      checked = label.empty();
    } else {
      sLabelInfo table[kInfoMaxLabels] = {};
      int count = kInfoMaxLabels;
      // The unsigned difference wraps for a command below the first label; the cast turns it
      // negative and the range test rejects it before the table is indexed. Command 1927 gives 2.
      const int n = static_cast<int>(cmdUI->m_nID - kFirstLabelCommand);
      checked = n >= 0 && n < kInfoMaxLabels && KimInfoGetLabelInfo(&count, table) && table[n].name[0] &&
                !label.empty() && kp::EqualsNoCase(label.c_str(), table[n].name);
    }
  }
  cmdUI->Enable(changeable);
  cmdUI->SetCheck(checked);
}

void CKluSlideShow::OnUpdateShowGps(CCmdUI* cmdUI) {
  Entry* entry = GetCurrentEntry();
  InfoItemDetails details{};
  details.id = kGpsValue;
  // No buffer is passed, because only the presence of the value matters: it must be readable and
  // not flagged as unavailable.
  cmdUI->Enable(entry && entry->item && entry->item->GetDetailValue(nullptr, &details) == S_OK &&
                (details.flags & kInfoFlagNotAvailable) == 0);
}

void CKluSlideShow::ShowImageProperties() {
  Entry* entry = GetCurrentEntry();
  if (!entry || !entry->item) return;
  {
    // The remembered page opens; every page may be changed.
    constexpr int kRememberedPage = -1;
    const WaitCursor wait;
    IKdaItem* items[] = {entry->item.Get()};
    // Without a coordinator the dialog receives empty strings, not null pointers.
    const wchar_t* audioEditor = coordinator ? coordinator->GetAudioEditorPath() : L"";
    const wchar_t* keywords = coordinator ? coordinator->GetKeywordsDataFolder(true) : L"";
    const wchar_t* gpsLink = coordinator ? coordinator->strGPSLink.c_str() : L"";
    KbaDlgsImageProperties(m_hWnd, mediaContext, items, 1, audioEditor, keywords, gpsLink, kRememberedPage, FALSE);
  }
  // The dialog may have changed metadata that the captions show, so they are filled again however
  // it was closed.
  UpdateCaptions();
}
