// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/item_rename.h"

#include <cwchar>
#include <string>

#include "kba/media_worker.h"
#include "klu/browser/fileops/web_site_names.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"

namespace {

constexpr size_t kNameChars = MAX_PATH;
constexpr uint32_t kItemWithState = 5;

// The item's current name: the text after the last separator of its file path, or, for an item
// without a file of its own, its shown name. Empty when it cannot be read.
std::wstring CurrentName(IKdaItem* item, std::wstring* folder) {
  wchar_t path[kNameChars] = {};
  if (SUCCEEDED(item->GetFilePath(path, kNameChars)) && path[0]) {
    const std::wstring text = path;
    const size_t slash = text.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    *folder = text.substr(0, slash);
    return text.substr(slash + 1);
  }
  wchar_t shown[kNameChars] = {};
  if (FAILED(item->GetDisplayName(shown, kNameChars))) return {};
  return shown;
}

// The coordinator hears the rename as a batch operation and the media worker lets go of the
// file while it changes its name.
class RenameScope {
 public:
  RenameScope() {
    if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->NotifyBatchOperation(true);
    KdaThreadPause(TRUE, FALSE);
  }
  ~RenameScope() {
    KdaThreadPause(FALSE, FALSE);
    if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->NotifyBatchOperation(false);
  }
  RenameScope(const RenameScope&) = delete;
  RenameScope& operator=(const RenameScope&) = delete;
};

void CopyOut(const std::wstring& name, wchar_t* used, size_t size) {
  if (!used || !size) return;
  const size_t count = std::min(name.size(), size - 1);
  name.copy(used, count);
  used[count] = L'\0';
}

}  // namespace

BOOL RenameItem(IKdaFolder* folder, KDAITEM node, const wchar_t* newName, BOOL* failed, wchar_t* used, size_t size,
                HWND owner) {
  if (failed) *failed = FALSE;
  if (used && size) used[0] = L'\0';
  if (!folder || !node || !newName || !newName[0]) return FALSE;
  std::wstring name(newName, wcsnlen(newName, kNameChars - 1));
  kp::ComPtr<IKdaItem> item;
  if (FAILED(folder->GetItem(node, item.Put(), kItemWithState)) || !item) return FALSE;
  std::wstring parent;
  const std::wstring current = CurrentName(item.Get(), &parent);
  if (current.empty() || name == current) return FALSE;
  if (!ChooseWebSiteName(owner, parent, &name)) return FALSE;
  if (!IsAcceptableItemName(name)) {
    if (failed) *failed = TRUE;
    return FALSE;
  }
  bool renamed = false;
  {
    RenameScope scope;
    renamed = item->Rename(name.c_str(), FALSE) == S_OK;
    item.Reset();
    if (renamed) folder->Refresh();
  }
  if (failed) *failed = renamed ? FALSE : TRUE;
  CopyOut(name, used, size);
  return renamed ? TRUE : FALSE;
}
