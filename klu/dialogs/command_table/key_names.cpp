// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the keys that hot keys may use, and the text of a hot key.
#include <array>
#include <string>

#include "kba/strings.h"
#include "klu/dialogs/command_table/command_table.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"

namespace {

// Turns virtual-key codes into display names and joins them with modifier names into texts such as
// "Ctrl+Shift+Delete". One 256-slot table, indexed by key code, holds either a fixed text or the
// number of a language-module string. GetKeyName loads such a string on first use and keeps it in
// the table, so a name stays in the language it was first loaded in. FormatHotkey goes through
// GetKeyName for the modifiers and for the key.
struct KeyStringId {
  int key;
  UINT string;
};

// Keys named by the language module.
constexpr KeyStringId kKeyStrings[] = {
    {VK_BACK, 30829},  {VK_TAB, 30849},   {VK_RETURN, 30835},  {VK_SHIFT, 30847},    {VK_CONTROL, 30831},
    {VK_MENU, 30828},  {VK_PAUSE, 30841}, {VK_CAPITAL, 30830}, {VK_ESCAPE, 30836},   {VK_SPACE, 30848},
    {VK_PRIOR, 30843}, {VK_NEXT, 30842},  {VK_END, 30834},     {VK_HOME, 30837},     {VK_LEFT, 30839},
    {VK_UP, 30850},    {VK_RIGHT, 30845}, {VK_DOWN, 30833},    {VK_SNAPSHOT, 30844}, {VK_INSERT, 30838},
    {VK_DELETE, 30832}, {VK_NUMLOCK, 30840}, {VK_SCROLL, 30846},
};

struct KeyName {
  std::wstring text;  // fixed, or cached after its first load
  UINT string = 0;    // language-module string, 0 for none
};

std::array<KeyName, 256> BuildKeyNames() {
  std::array<KeyName, 256> names;
  for (wchar_t c = L'0'; c <= L'9'; ++c) names[c].text = std::wstring(1, c);
  for (wchar_t c = L'A'; c <= L'Z'; ++c) names[c].text = std::wstring(1, c);
  for (int digit = 0; digit <= 9; ++digit) names[VK_NUMPAD0 + digit].text = L"Num " + std::to_wstring(digit);
  names[VK_MULTIPLY].text = L"Num *";
  names[VK_ADD].text = L"Num +";
  names[VK_SUBTRACT].text = L"Num -";
  names[VK_DECIMAL].text = L"Num .";
  names[VK_DIVIDE].text = L"Num /";
  for (int f = 1; f <= 24; ++f) names[VK_F1 + f - 1].text = L"F" + std::to_wstring(f);
  names[VK_OEM_3].text = L"`";
  for (const KeyStringId& entry : kKeyStrings) names[entry.key].string = entry.string;
  return names;
}

// Built on the first call and returned by reference, because GetKeyName writes loaded names back
// into it.
std::array<KeyName, 256>& KeyNames() {
  static std::array<KeyName, 256> names = BuildKeyNames();
  return names;
}

// Appends as much of `text` as fits before the terminator of a buffer of `size` characters.
void AppendBounded(wchar_t* buffer, int size, int& length, const wchar_t* text) {
  // Null text adds nothing. With size 6, "Ctrl" and "+" bring length to 5, which equals size - 1,
  // so later calls append nothing.
  for (; text && *text && length < size - 1; ++text) buffer[length++] = *text;
  buffer[length] = L'\0';
}

}  // namespace

const wchar_t* CCommandTable::GetKeyName(uint64_t key, HINSTANCE instance) {
  if (key > 255) return nullptr;
  KeyName& name = KeyNames()[key];
  if (!name.text.empty()) return name.text.c_str();
  if (name.string == 0) return nullptr;
  std::wstring loaded;
  // A failed or empty load is not cached, so the next call tries again, perhaps with another
  // module.
  if (Kba::LoadStringExW(instance, name.string, loaded) <= 0 || loaded.empty()) return nullptr;
  name.text = std::move(loaded);
  return name.text.c_str();
}

bool CCommandTable::FormatHotkey(uint64_t key, uint32_t flags, wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return false;
  int length = 0;
  buffer[0] = L'\0';
  const HINSTANCE instance = AfxGetResourceHandle();
  const struct {
    uint32_t bit;
    int key;
  } modifiers[] = {{kHotkeyCtrl, VK_CONTROL}, {kHotkeyShift, VK_SHIFT}, {kHotkeyAlt, VK_MENU}};
  for (const auto& modifier : modifiers) {
    if (!(flags & modifier.bit)) continue;
    const wchar_t* name = GetKeyName(static_cast<uint64_t>(modifier.key), instance);
    // A modifier whose name can't be loaded is left out together with its plus sign.
    if (!name) continue;
    AppendBounded(buffer, size, length, name);
    AppendBounded(buffer, size, length, L"+");
  }
  // An unnamed key gives null here, so the text ends at the last plus and the result is still
  // true.
  AppendBounded(buffer, size, length, GetKeyName(key, instance));
  return true;
}
