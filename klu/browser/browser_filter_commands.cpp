// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's batch filter commands: each hands the photos it works on (the selection, else
// every photo of the folder) to the filter dialog, opened on its filter's page; the multi-filter
// command opens the dialog without a chosen filter, and the filter presets run a stored chain
// through the small filter dialog, which may hand over to the full one.
#include <algorithm>
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/strings.h"
#include "klu/browser/archive/browser_materialize.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/filters/filter_dialog.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/small_filter_dialog.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/presets/preset_list.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxdlg.h"

namespace {

// The filter commands whose page the filter registry gives, by the command's own number.
constexpr UINT kFilterCommands[] = {
    10020, 10058, 10368, 10370, 10374, 10375, 10377, 10379, 10380, 10381, 10382, 10384, 10389, 10392, 10395,
    10396, 10397, 10398, 10399, 10401, 10402, 10403, 10404, 10406, 10407, 10408, 10410, 10411, 10414, 10417,
    10418, 10421, 10422, 10425, 10435, 10442, 10443, 10444, 10445, 10446, 10469, 10470, 10471, 10468, 10388,
    10376, 10385, 10405, 10400};
// The rename filter, which may take any file; the filter dialog without a chosen filter.
constexpr UINT kRenameCommand = 10058;
constexpr UINT kMultiFilterCommand = 10413;
// The small dialog runs the preset its key names.
constexpr int kSmallDialogPage = -1;
constexpr wchar_t kFilterDialogKey[] = L"Dialogs\\Filter2";
constexpr UINT kLastUsedText = 31107;
constexpr size_t kPathLength = 4096;

// The files a filter command hands over, each path with the name the browser shows for it.
struct FilterFiles {
  std::vector<std::wstring> paths, names;
};

// An item is handed over when it lies in the file system and, unless any file will do, is a
// raster image. A folder is no file for a filter to load, even when any file will do.
bool IsTaken(IKdaItem* item, bool allFiles) {
  uint32_t flags = 0;
  if (FAILED(item->TestFlags(KDA_ITEM_ANSWERS_FLAGS, &flags)) || !(flags & KDA_ITEM_ANSWERS_FLAGS)) return false;
  if (allFiles) {
    int32_t kind = 0;
    return SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FILE;
  }
  int32_t type = 0, width = 0, height = 0, bits = 0;
  uint32_t previewFlags = 0;
  return SUCCEEDED(item->GetImageInfo(&type, &width, &height, &bits, &previewFlags)) && type == 1;
}

FilterFiles CollectFilterFiles(IKdaFolder* folder, bool selected, bool allFiles) {
  FilterFiles files;
  ForEachItemOf(folder, selected, [&](IKdaItem* item) {
    if (!IsTaken(item, allFiles)) return;
    wchar_t path[kPathLength] = {};
    if (item->GetFilePath(path, kPathLength) != S_OK || path[0] == L'\0') return;
    wchar_t name[kPathLength] = {};
    const bool named = SUCCEEDED(item->GetDisplayName(name, kPathLength)) && name[0] != L'\0';
    files.paths.push_back(path);
    files.names.push_back(named ? name : path);
  });
  return files;
}

// A side file chosen together with its main file (a photo's voice note or XMP file) goes once,
// as its main file: its own entry leaves both lists.
void DropChosenSideFiles(FilterFiles& files) {
  std::vector<bool> dropped(files.paths.size(), false);
  for (const std::wstring& path : files.paths) {
    if (path.empty() || KIMGetFormatFileNDAW(path.c_str()) == 0) continue;
    wchar_t side[kPathLength];
    for (int index = 0;;) {
      side[0] = L'\0';
      const int next = KimGetSupportFileName(index, path.c_str(), side, static_cast<int>(kPathLength));
      if (side[0] != L'\0' && FileExists(side)) {
        const auto found = std::find(files.paths.begin(), files.paths.end(), std::wstring(side));
        if (found != files.paths.end()) dropped[static_cast<size_t>(found - files.paths.begin())] = true;
      }
      if (next == 0) break;
      index = next;
    }
  }
  FilterFiles kept;
  for (size_t i = 0; i < files.paths.size(); ++i) {
    if (dropped[i]) continue;
    kept.paths.push_back(files.paths[i]);
    kept.names.push_back(files.names[i]);
  }
  files = std::move(kept);
}

std::vector<const wchar_t*> Texts(const std::vector<std::wstring>& texts) {
  std::vector<const wchar_t*> pointers;
  for (const std::wstring& text : texts) pointers.push_back(text.c_str());
  return pointers;
}

void OpenFilterDialog(CWnd* owner, int pageId, const wchar_t* presetKey, const FilterFiles& files) {
  const std::vector<const wchar_t*> paths = Texts(files.paths), names = Texts(files.names);
  CFilterDialog2 dialog(owner, pageId);
  if (presetKey != nullptr && presetKey[0] != L'\0') dialog.SetSettingsSubkey(presetKey);
  dialog.AddFiles(paths.data(), names.data(), static_cast<int>(paths.size()));
  dialog.DoModal();
}

// The filter command's page in the filter registry; 0 when no row carries the command.
int FilterPageOfCommand(UINT command) {
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry != nullptr && entry->commandId == command) return static_cast<int>(entry->pageId);
  }
  return 0;
}

}  // namespace

