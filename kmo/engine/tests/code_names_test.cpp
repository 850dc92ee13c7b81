// SPDX-License-Identifier: GPL-3.0-or-later
// The names of transition, fit and pan-and-zoom codes from the main application's language
// module: a family's name before a transition's, identifiers for codes without a name, empty
// texts for unknown fit and motion codes.
#include "kmo/engine/code_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "klu/utils/language_loader.h"
#include "platform/com/hresult.h"
#include "platform/ui/afx/afxdlg.h"

namespace {

// Compares the names given for codes with strings read by number from the same language module.
// SetUp loads the module and makes it the resource source, so the functions under test and the
// Text helper look in one place, and no wording is written into the tests. TearDown has to clear
// the resource handle before it frees the module, or later lookups would point at an unloaded one.
class CodeNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
  }
  static std::wstring Text(UINT id) {
    CString text;
    text.LoadStringW(id);
    return std::wstring(text);
  }
  static std::wstring Str(const CString& text) { return std::wstring(text); }

  HMODULE module_ = nullptr;
};

TEST_F(CodeNamesTest, TransitionNamesTakeTheirFamilyWhenAsked) {
  EXPECT_EQ(Str(GetTransitionName(5, L"BASIC_ALPHA_100", TRUE)), Text(31891) + L" - " + Text(31893));
  EXPECT_EQ(Str(GetTransitionName(5, L"BASIC_ALPHA_100", FALSE)), Text(31893));
  EXPECT_EQ(Str(GetTransitionName(0, L"BASIC_NONE", TRUE)), Text(31896)) << "no family before none";
  struct Case {
    int code;
    UINT group;
    UINT name;
  };
  // The first and last member of a few families, where a table shifted by one shows.
  for (const Case& c : {Case{2, 31891, 31897}, Case{7, 31898, 31900}, Case{14, 31898, 31901}, Case{15, 31907, 31909},
                        Case{23, 31921, 31935}, Case{32, 31940, 31944}, Case{145, 32005, 32006},
                        Case{152, 32070, 32073}, Case{155, 32070, 32072}}) {
    EXPECT_EQ(Str(GetTransitionName(c.code, L"ID", TRUE)), Text(c.group) + L" - " + Text(c.name)) << c.code;
  }
}

TEST_F(CodeNamesTest, EveryTransitionHasItsOwnName) {
  std::set<std::wstring> names;
  for (int code = 2; code <= 155; ++code) {
    // The identifier is empty, so a code without a name would give an empty text and fail both
    // checks below.
    const std::wstring name = Str(GetTransitionName(code, L"", TRUE));
    EXPECT_NE(name.find(L" - "), std::wstring::npos) << code;
    EXPECT_GT(name.size(), 4u) << code;
    names.insert(name);
  }
  // Codes 2 to 155 are 155 - 2 + 1 = 154 names; the set drops duplicates, so a repeated name makes
  // it smaller.
  EXPECT_EQ(names.size(), 154u) << "two codes share a name";
}

TEST_F(CodeNamesTest, CodesWithoutANameGiveTheIdentifier) {
  // 1 and 156 lie just outside the named range. The identifier comes back alone, although the
  // family was asked for.
  for (int code : {1, -268435456, 156, -1}) {
    EXPECT_EQ(Str(GetTransitionName(code, L"HEADER_TEXT", TRUE)), L"HEADER_TEXT") << code;
  }
}

TEST_F(CodeNamesTest, FitAndMotionNames) {
  EXPECT_EQ(Str(GetFitModeName(1)), Text(31855));
  EXPECT_EQ(Str(GetFitModeName(4)), Text(31856));
  EXPECT_EQ(Str(GetFitModeName(11)), Text(31854));
  // A string missing from the module would load as empty on both sides and still compare equal, so
  // the text itself is checked too.
  EXPECT_FALSE(Str(GetFitModeName(11)).empty());
  EXPECT_TRUE(Str(GetFitModeName(2)).empty());
  // Listed by code, since the string numbers do not follow the codes: code 0 has 31870 and code 1
  // has 31868.
  const UINT motion[] = {31870, 31868, 31873, 31874, 31875, 31876, 31871, 31872};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(Str(GetPanAndZoomModeName(code)), Text(motion[code])) << code;
  EXPECT_EQ(Str(GetPanAndZoomModeName(255)), Text(31869));
  EXPECT_FALSE(Str(GetPanAndZoomModeName(255)).empty());
  EXPECT_TRUE(Str(GetPanAndZoomModeName(8)).empty());
}

}  // namespace
