// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/fonts/font_charmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "klu/utils/benchmark.h"
#include "platform/gdi/dc.h"

namespace {

// Builds a map from 16-bit codes to glyph indices, either by parsing the font's 'cmap' bytes or by
// asking GDI. The table route reads the header, goes through the encoding records, picks one
// subtable by kPreferred and hands its body to the walker for that format. gfdLoadStruct sits
// under each of these reads and turns the listed values to host order, so the walkers see plain
// numbers. Both routes clear the map and the counter first and report E_FAIL when nothing was
// stored, so a caller can try one after the other on the same buffers.
constexpr DWORD kCmapTag = 0x70616D63;  // 'c' 'm' 'a' 'p' in file order
constexpr int kDescriptorEnd = 0;
constexpr int kValue16 = 1;
constexpr int kValue32 = 2;
constexpr int kArray16 = 11;
constexpr int kArray32 = 12;
constexpr WORD kPlatformWindows = 3;
constexpr WORD kEncodingSymbol = 0;
constexpr WORD kEncodingUnicode = 1;

struct EncodingRecord {
  WORD platform;
  WORD encoding;
  DWORD offset;
};

struct SubtableHeader {
  WORD format;
  WORD length;
  WORD language;
};

// Stores a glyph found for a code unless it stands for a missing glyph.
void Store(WORD* glyphMap, LONG* count, DWORD code, DWORD glyph) {
  // Codes above 0xFFFF would index past the map. A format 6 run can reach them: first code 0xFFFE
  // with 4 entries loses its last two here. A dropped glyph leaves its entry at 0 and is not
  // counted.
  if (code > 0xFFFF || IsMissingGlyph(static_cast<WORD>(glyph))) return;
  glyphMap[code] = static_cast<WORD>(glyph);
  ++*count;
}

// A byte's position is the code and its value the glyph index, so this body must stay unswapped.
void WalkFormat0(const std::vector<BYTE>& body, WORD* glyphMap, LONG* count) {
  for (size_t code = 0; code < body.size(); ++code) Store(glyphMap, count, static_cast<DWORD>(code), body[code]);
}

// The body as 16-bit values in host order (turned by gfdLoadStruct).
WORD ValueAt(const std::vector<BYTE>& body, size_t index) {
  WORD value = 0;
  std::memcpy(&value, body.data() + 2 * index, sizeof(value));
  return value;
}

void WalkFormat4(const std::vector<BYTE>& body, WORD* glyphMap, LONG* count) {
  BenchmarkStart(L"GenerateCharacterMap_GetFontData() { pTableHeaders[Table].format == 4 }");
  const BenchmarkScope timed(L"GenerateCharacterMap_GetFontData() { pTableHeaders[Table].format == 4 }");
  const size_t values = body.size() / 2;
  if (values == 0) return;
  // The first value is twice the segment count, three more words follow, and one padding word
  // separates end codes from start codes. A first value of 8 means 4 segments, with ends at 4,
  // starts at 9, deltas at 13 and offsets at 17.
  const size_t segments = ValueAt(body, 0) / 2;
  const size_t ends = 4;
  const size_t starts = ends + segments + 1;
  const size_t deltas = starts + segments;
  const size_t offsets = deltas + segments;
  // The offsets array lies last, so a segment whose offset value is inside the body has its end,
  // start and delta inside too. A table cut short ends the loop.
  for (size_t s = 0; s < segments && offsets + s < values; ++s) {
    const DWORD start = ValueAt(body, starts + s);
    const DWORD end = ValueAt(body, ends + s);
    if (start == 0xFFFF || end < start) continue;
    const WORD delta = ValueAt(body, deltas + s);
    const WORD range_offset = ValueAt(body, offsets + s);
    // The counter is a DWORD because a WORD could never pass an end of 0xFFFF.
    for (DWORD code = start; code <= end; ++code) {
      DWORD glyph = code;
      if (range_offset != 0) {
        // A range offset counts bytes from its own place in the offsets array, hence the base and
        // the halving. With offsets at 17, s = 1, a range offset of 6 and the third code of the
        // segment, the glyph is value 17 + 1 + 3 + 2 = 23.
        const size_t at = offsets + s + range_offset / 2 + (code - start);
        if (at >= values) continue;
        glyph = ValueAt(body, at);
      }
      // Glyph 0 means missing and must not be shifted to a real index. The sum wraps at 16 bits,
      // so a delta can act as a negative number: code 0x41 with delta 0xFFE3 gives glyph 36.
      if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
      Store(glyphMap, count, code, glyph);
    }
  }
}

void WalkFormat6(const std::vector<BYTE>& body, WORD* glyphMap, LONG* count) {
  const size_t values = body.size() / 2;
  if (values < 2) return;
  const DWORD first = ValueAt(body, 0);
  // The stated entry count is held to what the body contains after its two leading values.
  const size_t entries = std::min<size_t>(ValueAt(body, 1), values - 2);
  for (size_t k = 0; k < entries; ++k) Store(glyphMap, count, first + static_cast<DWORD>(k), ValueAt(body, 2 + k));
}

// The candidates in the order they are taken: (encoding, format).
constexpr std::array<std::pair<WORD, WORD>, 5> kPreferred = {
    {{kEncodingUnicode, 4}, {kEncodingUnicode, 6}, {kEncodingSymbol, 4}, {kEncodingSymbol, 6}, {kEncodingSymbol, 0}}};

}  // namespace

