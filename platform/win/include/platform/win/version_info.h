// SPDX-License-Identifier: GPL-3.0-or-later
// Version resources (type 16, name 1) of resource modules: their size, a copy of their block,
// and values in the block by path ("\" the fixed file information, "\VarFileInfo\Translation",
// "\StringFileInfo\040904b0\FileVersion"). The block comes from a file, so every length in
// it is checked before it is followed.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr WORD RT_VERSION = 16;

// The fixed file information at the root of a version block.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the file's version block; 0 with the error of the resource lookup
// (ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND...) or of the loader when it
// has none. `handle` (may be null) is set to 0.
extern "C" KPLATFORM_API DWORD GetFileVersionInfoSizeW(LPCWSTR file, DWORD* handle);
// Copies at most `length` bytes of the block into `data`; FALSE with the error as above.
extern "C" KPLATFORM_API BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD length, LPVOID data);
// Points *buffer at the value under `subBlock` inside `block` (keys compare without regard to
// case) and sets *length to its length: characters with the terminator for text, bytes for
// binary values. FALSE when the path names no value or the block is damaged.
extern "C" KPLATFORM_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length);
