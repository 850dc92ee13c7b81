// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's settings, view mode, sort order and panels.
#include <algorithm>

#include "kba/folder_api.h"
#include "kba/object_persistence.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/global_memory.h"
#include "platform/win/registry.h"

namespace {

// Keeps a browser's view state (list mode, variable item size, panels, panel width) in members and
// moves it between the registry, another browser and the window. The sort order and the location
// belong to m_folder and are read from there on saving. LoadSettings and InitFrom both fill the
// members, go through SetListMode and then call RecalcLayout. They differ in how a folder opens:
// LoadSettings only schedules it, while InitFrom opens it before returning.
constexpr int kDefaultListMode = kViewThumbnails;
constexpr int kDefaultVariableSize = 128;
constexpr int kMinVariableSize = 32;
constexpr int kMaxVariableSize = 256;
constexpr int kDefaultSortOrder = 2;
constexpr int kDefaultKeywordPanelWidth = 200;
constexpr int kMinKeywordPanelWidth = 100;
constexpr int kMaxKeywordPanelWidth = 9999;

// In these two modes the item size matters, so SetListMode lays out again when only the size has
// changed.
bool IsVariableMode(int mode) { return mode == kViewSizedIcons || mode == kViewTiles; }

// A stored 32-bit number taken as signed, else the default.
int ReadInt(HKEY key, const wchar_t* name, int fallback) {
  // A value longer than four bytes makes the query fail and so also gives the fallback. A stored
  // 0xFFFFFFFF comes back as -1, which is why callers clamp the result.
  DWORD value = 0, type = 0, size = sizeof(value);
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return fallback;
  }
  return static_cast<int>(value);
}

void WriteInt(HKEY key, const wchar_t* name, int value) {
  const DWORD stored = static_cast<DWORD>(value);
  ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored));
}

// The location saved as its persisted object.
void WritePath(HKEY key, const wchar_t* name, IKluPath* path) {
  HGLOBAL block = nullptr;
  uint64_t length = 0;
  // On failure nothing is written, so a value already stored under this name stays.
  if (FAILED(KluSaveObjectToMemory(path, &block, &length))) return;
  if (const void* bytes = ::GlobalLock(block)) {
    ::RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(bytes), static_cast<DWORD>(length));
    ::GlobalUnlock(block);
  }
  ::GlobalFree(block);
}

// The location re-created from its persisted object; null when none is stored or it cannot be.
kp::ComPtr<IKluPath> ReadPath(HKEY key, const wchar_t* name) {
  kp::ComPtr<IKluPath> path;
  DWORD type = 0, size = 0;
  // This first query passes no buffer and only fetches the type and size for the allocation below.
  if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
      size == 0) {
    return path;
  }
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return path;
  bool read = false;
  if (void* bytes = ::GlobalLock(block)) {
    read = ::RegQueryValueExW(key, name, nullptr, &type, static_cast<BYTE*>(bytes), &size) == ERROR_SUCCESS;
    ::GlobalUnlock(block);
  }
  kp::ComPtr<IUnknown> object;
  // The block is freed only after the object has been built from it. If the object does not offer
  // IID_IKluPath, path stays null.
  if (read && SUCCEEDED(KluLoadObjectFromMemory(block, object.Put()))) {
    object->QueryInterface(IID_IKluPath, path.PutVoid());
  }
  ::GlobalFree(block);
  return path;
}

}  // namespace

void CKluBrowser::SaveSettings(HKEY key, const wchar_t* path) {
  m_wndThumbs.SaveSettings(key, path);
  WriteInt(key, L"ListMode", m_nListMode);
  WriteInt(key, L"ListModeVariableSize", m_nVariableSize);
  WriteInt(key, L"SortOrder", GetSortOrder());
  WriteInt(key, L"KeywordPanel", m_bKeywordPanel ? 1 : 0);
  WriteInt(key, L"KeywordPanelWidth", m_nKeywordPanelWidth);
  WriteInt(key, L"InformationInputPanel", m_bInfoInputPanel ? 1 : 0);
  // With no folder open, PathObj is left as it was in the key.
  if (m_folder.HasFolder() && m_folder.GetPath() != nullptr) WritePath(key, L"PathObj", m_folder.GetPath());
}

void CKluBrowser::LoadSettings(HKEY key, const wchar_t* path) {
  m_wndThumbs.LoadSettings(key, path);
  // Clamping keeps a damaged value usable, since SetListMode ignores modes outside 0 to 7: a
  // stored 9 becomes 7, and -1 becomes 0.
  const int mode = std::clamp(ReadInt(key, L"ListMode", kDefaultListMode), 0, 7);
  // Must be set before SetListMode, which reads it through VariableItemSize when there is no
  // coordinator.
  m_nVariableSize =
      std::clamp(ReadInt(key, L"ListModeVariableSize", kDefaultVariableSize), kMinVariableSize, kMaxVariableSize);
  SetListMode(mode);
  SetSortOrder(ReadInt(key, L"SortOrder", kDefaultSortOrder));
  m_bKeywordPanel = ReadInt(key, L"KeywordPanel", 0) != 0;
  m_nKeywordPanelWidth = std::clamp(ReadInt(key, L"KeywordPanelWidth", kDefaultKeywordPanelWidth),
                                    kMinKeywordPanelWidth, kMaxKeywordPanelWidth);
  m_bInfoInputPanel = ReadInt(key, L"InformationInputPanel", 0) != 0;
  // SetListMode may have returned early, and any layout it made came before the panel values were
  // read, so the layout is worked out again here.
  RecalcLayout();
  // A folder the main frame carried over from a pane of the last layout comes before the stored one.
  kp::ComPtr<IKluPath> start(GetCurrentFolder());
  if (!start) start = ReadPath(key, L"PathObj");
  // A null start is allowed: OpenKeptLocation then opens the default folder.
  ScheduleStartFolder(nullptr, start.Get());
}

