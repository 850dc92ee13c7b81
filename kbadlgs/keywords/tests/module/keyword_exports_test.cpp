// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree as callers outside the dialogs library use it: the module linked as the
// main application links it, the control made and freed by the exported functions and driven
// through its exported methods over a real keywords.xml, which is read back afterwards; and
// none of the control's own internals exported beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "kbadlgs/keyword_tree.h"
#include "kbadlgs/library.h"
#include "platform/ui/afx/afxdlg.h"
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

// The settings root and the library started; a fresh folder holding the keywords file.
std::filesystem::path StartWithKeywords(const char* name) {
  KbaSetRegRoot("Software\\Kelvo\\KeywordExportsTest");
  KbaLoadKbaDlgs();  // the library starts with its own look object
  const auto folder = kelvo::test::MakeTempDir(name);
  kelvo::test::WriteFileBytes(folder / "keywords.xml", kKeywords);
  return folder;
}

// The caller's top-level window that holds the tree.
HWND MakeOwner(const kp::ui::null_host::MessageLog& log) {
  return CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

// A tree made by the exported functions in the parent, over the folder's keywords file; null
// when it cannot be made.
CKwgKeywords* MakeTree(CWnd& parent, const std::filesystem::path& folder, bool editBar) {
  CKwgKeywords* tree = KwgAllocateKeywordsCtrl();
  if (tree == nullptr) return nullptr;
  if (editBar) tree->EnableEditBar(1);
  if (tree->Create(RECT{0, 0, 250, 250}, &parent, WS_VISIBLE, 0) != S_OK) {
    KwgFreeKeywordsCtrl(tree);
    return nullptr;
  }
  tree->SetKeywordStorage(folder.wstring().c_str());
  return tree;
}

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
  const auto folder = StartWithKeywords("exports");
  const HWND owner = MakeOwner(log);
  CWnd parent;
  parent.Attach(owner);

  CKwgKeywords* tree = MakeTree(parent, folder, true);
  ASSERT_NE(tree, nullptr);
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

// The caller's window that holds the tree: the resource handle of each of its pre-translations.
class PreTranslationRecorder : public CWnd {
 public:
  BOOL PreTranslateMessage(MSG*) override {
    resources.push_back(AfxGetResourceHandle());
    return FALSE;
  }
  std::vector<HINSTANCE> resources;
};

// The caller's callback as the main application's: its windows from the message's window up.
int CallersWalk(MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); }

// The message filter gives a key first to the library's windows, then to the caller's callback:
// a key the tree takes goes no further; one it leaves reaches the caller's window once, on the
// caller's resources (a command it runs opens the caller's dialogs).
TEST(KeywordControlExports, TheFilterGivesTheTreeItsKeysAndTheCallersWindowsTheirs) {
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log(L"KeywordKeysOwner");
  const auto folder = StartWithKeywords("exports_keys");
  const HWND owner = MakeOwner(log);
  PreTranslationRecorder parent;
  parent.Attach(owner);
  CKwgKeywords* tree = MakeTree(parent, folder, false);
  ASSERT_NE(tree, nullptr);
  tree->LoadFromRegistry(L"Panels\\ExportsKeys");
  const HINSTANCE callers = GetModuleHandleW(nullptr);
  AfxSetResourceHandle(callers);
  const auto selection = [tree] {
    const HGLOBAL list = tree->DumpSelectionAsStringList();
    const std::wstring first = list != nullptr ? static_cast<const wchar_t*>(GlobalLock(list)) : L"";
    if (list != nullptr) GlobalUnlock(list);
    GlobalFree(list);
    return first;
  };

  // The tree is the library's own: it takes its key without any callback.
  KbaDlgsSetCallBack(nullptr);
  MSG home{tree->m_hWnd, WM_KEYDOWN, VK_HOME, 1, 0, {}};
  EXPECT_TRUE(KbaDlgsFilterDllMsg(&home));
  EXPECT_EQ(selection(), L"Places");
  KbaDlgsSetCallBack(CallersWalk);
  MSG end{tree->m_hWnd, WM_KEYDOWN, VK_END, 1, 0, {}};
  EXPECT_TRUE(KbaDlgsFilterDllMsg(&end));
  EXPECT_EQ(selection(), L"zoo");
  EXPECT_TRUE(parent.resources.empty()) << "the tree's key reached its owner";

  MSG other{tree->m_hWnd, WM_KEYDOWN, VK_F9, 1, 0, {}};
  EXPECT_FALSE(KbaDlgsFilterDllMsg(&other));
  EXPECT_EQ(parent.resources, std::vector<HINSTANCE>{callers});
  EXPECT_EQ(AfxGetResourceHandle(), callers);

  KbaDlgsSetCallBack(nullptr);
  AfxSetResourceHandle(nullptr);
  tree->Destroy();
  KwgFreeKeywordsCtrl(tree);
  parent.Detach();
  DestroyWindow(owner);
}

}  // namespace
