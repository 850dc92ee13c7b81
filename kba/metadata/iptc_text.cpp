// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/iptc_text.h"

#include <algorithm>
#include <iterator>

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

}  // namespace

std::wstring IptcDecodeLegacy(const BYTE* bytes, size_t count) {
  std::wstring text(count, L'\0');
  std::transform(bytes, bytes + count, text.begin(), Decode);
  return text;
}

bool IptcEncodeLegacy(std::wstring_view text, std::vector<BYTE>& bytes) {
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
