// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/file_size_text.h"

#include "kba/strings.h"
#include "kbadlgs/library/library_helpers.h"

namespace kbadlgs {

namespace {

constexpr int kSizeTextLength = 64;

}  // namespace

int FormatByteCount(int64_t count, wchar_t* buffer, int length) {
  return Kba::GenerateFileSizeBytes(count, buffer, length);
}

std::wstring FileSizeText(int64_t bytes) {
  wchar_t shortText[kSizeTextLength] = {}, exact[kSizeTextLength] = {};
  FormatFileSizeText(bytes, shortText, kSizeTextLength, 0);
  FormatByteCount(bytes, exact, kSizeTextLength);
  return std::wstring(shortText) + L" (" + exact + L")";
}

std::wstring ItemFileSizeText(IKdaItem* item) {
  uint32_t low = 0, high = 0;
  if (!item || item->GetFileSize(&low, &high) != S_OK) return {};
  return FileSizeText(static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low));
}

}  // namespace kbadlgs
