// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_strings.h"

#include <array>
#include <optional>
#include <string>

#include "kba/res/resource_ids.h"
#include "kba/strings.h"

namespace {

constexpr std::array<UINT, 3> kTextIds = {IDS_MEDIA_LINK_WORD_FIRST, IDS_MEDIA_LINK_WORD_SECOND,
                                          IDS_MEDIA_ARCHIVE_FLAT_FOLDER};

std::array<std::optional<std::wstring>, 3>& Texts() {
  static std::array<std::optional<std::wstring>, 3> texts;
  return texts;
}

}  // namespace

void KdaLoadMediaStrings() {
  for (size_t i = 0; i < kTextIds.size(); ++i) {
    std::wstring text;
    Kba::LoadStringExW(nullptr, kTextIds[i], text);
    Texts()[i] = std::move(text);
  }
}

void KdaFreeMediaStrings() { Texts() = {}; }

const wchar_t* KdaMediaString(KdaMediaText text) {
  const auto& stored = Texts()[static_cast<size_t>(text)];
  return stored ? stored->c_str() : nullptr;
}
