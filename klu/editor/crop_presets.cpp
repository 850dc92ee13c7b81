// SPDX-License-Identifier: GPL-3.0-or-later
// The crop presets in the settings ("Preferences\Editor\Crop12", one key a preset) and in the
// crop behaviour combo box.
#include "klu/editor/crop_presets.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <string>

#include "kba/registry.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

// Keeps a list of crop presets in memory, stores its user part in the registry and mirrors the
// whole list in a combo box. The first four entries are the built-ins; those after them are
// written as Preset1, Preset2 and so on beside a count. AttachCombo fills the list from that
// count, FillCombo then shows it, and GetPresetOfItem leads from a combo item back to an entry.
// StoreUserPresets writes the entries back. MigrateCropPresets works on the registry alone, so it
// has to run before a list is attached for its result to be seen.
const wchar_t kPresetsKey[] = L"Preferences\\Editor\\Crop12";
const wchar_t kOldPresetsKey[] = L"Preferences\\Editor\\Crop";
const wchar_t kCountValue[] = L"PresetCount";
constexpr UINT kFreeName = 31382, kImageRatioName = 31379, kRatioName = 31380, kSizeName = 31381, kCustomItem = 30339;

// Numbers start at 1, so the user entry at list index 4 lives in "Preset1".
std::wstring PresetKey(const wchar_t* base, int number) { return std::wstring(base) + L"\\Preset" + std::to_wstring(number); }

// The stored count, or -1 when none is stored.
int StoredCount(const wchar_t* key) { return KbaLoadRegIntW(key, kCountValue, -1, -1, INT_MAX, 0); }

// Floats are stored as text. A missing or empty value gives 1, while text that is no number gives
// 0, the result of wcstof.
float LoadFloat(const std::wstring& key, const wchar_t* name) {
  wchar_t* text = KbaLoadRegStringW(key.c_str(), name, L"", 0);
  float value = 1.0f;
  if (text != nullptr && *text != 0) value = std::wcstof(text, nullptr);
  KbaFreeLoadedStringW(text);
  return value;
}

void SaveFloat(const std::wstring& key, const wchar_t* name, float value) {
  wchar_t text[64];
  // Writes 1.5 as eight spaces and "1.500000"; wcstof skips the spaces on the way back. Even the
  // largest float, with 39 digits before the point, fits the 64 characters.
  std::swprintf(text, 64, L"%16.6f", static_cast<double>(value));
  KbaSaveRegStringW(key.c_str(), name, text, 0);
}

CropPreset LoadPreset(const std::wstring& key) {
  CropPreset preset{};
  wchar_t* name = KbaLoadRegStringW(key.c_str(), L"Name", L"", 0);
  // At most 255 characters go into the zeroed array, so the last one stays as the terminator.
  if (name != nullptr) std::wcsncpy(preset.Name, name, 255);
  KbaFreeLoadedStringW(name);
  preset.ValueX = LoadFloat(key, L"ValueX");
  preset.ValueY = LoadFloat(key, L"ValueY");
  preset.FixedRatioOrSize = KbaLoadRegBOOLW(key.c_str(), L"FixedRatioOrSize", 0, 0);
  return preset;
}

void SavePreset(const std::wstring& key, const CropPreset& preset) {
  KbaSaveRegStringW(key.c_str(), L"Name", preset.Name, 0);
  SaveFloat(key, L"ValueX", preset.ValueX);
  SaveFloat(key, L"ValueY", preset.ValueY);
  KbaSaveRegBOOLW(key.c_str(), L"FixedRatioOrSize", preset.FixedRatioOrSize != 0, 0);
}

CString ResourceText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

}  // namespace

// The handle is kept after its window is destroyed, hence the IsWindow test on top of the null
// test.
bool CCropPresetList::LiveCombo() const { return combo_ != nullptr && ::IsWindow(combo_); }

void CCropPresetList::AddPreset(const wchar_t* name, float x, float y, int kind) {
  CropPreset preset{};
  // A null name becomes an empty one. The list accepts it, but LoadStoredPresets skips a nameless
  // preset when reading it back.
  std::wcsncpy(preset.Name, name != nullptr ? name : L"", 255);
  preset.ValueX = x;
  preset.ValueY = y;
  preset.FixedRatioOrSize = kind;
  presets_.push_back(preset);
}

void CCropPresetList::AddPresetFromResource(UINT id, float x, float y, int kind) {
  // The temporary CString lives until AddPreset returns, and AddPreset copies the text.
  AddPreset(ResourceText(id).GetString(), x, y, kind);
}

// Has to run on an empty list and add exactly kBuiltIns entries, because built-ins are told from
// user presets by index alone.
void CCropPresetList::AddBuiltIns() {
  AddPresetFromResource(kFreeName, 1, 1, 0);
  AddPresetFromResource(kImageRatioName, 1, 1, 1);
  AddPresetFromResource(kRatioName, 1, 1, 1);
  AddPresetFromResource(kSizeName, 1, 1, 0);
}

void CCropPresetList::AttachCombo(HWND combo) {
  combo_ = combo;
  presets_.clear();
  // A stored count of 0 differs from no count: a user who deleted all presets gets the built-ins
  // without the defaults.
  if (StoredCount(kPresetsKey) < 0) {
    ResetToDefaultPresets();
  } else {
    AddBuiltIns();
  }
  // After the defaults this adds nothing, as the missing count reads as 0.
  LoadStoredPresets();
}

