// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/extension_set.h"

#include <algorithm>
#include <functional>

#include "platform/win/text.h"

CKdaExtensionSet::CKdaExtensionSet(std::wstring_view list) {
  for (size_t dot = list.find(L'.'); dot != std::wstring_view::npos; dot = list.find(L'.', dot + 1)) {
    for (size_t end = dot + 1; end < list.size() && list[end] != L'.'; ++end) {
      if (list[end] == L';') entries_.emplace_back(list.substr(dot, end - dot));
    }
  }
  std::sort(entries_.begin(), entries_.end());
  entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

bool CKdaExtensionSet::Holds(std::wstring_view extension) const {
  wchar_t lowered[kMaxExtension];
  const size_t length = std::min(extension.size(), kMaxExtension);
  std::copy_n(extension.begin(), length, lowered);
  CharLowerBuffW(lowered, static_cast<DWORD>(length));
  return std::binary_search(entries_.begin(), entries_.end(), std::wstring_view(lowered, length), std::less<>());
}