bool IsMissingGlyph(WORD glyph) { return glyph <= 3 || glyph == 0xFFFF; }

// Rows may share a bit. The category numbers are compared directly with item values of the font
// combo, so the two must stay equal.
const SymbolBlock SymbolBlocks[] = {
    {33, 0x20A0, 0x20CF, 0x20001}, {35, 0x2100, 0x214F, 0x20002}, {36, 0x2150, 0x218F, 0},
    {37, 0x2190, 0x21FF, 0x20000}, {37, 0x27F0, 0x27FF, 0x20000}, {37, 0x2900, 0x297F, 0x20000},
    {37, 0x2B00, 0x2BFF, 0},       {38, 0x2200, 0x22FF, 0x20003}, {38, 0x27C0, 0x27EF, 0x20003},
    {38, 0x2980, 0x29FF, 0x20003}, {38, 0x2A00, 0x2AFF, 0x20003}, {39, 0x2300, 0x23FF, 0x20006},
    {40, 0x2400, 0x243F, 0},       {41, 0x2440, 0x245F, 0},       {42, 0x2460, 0x24FF, 0x20004},
    {43, 0x2500, 0x257F, 0},       {44, 0x2580, 0x259F, 0},       {45, 0x25A0, 0x25FF, 0x20005},
    {46, 0x2600, 0x26FF, 0},       {47, 0x2700, 0x27BF, 0},       {0, 0, 0, 0},
};

bool HasSymbolBlockBit(const DWORD usb[4], DWORD category) {
  for (const SymbolBlock* block = SymbolBlocks; block->bit != 0; ++block) {
    if (category != 0 && block->category != category) continue;
    // Bit 38, for example, is bit 6 of usb[1].
    if (usb[block->bit / 32] & (1u << (block->bit % 32))) return true;
  }
  return false;
}

BOOL gfdSwapArray(int type, int count, BYTE* buffer, DWORD* position, DWORD size) {
  BenchmarkStart(L"gfdSwapArray");
  const BenchmarkScope timed(L"gfdSwapArray");
  DWORD width = 0;
  if (type == kValue16 || type == kArray16) width = 2;
  if (type == kValue32 || type == kArray32) width = 4;
  if (width == 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    // Testing the position first keeps the unsigned subtraction from wrapping. On failure the
    // values already turned stay turned.
    if (*position > size || size - *position < width) return FALSE;
    BYTE* value = buffer + *position;
    std::reverse(value, value + width);
    *position += width;
    if (*position > size) return FALSE;
  }
  return TRUE;
}

