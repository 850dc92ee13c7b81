// SPDX-License-Identifier: GPL-3.0-or-later
// The narrow text calls: ExtTextOutA, GetCharABCWidthsA and GetTextMetricsA, whose bytes are
// characters of the selected font's code page.
#include "platform/gdi/src/narrow_text.h"

#include <array>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>

#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/text_draw.h"
#include "platform/gdi/src/text_shape.h"
#include "platform/win/locale.h"
#include "platform/win/text.h"

namespace kp::gdi {
namespace {

constexpr UINT kFallbackCodePage = 1252;
constexpr UINT kSymbolCodePage = 42;
constexpr wchar_t kLeadByte = 0xFFFF;  // a byte that starts a double-byte character

UINT LocaleAnsiCodePage() {
  wchar_t digits[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, digits, 8) <= 0) return kFallbackCodePage;
  const UINT page = static_cast<UINT>(std::wcstoul(digits, nullptr, 10));
  return page ? page : kFallbackCodePage;
}

// One character of a code page, or 0 when the bytes are not one.
wchar_t Decode(UINT code_page, const char* bytes, int count) {
  wchar_t wide[2] = {};
  const int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, count, wide, 2);
  return n == 1 ? wide[0] : 0;
}

// What each byte of a code page stands for alone: its character, kLeadByte, or its own code
// where the page does not define it. Built once per code page, as iconv is slow to open.
// A byte that begins a two-byte character with one of the trail bytes the double-byte pages
// share in their first rows.
bool LeadsAPair(UINT code_page, char byte) {
  for (const BYTE trail : {0x40, 0x41, 0x4F, 0x80, 0xA0, 0xA1, 0xB0, 0xE0, 0xFE}) {
    const char pair[2] = {byte, static_cast<char>(trail)};
    if (Decode(code_page, pair, 2) != 0) return true;
  }
  return false;
}

using ByteTable = std::array<wchar_t, 256>;

ByteTable BuildTable(UINT code_page) {
  ByteTable table{};
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const wchar_t alone = code_page == kSymbolCodePage ? static_cast<wchar_t>(b) : Decode(code_page, &byte, 1);
    if (alone != 0 || b == 0) {
      table[b] = alone;
      continue;
    }
    table[b] = LeadsAPair(code_page, byte) ? kLeadByte : static_cast<wchar_t>(b);
  }
  return table;
}

const ByteTable& TableOf(UINT code_page) {
  static std::mutex mutex;
  static auto* const tables = new std::map<UINT, ByteTable>();
  const std::lock_guard lock(mutex);
  auto found = tables->find(code_page);
  if (found == tables->end()) found = tables->emplace(code_page, BuildTable(code_page)).first;
  return found->second;
}

// A double-byte character; the lead byte's own code when the pair is not one.
wchar_t DecodePair(UINT code_page, BYTE lead, BYTE trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const wchar_t wide = Decode(code_page, pair, 2);
  return wide ? wide : static_cast<wchar_t>(lead);
}

BYTE NarrowByte(UINT code_page, wchar_t wide, BYTE otherwise) {
  if (wide < 0x80) return static_cast<BYTE>(wide);
  const ByteTable& table = TableOf(code_page);
  for (int b = 0x80; b < 256; ++b) {
    if (table[b] == wide) return static_cast<BYTE>(b);
  }
  return otherwise;
}

}  // namespace

UINT NarrowCodePage(BYTE charset) {
  if (charset == DEFAULT_CHARSET) return LocaleAnsiCodePage();
  CHARSETINFO info{};
  DWORD* source = reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charset));
  if (!TranslateCharsetInfo(source, &info, TCI_SRCCHARSET)) return kFallbackCodePage;
  return info.ciACP;
}

WidenedText WidenNarrow(UINT code_page, std::string_view bytes) {
  const ByteTable& table = TableOf(code_page);
  WidenedText out;
  out.text.reserve(bytes.size());
  out.first_byte.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<BYTE>(bytes[i]);
    out.first_byte.push_back(i);
    if (table[byte] != kLeadByte) {
      out.text.push_back(table[byte]);
    } else if (i + 1 < bytes.size()) {
      out.text.push_back(DecodePair(code_page, byte, static_cast<BYTE>(bytes[i + 1])));
      ++i;
    } else {
      out.text.push_back(static_cast<wchar_t>(byte));
    }
  }
  return out;
}

