// SPDX-License-Identifier: GPL-3.0-or-later
// Modules: shared libraries loaded by their Windows names and resource modules (data files),
// both reached through HMODULE handles of one lock-protected table.
//
// Names: a name with a '/' is a path used as is. A bare "X.DLL", "x.dll" or "X" means
// "libx.so" (lower case); any other name ("libx.so", "KBARes.res", "KBARes.en") is a file name
// used as is. A bare file name is looked for beside the calling module, then beside the
// program, then by dlopen's own search. The calling module is the one the call returns to: a
// function that ends in "return LoadLibraryW(...)" may be compiled as a jump, and then the
// search starts beside its own caller. A file that starts with the resource container magic
// is a resource module and is never given to dlopen.
#pragma once

#include <string>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Loads a module, or counts one more load of a module already loaded from the same file.
// Null with ERROR_MOD_NOT_FOUND when no file is found, ERROR_BAD_FORMAT when the file is
// neither a loadable shared library nor a valid resource module.
extern "C" KPLATFORM_API HMODULE LoadLibraryW(LPCWSTR name);
extern "C" KPLATFORM_API HMODULE LoadLibraryA(LPCSTR name);

// LoadLibraryW with flags; `file` must be null. LOAD_LIBRARY_AS_DATAFILE loads a resource
// module only and never runs code: any other file fails with ERROR_BAD_FORMAT, and there is no
// system search. Other flags fail with ERROR_INVALID_PARAMETER.
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
extern "C" KPLATFORM_API HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);

// Drops one load; the module is unloaded and its handle becomes stale when none is left.
// Modules that were present without a load (the program, libraries it links) stay.
extern "C" KPLATFORM_API BOOL FreeLibrary(HMODULE module);

// The handle of an already present module, without loading anything: null asks for the
// program; names map as for LoadLibraryW and match by file name (or by path with a '/').
extern "C" KPLATFORM_API HMODULE GetModuleHandleW(LPCWSTR name);
extern "C" KPLATFORM_API HMODULE GetModuleHandleA(LPCSTR name);

// An export of the module itself (not of the libraries it depends on), by name; ELF has no
// ordinals. Null with ERROR_PROC_NOT_FOUND when absent and for resource modules.
extern "C" KPLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// The full path of a module (null: the program). When it does not fit, size - 1 characters and
// a terminator are written, size is returned and the last error is ERROR_INSUFFICIENT_BUFFER.
// The narrow form is UTF-8 and never cuts a character in half.
extern "C" KPLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
extern "C" KPLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

namespace kp {

// The folder of the running program, with a trailing '/'.
KPLATFORM_API std::wstring ProgramDirectory();

// The folder of a module (null: the program), with a trailing '/'; empty with
// ERROR_MOD_NOT_FOUND for a handle that is not (or no longer) a module.
KPLATFORM_API std::wstring ModuleDirectory(HMODULE module);

// The module that contains an address (code or data of a shared library or the program), so
// that a library can find its own handle and folder. Registers the module without counting a
// load; null with ERROR_MOD_NOT_FOUND for an address outside every module.
KPLATFORM_API HMODULE ModuleOfAddress(const void* address);

}  // namespace kp