BOOL gfdLoadStruct(const CmapTableReader& read, DWORD offset, void* buffer, DWORD size, const int* descriptors) {
  BenchmarkStart(L"gfdLoadStruct");
  const BenchmarkScope timed(L"gfdLoadStruct");
  const DWORD got = read(offset, buffer, size);
  // GDI_ERROR is the largest DWORD and would pass the size test, so it is tested by name.
  if (got == GDI_ERROR || got < size) return FALSE;
  auto* bytes = static_cast<BYTE*>(buffer);
  DWORD position = 0;
  // An unknown type, the closing 0 or a value that does not fit ends the swapping but not the
  // call: the read alone decides the result. Bytes beyond the listed values stay in file order.
  for (const int* descriptor = descriptors; position < size; ++descriptor) {
    const int type = *descriptor;
    int count = 1;
    if (type == kArray16 || type == kArray32) count = *++descriptor;
    else if (type != kValue16 && type != kValue32) break;
    if (!gfdSwapArray(type, count, bytes, &position, size)) break;
  }
  return TRUE;
}

BOOL gfdLoadStruct(HDC dc, DWORD offset, void* buffer, DWORD size, const int* descriptors) {
  return gfdLoadStruct(
      [dc](DWORD at, void* out, DWORD bytes) { return GetFontData(dc, kCmapTag, at, out, bytes); }, offset, buffer,
      size, descriptors);
}

HRESULT GenerateCharacterMap_GetFontData(const CmapTableReader& read, WORD* glyphMap, LONG* count) {
  BenchmarkStart(L"GenerateCharacterMap_GetFontData");
  const BenchmarkScope timed(L"GenerateCharacterMap_GetFontData");
  std::fill_n(glyphMap, kGlyphMapSize, WORD{0});
  *count = 0;
  WORD header[2] = {};
  static constexpr int kHeader[] = {kValue16, kValue16, kDescriptorEnd};
  // A header that stays at zeros has no records, so the search below ends in E_FAIL.
  gfdLoadStruct(read, 0, header, sizeof(header), kHeader);
  // The last record of each (encoding, format) candidate, by its place in kPreferred.
  std::array<const EncodingRecord*, kPreferred.size()> chosen{};
  // Sized once before the loop because chosen keeps pointers into it; growing it later would leave
  // them dangling.
  std::vector<EncodingRecord> records(header[1]);
  for (WORD i = 0; i < header[1]; ++i) {
    static constexpr int kRecord[] = {kValue16, kValue16, kValue32, kDescriptorEnd};
    BYTE raw[8];
    if (!gfdLoadStruct(read, 4 + 8 * DWORD{i}, raw, sizeof(raw), kRecord)) return E_FAIL;
    EncodingRecord& record = records[i];
    std::memcpy(&record.platform, raw, 2);
    std::memcpy(&record.encoding, raw + 2, 2);
    std::memcpy(&record.offset, raw + 4, 4);
    WORD sub[3];
    static constexpr int kSubtable[] = {kValue16, kValue16, kValue16, kDescriptorEnd};
    // Subtable headers are read for other platforms too, and one that cannot be read fails the
    // whole table route.
    if (!gfdLoadStruct(read, record.offset, sub, sizeof(sub), kSubtable)) return E_FAIL;
    if (record.platform != kPlatformWindows) continue;
    for (size_t c = 0; c < kPreferred.size(); ++c) {
      if (kPreferred[c] == std::pair{record.encoding, sub[0]}) chosen[c] = &record;
    }
  }
  // The first filled place wins, so a Unicode subtable is taken before a symbol one whatever their
  // order in the table.
  const auto found = std::find_if(chosen.begin(), chosen.end(), [](const EncodingRecord* r) { return r; });
  if (found == chosen.end()) return E_FAIL;
  const EncodingRecord& record = **found;
  WORD sub[3];
  static constexpr int kSubtable[] = {kValue16, kValue16, kValue16, kDescriptorEnd};
  if (!gfdLoadStruct(read, record.offset, sub, sizeof(sub), kSubtable)) return E_FAIL;
  const WORD format = sub[0];
  // The stated length includes the 6 header bytes already read. A smaller length gives an empty
  // body instead of a wrapped size.
  const DWORD body_size = sub[1] > 6 ? sub[1] - 6u : 0u;
  std::vector<BYTE> body(body_size);
  if (body_size > 0) {
    // Format 0 holds single bytes, so its descriptor list is empty and nothing is swapped.
    const int words[] = {kArray16, static_cast<int>(body_size / 2), kDescriptorEnd};
    static constexpr int kBytes[] = {kDescriptorEnd};
    if (!gfdLoadStruct(read, record.offset + 6, body.data(), body_size, format == 0 ? kBytes : words)) {
      return E_FAIL;
    }
  }
  if (format == 0) WalkFormat0(body, glyphMap, count);
  if (format == 4) WalkFormat4(body, glyphMap, count);
  if (format == 6) WalkFormat6(body, glyphMap, count);
  if (*count == 0) return E_FAIL;
  return S_OK;
}

