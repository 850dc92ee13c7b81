// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/charset_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// The narrow record of the same attributes, its face cut at a character's start to fit with its
// terminator. The two records agree field by field up to the face.
static_assert(offsetof(LOGFONTA, lfFaceName) == offsetof(LOGFONTW, lfFaceName));
// Lists a font's character sets in a combo box and finds an entry again by its text. The
// enumeration takes a narrow font record, so the wide one is converted first, with the face in
// UTF-8. Filling and searching both take their text from CharSetDisplayName, which is what makes
// the comparison work; the set itself travels as item data.
LOGFONTA NarrowFont(const LOGFONTW& font) {
  LOGFONTA narrow{};
  std::memcpy(&narrow, &font, offsetof(LOGFONTA, lfFaceName));
  const std::string face = kp::WideToUtf8(font.lfFaceName);
  // The 32-byte field leaves 31 for text. If a three-byte character starts at byte 30, byte 31 is
  // a continuation byte and the length drops to 30. The terminator comes from the zeroed record.
  size_t length = std::min(face.size(), sizeof narrow.lfFaceName - 1);
  while (length > 0 && length < face.size() && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80) --length;
  std::memcpy(narrow.lfFaceName, face.data(), length);
  return narrow;
}

}  // namespace

std::wstring CharSetDisplayName(BYTE charset) {
  const char* name = KvdTranslateCharSetToString(charset);
  return name ? kp::Utf8ToWide(name) : kp::FormatW(L"%i", static_cast<int>(charset));
}

void FillCharSetList(HWND combo, const LOGFONTW& font) {
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const LOGFONTA narrow = NarrowFont(font);
  int count = 0;
  BYTE* charsets = KvdEnumCharSetsInFont(&narrow, &count);
  for (int i = 0; i < count; ++i) {
    const std::wstring text = CharSetDisplayName(charsets[i]);
    // The item data goes to the index the combo box answers, not to i, because a sorted list may
    // insert elsewhere; a negative answer means the entry was not added.
    const LRESULT item = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (item >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), charsets[i]);
  }
  // The array comes from the enumeration and goes back through its own release function, after the
  // last read.
  KvdFreeEnumeratedCharSets(charsets);
}

int FindCharSetEntry(HWND combo, BYTE charset) {
  const std::wstring name = CharSetDisplayName(charset);
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int item = 0; item < count; ++item) {
    const auto length = ::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0) continue;
    // CB_GETLBTEXT also writes a terminator, which needs the extra character; it is cut off again
    // before the comparison.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    if (text == name) return item;
  }
  return -1;
}

// When no entry matches, the -1 passed to CB_SETCURSEL clears the selection.
void ShowCharSetsOfSelectedFont(CFontCombo& fonts, HWND combo, BYTE charset) {
  LOGFONTW font{};
  if (fonts.GetSelectedFont(&font)) {
    FillCharSetList(combo, font);
  } else {
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(FindCharSetEntry(combo, charset)), 0);
}

void KeepCharSetOfSelectedFont(CFontCombo& fonts, HWND combo) {
  // The old choice must be read before the refill, which empties the list and its item data.
  const LRESULT before = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const BYTE userDefault = KvdGetUserDefaultCharSet();
  const BYTE kept = before >= 0 ? static_cast<BYTE>(::SendMessageW(combo, CB_GETITEMDATA, before, 0)) : userDefault;
  ShowCharSetsOfSelectedFont(fonts, combo, kept);
  if (::SendMessageW(combo, CB_GETCURSEL, 0, 0) < 0) {
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(FindCharSetEntry(combo, userDefault)), 0);
  }
  // On an empty list this selects nothing, so callers can still meet an index of -1.
  if (::SendMessageW(combo, CB_GETCURSEL, 0, 0) < 0) ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}
