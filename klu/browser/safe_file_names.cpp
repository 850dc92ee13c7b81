// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/safe_file_names.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "kba/album.h"
#include "klu/utils/text_helpers.h"

namespace {

constexpr UINT kWesternCodePage = 1252;
constexpr wchar_t kAllowed[] = L"!#$%&()+-.0123456789=@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_abcdefghijklmnopqrstuvwxyz{}~";

// Accented letters of the western code page and the plain letters that replace them; the
// others of the code page (such as the ligatures and the thorn) have none.
constexpr struct {
  unsigned char accented;
  char plain;
} kPlainLetters[] = {
    {0x8A, 'S'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9E, 'z'}, {0x9F, 'Y'}, {0xC0, 'A'}, {0xC1, 'A'}, {0xC2, 'A'}, {0xC3, 'A'},
    {0xC4, 'A'}, {0xC5, 'A'}, {0xC7, 'C'}, {0xC8, 'E'}, {0xC9, 'E'}, {0xCA, 'E'}, {0xCB, 'E'}, {0xCC, 'I'}, {0xCD, 'I'},
    {0xCE, 'I'}, {0xCF, 'I'}, {0xD0, 'D'}, {0xD1, 'N'}, {0xD2, 'O'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD5, 'O'}, {0xD6, 'O'},
    {0xD8, 'O'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDB, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'}, {0xDF, 'S'}, {0xE0, 'a'}, {0xE1, 'a'},
    {0xE2, 'a'}, {0xE3, 'a'}, {0xE4, 'a'}, {0xE5, 'a'}, {0xE7, 'c'}, {0xE8, 'e'}, {0xE9, 'e'}, {0xEA, 'e'}, {0xEB, 'e'},
    {0xEC, 'i'}, {0xED, 'i'}, {0xEE, 'i'}, {0xEF, 'i'}, {0xF1, 'n'}, {0xF2, 'o'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF5, 'o'},
    {0xF6, 'o'}, {0xF8, 'o'}, {0xF9, 'u'}, {0xFA, 'u'}, {0xFB, 'u'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFF, 'y'},
};

}  // namespace

BOOL MakeSafeFileName(const wchar_t* name, wchar_t* out, int size) {
  if (!name || !out || size <= 0) return FALSE;
  // Characters the code page cannot hold become what its conversion makes of them: their base
  // letter when the code page holds it, else "?".
  std::string narrow;
  if (!WideToMultiByteString(name, narrow, kWesternCodePage, 0, nullptr, nullptr)) return FALSE;
  for (char& c : narrow) {
    for (const auto& letter : kPlainLetters) {
      if (static_cast<unsigned char>(c) == letter.accented) c = letter.plain;
    }
  }
  std::wstring safe;
  if (!MultiByteToWString(narrow.c_str(), safe, kWesternCodePage, 0)) return FALSE;
  safe.resize(std::min(safe.size(), static_cast<size_t>(size - 1)));
  for (wchar_t& c : safe) {
    if (!std::wcschr(kAllowed, c)) c = L'_';
  }
  std::wmemcpy(out, safe.c_str(), safe.size() + 1);
  return safe == name ? TRUE : FALSE;
}

bool IsInWebSiteAlbum(std::wstring_view folder) {
  if (folder.empty() || folder.size() >= MAX_PATH) return false;
  wchar_t root[MAX_PATH] = {};
  folder.copy(root, folder.size());
  if (!KdaAlbumIsolateRootW(root)) return false;
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_HTML_SITE;
  return KdaAlbumGetAlbumAttrW(root, &attributes) && attributes.htmlSiteAlbum;
}
