// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/code_pages.h"

#include <cwchar>

#include "platform/gdi/text.h"
#include "platform/win/locale.h"

UINT KvdGetUserDefaultACP() {
  wchar_t text[6] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 6) == 0) return 1252;
  return static_cast<UINT>(std::wcstoul(text, nullptr, 10));
}

UINT KvdGetCharsetFromACP(UINT code_page) {
  CHARSETINFO info{};
  const auto source = [](UINT value) { return reinterpret_cast<DWORD*>(static_cast<uintptr_t>(value)); };
  if (TranslateCharsetInfo(source(code_page), &info, TCI_SRCCODEPAGE)) return info.ciCharset;
  if (TranslateCharsetInfo(source(KvdGetUserDefaultACP()), &info, TCI_SRCCODEPAGE)) return info.ciCharset;
  return DEFAULT_CHARSET;
}

UINT KvdGetACPFromCharset(UINT charset) {
  const UINT set = charset & 0xFF;
  if (set == SYMBOL_CHARSET) return 0;
  CHARSETINFO info{};
  if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(set)), &info, TCI_SRCCHARSET)) {
    return info.ciACP;
  }
  return KvdGetUserDefaultACP();
}

BYTE KvdGetUserDefaultCharSet() { return static_cast<BYTE>(KvdGetCharsetFromACP(KvdGetUserDefaultACP())); }

UINT KvdMultiByteCharCode(UINT code) {
  if (code < 256) return code;
  return ((code & 0xFF) << 8) | ((code >> 8) & 0xFF);
}
