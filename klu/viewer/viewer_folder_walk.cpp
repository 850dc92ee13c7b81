// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_folder_walk.h"

#include <optional>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/shell/files/folder_object.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"

namespace {

// The flags that ask a folder for an item object.
constexpr uint32_t kItemAccess = 5;
// How long a walk runs before its progress window shows.
constexpr uint32_t kProgressDelayMs = 1000;
// The filter flag that lists sub-folders as items.
constexpr uint32_t kSubfoldersListed = 0x1;

// Whether the settings leave an image of this type out; unknown types are
// always left out.
bool Skipped(const SlideShowSettings& settings, int32_t imageType) {
  // Types 3 and 4 share one setting. A type outside 1 to 6 is left out whatever the settings say,
  // so a new type needs a case here before it can be listed.
  switch (imageType) {
    case 1:
      return settings.SkipBitmap;
    case 2:
      return settings.SkipVector;
    case 3:
    case 4:
      return settings.SkipAGifFlic;
    case 5:
      return settings.SkipAudio;
    case 6:
      return settings.SkipVideo;
    default:
      return true;
  }
}

}  // namespace

// The order matters: notifications are detached first, then the rescan is requested, and only then
// are events processed, generally and on the folder object, so that the enumeration that follows
// finds the listing.
void SettleFolder(IUnknown* folder) {
  KdaFolderAdvise(folder, nullptr);
  KdaFolderForceRescan(folder);
  KdaCheckForEvents(0);
  if (const kp::ComPtr<IKdaFolder> object = FolderObject(folder)) object->CheckForEvents();
}

// Resets the state of the previous walk, including a cancellation and the set of visited folders,
// so one object can be used for several walks in turn.
int CViewerFolderWalk::CollectFolder(IUnknown* folder, SlideShowSettings* settings, ViewerImageList* list,
                                     KDAITEM startNode) {
  listingCancelled = FALSE;
  listedCount = 0;
  listingStartTick = GetTickCount();
  walked_.clear();
  if (!folder) return 0;
  int result = 0;
  const uint32_t filter = KdaFolderGetFilter(folder);
  // Sub-folders appear as nodes only when the filter lists them. The filter is widened on a
  // duplicate, which leaves the caller's folder unchanged; the start node came with the caller's
  // folder and is not used with the duplicate. If no duplicate can be made, the result stays 0.
  if (settings->Type == kViewerListWithSubfolders && !(filter & kSubfoldersListed)) {
    IUnknown* duplicate = KdaFolderDuplicate(folder, 1);
    if (duplicate) {
      KdaFolderSetFilter(duplicate, filter | kSubfoldersListed);
      SettleFolder(duplicate);
      result = EnumerateFolder(duplicate, settings, list, nullptr);
      KdaFolderClose(duplicate);
    }
  } else {
    result = EnumerateFolder(folder, settings, list, startNode);
  }
  if (!result) list->RemoveAll();
  return result;
}

// Records the folder on its first visit. The insertion fails for a folder already in the set, and
// a path whose identity cannot be found is refused as well, since a loop through it could not be
// noticed.
bool CViewerFolderWalk::Enter(IKdaFolder* folder) {
  kp::ComPtr<IKdaItem> own;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(folder->GetItem(nullptr, own.Put(), kItemAccess)) || FAILED(own->GetFilePath(path, MAX_PATH)) ||
      path[0] == L'\0') {
    return true;  // not a file-system folder (a catalogue query): nothing can lead back to it
  }
  const std::optional<FolderIdentity> identity = FolderIdentityOf(path);
  return identity && walked_.insert(*identity).second;
}

