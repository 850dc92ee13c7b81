// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/base64_coding.h"

#include <cstdint>

namespace {

// Packs each three bytes into 24 bits and spells them as four characters, six bits apiece.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

bool CBase64Coding::Encode(std::string_view bytes, std::string& text) const {
  text.clear();
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    const size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
    uint32_t group = 0;
    for (size_t i = 0; i < 3; ++i) {
      // The cast keeps bytes above 127 from sign-extending over the group; missing bytes count as
      // zero.
      group = (group << 8) | (i < count ? static_cast<uint8_t>(bytes[at + i]) : 0u);
    }
    // A group of n bytes gives n + 1 characters, padded with "=" to four.
    for (size_t i = 0; i < 4; ++i) {
      // A lone last byte 0x4D gives "TQ==".
      text.push_back(i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=');
    }
  }
  return true;
}
