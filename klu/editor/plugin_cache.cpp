// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/plugin_cache.h"

#include <memory>
#include <new>

#include "kba/kpi_plugin.h"
#include "kba/registry.h"
#include "klu/editor/plugin_scanner.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/win/text.h"

namespace {

// Keeps the process's list of filter plug-ins and turns it into menu items and back.
// LoadPlugInCache fills the list from the settings, BuildPlugInMenu writes a command id into each
// filter it adds, and the lookups by command search the list for that id. Reloading the list
// therefore drops the ids until a menu is built again. An out-of-date flag links the two halves:
// PreparePlugInMenu empties or refills the menu according to it.
constexpr wchar_t kCacheKey[] = L"PlugIns\\FileCache";
// Every this many submenus one starts a new menu column.
constexpr int kSubmenusPerColumn = 27;

// Reloading or clearing the list invalidates the entry pointers that FilterOfCommand hands out, so
// they are used at once and not kept.
std::vector<PlugInFileEntry> files;
bool menuOutOfDate = true;

// The settings hold signed numbers; the cast gives back file time halves and sizes with the top
// bit set, so a stored -1 reads as 0xFFFFFFFF.
uint32_t ReadNumber(const std::wstring& key, const wchar_t* name) {
  return static_cast<uint32_t>(KbaLoadRegIntW(key.c_str(), name, 0, INT32_MIN, INT32_MAX, 0));
}

std::string ReadText(const std::wstring& key, const std::wstring& name) {
  const std::unique_ptr<wchar_t[]> text(KbaLoadRegStringW(key.c_str(), name.c_str(), L"", 0));
  return text ? kp::WideToUtf8(text.get()) : std::string();
}

PlugInFileEntry ReadFileEntry(const std::wstring& key) {
  PlugInFileEntry entry;
  entry.path = kp::Utf8ToWide(ReadText(key, L"Path"));
  entry.size = ReadNumber(key, L"FileSize");
  entry.fileTimeHigh = ReadNumber(key, L"FileTimeH");
  entry.fileTimeLow = ReadNumber(key, L"FileTimeL");
  entry.loadResult = KbaLoadRegBOOLW(key.c_str(), L"LoadResult", 0, 0) != 0;
  const int count = static_cast<int>(ReadNumber(key, L"FilterCount"));
  // Names are numbered from 1, as in FilterCategory1 and FilterName1. A count that turns negative
  // in the cast gives no filters.
  for (int j = 1; j <= count; ++j) {
    const std::wstring number = std::to_wstring(j);
    entry.filters.push_back({ReadText(key, L"FilterCategory" + number), ReadText(key, L"FilterName" + number), 0});
  }
  return entry;
}

void MarkItemUnloadable(HMENU submenu, UINT id) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  info.dwItemData = 1;
  SetMenuItemInfoW(submenu, id, FALSE, &info);
}

// A filter's category or name as a plug-in state holds it: length-prefixed for a PiPL filter,
// after a two-byte prefix for a PiMI one.
std::string StateText(const KPIPlugInState& state, const uint8_t* data) {
  if (!data) return {};
  // For a length-prefixed text the bytes 4, 'B', 'l', 'u', 'r' give "Blur"; the other form is read
  // from its third byte up to a zero.
  if (state.flags & 1) return std::string(reinterpret_cast<const char*>(data + 1), data[0]);
  return std::string(reinterpret_cast<const char*>(data + 2));
}

// The 48-bit flag of the file's filter with that category and name; false when none.
bool FileFilterSupportsRGB48(const std::string& path, const PlugInFilterEntry& filter) {
  KPIPlugInState* state = nullptr;
  if (KPIOpenPlugIn(&state, path.c_str()) != S_OK) return false;
  bool deep = false;
  // Each call moves the state on to the file's next filter; the first one matching in both
  // category and name decides.
  while (KPIEnumFilter(state) == S_OK) {
    if (StateText(*state, state->category) == filter.category && StateText(*state, state->name) == filter.name) {
      deep = state->sixteenBit != 0;
      break;
    }
  }
  KPIClosePlugIn(state);
  return deep;
}

