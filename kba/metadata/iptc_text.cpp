// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/iptc_text.h"

#include <algorithm>
#include <iterator>

#include "kba/kim_settings.h"
#include "platform/win/text.h"

namespace {

// The characters of the bytes 0x80 to 0x9F; an undefined byte stands for itself.
constexpr wchar_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

wchar_t Decode(BYTE byte) { return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte; }

// The byte of a character, or -1 when it has none.
int EncodeOne(wchar_t character) {
  if (character < 0x80 || (character >= 0xA0 && character < 0x100)) return static_cast<int>(character);
  const auto* found = std::find(std::begin(kHighControls), std::end(kHighControls), character);
  return found == std::end(kHighControls) ? -1 : static_cast<int>(0x80 + (found - kHighControls));
}

// The code page of legacy texts when the option names one other than Windows-1252 that this
// system converts, else 0.
UINT OtherCodePage() {
  constexpr UINT kWindows1252 = 1252;
  const int option = KimInfoGetPrimaryIPTCEncoding();
  if (option <= 0 || static_cast<UINT>(option) == kWindows1252) return 0;
  const auto code_page = static_cast<UINT>(option);
  return MultiByteToWideChar(code_page, 0, "A", 1, nullptr, 0) > 0 ? code_page : 0;
}

// The text of the bytes in the code page; false when the code page cannot be converted here.
bool DecodeIn(UINT code_page, const BYTE* bytes, size_t count, std::wstring& text) {
  if (count == 0) return text.clear(), true;
  const auto* source = reinterpret_cast<const char*>(bytes);
  const int size = static_cast<int>(std::min<size_t>(count, INT32_MAX));
  const int length = MultiByteToWideChar(code_page, 0, source, size, nullptr, 0);
  if (length <= 0) return false;
  std::wstring decoded(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(code_page, 0, source, size, decoded.data(), length) != length) return false;
  text = std::move(decoded);
  return true;
}

// The bytes of the text in the code page; false when a character has none there.
bool EncodeIn(UINT code_page, std::wstring_view text, std::vector<BYTE>& bytes) {
  if (text.empty()) return bytes.clear(), true;
  const int size = static_cast<int>(std::min<size_t>(text.size(), INT32_MAX));
  BOOL lost = FALSE;
  BOOL* lost_out = code_page == CP_UTF8 ? nullptr : &lost;
  const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(code_page, flags, text.data(), size, nullptr, 0, nullptr, lost_out);
  if (length <= 0 || lost) return false;
  std::vector<BYTE> out(static_cast<size_t>(length));
  if (WideCharToMultiByte(code_page, flags, text.data(), size, reinterpret_cast<char*>(out.data()), length, nullptr,
                          lost_out) != length ||
      lost)
    return false;
  bytes = std::move(out);
  return true;
}

}  // namespace

std::wstring IptcDecodeLegacy(const BYTE* bytes, size_t count) {
  std::wstring text;
  if (const UINT code_page = OtherCodePage(); code_page != 0 && DecodeIn(code_page, bytes, count, text)) return text;
  text.assign(count, L'\0');
  std::transform(bytes, bytes + count, text.begin(), Decode);
  return text;
}

bool IptcEncodeLegacy(std::wstring_view text, std::vector<BYTE>& bytes) {
  if (const UINT code_page = OtherCodePage()) return EncodeIn(code_page, text, bytes);
  std::vector<BYTE> out;
  out.reserve(text.size());
  for (const wchar_t character : text) {
    const int byte = EncodeOne(character);
    if (byte < 0) return false;
    out.push_back(static_cast<BYTE>(byte));
  }
  bytes = std::move(out);
  return true;
}
