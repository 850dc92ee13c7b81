// SPDX-License-Identifier: GPL-3.0-or-later
// Menus of the command table: command texts taken from the language module's menus, and
// menus loaded with hidden commands dropped, the expand item added and hot keys shown.
#include <cwchar>
#include <string>
#include <unordered_map>
#include <utility>

#include "kba/strings.h"
#include "klu/dialogs/command_table/command_table_state.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/resource.h"

namespace {

// Counts characters including the terminating null, so at most 255 characters of an item's text
// are read or written back.
constexpr int kMenuTextLength = 256;
// The menus that hold command texts, searched in this order.
constexpr UINT kTextMenus[] = {2001, 2003, 2026, 2002, 2042, 2043, 2009};
// Records with these identifiers take their text from the two string resources below, even if a
// menu holds an item for them. The last identifier belongs to the range.
constexpr int kMultiFilterFirst = 3224, kWorkspacesFirst = 1524, kWorkspacesLast = 1532;
constexpr UINT kMultiFilterString = 30199, kWorkspaceString = 30200;

std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[kMenuTextLength] = {};
  if (GetMenuStringW(menu, static_cast<UINT>(position), text, kMenuTextLength, MF_BYPOSITION) <= 0) return {};
  return text;
}

// A menu text as a command's name: without the accelerator column, trailing full stops and
// mnemonic ampersands ("&&" leaves one "&").
std::wstring CleanMenuText(std::wstring text) {
  // The accelerator column goes first because the full stops stand before the tab: "Save
  // &As...\tF12" becomes "Save &As...", then "Save &As", then "Save As".
  if (const size_t tab = text.rfind(L'\t'); tab != std::wstring::npos) text.erase(tab);
  while (!text.empty() && text.back() == L'.') text.pop_back();
  std::wstring clean;
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] != L'&') {
      clean += text[index];
    } else if (index + 1 < text.size() && text[index + 1] == L'&') {
      clean += L'&';
      // Skips the second ampersand of a pair, which would otherwise be read as the start of
      // another mnemonic: "Cut && Paste" gives "Cut & Paste".
      ++index;
    }
  }
  return clean;
}

// The copy belongs to the record that receives it and is released with delete[] in
// LoadCommandTexts or Shutdown, so it must come from new[].
wchar_t* NewText(const std::wstring& text) {
  auto* copy = new wchar_t[text.size() + 1];
  std::wmemcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

using MenuTexts = std::unordered_map<int, std::wstring>;

// Adds the cleaned text of each command of the menu that has none yet, depth first: called on
// the menus in their order, every command keeps the first item that yields a text.
void CollectMenuTexts(HMENU menu, MenuTexts& texts) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    if (const HMENU sub = GetSubMenu(menu, position)) {
      CollectMenuTexts(sub, texts);
      continue;
    }
    const int id = static_cast<int>(GetMenuItemID(menu, position));
    if (texts.count(id) != 0) continue;
    std::wstring clean = CleanMenuText(ItemText(menu, position));
    // An item without text does not claim its command, so a later menu can still supply one.
    // Separators drop out here too.
    if (!clean.empty()) texts.emplace(id, std::move(clean));
  }
}

wchar_t* LoadedString(UINT id) {
  std::wstring text;
  Kba::LoadStringExW(AfxGetResourceHandle(), id, text);
  // A buffer of the size that the menus' texts have, as the strings are kept like them.
  auto* buffer = new wchar_t[260]();
  // Copies at most 259 characters. The buffer starts zeroed, so its last character stays null even
  // when a longer string is cut.
  std::wcsncpy(buffer, text.c_str(), 259);
  return buffer;
}

// One instance is shared by the whole recursion over a menu tree. Numbers start at 1, so an
// `expand` of 0 matches no menu.
struct FilterContext {
  int counter = 1;     // number of the next menu met
  int expand = 0;      // number of the menu to show whole
  HMENU* expanded = nullptr;
  UINT options = 0;
};