int CViewerFolderWalk::EnumerateFolder(IUnknown* folder, SlideShowSettings* settings, ViewerImageList* list,
                                       KDAITEM startNode) {
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  kp::ComPtr<IKdaFolderEnum> nodes;
  // A folder that cannot be enumerated, or that Enter refuses, returns 1: it adds nothing, but the
  // walk of its parent goes on. 0 is kept for cancellation.
  if (!object || FAILED(object->EnumItems(KDA_LIST_ITEMS, TRUE, nodes.Put())) || !nodes) return 1;
  if (!Enter(object.Get())) return 1;
  KDAITEM node = nullptr;
  while (nodes->HasMore()) {
    if (nodes->Next(&node) != S_OK || !node) break;
    if (listingCancelled) return 0;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000300 it is 1024 ms, which is past the delay. Setting the start tick to 0 afterwards
    // keeps the window from being shown again.
    if (listingStartTick && GetTickCount() - listingStartTick > kProgressDelayMs) {
      listingStartTick = 0;
      if (progressWindow) ShowWindow(progressWindow, SW_SHOW);
      ServeProgress();
    }
    // A 0 from a nested walk is passed up through each level, so one cancellation ends the whole
    // recursion.
    if (!VisitNode(folder, object.Get(), node, settings, list, startNode)) return 0;
    // Messages are served after each node, so a Cancel click is seen by the check at the top of
    // the next round.
    ServeProgress();
  }
  return 1;
}

int CViewerFolderWalk::VisitNode(IUnknown* folder, IKdaFolder* object, KDAITEM node, SlideShowSettings* settings,
                                 ViewerImageList* list, KDAITEM startNode) {
  kp::ComPtr<IKdaItem> item;
  int32_t kind = 0;
  if (FAILED(object->GetItem(node, item.Put(), kItemAccess)) || !item || FAILED(item->GetKind(&kind))) return 1;
  if (kind == KDA_KIND_FOLDER && settings->Type == kViewerListWithSubfolders) {
    uint32_t flags = 0;
    item->TestFlags(KDA_ITEM_LINK, &flags);
    // Items flagged as links are not followed. The flags start at 0, so an item whose flags cannot
    // be read is walked as an ordinary folder, where Enter still stops a repeat.
    return (flags & KDA_ITEM_LINK) ? 1 : WalkSubfolder(folder, node, settings, list);
  }
  if (kind == KDA_KIND_FILE && (settings->Type != kViewerListSelected || object->IsItemSelected(node) == S_OK)) {
    ListFile(object, node, item.Get(), settings, list, startNode);
  }
  return 1;
}

void CViewerFolderWalk::ServeProgress() {
  if (progressWindow && IsWindow(progressWindow)) PumpMessages(progressWindow, 0, 0);
}

// The opened folder is closed whether its walk finished or was cancelled. One that cannot be
// opened is passed over.
int CViewerFolderWalk::WalkSubfolder(IUnknown* folder, KDAITEM node, SlideShowSettings* settings,
                                     ViewerImageList* list) {
  IUnknown* sub = KdaFolderOpenFromItem(folder, node, FALSE);
  if (!sub) return 1;
  SettleFolder(sub);
  const int result = EnumerateFolder(sub, settings, list, nullptr);
  KdaFolderClose(sub);
  return result;
}

void CViewerFolderWalk::ListFile(IKdaFolder* folder, KDAITEM node, IKdaItem* item, SlideShowSettings* settings,
                                 ViewerImageList* list, KDAITEM startNode) {
  int32_t imageType = 0;
  if (FAILED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) || Skipped(*settings, imageType)) {
    return;
  }
  // Only the first match sets the index, as it must still be negative. It is the position in the
  // list, not in the folder: if the folder's files are A, B, C, the type of A is skipped and C is
  // the start node, B has been counted and StartIndex becomes 1.
  if (settings->Type == kViewerListAllFiles && settings->StartIndex < 0 &&
      (startNode ? node == startNode : folder->IsItemSelected(node) == S_OK)) {
    settings->StartIndex = listedCount;
  }
  ViewerImageEntry entry;
  if (FAILED(folder->GetItemPath(node, &entry.pathObject)) || !entry.pathObject) return;
  // An item without a file path is still listed, through its path object, and gets an empty path.
  if (item->GetFilePath(entry.path, MAX_PATH) != S_OK) entry.path[0] = L'\0';
  list->Append(entry);
  ++listedCount;
}
