// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/font_charsets.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

#include "platform/win/errors.h"

namespace kp::gdi {
namespace {

struct CodePage {
  int bit;  // in the OS/2 table's ulCodePageRange1
  BYTE charset;
  UINT code_page;
  const wchar_t* script;
};

constexpr UINT kSymbolCodePage = 42;

constexpr CodePage kCodePages[] = {
    {0, ANSI_CHARSET, 1252, L"Western"},          {1, EASTEUROPE_CHARSET, 1250, L"Central European"},
    {2, RUSSIAN_CHARSET, 1251, L"Cyrillic"},      {3, GREEK_CHARSET, 1253, L"Greek"},
    {4, TURKISH_CHARSET, 1254, L"Turkish"},       {5, HEBREW_CHARSET, 1255, L"Hebrew"},
    {6, ARABIC_CHARSET, 1256, L"Arabic"},         {7, BALTIC_CHARSET, 1257, L"Baltic"},
    {8, VIETNAMESE_CHARSET, 1258, L"Vietnamese"}, {16, THAI_CHARSET, 874, L"Thai"},
    {17, SHIFTJIS_CHARSET, 932, L"Japanese"},     {18, GB2312_CHARSET, 936, L"CHINESE_GB2312"},
    {19, HANGUL_CHARSET, 949, L"Hangul"},         {20, CHINESEBIG5_CHARSET, 950, L"CHINESE_BIG5"},
    {21, JOHAB_CHARSET, 1361, L"Johab"},          {29, MAC_CHARSET, 10000, L"Mac"},
    {31, SYMBOL_CHARSET, kSymbolCodePage, L"Symbol"},
};

bool HasSymbolMap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if (map->platform_id == TT_PLATFORM_MICROSOFT && map->encoding_id == TT_MS_ID_SYMBOL_CS) return true;
  }
  return false;
}

void AddOnce(std::vector<BYTE>& charsets, BYTE charset) {
  if (std::find(charsets.begin(), charsets.end(), charset) == charsets.end()) charsets.push_back(charset);
}

}  // namespace

FaceCharsets CharsetsOf(FT_Face face) {
  FaceCharsets result;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF) {
    result.signature.fsUsb[0] = static_cast<DWORD>(os2->ulUnicodeRange1);
    result.signature.fsUsb[1] = static_cast<DWORD>(os2->ulUnicodeRange2);
    result.signature.fsUsb[2] = static_cast<DWORD>(os2->ulUnicodeRange3);
    result.signature.fsUsb[3] = static_cast<DWORD>(os2->ulUnicodeRange4);
    if (os2->version >= 1) {
      result.signature.fsCsb[0] = static_cast<DWORD>(os2->ulCodePageRange1);
      result.signature.fsCsb[1] = static_cast<DWORD>(os2->ulCodePageRange2);
    }
  }
  // A face whose Windows map is the symbol one offers the symbol set only.
  if (HasSymbolMap(face)) {
    result.charsets.push_back(SYMBOL_CHARSET);
    result.signature.fsCsb[0] |= 1u << 31;
    return result;
  }
  for (const CodePage& page : kCodePages) {
    if (result.signature.fsCsb[0] & (1u << page.bit)) AddOnce(result.charsets, page.charset);
  }
  if (result.charsets.empty()) {
    // Faces without code-page bits (older tables, Type 1 and CFF fonts) count as Western.
    result.charsets.push_back(ANSI_CHARSET);
    result.signature.fsCsb[0] |= 1;
  }
  return result;
}

const wchar_t* ScriptName(BYTE charset) {
  const auto found = std::find_if(std::begin(kCodePages), std::end(kCodePages),
                                  [&](const CodePage& page) { return page.charset == charset; });
  return found != std::end(kCodePages) ? found->script : L"Western";
}

}  // namespace kp::gdi

extern "C" KPLATFORM_API BOOL TranslateCharsetInfo(DWORD* source, LPCHARSETINFO info, DWORD flags) {
  const auto value = static_cast<UINT>(reinterpret_cast<uintptr_t>(source));
  const auto matches = [&](const kp::gdi::CodePage& page) {
    return flags == TCI_SRCCHARSET ? page.charset == value : page.code_page == value;
  };
  const auto found = std::find_if(std::begin(kp::gdi::kCodePages), std::end(kp::gdi::kCodePages), matches);
  if (!info || (flags != TCI_SRCCHARSET && flags != TCI_SRCCODEPAGE) || found == std::end(kp::gdi::kCodePages)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = CHARSETINFO{found->charset, found->code_page, {}};
  info->fs.fsCsb[0] = 1u << found->bit;
  return TRUE;
}
