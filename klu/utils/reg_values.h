// SPDX-License-Identifier: GPL-3.0-or-later
// Single registry values read with a default and written whole, as the helper programs keep
// their settings: reading creates the key when it is missing, a value of another type reads
// as the default.
#pragma once

#include <string>

#include "platform/win/registry.h"

// A REG_DWORD value, else the default; clamped to minimum..maximum (signed) when they differ.
int ReadRegDword(HKEY root, const std::wstring& key, const wchar_t* name, int def, int minimum = 0, int maximum = 0);
// ReadRegDword clamped to 0..1: 1 and above read as 1, negative values as 0.
bool ReadRegBool(HKEY root, const std::wstring& key, const wchar_t* name, bool def);
// A REG_SZ or REG_EXPAND_SZ value of up to 1023 characters ending in its zero, else the default.
std::wstring ReadRegString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& def);
// Writes the text as REG_SZ with its zero (nothing for a null text); the key is made when missing.
void WriteRegString(HKEY root, const std::wstring& key, const wchar_t* name, const wchar_t* text);
void WriteRegDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value);