HRESULT GenerateCharacterMap_GetFontData(HDC dc, WORD* glyphMap, LONG* count) {
  return GenerateCharacterMap_GetFontData(
      [dc](DWORD at, void* out, DWORD bytes) { return GetFontData(dc, kCmapTag, at, out, bytes); }, glyphMap, count);
}

HRESULT GenerateCharacterMap_GetGlyphIndices(HDC dc, WORD* glyphMap, LONG* count) {
  BenchmarkStart(L"GenerateCharacterMap_GetGlyphIndices");
  const BenchmarkScope timed(L"GenerateCharacterMap_GetGlyphIndices");
  std::fill_n(glyphMap, kGlyphMapSize, WORD{0});
  *count = 0;
  std::vector<WCHAR> codes(kGlyphMapSize);
  // Each code sits at its own position, so indices can be read by code later.
  for (size_t code = 0; code < codes.size(); ++code) codes[code] = static_cast<WCHAR>(code);
  std::vector<WORD> indices(kGlyphMapSize);
  GetGlyphIndicesW(dc, codes.data(), static_cast<int>(codes.size()), indices.data(), GGI_MARK_NONEXISTING_GLYPHS);
  // The first call gives the byte size of the variable-length GLYPHSET, the second fills it.
  const DWORD size = GetFontUnicodeRanges(dc, nullptr);
  if (size == 0) return E_FAIL;
  std::vector<BYTE> buffer(size);
  auto* glyphs = reinterpret_cast<GLYPHSET*>(buffer.data());
  if (GetFontUnicodeRanges(dc, glyphs) != size) return E_FAIL;
  static constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (DWORD r = 0; r < glyphs->cRanges; ++r) {
    const DWORD low = static_cast<DWORD>(glyphs->ranges[r].wcLow);
    // A range at the top may run past the map: low 0xFFF0 with 0x20 glyphs is cut at 0x10000.
    const DWORD end = std::min<DWORD>(low + glyphs->ranges[r].cGlyphs, kGlyphMapSize);
    for (DWORD code = low; code < end; ++code) {
      if (code == 0 || code == 0x20 || IsMissingGlyph(indices[code])) continue;
      // Only glyphs with ink: the grey image of the mapped glyph is measured, and blanks
      // (spaces and other empty glyphs) have none.
      GLYPHMETRICS metrics{};
      const DWORD bytes =
          GetGlyphOutlineW(dc, indices[code], GGO_GRAY8_BITMAP | GGO_GLYPH_INDEX, &metrics, 0, nullptr, &kIdentity);
      if (bytes == 0 || bytes == GDI_ERROR) continue;
      glyphMap[code] = indices[code];
      ++*count;
    }
  }
  return *count > 0 ? S_OK : E_FAIL;
}