const PlugInFilterEntry* FilterOfCommand(UINT commandId, const PlugInFileEntry** file, int* index) {
  // Filters left out of the menu carry id 0, so a search for 0 would wrongly find one of them.
  if (commandId == 0) return nullptr;
  for (const PlugInFileEntry& entry : files) {
    for (size_t i = 0; i < entry.filters.size(); ++i) {
      if (entry.filters[i].commandId != commandId) continue;
      *file = &entry;
      *index = static_cast<int>(i);
      return &entry.filters[i];
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<PlugInFileEntry>& PlugInFiles() { return files; }

void ClearPlugInFiles() { files.clear(); }

void LoadPlugInCache() {
  files.clear();
  const int count = static_cast<int>(ReadNumber(kCacheKey, L"FilterFileCount"));
  for (int i = 1; i <= count; ++i) {
    try {
      files.push_back(ReadFileEntry(std::wstring(kCacheKey) + L"\\FilterPath" + std::to_wstring(i)));
    } catch (const std::bad_alloc&) {
      // An entry without memory is skipped.
    }
  }
}

bool IsPlugInMenuOutOfDate() { return menuOutOfDate; }

void MarkPlugInMenuOutOfDate() { menuOutOfDate = true; }

void BuildPlugInMenu(HMENU menu) {
  // Old ids are cleared first, so that a filter left out this time cannot answer to a command from
  // an earlier menu.
  for (PlugInFileEntry& file : files) {
    for (PlugInFilterEntry& filter : file.filters) filter.commandId = 0;
  }
  UINT next = kFirstPlugInCommand, position = 0;
  int counter = 0;
  HMENU submenu = nullptr;
  const std::string* submenuCategory = nullptr;
  bool added = false, stopped = false;
  for (PlugInFileEntry& file : files) {
    for (PlugInFilterEntry& filter : file.filters) {
      // This leaves only the inner loop; each later file stops here at its first filter, so the
      // rest keep id 0. The range holds 299 ids.
      if (next > kLastPlugInCommand) break;
      // Only the last submenu is compared, so the categories A, B, A in list order give three
      // submenus.
      if (!submenu || filter.category != *submenuCategory) {
        HMENU made = CreatePopupMenu();
        UINT flags = MF_BYPOSITION | MF_POPUP | MF_STRING;
        // The 27th submenu opens the second column, so the first holds 26; the count then restarts
        // and the 54th opens the third.
        if (made && ++counter == kSubmenusPerColumn) {
          flags |= MF_MENUBARBREAK;
          counter = 0;
        }
        if (!made || !InsertMenuW(menu, position, flags, reinterpret_cast<UINT_PTR>(made),
                                  kp::Utf8ToWide(filter.category).c_str())) {
          // A submenu belongs to the menu only once it is inserted; until then it has to be
          // destroyed here.
          if (made) DestroyMenu(made);
          stopped = true;
          break;
        }
        ++position;
        submenu = made;
        // Points into the list, which must not change while the menu is being built.
        submenuCategory = &filter.category;
      }
      AppendMenuW(submenu, MF_STRING, next, kp::Utf8ToWide(filter.name).c_str());
      if (!file.loadResult) MarkItemUnloadable(submenu, next);
      filter.commandId = next++;
      added = true;
    }
    if (stopped) break;
  }
  if (added) InsertMenuW(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  menuOutOfDate = false;
}

bool PreparePlugInMenu(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  if (count <= 0 || GetMenuItemID(menu, count - 1) != kPlugInSettingsCommand) return false;
  if (count == 1) {
    if (IsPlugInMenuOutOfDate()) {
      // The wait loads the list only when a started scan finished; the read after it also covers
      // an abandoned scan and no scan at all.
      WaitForPlugInScan();
      LoadPlugInCache();
    }
    BuildPlugInMenu(menu);
  } else if (IsPlugInMenuOutOfDate()) {
    // Deleting from the bottom up keeps the remaining positions valid, and starting at count - 2
    // spares the settings command. The flag stays set, so the next opening reads the list again.
    for (int position = count - 2; position >= 0; --position) DeleteMenu(menu, position, MF_BYPOSITION);
  }
  return true;
}

bool FindPlugInFilter(UINT commandId, PlugInFilterPlace* place) {
  const PlugInFileEntry* file = nullptr;
  int index = 0;
  const PlugInFilterEntry* filter = FilterOfCommand(commandId, &file, &index);
  if (!filter) return false;
  if (place) *place = {file->path, index, filter->name};
  return true;
}

bool PlugInSupportsRGB48(UINT commandId) {
  const PlugInFileEntry* file = nullptr;
  int index = 0;
  const PlugInFilterEntry* filter = FilterOfCommand(commandId, &file, &index);
  if (!filter) return false;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const bool deep = FileFilterSupportsRGB48(kp::WideToUtf8(file->path), *filter);
  ::SetCursor(previous);
  return deep;
}
