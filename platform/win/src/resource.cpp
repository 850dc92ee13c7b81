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

}  // namespace

std::optional<std::span<const std::byte>> FindResourceData(HMODULE module, WORD type, WORD name,
                                                           std::optional<WORD> language) {
  return GuardModuleCall<std::optional<std::span<const std::byte>>>(std::nullopt, [&]() {
    std::optional<std::span<const std::byte>> found;
    const std::shared_ptr<const ResourceModule> resources = ResourcesOf(module);
    if (!resources) return found;
    const ResourceModule::Lookup lookup = resources->Find(type, name, language);
    if (lookup.error != ERROR_SUCCESS) {
      SetLastError(lookup.error);
      return found;
    }
    // The bytes belong to the module, which the table keeps until its last FreeLibrary.
    found = lookup.data;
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