// Filters one menu after its submenus and answers whether commands were hidden from it. A submenu
// passes that answer up only when it ends up empty and is deleted; otherwise it carries its own
// expand item.
bool FilterMenu(HMENU menu, FilterContext& context, bool inside_expanded, int depth) {
  // Numbers are given on entry, before anything is removed, so they depend on the resource alone:
  // the root is 1, its first submenu 2, a menu nested in that 3. The number in an expand item
  // therefore finds the same menu when the resource is loaded again.
  const int number = context.counter++;
  if (number == context.expand) {
    inside_expanded = true;
    if (context.expanded) *context.expanded = menu;
  }
  bool hidden = false;
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    if (const HMENU sub = GetSubMenu(menu, position)) {
      const bool sub_hidden = FilterMenu(sub, context, inside_expanded, depth + 1);
      if (GetMenuItemCount(sub) == 0) {
        // The next item slides into the freed position, so the index steps back before the loop
        // advances it. DeleteMenu also destroys the submenu's handle.
        DeleteMenu(menu, static_cast<UINT>(position--), MF_BYPOSITION);
        hidden = hidden || sub_hidden;
      }
      continue;
    }
    const int id = static_cast<int>(GetMenuItemID(menu, position));
    // Separators have identifier 0 and stay until the removals are done.
    if (id == 0) continue;
    CommandState state;
    CCommandTable::GetCommandState(id, &state);
    bool remove = false;
    if (!state.visible) {
      if (state.unavailable) {
        remove = true;
      } else if (!inside_expanded && !(context.options & kMenuKeepHidden)) {
        remove = true;
        hidden = true;
      }
    }
    // Does not set `hidden`: a menu that lost nothing but placeholders gets no expand item, as
    // expanding would not bring them back.
    if ((context.options & kMenuRemovePlaceholders) && (state.flags & kCommandPlaceholder)) remove = true;
    if (remove) RemoveMenu(menu, static_cast<UINT>(position--), MF_BYPOSITION);
  }
  RemoveExtraSeparators(menu);
  if (inside_expanded || !hidden) return hidden;
  const int expand_depth = (context.options & kMenuExpandAtDepth2) ? 2 : 1;
  // A menu emptied at another depth stays empty. For example, without kMenuExpandAtDepth2 an
  // emptied menu at depth 2 is deleted by its parent at depth 1, which inherits `hidden` and shows
  // the expand item instead.
  if (GetMenuItemCount(menu) == 0 && depth != expand_depth) return hidden;
  if (GetMenuItemCount(menu) > 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_MENU_EXPAND, std::to_wstring(number).c_str());
  return hidden;
}

// Shows for each command the first hot key of the list that fits the contexts, the one with the
// highest priority. Commands without such a key keep the text of the resource.
void AppendHotkeyTexts(HMENU menu, uint16_t contexts) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    if (const HMENU sub = GetSubMenu(menu, position)) {
      AppendHotkeyTexts(sub, contexts);
      continue;
    }
    const int id = static_cast<int>(GetMenuItemID(menu, position));
    if (id == 0) continue;
    uint64_t key = 0;
    uint32_t flags = 0;
    if (CCommandTable::FindHotkey(0, id, &key, &flags, contexts) == 0) continue;
    std::wstring text = ItemText(menu, position);
    if (text.empty()) continue;
    // Replaces an accelerator column that came with the resource, so that the active hot key is
    // shown and not a second column.
    if (const size_t tab = text.rfind(L'\t'); tab != std::wstring::npos) text.erase(tab);
    wchar_t hotkey[kMenuTextLength];
    CCommandTable::FormatHotkey(key, flags, hotkey, kMenuTextLength);
    text += L'\t';
    text += hotkey;
    if (text.size() > kMenuTextLength - 1) text.resize(kMenuTextLength - 1);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    // Sets the text alone; the item's identifier and state stay as they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  }
}

}  // namespace

namespace command_table {

// Can run again for another resource handle: each old text is freed before its replacement is set.
// Text pointers handed out by GetName or GetCommandState before that call are then invalid.
void LoadCommandTexts() {
  const HINSTANCE instance = AfxGetResourceHandle();
  MenuTexts texts;
  for (const UINT id : kTextMenus) {
    if (const HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(id))) {
      CollectMenuTexts(menu, texts);
      DestroyMenu(menu);
    }
  }
  for (CommandRecord& record : Records()) {
    delete[] record.text;
    record.text = nullptr;
    if (record.id == kMultiFilterFirst) {
      record.text = LoadedString(kMultiFilterString);
    } else if (record.id >= kWorkspacesFirst && record.id <= kWorkspacesLast) {
      record.text = LoadedString(kWorkspaceString);
    } else if (const auto found = texts.find(record.id); found != texts.end()) {
      record.text = NewText(found->second);
    }
  }
}

}  // namespace command_table

HMENU CCommandTable::LoadMenu(HINSTANCE instance, LPCWSTR name, LPCWSTR expand, HMENU* expanded, uint16_t contexts,
                              UINT options) {
  if (expanded) *expanded = nullptr;
  FilterContext context;
  // A text without leading digits reads as 0, which expands nothing.
  context.expand = expand ? static_cast<int>(std::wcstol(expand, nullptr, 10)) : 0;
  context.expanded = expanded;
  context.options = options;
  const HMENU menu = LoadMenuW(instance, name);
  if (!menu) return nullptr;
  // Filtering comes first, so hot keys are looked up just for the items that remain.
  FilterMenu(menu, context, false, 0);
  AppendHotkeyTexts(menu, contexts);
  return menu;
}
