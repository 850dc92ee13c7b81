// SPDX-License-Identifier: GPL-3.0-or-later
// The extension set against the search it replaces, a lower-cased extension followed by ';'
// looked for anywhere in the list: extensions and lists picked for each rule, then many drawn
// from a small alphabet that makes dots, semicolons and case meet often.
#include "kba/media/extension_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <random>
#include <string>

#include "platform/win/text.h"

namespace {

bool FoundBySearch(const std::wstring& list, const std::wstring& extension) {
  const std::wstring element =
      kp::ToLowerSimple(extension.substr(0, CKdaExtensionSet::kMaxExtension)) + L";";
  return std::wcsstr(list.c_str(), element.c_str()) != nullptr;
}

void ExpectSameAnswer(const std::wstring& list, const std::wstring& extension) {
  EXPECT_EQ(CKdaExtensionSet(list).Holds(extension), FoundBySearch(list, extension))
      << "list " << kp::WideToUtf8(list) << ", extension " << kp::WideToUtf8(extension);
}

TEST(ExtensionSet, AnswersAsTheSearchOfTheList) {
  const std::wstring longExtension = L"." + std::wstring(300, L'x');
  const std::wstring lists[] = {
      L"*.jpg;*.png;*.tif;",
      L"*.TIF;*.jpeg;",                       // a list given as text keeps its capitals
      L"*.tar.gz;*.b;c;*.;",                   // dots inside, a semicolon without a dot, an empty extension
      L"*.\u00e9t\u00e9;.x;y",                // accented letters, an entry without '*', a tail without ';'
      L"*." + std::wstring(255, L'x') + L";",  // the longest extension compared, with its dot
      L"",
  };
  const std::wstring extensions[] = {
      L".jpg", L".JPG", L".Png", L".jp", L".pg", L".jpgx", L".tif", L".TIF", L".jpeg", L".gz", L".tar",
      L".b", L".b;c", L".c", L".", L".\u00c9T\u00c9", L".x", L".y", longExtension,
  };
  for (const std::wstring& list : lists) {
    for (const std::wstring& extension : extensions) ExpectSameAnswer(list, extension);
  }
}

TEST(ExtensionSet, AnswersAsTheSearchOverDrawnListsAndExtensions) {
  const std::wstring alphabet = L"aAbB.;*\u00e9\u00c9";
  std::mt19937 random(62);
  const auto draw = [&](size_t longest) {
    std::wstring text;
    for (size_t length = random() % (longest + 1); text.size() < length;) text += alphabet[random() % alphabet.size()];
    return text;
  };
  for (int i = 0; i < 2000; ++i) {
    const std::wstring list = draw(24);
    std::wstring extension = L"." + draw(4);
    extension.erase(std::remove(extension.begin() + 1, extension.end(), L'.'), extension.end());
    ExpectSameAnswer(list, extension);
  }
}

}  // namespace
