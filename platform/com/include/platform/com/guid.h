// SPDX-License-Identifier: GPL-3.0-or-later
// GUIDs (interface and class identifiers) in the Windows 16-byte layout, their braced text
// form and their persisted byte form. GUIDs are written to files and the registry, so the
// layout and byte order are fixed: Data1, Data2, Data3 little-endian, then the 8 Data4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/com/hresult.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// COM text is wide text.
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b ? TRUE : FALSE; }
constexpr BOOL IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
constexpr BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }

// Defines a named GUID constant from its Windows parts, for example
// DEFINE_GUID(IID_IExample, 0x12345678, 0x9ABC, 0xDEF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {};
inline constexpr IID IID_NULL = {};
inline constexpr CLSID CLSID_NULL = {};

// Length of the braced text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with its terminator.
constexpr int CHARS_IN_GUID = 39;

// Parses the braced text form (hex digits of either case). Other text answers CO_E_CLASSSTRING,
// a null pointer E_INVALIDARG; on failure *clsid is set to CLSID_NULL.
extern "C" KPLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// As CLSIDFromString, but malformed text answers E_INVALIDARG as on Windows.
extern "C" KPLATFORM_API HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// Writes the braced upper-case form and answers 39 (characters with the terminator), or 0
// when the buffer is null or holds fewer than 39 characters.
extern "C" KPLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int buffer_chars);
// The braced form in a new string that the caller frees with CoTaskMemFree.
extern "C" KPLATFORM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);

namespace kp {

// The persisted 16-byte form of a GUID.
constexpr std::array<uint8_t, 16> GuidToBytes(const GUID& guid) {
  std::array<uint8_t, 16> bytes{};
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
  }
  for (int i = 0; i < 2; ++i) {
    bytes[4 + i] = static_cast<uint8_t>(guid.Data2 >> (8 * i));
    bytes[6 + i] = static_cast<uint8_t>(guid.Data3 >> (8 * i));
  }
  for (int i = 0; i < 8; ++i) {
    bytes[8 + i] = guid.Data4[i];
  }
  return bytes;
}

// The GUID that a persisted 16-byte form holds.
constexpr GUID GuidFromBytes(std::span<const uint8_t, 16> bytes) {
  GUID guid{};
  for (int i = 0; i < 4; ++i) {
    guid.Data1 |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  }
  guid.Data2 = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
  guid.Data3 = static_cast<uint16_t>(bytes[6] | (bytes[7] << 8));
  for (int i = 0; i < 8; ++i) {
    guid.Data4[i] = bytes[8 + i];
  }
  return guid;
}

}  // namespace kp
