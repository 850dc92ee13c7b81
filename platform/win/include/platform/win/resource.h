// SPDX-License-Identifier: GPL-3.0-or-later
// Resources of resource modules: string tables through LoadStringW and raw resource data for
// the window layer. Resource modules are data files that LoadLibraryW opens (see module.h);
// their container format is described in docs/platform.md.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Resource types, with their Windows numbers.
constexpr WORD RT_MENU = 4;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_ACCELERATOR = 9;
constexpr WORD RT_RCDATA = 10;
constexpr WORD RT_DLGINIT = 240;

// Copies string `id` of the module (null: the program, which holds no resources): at most
// max - 1 characters and a terminator; returns the number of characters copied. 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND for a missing or empty string. With max 0, *buffer receives
// a pointer (stored in the buffer's first bytes, as Windows does) to a read-only terminated
// copy of the string that lives as long as the module, and the string's length is returned.
extern "C" KPLATFORM_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int max);

// The same string as UTF-8: at most max - 1 bytes, never cutting a character in half.
extern "C" KPLATFORM_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int max);

namespace kp {

// The bytes of one resource, valid while the module stays loaded. Without a language the
// neutral language is preferred, then US English, then the lowest language id present; with
// one, only that language matches. Nothing with the last error set
// (ERROR_RESOURCE_DATA_NOT_FOUND for modules without resources, _TYPE_, _NAME_, _LANG_NOT_FOUND,
// ERROR_MOD_NOT_FOUND for a stale handle).
KPLATFORM_API std::optional<std::span<const std::byte>> FindResourceData(HMODULE module, WORD type, WORD name,
                                                                         std::optional<WORD> language = std::nullopt);

}  // namespace kp
