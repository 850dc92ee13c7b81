// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's TrueType font style and the character cache. A font style describes a font
// (face, size in points, character set, bold, italic), each attribute its own or inherited from
// a parent font style, and gives what text needs of it: glyph outlines as poly-polylines in
// page units (1/25400 inch, origin on the baseline, y downwards), ABC widths, kerning pairs and
// outline metrics, directly or through the process's character cache, which keeps them for up
// to 64 fonts of 256 characters each.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvFontStyle, 0x7C0FE427, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(CLSID_CharCache, 0x83D40FB8, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);
DEFINE_GUID(IID_IOrvCharCache, 0x7C0FE429, 0x1733, 0x11D2, 0x9F, 0xD6, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

struct tagMEGAPPLINE_RT;
struct IOrvCharCache;

// One kerning pair: the characters (UTF-16) and the amount in page units.
struct KvdKerningPair {
  uint16_t first;
  uint16_t second;
  int32_t amount;
};
struct KvdKerningTable {
  uint32_t count;
  KvdKerningPair* pairs;
};

// A character cached in an entry (entry × 0x10000 + slot), or computed outside the cache.
constexpr uint32_t kKvdUncachedChar = 0xFFFFFFFF;

struct IOrvFontStyle : IUnknown {
  // The own attributes: what the style gives itself rather than inherits.
  virtual const char* GetOwnFaceName() = 0;
  virtual HRESULT SetFaceByIndex(int n) = 0;
  virtual HRESULT SetFaceName(const char* face) = 0;
  virtual DWORD GetOwnFlags() = 0;
  virtual HRESULT SetOwnFlags(DWORD flags) = 0;
  virtual float GetOwnSize() = 0;
  virtual HRESULT SetOwnSize(float size) = 0;
  virtual BYTE GetOwnCharSet() = 0;
  virtual HRESULT SetOwnCharSet(BYTE charset) = 0;
  // S_OK when a face of the resolved family exists with exactly that weight class and slant
  // (flags bits 0 and 1), S_FALSE when not.
  virtual HRESULT IsStyleAvailable(DWORD flags) = 0;
  // The referenced styles: the parent font style, the fill and the outline pen.
  virtual HRESULT SetParentStyle(int id) = 0;
  virtual int GetParentStyle() = 0;
  virtual HRESULT SetFillColor(const void* colour) = 0;
  virtual HRESULT SetFillStyle(int id) = 0;
  virtual HRESULT SetOutlineColor(const void* colour) = 0;
  virtual HRESULT SetOutlineStyle(int id) = 0;
  // The resolved attributes.
  virtual const char* GetFaceName() = 0;
  virtual DWORD GetFlags() = 0;
  virtual float GetSize() = 0;
  virtual BYTE GetCharSet() = 0;
  // Through the character cache.
  virtual HRESULT GetCharMetrics(wchar_t character, ABC* widths, RECT* box, IOrvCharCache* cache) = 0;
  virtual HRESULT GetCharOutline(wchar_t character, tagMEGAPPLINE_RT** outline, uint32_t* handle,
                                 IOrvCharCache* cache) = 0;
  virtual HRESULT ReleaseChar(uint32_t handle, tagMEGAPPLINE_RT* outline, IOrvCharCache* cache) = 0;
  // S_OK with the amount of the pair, S_FALSE (0) when the font has no such pair.
  virtual HRESULT GetKerning(wchar_t first, wchar_t second, int* amount, IOrvCharCache* cache) = 0;
  virtual HRESULT GetTextMetrics(TEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) = 0;
  virtual HRESULT ReleaseMetrics(void* handle, IOrvCharCache* cache) = 0;
  virtual HRESULT GetOutlineMetrics(OUTLINETEXTMETRICA** metrics, void** handle, IOrvCharCache* cache) = 0;
  virtual HRESULT ReleaseOutlineMetrics(void* handle, IOrvCharCache* cache) = 0;
  virtual HRESULT GetLogFont(LOGFONTA* font) = 0;
  // Direct: the glyph of one character in page units and its ABC widths (either may be null);
  // S_OK with a null outline for blanks and controls, E_FAIL for a character without a glyph.
  virtual HRESULT BuildGlyphOutline(wchar_t character, tagMEGAPPLINE_RT** outline, ABC* widths) = 0;
  virtual HRESULT FreeGlyphOutline(tagMEGAPPLINE_RT* outline) = 0;
  // The kerning pairs (null with S_FALSE when there are none) and outline metrics in page units.
  virtual HRESULT BuildMetrics(KvdKerningTable** kerning, OUTLINETEXTMETRICA** metrics) = 0;
  virtual HRESULT FreeMetrics(KvdKerningTable* kerning, OUTLINETEXTMETRICA* metrics) = 0;
  // Replaces a missing face while a document is read: S_OK with the requested and the
  // substitute face (32 bytes each; either may be null), S_FALSE when nothing was replaced.
  virtual HRESULT SubstituteIfMissing(char* requested, char* substitute) = 0;
};

struct IOrvCharCache : IUnknown {
  // While disabled every query is computed directly and nothing kept.
  virtual HRESULT SetEnabled(int enabled) = 0;
  virtual HRESULT FlushAll() = 0;
  // S_FALSE when the font has no entry.
  virtual HRESULT FlushFont(IOrvFontStyle* font) = 0;
  virtual HRESULT GetCharMetrics(wchar_t character, IOrvFontStyle* font, ABC* widths, RECT* box) = 0;
  // The outline (null for a character without one) pinned until ReleaseChar.
  virtual HRESULT GetCharOutline(wchar_t character, IOrvFontStyle* font, tagMEGAPPLINE_RT** outline,
                                 uint32_t* handle) = 0;
  virtual HRESULT ReleaseChar(IOrvFontStyle* font, uint32_t handle, tagMEGAPPLINE_RT* outline) = 0;
  // Every out but the handle may be null; the handle goes back through ReleaseFontMetrics.
  virtual HRESULT GetFontMetrics(IOrvFontStyle* font, TEXTMETRICA** text, KvdKerningTable** kerning,
                                 OUTLINETEXTMETRICA** outline, void** handle) = 0;
  virtual HRESULT ReleaseFontMetrics(IOrvFontStyle* font, void* handle) = 0;
};
