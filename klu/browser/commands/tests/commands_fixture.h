// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser command tests share: the language module as the resource handle with a
// registry root of the suite's own, the command table, the media services with a context, and
// a browser folder over a real folder of files that the test writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_context.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/frame/tests/quiet_folder_owner.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/resource_module_suite.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace commands_test {

class CommandsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = resource_module_suite::Open("Software\\KelvoBrowserCommandsTest", "KLURes.res"); }
  static void TearDownTestSuite() { resource_module_suite::Close(module_); }
  void SetUp() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    CCommandTable::Initialize();
    ASSERT_EQ(1, KdaInit());
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(folder_.Attach(context_));
    root_ = kelvo::test::MakeTempDir("browser-commands");
  }
  void TearDown() override {
    for (const HMENU menu : menus_) DestroyMenu(menu);
    folder_.CloseFolder();
    KdaContextClose(context_);
    KdaDone();
    CCommandTable::Shutdown(false);
    std::filesystem::remove_all(root_);
  }
  HMENU Keep(HMENU menu) {
    menus_.push_back(menu);
    return menu;
  }
  static std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }
  // Opens the folder and waits until it lists `count` items.
  void Open(const std::filesystem::path& folder, int count) {
    ASSERT_TRUE(folder_.OpenPathText(0, kp::Utf8ToWide(folder.string()).c_str(), nullptr));
    ASSERT_TRUE(browser_test::WaitUntil(
        [&] { return folder_.HasFolder() && KdaFolderGetItemCount(folder_.GetFolderHandle()) == count; }));
  }
  std::wstring NameOf(KDAITEM node) const {
    kp::ComPtr<IKdaItem> item;
    wchar_t name[MAX_PATH] = {};
    if (node && SUCCEEDED(folder_.GetFolder()->GetItem(node, item.Put(), 5))) item->GetDisplayName(name, MAX_PATH);
    return name;
  }
  // The names in the folder's order.
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    IUnknown* handle = folder_.GetFolderHandle();
    for (KDAITEM node = KdaFolderGetNextItem(handle, nullptr); node; node = KdaFolderGetNextItem(handle, node)) {
      names.push_back(kp::WideToUtf8(NameOf(node)));
    }
    return names;
  }

  static HMODULE module_;
  kp::ui::null_host::Scope host_;
  tagKdaContext* context_ = nullptr;
  QuietFolderOwner owner_;
  CBrowserFolder folder_{&owner_};
  std::filesystem::path root_;
  std::vector<HMENU> menus_;
};
inline HMODULE CommandsTest::module_ = nullptr;

}  // namespace commands_test
