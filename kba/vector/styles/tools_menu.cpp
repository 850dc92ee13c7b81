// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/tools_menu.h"

#include <algorithm>

#include "kba/tools_menu.h"
#include "kba/vector/styles/tool_plugins.h"

namespace {

// Null before the scan and after KvdDone.
std::unique_ptr<KvdProviderTable> g_providers;
// The menu in sorted order. The indices that callers pass are positions in this vector, and the
// texts handed out point into its items.
std::unique_ptr<std::vector<std::unique_ptr<KvdMenuItem>>> g_menu;

// The entry, or its sub-entry when `sub_entry` is not -1; null when there is no menu or an
// index is out of range.
const KvdMenuItem* MenuEntry(int32_t entry, int32_t sub_entry) {
  if (!g_menu || entry < 0 || static_cast<size_t>(entry) >= g_menu->size()) return nullptr;
  const KvdMenuItem* item = (*g_menu)[entry].get();
  // -1 selects the entry itself, so (2, -1) is the third top-level entry and (2, 0) its first
  // sub-entry.
  if (sub_entry == -1) return item;
  if (sub_entry < 0 || static_cast<size_t>(sub_entry) >= item->children.size()) return nullptr;
  return item->children[sub_entry].get();
}

// An absent text is handed out as null. Any other pointer belongs to the menu item and lives only
// until the menu is replaced or freed.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Takes the null that MenuEntry gives for a bad index, so callers need no check of their own. An
// entry without a command answers E_FAIL.
HRESULT StartEntry(const KvdMenuItem* item) {
  if (!item) return E_INVALIDARG;
  if (item->command.empty()) return E_FAIL;
  return KvdRunCommandString(item->command.c_str(), nullptr, nullptr);
}

}  // namespace

void KvdSortToolsMenu(std::vector<std::unique_ptr<KvdMenuItem>>* items) {
  std::stable_sort(items->begin(), items->end(), [](const auto& left, const auto& right) {
    const bool left_menu = !left->children.empty();
    const bool right_menu = !right->children.empty();
    // When just one of the two has sub-entries, it goes first whatever the names: "Zoom" with
    // sub-entries comes before "Align" without.
    if (left_menu != right_menu) return left_menu;
    return left->name < right->name;
  });
  for (auto& item : *items) KvdSortToolsMenu(&item->children);
}

HRESULT KvdLoadCommandProviders(const KvdDescriptionScan& scan) {
  CScanCmdProviderParserHandler handler;
  const HRESULT scanned = scan(&handler, 0);
  if (FAILED(scanned)) return scanned;
  // Replaced only after a successful scan, so a failed one leaves the earlier table in place.
  g_providers = std::make_unique<KvdProviderTable>(handler.Providers());
  return S_OK;
}

HRESULT KvdLoadToolsMenu(const KvdDescriptionScan& scan) {
  CScanMenuParserHandler handler;
  // The menu is scanned with language filtering (1), the providers without (0).
  const HRESULT scanned = scan(&handler, 1);
  if (FAILED(scanned)) return scanned;
  auto menu = std::make_unique<std::vector<std::unique_ptr<KvdMenuItem>>>(handler.TakeItems());
  // Sorted before it is published, because an entry's index is its place in the sorted list.
  KvdSortToolsMenu(menu.get());
  g_menu = std::move(menu);
  return S_OK;
}

HRESULT KvdLoadToolDescriptions(const KvdDescriptionScan& scan) {
  HRESULT result = KvdLoadCommandProviders(scan);
  if (SUCCEEDED(result)) result = KvdLoadToolsMenu(scan);
  return result;
}

void KvdFreeToolTables() {
  g_menu.reset();
  g_providers.reset();
  KvdForgetToolPlugins();
}

int32_t KvdPIGetToolsMenuCount(int32_t entry) {
  if (!g_menu) return 0;
  // -1 asks for the number of top-level entries, any other value for the number of sub-entries of
  // that entry.
  if (entry == -1) return static_cast<int32_t>(g_menu->size());
  const KvdMenuItem* item = MenuEntry(entry, -1);
  return item ? static_cast<int32_t>(item->children.size()) : 0;
}

HRESULT KvdPIGetToolsMenuInfo(int32_t entry, int32_t sub_entry, const char** name, const char** hint, HBITMAP* bitmap) {
  const KvdMenuItem* item = MenuEntry(entry, sub_entry);
  if (!item) return E_INVALIDARG;
  if (name) *name = TextOrNull(item->name);
  if (hint) *hint = TextOrNull(item->hint);
  // No entry has a bitmap here, so a caller that asks for one gets null.
  if (bitmap) *bitmap = nullptr;
  return S_OK;
}

HRESULT KvdPIGetToolsMenuState(int32_t entry, int32_t sub_entry, int32_t* state) {
  if (!MenuEntry(entry, sub_entry)) return E_INVALIDARG;
  if (state) *state = 1;
  return S_OK;
}

HRESULT KvdPIStartToolsMenu(int32_t entry, int32_t sub_entry) { return StartEntry(MenuEntry(entry, sub_entry)); }

uint32_t KvdCAPGetToolsMenuCount() { return g_menu ? static_cast<uint32_t>(g_menu->size()) : 0; }

HRESULT KvdCAPGetToolsMenuInfo(uint32_t entry, const char** name, int32_t* state) {
  // An index above INT32_MAX does not fit MenuEntry's signed parameter and counts as no entry.
  const KvdMenuItem* item = entry <= INT32_MAX ? MenuEntry(static_cast<int32_t>(entry), -1) : nullptr;
  // With no such entry the answer is still S_OK and the outputs keep what they held, unlike
  // KvdPIGetToolsMenuInfo, which answers E_INVALIDARG.
  if (!item) return S_OK;
  if (name) *name = TextOrNull(item->name);
  if (state) *state = 1;
  return S_OK;
}

HRESULT KvdCAPStartToolsMenu(uint32_t entry) {
  return StartEntry(entry <= INT32_MAX ? MenuEntry(static_cast<int32_t>(entry), -1) : nullptr);
}

HRESULT KvdRunCommandString(const char* text, void* a, void* b) {
  if (!text) return E_INVALIDARG;
  // Without the provider table, before the scan or after KvdFreeToolTables, nothing is run.
  if (!g_providers) return S_FALSE;
  // Running a command can allocate, and running out of memory is turned into a result code here.
  // Other exceptions pass through.
  try {
    return g_providers->Run(text, a, b);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