void CKluBrowser::InitFrom(CKluBrowser* other, IKluPath* location) {
  if (other != nullptr) {
    m_wndThumbs.CopySettingsFrom(other->m_wndThumbs);
    m_nVariableSize = other->m_nVariableSize;
    // A negative mode in the other browser is replaced by the default, because SetListMode would
    // ignore it.
    SetListMode(other->m_nListMode >= 0 ? other->m_nListMode : kDefaultListMode);
    m_bKeywordPanel = other->m_bKeywordPanel;
    m_nKeywordPanelWidth = other->m_nKeywordPanelWidth;
    m_bInfoInputPanel = other->m_bInfoInputPanel;
  } else {
    // A temporary control supplies the settings a newly constructed one has.
    m_wndThumbs.CopySettingsFrom(CKluBrowserThumbCtrl());
    m_nVariableSize = kDefaultVariableSize;
    SetListMode(kDefaultListMode);
    m_bKeywordPanel = FALSE;
    m_nKeywordPanelWidth = kDefaultKeywordPanelWidth;
    m_bInfoInputPanel = FALSE;
  }
  RecalcLayout();
  // The given location comes first, then the other browser's folder. If neither exists, or the
  // chosen one does not open, the default folder is used.
  IKluPath* open = location;
  if (open == nullptr && other != nullptr) open = other->GetCurrentFolder();
  if (open == nullptr || !m_folder.OpenPath(0, open, nullptr)) OpenDefaultFolder();
}

void CKluBrowser::OpenDefaultFolder(uint32_t flags) {
  const std::wstring pictures = GetDefaultFolder();
  if (!pictures.empty() && m_folder.OpenPathText(flags, pictures.c_str(), nullptr)) return;
  // My Computer and the desktop are the file system's root here.
  m_folder.OpenPathText(flags, L"/", nullptr);
}

// The coordinator's thumbnail size wins over the browser's own. The longer side counts, so 96 by
// 300 gives 300, clamped to 256.
int CKluBrowser::VariableItemSize() const {
  const CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator == nullptr) return m_nVariableSize;
  return std::clamp(std::max(coordinator->GetThumbSizeX(), coordinator->GetThumbSizeY()), kMinVariableSize,
                    kMaxVariableSize);
}

void CKluBrowser::SetListMode(int mode) {
  if (mode < 0 || mode > 7) return;
  // Done before the comparison below, so that the fallback mode 0 is also recognised as already
  // set.
  if (mode == kViewExtraLargeIcons && KdaFolderGetExtraLargeImageList() == nullptr) mode = 0;
  const int size = VariableItemSize();
  // For example, tiles kept at 128 are laid out again once the coordinator says 160, but a mode of
  // fixed size is not.
  if (mode == m_nListMode && (size == m_nVariableSize || !IsVariableMode(mode))) return;
  m_nListMode = mode;
  // Other modes leave the stored size alone, so it still holds the last one used by a variable
  // mode.
  if (IsVariableMode(mode)) m_nVariableSize = size;
  // A layout that cannot be made yet (the details view) leaves the cells as they are.
  m_wndThumbs.SetViewMode(mode, size);
  if (m_wndThumbs.GetSafeHwnd() != nullptr) m_wndThumbs.ShowWindow(SW_SHOW);
  RecalcLayout();
}

// Only works out the next mode; the caller has to pass it to SetListMode. Thumbnails lead to
// tiles, then to extra large icons if their image list exists, then to 0. A mode not listed, such
// as -1, gives thumbnails.
int CKluBrowser::NextListMode(int mode) const {
  switch (mode) {
    case 0:
    case 1:
    case 2:
      return mode + 1;
    case kViewThumbnails:
      return kViewTiles;
    case kViewTiles:
      return KdaFolderGetExtraLargeImageList() != nullptr ? kViewExtraLargeIcons : 0;
    case kViewExtraLargeIcons:
      return 0;
    default:
      return kDefaultListMode;
  }
}

int CKluBrowser::GetSortOrder() const { return m_folder.GetSortOrder(); }

void CKluBrowser::SetSortOrder(int mode) {
  // The folder holds the only copy of the order, so it is changed before the column marks are
  // refreshed.
  m_folder.SetSortOrder(mode);
  m_wndThumbs.GetColumns().UpdateSortMarks();
}

void CKluBrowser::SetKeywordPanel(BOOL shown) {
  m_bKeywordPanel = shown;
  RecalcLayout();
  // Comes after the layout, because the panel changes the room left for the thumbnails and may
  // push the focused item out of view.
  if (m_folder.GetFocusItem() != nullptr) m_wndThumbs.EnsureVisible(m_folder.GetFocusItem());
}

void CKluBrowser::SetKeywordPanelWidth(int width) {
  // Uses the same limits as LoadSettings, so a saved width reads back unchanged; 50 becomes 100.
  m_nKeywordPanelWidth = std::clamp(width, kMinKeywordPanelWidth, kMaxKeywordPanelWidth);
  RecalcLayout();
}

// The focused item may be null; ShowItemInInfoPanel is called even then, while scrolling is
// skipped.
void CKluBrowser::SetInfoInputPanel(BOOL shown) {
  m_bInfoInputPanel = shown;
  RecalcLayout();
  if (m_folder.GetFocusItem() != nullptr) m_wndThumbs.EnsureVisible(m_folder.GetFocusItem());
  // Shown, the panel takes the focused photo; hidden, its edits are written and it is emptied.
  ShowItemInInfoPanel(m_folder.GetFocusItem());
}