void CKluBrowser::RunFilterOnFiles(int pageId, const wchar_t* presetKey, const wchar_t* presetName, BOOL allFiles) {
  if (!m_folder.HasFolder()) return;
  ShownFolder shown{m_folder.GetPath(), m_folder.GetFolder()};
  const bool selected = FolderHasSelection(shown.folder);
  if (!ArchivedItemsMaterializer(*this)(selected, shown) || shown.folder == nullptr) return;
  FilterFiles files = CollectFilterFiles(shown.folder, FolderHasSelection(shown.folder), allFiles != FALSE);
  if (allFiles) DropChosenSideFiles(files);
  if (files.paths.empty()) return;
  const WaitCursor wait;
  if (pageId >= 0) return OpenFilterDialog(this, pageId, nullptr, files);
  const std::vector<const wchar_t*> paths = Texts(files.paths), names = Texts(files.names);
  CSmallFilterDialog2 small(this, presetKey, presetName, FALSE);
  small.AddFiles(paths.data(), names.data(), static_cast<int>(paths.size()));
  small.DoModal();
  if (small.SwitchToFull()) OpenFilterDialog(this, 0, presetKey, files);
}

void CKluBrowser::RunFilterPreset(UINT command) {
  std::wstring key = L"LastUsed", name;
  if (command == ID_FILTER_PRESET_LAST_USED) {
    Kba::LoadStringExW(AfxGetResourceHandle(), kLastUsedText, name);
  } else {
    const StoredPreset preset = LoadPresetEntry(kFilterDialogKey, static_cast<int>(command - ID_FILTER_PRESET_FIRST));
    key = preset.keyName;
    name = preset.name;
  }
  RunFilterOnFiles(kSmallDialogPage, key.c_str(), name.c_str(), FALSE);
}

BOOL CKluBrowser::OnFilterCommand(UINT id) {
  if (id == kMultiFilterCommand) {
    RunFilterOnFiles(0, nullptr, nullptr, FALSE);
    return TRUE;
  }
  if (id >= ID_FILTER_PRESET_LAST_USED && id <= ID_FILTER_PRESET_LAST_USED + kMaxFilterPresetItems) {
    RunFilterPreset(id);
    return TRUE;
  }
  if (std::find(std::begin(kFilterCommands), std::end(kFilterCommands), id) == std::end(kFilterCommands)) return FALSE;
  const CKluCoordinator* coordinator = GetCoordinator();
  const bool anyFile = id == kRenameCommand && coordinator != nullptr && coordinator->GetAllowMassRenameAll();
  RunFilterOnFiles(FilterPageOfCommand(id), nullptr, nullptr, anyFile ? TRUE : FALSE);
  return TRUE;
}
