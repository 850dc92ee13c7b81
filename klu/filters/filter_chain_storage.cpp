// SPDX-License-Identifier: GPL-3.0-or-later
// Stored filter chains: one subkey per element under the chain's key, named by its position and
// UID ("002 Unsharp"). Stored chains are the user's data: values that are missing read as their
// defaults, retired kinds are converted, kinds that no longer exist are skipped, and a chain
// that loads empty becomes the default chain of one Color element.
#include <cwchar>
#include <map>
#include <optional>

#include "kba/registry.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "platform/win/registry.h"

namespace {

constexpr int kEndOfChain = 32768;

std::wstring SubkeyPath(const wchar_t* key, const std::wstring& name) {
  std::wstring path = std::wstring(key) + L"\\" + name;
  return path.substr(0, 511);
}

// The names of the key's subkeys in registry order; none when the key cannot be opened.
std::optional<std::vector<std::wstring>> Subkeys(const wchar_t* key) {
  HKEY root = KbaGetRegRootKey(0, 1);
  if (root == nullptr) return std::nullopt;
  HKEY opened = nullptr;
  const bool open = RegOpenKeyExW(root, key, 0, KEY_READ, &opened) == ERROR_SUCCESS;
  RegCloseKey(root);
  if (!open) return std::nullopt;
  std::vector<std::wstring> names;
  {
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      DWORD length = 256;
      if (RegEnumKeyExW(opened, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    RegCloseKey(opened);
  }
  return names;
}

}  // namespace

void CFilterQueue::SaveChain(const wchar_t* key) {
  if (key == nullptr || chain_.empty()) return;
  std::lock_guard lock(lock_);
  HKEY root = KbaGetRegRootKey(0, 0);
  if (root != nullptr) {
    KbaDeleteRegKeyW(root, key);
    RegCloseKey(root);
  }
  for (size_t i = 0; i < chain_.size(); ++i) {
    wchar_t name[512];
    std::swprintf(name, 512, L"%ls\\%03d %ls", key, static_cast<int>(i), chain_[i]->GetUid().c_str());
    chain_[i]->SaveToRegistry(name, static_cast<int>(i));
  }
}

void CFilterQueue::LoadChain(const wchar_t* key, int reset) {
  WaitIdle();
  if (reset == 0) {
    if (key == nullptr) return;
    if (key[0] == L'#' && key[1] == L'@') {
      SetSingleElement(key + 2);
      return;
    }
    const std::optional<std::vector<std::wstring>> stored = Subkeys(key);
    if (stored.has_value()) {
      const std::vector<std::wstring>& names = *stored;
      ClearChain();
      std::lock_guard lock(lock_);
      std::map<int, std::unique_ptr<CFilterBaseClass>> slots;
      int end = 0;
      for (size_t index = 0; index < names.size(); ++index) {
        const std::wstring& name = names[index];
        const std::wstring uid = name.size() < 5 ? name : name.substr(4);
        const std::wstring path = SubkeyPath(key, name);
        int position = -1;
        std::unique_ptr<CFilterBaseClass> element(CreateFilterElement(this, uid.c_str()));
        if (element != nullptr) {
          position = CFilterBaseClass::LoadFromRegistry(element.get(), path.c_str(), 0, 0);
        } else {
          element.reset(ConvertLegacyFilterElement(this, uid.c_str(), path.c_str()));
          position = static_cast<int>(index);
        }
        if (element == nullptr) continue;
        if (position > kEndOfChain || position < 0) position = end;
        slots[position] = std::move(element);
        end = std::max(end, position + 1);
      }
      for (auto& [position, element] : slots) chain_.push_back(std::move(element));
      if (!chain_.empty()) return;
    }
  }
  ClearChain();
  std::unique_ptr<CFilterBaseClass> color(CreateFilterElement(this, L"Color"));
  std::lock_guard lock(lock_);
  if (color != nullptr) chain_.push_back(std::move(color));
}

int CFilterQueue::LoadElement(int index, const wchar_t* key, int reset) {
  WaitIdle();
  std::lock_guard lock(lock_);
  CFilterBaseClass* element = GetElement(index);
  return element != nullptr ? CFilterBaseClass::LoadFromRegistry(element, key, reset, 1) : -1;
}

void CFilterQueue::SaveElement(int index, const wchar_t* key) {
  std::lock_guard lock(lock_);
  if (CFilterBaseClass* element = GetElement(index)) element->SaveToRegistry(key, 0);
}
