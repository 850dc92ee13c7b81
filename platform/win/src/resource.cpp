// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/resource.h"

#include <cstring>
#include <memory>

#include "platform/win/errors.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/src/module_table.h"
#include "platform/win/src/resource_module.h"
#include "platform/win/text.h"

namespace kp {

namespace {

// The resources of a module (null: the program), or null with the last error set.
std::shared_ptr<const ResourceModule> ResourcesOf(HMODULE module) {
  std::optional<ModuleView> view = ViewModule(module);
  if (!view) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (!view->resources) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return std::move(view->resources);
}

std::optional<std::wstring> FindString(HINSTANCE instance, UINT id) {
  const std::shared_ptr<const ResourceModule> resources = ResourcesOf(instance);
  if (!resources) return std::nullopt;
  DWORD error = ERROR_SUCCESS;
  std::optional<std::wstring> text = resources->String(id, &error);
  if (!text) SetLastError(error);
  return text;
}

// The max 0 form: a pointer to the module's lasting copy, stored in the buffer's first bytes.
int HandOutLastingString(HINSTANCE instance, UINT id, LPWSTR buffer) {
  const std::shared_ptr<const ResourceModule> resources = ResourcesOf(instance);
  if (!resources) return 0;
  DWORD error = ERROR_SUCCESS;
  const std::wstring* text = resources->LastingString(id, &error);
  if (!text) {
    SetLastError(error);
    return 0;
  }
  const wchar_t* pointer = text->c_str();
  std::memcpy(buffer, &pointer, sizeof pointer);
  return static_cast<int>(text->size());
}

int CopyString(HINSTANCE instance, UINT id, LPWSTR buffer, int max) {
  buffer[0] = L'\0';
  const std::optional<std::wstring> text = FindString(instance, id);
  if (!text) return 0;
  return static_cast<int>(CopyTerminated(*text, buffer, static_cast<size_t>(max)));
}

int CopyStringUtf8(HINSTANCE instance, UINT id, LPSTR buffer, int max) {
  buffer[0] = '\0';
  const std::optional<std::wstring> text = FindString(instance, id);
  if (!text) return 0;
  return static_cast<int>(CopyTerminatedUtf8(WideToUtf8(*text), buffer, static_cast<size_t>(max)));
}

// An integer name or type: MAKEINTRESOURCEW values and "#<decimal>" strings.
std::optional<WORD> ResourceOrdinal(LPCWSTR name) {
  const auto value_in_pointer = reinterpret_cast<uintptr_t>(name);
  if (value_in_pointer <= 0xFFFF) return static_cast<WORD>(value_in_pointer);
  if (name[0] != L'#' || name[1] == L'\0') return std::nullopt;
  uint32_t value = 0;
  for (const wchar_t* digit = name + 1; *digit != L'\0'; ++digit) {
    if (*digit < L'0' || *digit > L'9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(*digit - L'0');
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<WORD>(value);
}

// One resource's entry in `resources`; null with the last error set when there is none.
const resfile::Entry* FindEntry(const ResourceModule& resources, WORD type, WORD name, std::optional<WORD> language) {
  const ResourceModule::Lookup lookup = resources.Find(type, name, language);
  if (lookup.error != ERROR_SUCCESS) SetLastError(lookup.error);
  return lookup.entry;
}

HRSRC FindResourceEntry(HMODULE module, LPCWSTR type, LPCWSTR name, std::optional<WORD> language) {
  const std::optional<WORD> type_id = type ? ResourceOrdinal(type) : std::nullopt;
  const std::optional<WORD> name_id = name ? ResourceOrdinal(name) : std::nullopt;
  const std::shared_ptr<const ResourceModule> resources = ResourcesOf(module);
  if (!resources) return nullptr;
  if (!type_id || !name_id) {
    SetLastError(type_id ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // The entry belongs to the module, which the table keeps until its last FreeLibrary.
  return reinterpret_cast<HRSRC>(const_cast<resfile::Entry*>(FindEntry(*resources, *type_id, *name_id, language)));
}

// The entry behind a handle that FindResourceW gave out for `module`; null with the last error
// set for anything else.
const resfile::Entry* EntryOf(const ResourceModule* resources, HRSRC resource) {
  const auto* entry = reinterpret_cast<const resfile::Entry*>(resource);
  if (resources && resources->Holds(entry)) return entry;
  if (resources) SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

std::optional<std::span<const std::byte>> FindResourceData(HMODULE module, WORD type, WORD name,
                                                           std::optional<WORD> language) {
  return GuardModuleCall<std::optional<std::span<const std::byte>>>(std::nullopt, [&]() {
    std::optional<std::span<const std::byte>> found;
    const std::shared_ptr<const ResourceModule> resources = ResourcesOf(module);
    if (!resources) return found;
    // The bytes belong to the module, which the table keeps until its last FreeLibrary.
    if (const resfile::Entry* entry = FindEntry(*resources, type, name, language)) found = resources->Payload(*entry);
    return found;
  });
}

}  // namespace kp

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int max) {
  if (!buffer || max < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return kp::GuardModuleCall(0, [&] {
    return max == 0 ? kp::HandOutLastingString(instance, id, buffer) : kp::CopyString(instance, id, buffer, max);
  });
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return kp::GuardModuleCall(0, [&] { return kp::CopyStringUtf8(instance, id, buffer, max); });
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return kp::GuardModuleCall<HRSRC>(nullptr, [&] { return kp::FindResourceEntry(module, type, name, std::nullopt); });
}

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  const std::optional<WORD> wanted = language == 0 ? std::nullopt : std::optional<WORD>(language);
  return kp::GuardModuleCall<HRSRC>(nullptr, [&] { return kp::FindResourceEntry(module, type, name, wanted); });
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  return kp::GuardModuleCall<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
    const std::shared_ptr<const kp::ResourceModule> resources = kp::ResourcesOf(module);
    const kp::resfile::Entry* entry = kp::EntryOf(resources.get(), resource);
    if (!entry) return nullptr;
    return const_cast<std::byte*>(resources->Payload(*entry).data());
  });
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  return kp::GuardModuleCall<DWORD>(0, [&]() -> DWORD {
    const std::shared_ptr<const kp::ResourceModule> resources = kp::ResourcesOf(module);
    const kp::resfile::Entry* entry = kp::EntryOf(resources.get(), resource);
    return entry ? entry->size : 0;
  });
}

BOOL FreeResource(HGLOBAL) { return FALSE; }
