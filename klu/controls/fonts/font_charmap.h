// SPDX-License-Identifier: GPL-3.0-or-later
// Which characters a font offers: its glyph map read from the 'cmap' table (formats 0, 4
// and 6 of the Windows Unicode and symbol encodings), or through GDI when the table cannot
// be used; the Unicode symbol blocks; and the cells and groups that a character map shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/gdi/text.h"
#include "platform/win/types.h"

// Entries of a glyph map: one glyph index per UTF-16 code unit, 0 for none.
constexpr size_t kGlyphMapSize = 65536;

// Glyph indices that stand for a missing glyph and are never stored.
bool IsMissingGlyph(WORD glyph);

struct SymbolBlock {
  BYTE bit;        // Unicode-range bit of the OS/2 table (fsUsb)
  WORD first;      // first code
  WORD last;       // last code, inclusive
  DWORD category;  // item value of the font combo's category, 0 for none
};
// The symbol blocks, closed by a row whose bit is 0.
extern const SymbolBlock SymbolBlocks[];

// Whether the Unicode-range bits hold the bit of a row of `category` (any row for 0).
bool HasSymbolBlockBit(const DWORD usb[4], DWORD category);

struct CharmapChar {
  WORD font;     // index into CharmapData::fonts
  WORD code;
  WORD glyph;    // 0 when not looked up
  DWORD width;   // ABC "B" width in the display font, 0 until measured
  LONG bearing;  // ABC "A" width, 0 until measured
};

struct CharmapFont {
  std::wstring face;
  TEXTMETRICW metrics{};
};

struct CharmapGroup {
  std::wstring name;
  std::vector<CharmapChar> chars;
  int rows = 0;
  int header_height = 0;
  int height = 0;
};

struct CharmapData {
  std::vector<CharmapFont> fonts;
  std::vector<CharmapGroup> groups;
};

// Reads `size` bytes of a 'cmap' table at `offset`: the bytes read, or GDI_ERROR.
using CmapTableReader = std::function<DWORD(DWORD offset, void* buffer, DWORD size)>;

// Big-endian values of `type` (1 and 11: 16-bit, 2 and 12: 32-bit) at `*position` of the
// first `size` bytes of `buffer`, turned to host order in place; FALSE at a value that does
// not lie wholly inside.
BOOL gfdSwapArray(int type, int count, BYTE* buffer, DWORD* position, DWORD size);
// Reads `size` bytes of the DC's font's 'cmap' table at `offset` into `buffer`, then turns
// the values that `descriptors` lists (a type; the array types 11 and 12 with a count after
// it; closed by 0) to host order. FALSE when the read fails or comes short.
BOOL gfdLoadStruct(HDC dc, DWORD offset, void* buffer, DWORD size, const int* descriptors);
BOOL gfdLoadStruct(const CmapTableReader& read, DWORD offset, void* buffer, DWORD size, const int* descriptors);

// The glyph map of the DC's font from its 'cmap' table: S_OK when a code was found, else
// E_FAIL. `glyphMap` holds kGlyphMapSize entries.
HRESULT GenerateCharacterMap_GetFontData(HDC dc, WORD* glyphMap, LONG* count);
HRESULT GenerateCharacterMap_GetFontData(const CmapTableReader& read, WORD* glyphMap, LONG* count);
// The glyph map through GDI's glyph indices and Unicode ranges, inked characters only.
HRESULT GenerateCharacterMap_GetGlyphIndices(HDC dc, WORD* glyphMap, LONG* count);
