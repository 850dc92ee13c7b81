// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/folder_enumerator.h"

#include <cwchar>
#include <string>

#include "kba/archive.h"
#include "kba/folder_api.h"
#include "kba/folder_events.h"
#include "kba/media_events.h"
#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/shell/files/folder_object.h"
#include "klu/utils/wait_cursor.h"

namespace {

// The folder model's mode of a folder opened to step through the folder of one file.
constexpr int32_t kStepMode = 2;

HRESULT FolderEventCallback(void* enumerator, tagKdaContext*, int32_t event, KdaOperation*, void* data) {
  return static_cast<CFolderEnumerator*>(enumerator)->OnFolderEvent(event, data);
}

// The path of a folder's item; empty when it has none.
std::wstring ItemPath(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaItem> item;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(folder->GetItem(node, item.Put(), 0)) || FAILED(item->GetFilePath(path, MAX_PATH))) return {};
  return path;
}

}  // namespace

CFolderEnumerator::~CFolderEnumerator() { Close(); }

BOOL CFolderEnumerator::AcceptItem(IUnknown*, KDAITEM) { return TRUE; }

BOOL CFolderEnumerator::Open(tagKdaContext* context, const wchar_t* path, IUnknown* browserFolder,
                             uint32_t filterMask) {
  Close();
  if (!path || !*path) return FALSE;
  if (browserFolder) {
    folder = KdaFolderDuplicate(browserFolder, FALSE);
  } else {
    const std::wstring file = path;
    const size_t slash = file.find_last_of(L'/');
    const std::wstring location = slash == std::wstring::npos ? std::wstring(L".") : file.substr(0, slash + 1);
    folder = KdaFolderOpenFromPathW(context, location.c_str());
    if (const kp::ComPtr<IKdaFolder> items = FolderObject(folder)) items->SetEnumerationMode(kStepMode);
  }
  if (!folder) return FALSE;
  std::wcsncpy(currentPath, path, MAX_PATH - 1);
  Attach(context, filterMask);
  return TRUE;
}

void CFolderEnumerator::Attach(tagKdaContext* context, uint32_t filterMask) {
  KdaFolderSetFilter(folder, KdaFolderGetFilter(folder) & filterMask);
  notify = KdaNotifyCreateFromCallback(context, FolderEventCallback, this);
  if (notify) KdaFolderAdvise(folder, notify);
  KdaFolderSetChangeScanning(folder, 0);
  rescan = hasPrevious = hasNext = TRUE;
}

void CFolderEnumerator::Close() {
  if (folder) {
    KdaFolderAdvise(folder, nullptr);
    KdaFolderClose(folder);
    folder = nullptr;
    currentItem = nullptr;
    rescan = TRUE;
  }
  if (notify) {
    KdaNotifyClose(notify);
    notify = nullptr;
  }
  currentPath[0] = 0;
  hasPrevious = hasNext = FALSE;
}

BOOL CFolderEnumerator::HasPrevious() {
  if (!folder || !hasPrevious) return FALSE;
  return rescan || KdaFolderGetPrevItem(folder, currentItem) != nullptr;
}

BOOL CFolderEnumerator::HasNext() {
  if (!folder || !hasNext) return FALSE;
  return rescan || KdaFolderGetNextItem(folder, currentItem) != nullptr;
}

void CFolderEnumerator::SetCurrentPath(const wchar_t* path) {
  if (!folder || !path || !*path) return;
  std::wcsncpy(currentPath, path, MAX_PATH - 1);
  currentPath[MAX_PATH - 1] = 0;
  if (!rescan) Locate(false);
}

BOOL CFolderEnumerator::GetCurrentPath(wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return FALSE;
  std::wstring path = currentPath;
  if (currentItem) {
    if (const kp::ComPtr<IKdaFolder> object = FolderObject(folder)) {
      if (const std::wstring known = ItemPath(object.Get(), currentItem); !known.empty()) path = known;
    }
  }
  std::wcsncpy(buffer, path.c_str(), static_cast<size_t>(size) - 1);
  buffer[size - 1] = 0;
  return buffer[0] != 0;
}

void CFolderEnumerator::EnsureScanned() {
  if (!folder || !rescan) return;
  rescan = FALSE;
  const WaitCursor wait;
  KdaFolderSetChangeScanning(folder, 1);
  Locate(true);
}

void CFolderEnumerator::Locate(bool refresh) {
  currentItem = nullptr;
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  if (!object) return;
  if (refresh) {
    object->Refresh();
    object->CheckForEvents();
  }
  for (KDAITEM node = KdaFolderGetNextItem(folder, nullptr); node; node = KdaFolderGetNextItem(folder, node)) {
    if (ItemPath(object.Get(), node) == currentPath) {
      currentItem = node;
      hasPrevious = hasNext = TRUE;
      return;
    }
  }
}

BOOL CFolderEnumerator::StepTo(Step step) {
  EnsureScanned();
  const kp::ComPtr<IKdaFolder> object = FolderObject(folder);
  if (!object) return FALSE;
  const bool forwards = step == Step::kFirst || step == Step::kNext;
  const auto after = [&](KDAITEM node) {
    return forwards ? KdaFolderGetNextItem(folder, node) : KdaFolderGetPrevItem(folder, node);
  };
  const bool fromEnd = step == Step::kFirst || step == Step::kLast;
  for (KDAITEM candidate = after(fromEnd ? nullptr : currentItem); candidate; candidate = after(candidate)) {
    if (!AcceptItem(folder, candidate)) continue;
    kp::ComPtr<IKdaItem> item;
    if (FAILED(object->GetItem(candidate, item.Put(), 0))) return FALSE;
    wchar_t path[MAX_PATH] = {};
    if (FAILED(item->GetFilePath(path, MAX_PATH)) || !path[0]) continue;
    BOOL stop = FALSE;
    if (OpenFile(path, &stop)) {
      currentItem = candidate;
      std::wcsncpy(currentPath, path, MAX_PATH - 1);
      hasPrevious = step != Step::kFirst;
      hasNext = step != Step::kLast;
      return TRUE;
    }
    if (stop) return FALSE;
  }
  (forwards ? hasNext : hasPrevious) = FALSE;
  return FALSE;
}

BOOL CFolderEnumerator::First() { return StepTo(Step::kFirst); }
BOOL CFolderEnumerator::Last() { return StepTo(Step::kLast); }
BOOL CFolderEnumerator::Next() { return StepTo(Step::kNext); }
BOOL CFolderEnumerator::Previous() { return StepTo(Step::kPrevious); }

HRESULT CFolderEnumerator::OnFolderEvent(int32_t event, void* data) {
  const auto* change = static_cast<const KdaFolderItemChange*>(data);
  switch (event) {
    case KDA_FOLDER_ITEM_ADDED:
      if (change && (change->flags & KDA_ITEM_CHANGE_RENAME) && !currentItem) currentItem = change->item;
      break;
    case KDA_FOLDER_ITEM_REMOVED:
      if (change && change->item == currentItem) currentItem = nullptr;
      break;
    case KDA_FOLDER_CONTENT_CHANGED:
      hasPrevious = hasNext = TRUE;
      break;
    case KDA_EVENT_ARCHIVE_MEDIUM_WANTED:
      // An archived medium of the folder is away: the user is asked for it.
      RequestMedium(GetOwnerWindow(), static_cast<IKdaMountMedium*>(data));
      break;
    default:
      break;
  }
  return S_OK;
}