void CCropPresetList::ResetToDefaultPresets() {
  if (combo_ == nullptr) return;
  // Empties the combo box without refilling it; the caller follows with FillCombo.
  if (LiveCombo()) ::SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  presets_.clear();
  AddBuiltIns();
  static constexpr float kRatios[][2] = {{1, 1}, {3, 2}, {4, 3}, {13, 9}, {15, 10}};
  static constexpr float kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  for (const auto& r : kRatios) AddPresetFromResource(kRatioName, r[0], r[1], 1);
  for (const auto& s : kSizes) AddPresetFromResource(kSizeName, s[0], s[1], 0);
}

int CCropPresetList::LoadStoredPresets() {
  const int count = std::max(StoredCount(kPresetsKey), 0);
  for (int n = 1; n <= count; ++n) {
    const CropPreset preset = LoadPreset(PresetKey(kPresetsKey, n));
    // A missing key loads with an empty name and is skipped, so fewer presets than the returned
    // count may be added.
    if (preset.Name[0] != 0) presets_.push_back(preset);
  }
  return count;
}

void CCropPresetList::StoreUserPresets() const {
  // Read before the count is overwritten, to know which keys are left over. With 5 stored and 3
  // now, Preset1 to Preset3 are written and Preset4 and Preset5 deleted.
  const int before = std::max(StoredCount(kPresetsKey), 0);
  const int users = std::max(Count() - kBuiltIns, 0);
  for (int i = 0; i < users; ++i) SavePreset(PresetKey(kPresetsKey, i + 1), At(kBuiltIns + i));
  KbaSaveRegIntW(kPresetsKey, kCountValue, users, 0);
  for (int n = users + 1; n <= before; ++n) KbaDeleteRegKeyRecursiveW(PresetKey(kPresetsKey, n).c_str(), 0);
}

CString CCropPresetList::FormatPresetText(const CropPreset& preset) {
  CString suffix;
  if (preset.FixedRatioOrSize != 0) {
    // %g drops trailing zeros: 3 and 2 give " (3:2)", 1.5 and 1 give " (1.5:1)".
    suffix.Format(L" (%g:%g)", static_cast<double>(preset.ValueX), static_cast<double>(preset.ValueY));
  } else {
    suffix.Format(L" (%dx%d)", static_cast<int>(preset.ValueX), static_cast<int>(preset.ValueY));
  }
  return CString(preset.Name) + suffix;
}

void CCropPresetList::FillCombo(int item) {
  if (!LiveCombo()) return;
  ::SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < Count(); ++i) {
    const CString text = i < kBuiltIns ? CString(At(i).Name) : FormatPresetText(At(i));
    // The answer is the position the item landed at, which differs from i in a sorted box; the
    // item data keeps the list index either way.
    const LRESULT at = ::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
    ::SendMessageW(combo_, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
  }
  ::SendMessageW(combo_, CB_SETCURSEL, item >= 0 && item < Count() ? static_cast<WPARAM>(item) : 0, 0);
  const CString custom = ResourceText(kCustomItem);
  ::SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(custom.GetString()));
}

const CropPreset* CCropPresetList::GetPresetOfItem(int item) const {
  if (!LiveCombo()) return nullptr;
  const LRESULT index = ::SendMessageW(combo_, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
  // The custom item was given no item data and would read as entry 0, so the item number is
  // checked too. A negative index is CB_ERR. The pointer returned below holds until the list
  // changes.
  if (item < 0 || item >= Count() || index < 0 || index >= Count()) return nullptr;
  return &presets_[static_cast<size_t>(index)];
}

void MigrateCropPresets() {
  const int old = StoredCount(kOldPresetsKey);
  if (old < 0) return;
  // Presets already in the current layout give way to the old ones; with none stored the count is
  // -1 and the loop does not run.
  for (int n = 1, stored = StoredCount(kPresetsKey); n <= stored; ++n) {
    KbaDeleteRegKeyRecursiveW(PresetKey(kPresetsKey, n).c_str(), 0);
  }
  CropPreset square{};
  std::wcsncpy(square.Name, ResourceText(kRatioName).GetString(), 255);
  square.ValueX = square.ValueY = 1.0f;
  square.FixedRatioOrSize = 1;
  SavePreset(PresetKey(kPresetsKey, 1), square);
  // Old presets 1 to 3 are dropped and the rest follow the 1:1 preset: with 6 old ones, 4, 5 and 6
  // become 2, 3 and 4, and the count is 6 - 2 = 4.
  for (int k = 4; k <= old; ++k) SavePreset(PresetKey(kPresetsKey, k - 2), LoadPreset(PresetKey(kOldPresetsKey, k)));
  KbaSaveRegIntW(kPresetsKey, kCountValue, old < 4 ? 1 : old - 2, 0);
  // Deleted last: its count is what starts the move, so a later call returns at once.
  KbaDeleteRegKeyRecursiveW(kOldPresetsKey, 0);
}

void ReduceCropRatio(int& x, int& y) {
  // Also keeps 0 by 0 out of the loop below, which would not end for it.
  if (x == y) {
    x = y = 1;
    return;
  }
  int a = x, b = y;
  // Divides out common factors up to 7, starting again at 2 after each hit. 1920 by 1440 comes
  // down to 60 by 45, then 20 by 15, then 4:3. 4400 by 3300 stops at 44 by 33, as 11 is not tried,
  // and so stays as it was.
  for (int d = 2; d <= 7;) {
    if (a % d == 0 && b % d == 0) {
      a /= d;
      b /= d;
      d = 2;
    } else {
      ++d;
    }
  }
  static constexpr int kFamiliar[][2] = {{2, 3}, {4, 3}, {3, 2}, {3, 4}, {9, 13}, {13, 9}};
  for (const auto& f : kFamiliar) {
    if (a == f[0] && b == f[1]) {
      x = a;
      y = b;
      return;
    }
  }
}
