// SPDX-License-Identifier: GPL-3.0-or-later
// Resources of resource modules: string tables through LoadStringW, and typed resources
// (dialogs, menus, accelerators, dialog init data, raw data) found by type and integer id.
// Resource modules are data files that LoadLibraryW opens (see module.h);
// their container format is described in docs/platform.md.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Resource names passed where a string is expected: integers below 0x10000.
inline LPWSTR MAKEINTRESOURCEW(uintptr_t id) { return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(LOWORD(id))); }
inline bool IS_INTRESOURCE(const void* name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// Resource types, with their Windows numbers.
constexpr WORD RT_MENU = 4;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_ACCELERATOR = 9;
constexpr WORD RT_RCDATA = 10;
constexpr WORD RT_DLGINIT = 240;

// A resource found by FindResourceW: valid while its module stays loaded.
struct HRSRC__ {
  int unused;
};
using HRSRC = HRSRC__*;

// Copies string `id` of the module (null: the program, which holds no resources): at most
// max - 1 characters and a terminator; returns the number of characters copied. 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND for a missing or empty string. With max 0, *buffer receives
// a pointer (stored in the buffer's first bytes, as Windows does) to a read-only terminated
// copy of the string that lives as long as the module, and the string's length is returned.
extern "C" KPLATFORM_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int max);

// The same string as UTF-8: at most max - 1 bytes, never cutting a character in half.
extern "C" KPLATFORM_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int max);

// A resource of the module (null: the program, which holds no resources) by name and type, each
// an integer carried in the pointer (a value below 0x10000, as MAKEINTRESOURCEW makes it) or
// a string "#<number>"; other string names are never found, as modules hold integer names
// only. Languages are chosen as for kp::FindResourceData; FindResourceExW with language 0
// (neutral) chooses as FindResourceW does. Null with
// ERROR_RESOURCE_TYPE_NOT_FOUND, _NAME_NOT_FOUND, _LANG_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND
// (no resources) or ERROR_MOD_NOT_FOUND (stale module).
extern "C" KPLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
extern "C" KPLATFORM_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);

// The resource types above, as they are usually written.
inline HRSRC FindResourceW(HMODULE module, LPCWSTR name, WORD type) {
  return FindResourceW(module, name, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(type)));
}

// The resource's bytes (in their Windows layout: 16-bit words, UTF-16LE text, DWORD
// alignment counted from the start of the resource, which lies on a multiple of 4) for as
// long as the module stays loaded. Null with ERROR_INVALID_HANDLE for a resource of another
// module.
extern "C" KPLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The address of loaded resource data: the handle itself.
extern "C" KPLATFORM_API LPVOID LockResource(HGLOBAL data);
// The size in bytes; 0 with ERROR_INVALID_HANDLE for a resource of another module.
extern "C" KPLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Resources are released with their module; FALSE, as in Windows.
extern "C" KPLATFORM_API BOOL FreeResource(HGLOBAL data);

namespace kp {

// The bytes of one resource, valid while the module stays loaded. Without a language the
// neutral language is preferred, then US English, then the lowest language id present; with
// one, only that language matches. Nothing with the last error set
// (ERROR_RESOURCE_DATA_NOT_FOUND for modules without resources, _TYPE_, _NAME_, _LANG_NOT_FOUND,
// ERROR_MOD_NOT_FOUND for a stale handle).
KPLATFORM_API std::optional<std::span<const std::byte>> FindResourceData(HMODULE module, WORD type, WORD name,
                                                                         std::optional<WORD> language = std::nullopt);

}  // namespace kp
