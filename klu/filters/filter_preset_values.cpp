// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_preset_values.h"

#include <cwctype>
#include <memory>

#include "klu/filters/filter_registry.h"

namespace {

constexpr wchar_t kChainGroup[] = L"Dialogs\\Filter2";
constexpr wchar_t kEnabled[] = L"Enabled";
// The longest text and byte block an element's value may have; a number is four bytes.
constexpr size_t kMaxTextCharacters = 4096;
constexpr size_t kMaxBlockBytes = 65536;
// The kinds a chain of an earlier version may still name; their values are converted on
// loading, so only their types and sizes are held to.
constexpr const wchar_t* kRetiredKinds[] = {L"Sharpen", L"Wiener"};

// The byte blocks elements keep, by the element's UID.
struct DeclaredBlock {
  const wchar_t* uid;
  const wchar_t* name;
};
constexpr DeclaredBlock kDeclaredBlocks[] = {{L"Curves", L"RGB"}, {L"Curves", L"R"}, {L"Curves", L"G"},
                                             {L"Curves", L"B"}, {L"ColorShift", L"Data"},
                                             {L"Gradient", L"GradientMapColorPos"}};

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return true;
}

// A text value whose data is a terminated text of at most the bound.
bool IsBoundedText(const kp::RegistryValueWrite& value) {
  if (value.type != REG_SZ || value.data.size() % sizeof(wchar_t) != 0) return false;
  return value.data.size() / sizeof(wchar_t) <= kMaxTextCharacters + 1;
}

bool IsNumber(const kp::RegistryValueWrite& value) { return value.type == REG_DWORD && value.data.size() == 4; }

bool IsBoundedBlock(const kp::RegistryValueWrite& value) {
  return value.type == REG_BINARY && value.data.size() <= kMaxBlockBytes;
}

template <typename Entry>
bool InTable(const Entry* table, const std::wstring& name) {
  for (; table != nullptr && table->name[0] != L'\0'; ++table) {
    if (name == table->name) return true;
  }
  return false;
}

bool IsDeclaredBlock(const std::wstring& uid, const std::wstring& name) {
  for (const DeclaredBlock& block : kDeclaredBlocks) {
    if (uid == block.uid && name == block.name) return true;
  }
  return false;
}

// The value as the element of the kind `uid` declares it.
bool IsElementValue(const std::wstring& uid, const kp::RegistryValueWrite& value) {
  if (value.name.empty()) return IsBoundedText(value);
  if (EqualNoCase(value.name, kEnabled)) return IsNumber(value);
  const std::unique_ptr<CFilterBaseClass> element(CreateFilterElement(nullptr, uid.c_str()));
  if (!element) {
    for (const wchar_t* retired : kRetiredKinds) {
      if (EqualNoCase(uid, retired)) return IsNumber(value) || IsBoundedText(value);
    }
    return false;
  }
  if (InTable(element->IntDefaults(), value.name)) return IsNumber(value);
  if (InTable(element->FloatDefaults(), value.name) || InTable(element->StringDefaults(), value.name)) {
    return IsBoundedText(value);
  }
  return IsDeclaredBlock(uid, value.name) && IsBoundedBlock(value);
}

// The UID of a chain's element key "NNN UID" (three digits, a space); empty for another name.
std::wstring ChainElementUid(const std::wstring& subkey) {
  if (subkey.size() < 5 || subkey[3] != L' ' || subkey.find(L'\\') != std::wstring::npos) return {};
  for (int i = 0; i < 3; ++i) {
    if (!std::iswdigit(subkey[static_cast<size_t>(i)])) return {};
  }
  return subkey.substr(4);
}

}  // namespace

bool IsFilterPresetValue(const std::wstring& type, const std::wstring& subkey, const kp::RegistryValueWrite& value) {
  if (EqualNoCase(type, kChainGroup)) {
    const std::wstring uid = ChainElementUid(subkey);
    return !uid.empty() && IsElementValue(uid, value);
  }
  if (!subkey.empty()) return false;
  for (int row = 0; row < kFilterRegistryRows; ++row) {
    const sFilterRegistryEntry* entry = GetFilterRegistryEntry(row);
    if (entry != nullptr && EqualNoCase(type, entry->settingsKey)) return IsElementValue(entry->uid, value);
  }
  return false;
}