wchar_t WidenCode(UINT code_page, UINT code) {
  if (code > 0xFF) return DecodePair(code_page, static_cast<BYTE>(code >> 8), static_cast<BYTE>(code));
  const wchar_t alone = TableOf(code_page)[code];
  return alone == kLeadByte ? static_cast<wchar_t>(code) : alone;
}

UINT SelectedCodePage(const DeviceContext& dc) {
  const auto font = dc.SelectedAs<FontObject>(Slot::kFont);
  return NarrowCodePage(font ? font->Logical().lfCharSet : DEFAULT_CHARSET);
}

ABC CharacterABC(const ResolvedFont& font, char32_t character) {
  const FaceGlyph found = GlyphFor(font, character);
  const GlyphColumns columns = GlyphMaskColumns(font, *found.face, found.glyph);
  const LONG advance = CharacterAdvance(font, character);
  const LONG a = columns.width > 0 ? columns.left : 0;
  return {a, static_cast<UINT>(columns.width), advance - a - columns.width};
}

}  // namespace kp::gdi

using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;

extern "C" KPLATFORM_API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                          UINT count, const INT* dx) {
  if (count > 0x7FFFFFFF || (count > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  UINT code_page = 0;
  if (!kp::gdi::WithDC(dc, FALSE, [&](DeviceContext& context) {
        code_page = kp::gdi::SelectedCodePage(context);
        return TRUE;
      })) {
    return FALSE;
  }
  const kp::gdi::WidenedText wide = kp::gdi::WidenNarrow(code_page, std::string_view(text ? text : "", count));
  // The caller's advances are one a byte (two with ETO_PDY): a double-byte character moves by
  // the sum of its bytes' advances.
  std::vector<INT> advances;
  if (dx) {
    const size_t per_byte = (options & ETO_PDY) ? 2 : 1;
    advances.assign(wide.text.size() * per_byte, 0);
    for (size_t i = 0; i < wide.text.size(); ++i) {
      const size_t end = i + 1 < wide.text.size() ? wide.first_byte[i + 1] : count;
      for (size_t b = wide.first_byte[i]; b < end; ++b) {
        for (size_t k = 0; k < per_byte; ++k) advances[i * per_byte + k] += dx[b * per_byte + k];
      }
    }
  }
  return ExtTextOutW(dc, x, y, options, rect, wide.text.c_str(), static_cast<UINT>(wide.text.size()),
                     dx ? advances.data() : nullptr);
}

extern "C" KPLATFORM_API BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, LPABC widths) {
  if (last < first || !widths) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return kp::gdi::WithFont(dc, FALSE, [&](DeviceContext& context, const ResolvedFont& font) {
    const UINT code_page = kp::gdi::SelectedCodePage(context);
    for (UINT c = first; c <= last && c >= first; ++c) {
      widths[c - first] = kp::gdi::CharacterABC(font, kp::gdi::WidenCode(code_page, c));
    }
    return TRUE;
  });
}

extern "C" KPLATFORM_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!metrics) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return kp::gdi::WithFont(dc, FALSE, [&](DeviceContext& context, const ResolvedFont& font) {
    const UINT code_page = kp::gdi::SelectedCodePage(context);
    const TEXTMETRICW& wide = font.metrics;
    TEXTMETRICA narrow{};
    std::memcpy(&narrow, &wide, offsetof(TEXTMETRICA, tmFirstChar));
    // The byte range is that of the bytes whose characters lie in the face's character range.
    int low = -1, high = -1;
    for (UINT b = 0; b < 256; ++b) {
      const wchar_t c = kp::gdi::WidenCode(code_page, b);
      if (c < wide.tmFirstChar || c > wide.tmLastChar) continue;
      if (low < 0) low = static_cast<int>(b);
      high = static_cast<int>(b);
    }
    narrow.tmFirstChar = static_cast<BYTE>(low < 0 ? 0 : low);
    narrow.tmLastChar = static_cast<BYTE>(high < 0 ? 0 : high);
    narrow.tmDefaultChar = kp::gdi::NarrowByte(code_page, wide.tmDefaultChar, narrow.tmFirstChar);
    narrow.tmBreakChar = kp::gdi::NarrowByte(code_page, wide.tmBreakChar, ' ');
    narrow.tmItalic = wide.tmItalic;
    narrow.tmUnderlined = wide.tmUnderlined;
    narrow.tmStruckOut = wide.tmStruckOut;
    narrow.tmPitchAndFamily = wide.tmPitchAndFamily;
    narrow.tmCharSet = wide.tmCharSet;
    *metrics = narrow;
    return TRUE;
  });
}
