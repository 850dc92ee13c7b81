// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree as callers outside the dialogs library use it: the module linked as the
// main application links it, the control made and freed by the exported functions and driven
// through its exported methods over a real keywords.xml, which is read back afterwards; and
// none of the control's own internals exported beside them.
#include <gtest/gtest.h>

#include <cstring>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kbadlgs/keyword_tree.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/win/global_memory.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace {

const char kKeywords[] =
    "<keywords version=\"2.0\"><hierarchy><keyword name=\"Places\" category=\"yes\">"
    "<keyword name=\"Prague\" category=\"no\"/></keyword><keyword name=\"zoo\" category=\"no\"/>"
    "</hierarchy></keywords>";

TEST(KeywordControlExports, TheInterfaceIsExportedAndTheInternalsAreNot) {
  KbaLoadKbaDlgs();
  const HMODULE library = GetModuleHandleA("KBADLGS.DLL");
  ASSERT_NE(library, nullptr);
  for (const char* name : {"KwgAllocateKeywordsCtrl", "KwgFreeKeywordsCtrl", "_ZN12CKwgKeywords7DestroyEv",
                           "_ZN12CKwgKeywords6CreateERK4RECTP4CWndjj", "_ZNK12CKwgKeywords11FindKeywordEPKw",
                           "_ZNK12CKwgKeywords25DumpSelectionAsStringListEv", "_ZN12CKwgKeywords16LoadFromRegistryEPKw",
                           "_ZNK12CKwgKeywords14SaveToRegistryEPKw", "_ZN12CKwgKeywords22DeleteSelectedKeywordsEv",
                           "_ZN12CKwgKeywords42SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_ANDEjP16AFX_MODULE_STATEi",
                           "_ZTI12CKwgKeywords"}) {
    EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
  }
  for (const char* name : {"_ZNK15CKwgKeywordTree7HitTestE5POINT", "_ZN15CKwgKeywordTree6LayoutEv",
                           "_ZN15CKwgKeywordTree12OnButtonDownE5POINTbj", "_ZN15CKwgKeywordTree10RunCommandEj",
                           "_ZTI15CKwgKeywordTree"}) {
    EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
  }
}

// Each call through the pointer also checks the object's dynamic type against the exported
// class's type information.
TEST(KeywordControlExports, ACallerMakesTheControlEditsTheTreeAndFreesIt) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log(L"KeywordOwner");
  KbaSetRegRoot("Software\\Kelvo\\KeywordExportsTest");
  KbaLoadKbaDlgs();  // the library starts with its own look object
  const auto folder = kelvo::test::MakeTempDir("exports");
  kelvo::test::WriteFileBytes(folder / "keywords.xml", kKeywords);
  const HWND owner = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                     nullptr, nullptr, nullptr, nullptr);
  CWnd parent;
  parent.Attach(owner);

  CKwgKeywords* tree = KwgAllocateKeywordsCtrl();
  ASSERT_NE(tree, nullptr);
  tree->EnableEditBar(1);
  ASSERT_EQ(tree->Create(RECT{0, 0, 250, 250}, &parent, WS_VISIBLE, 0), S_OK);
  tree->SetKeywordStorage(folder.wstring().c_str());
  tree->LoadFromRegistry(L"Panels\\Exports");
  const KwgKeywordHandle places = tree->FindKeyword(L"places");
  ASSERT_NE(places, nullptr);
  EXPECT_EQ(tree->IsKeywordCollapsed(places), 1);
  tree->ExpandKeyword(places);
  KwgKeywordHandle added = nullptr;
  ASSERT_EQ(tree->AddKeyword(tree->Resolve(places), L"Brno", L"south", nullptr, 0, &added), S_OK);
  tree->SelectKeyword(added);
  tree->SelectKeyword(tree->FindKeyword(L"zoo"));
  const HGLOBAL list = tree->DumpSelectionAsStringList();
  ASSERT_NE(list, nullptr);
  const wchar_t expected[] = L"Brno\0zoo\0";
  ASSERT_EQ(GlobalSize(list), sizeof(expected));
  EXPECT_EQ(std::memcmp(GlobalLock(list), expected, sizeof(expected)), 0);
  GlobalUnlock(list);
  GlobalFree(list);
  tree->SaveToRegistry(L"Panels\\Exports");
  EXPECT_EQ(KbaLoadRegBOOLW(L"Panels\\Exports\\KeywordPanel", L"Places", 0, 0), 1);
  tree->Destroy();
  EXPECT_FALSE(IsWindow(tree->m_hWnd));
  KwgFreeKeywordsCtrl(tree);
  KwgFreeKeywordsCtrl(nullptr);

  const auto file = folder / "keywords.xml";
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", file.string()}).exit_code, 0);
  const auto query = kelvo::test::RunProgram(
      "/usr/bin/xmllint", {"--xpath", "string(//keyword[@name='Places']/keyword[@name='Brno']/@name)", file.string()});
  EXPECT_EQ(query.exit_code, 0);
  EXPECT_NE(query.out.find("Brno"), std::string::npos) << query.out;
  parent.Detach();
  DestroyWindow(owner);
}

}  // namespace
