// SPDX-License-Identifier: GPL-3.0-or-later
// Keyword sets: a linked list of owned keyword copies behind an integer handle.
#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "kba/keywords.h"
#include "kba/registry.h"
#include "platform/win/text.h"

namespace {

struct KeywordSet {
  std::list<std::wstring> keywords;  // nodes keep their addresses while others come and go
};

KeywordSet* SetOf(HKEYWORDSET set) { return reinterpret_cast<KeywordSet*>(static_cast<uintptr_t>(set)); }

const std::wstring* NodeOf(uintptr_t position) { return reinterpret_cast<const std::wstring*>(position); }

uintptr_t PositionOf(const std::wstring& keyword) { return reinterpret_cast<uintptr_t>(&keyword); }

bool IsText(const wchar_t* text) { return text && *text; }

std::list<std::wstring>::iterator Find(KeywordSet& set, std::wstring_view text) {
  for (auto it = set.keywords.begin(); it != set.keywords.end(); ++it) {
    if (kp::CompareNoCase(*it, text) == 0) return it;
  }
  return set.keywords.end();
}

std::list<std::wstring>::iterator FindNode(KeywordSet& set, uintptr_t position) {
  for (auto it = set.keywords.begin(); it != set.keywords.end(); ++it) {
    if (PositionOf(*it) == position) return it;
  }
  return set.keywords.end();
}

}  // namespace

HKEYWORDSET KimCreateKeywordSet() {
  try {
    return reinterpret_cast<uintptr_t>(new KeywordSet);
  } catch (...) {
    return 0;
  }
}

int KimDeleteKeywordSet(HKEYWORDSET& set) {
  if (!set) return 0;
  delete SetOf(set);
  set = 0;
  return 1;
}

int KimAddKeywordW(HKEYWORDSET set, const wchar_t* text) {
  if (!set || !IsText(text)) return 0;
  KeywordSet& keywords = *SetOf(set);
  if (Find(keywords, text) != keywords.keywords.end()) return 1;
  try {
    keywords.keywords.emplace_back(text);
    return 1;
  } catch (...) {
    return 0;
  }
}

int KimRemoveKeywordW(HKEYWORDSET set, const wchar_t* text) {
  if (!set || !IsText(text)) return 0;
  KeywordSet& keywords = *SetOf(set);
  const auto found = Find(keywords, text);
  if (found == keywords.keywords.end()) return 0;
  keywords.keywords.erase(found);
  return 1;
}

int KimClearKeywordSet(HKEYWORDSET set) {
  if (!set) return 0;
  SetOf(set)->keywords.clear();
  return 1;
}

int KimGetKeywordCount(HKEYWORDSET set) { return set ? static_cast<int>(SetOf(set)->keywords.size()) : 0; }

uintptr_t KimGetFirstKeywordPos(HKEYWORDSET set) {
  if (!set || SetOf(set)->keywords.empty()) return 0;
  return PositionOf(SetOf(set)->keywords.front());
}

uintptr_t KimGetNextKeywordPos(HKEYWORDSET set, uintptr_t position) {
  if (!set || !position) return 0;
  KeywordSet& keywords = *SetOf(set);
  auto node = FindNode(keywords, position);
  if (node == keywords.keywords.end() || ++node == keywords.keywords.end()) return 0;
  return PositionOf(*node);
}

const wchar_t* KimGetKeywordAtPosW(HKEYWORDSET set, uintptr_t position) {
  if (!set || !position) return nullptr;
  return NodeOf(position)->c_str();
}

uintptr_t KimGetKeywordPosW(HKEYWORDSET set, const wchar_t* text) {
  if (!set || !IsText(text)) return 0;
  KeywordSet& keywords = *SetOf(set);
  const auto found = Find(keywords, text);
  return found == keywords.keywords.end() ? 0 : PositionOf(*found);
}

int KimLoadRegKeywordSet(const wchar_t* key, const wchar_t* name, HKEYWORDSET& set, int machine) {
  if (!key || !name) return 0;
  if (!set) set = KimCreateKeywordSet();
  if (!set) return 0;
  const std::unique_ptr<wchar_t[]> text(KbaLoadRegStringW(key, name, nullptr, machine));
  KimClearKeywordSet(set);
  if (!text) return 1;
  try {
    const std::wstring_view stored(text.get());
    for (size_t start = 0; start <= stored.size();) {
      const size_t end = std::min(stored.find(L';', start), stored.size());
      KimAddKeywordW(set, std::wstring(stored.substr(start, end - start)).c_str());
      start = end + 1;
    }
  } catch (...) {
    // Out of memory: the keywords read so far stay.
  }
  return 1;
}

int KimSaveRegKeywordSet(const wchar_t* key, const wchar_t* name, HKEYWORDSET set, int machine) {
  if (!key || !name || !set) return 0;
  try {
    std::wstring text;
    for (const std::wstring& keyword : SetOf(set)->keywords) {
      if (!text.empty()) text += L';';
      text += keyword;
    }
    KbaSaveRegStringW(key, name, text.c_str(), machine);
    return 1;
  } catch (...) {
    return 0;
  }
}
