// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/code_pages.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "kba/engine_services.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/styles/document_command_group.h"
#include "platform/gdi/text.h"
#include "platform/ui/keyboard_layout.h"
#include "platform/win/locale.h"

namespace {

constexpr uint32_t kUnicodeMappingItem = 49;
constexpr int64_t kMapWithDocumentSetting = 1;
constexpr int64_t kMapWithUserDefault = 2;

WORD LanguageOf(HKL layout) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(layout) & 0xFFFF); }

UINT AnsiCodePageOf(LCID locale) {
  wchar_t text[6] = {};
  if (GetLocaleInfoW(locale, LOCALE_IDEFAULTANSICODEPAGE, text, 6) == 0) return 1252;
  return static_cast<UINT>(std::wcstoul(text, nullptr, 10));
}

// The character set of the engine's host document's own setting; false when there is no host
// document or it has no command group.
bool HostDocumentCharSet(BYTE* charset) {
  IUnknown* host = nullptr;
  if (KvdGetHostUnknown(&host) != S_OK || !host) return false;
  bool found = false;
  {
    const DocumentCommandGroup group(host);
    uint32_t value = *charset;
    group.Query(kItemCharset, &value);
    found = group.manager != nullptr;
    *charset = static_cast<BYTE>(value & 0xFF);
  }
  host->Release();
  return found;
}

}  // namespace

UINT KvdGetUserDefaultACP() { return AnsiCodePageOf(LOCALE_USER_DEFAULT); }

UINT KvdGetKeyboardACP() { return AnsiCodePageOf(LanguageOf(GetKeyboardLayout(0))); }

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

BYTE KvdGetKeyboardCharSet() { return static_cast<BYTE>(KvdGetCharsetFromACP(KvdGetKeyboardACP())); }

void* KvdActivateKeyboard(LANGID language) {
  const int count = GetKeyboardLayoutList(0, nullptr);
  std::vector<HKL> layouts(static_cast<size_t>(std::max(count, 0)));
  layouts.resize(static_cast<size_t>(GetKeyboardLayoutList(count, layouts.data())));
  for (const HKL layout : layouts) {
    if (LanguageOf(layout) == language) return ActivateKeyboardLayout(layout, 0);
  }
  return nullptr;
}

BYTE KvdGetCurrentUnicodeMappingCharSet() {
  const int64_t mode = KvdGetDialogData(kUnicodeMappingItem);
  if (mode == kMapWithUserDefault) return KvdGetUserDefaultCharSet();
  BYTE charset = KvdGetKeyboardCharSet();
  if (mode == kMapWithDocumentSetting) HostDocumentCharSet(&charset);
  return charset;
}

UINT KvdGetCurrentUnicodeMappingACP() {
  const int64_t mode = KvdGetDialogData(kUnicodeMappingItem);
  if (mode == kMapWithUserDefault) return KvdGetUserDefaultACP();
  BYTE charset = KvdGetKeyboardCharSet();
  if (mode == kMapWithDocumentSetting && HostDocumentCharSet(&charset)) return KvdGetACPFromCharset(charset);
  return KvdGetKeyboardACP();
}

UINT KvdMultiByteCharCode(UINT code) {
  if (code < 256) return code;
  return ((code & 0xFF) << 8) | ((code >> 8) & 0xFF);
}
