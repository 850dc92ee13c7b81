// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree on the headless host, set up over real folders made under a scratch root, with
// a host that notes every path the tree reports.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/browser/tests/browser_window_test.h"
#include "tests/support/test_support.h"
#include "platform/win/text.h"

namespace shell_tree_test {

namespace fs = std::filesystem;

// A host that notes every path a navigator reports and may answer with a request of its own.
class RecordingHost : public CKluNavigator {
 public:
  BOOL OnNavigatorPathSelected(IKluPath* path) override {
    told.emplace_back(path);
    if (onSelected) onSelected();
    return CKluNavigator::OnNavigatorPathSelected(path);
  }
  std::vector<kp::ComPtr<IKluPath>> told;
  std::function<void()> onSelected;
};

inline kp::ComPtr<IKluPath> PathOf(const fs::path& path) {
  kp::ComPtr<IKluPath> made;
  EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(path.string()).c_str(), made.Put()), S_OK);
  return made;
}

inline bool SamePath(IKluPath* a, IKluPath* b) { return a && b && a->IsEqual(b) == S_OK; }

// The sub-folder names of a folder as another program lists them, in name order.
inline std::vector<std::wstring> ListedByFind(const fs::path& folder) {
  const kelvo::test::RunResult found = kelvo::test::RunProgram(
      "/usr/bin/find", {folder.string(), "-mindepth", "1", "-maxdepth", "1", "-type", "d", "-printf", "%f\\n"});
  EXPECT_EQ(found.exit_code, 0) << found.err;
  std::vector<std::wstring> names;
  size_t start = 0;
  for (size_t end; (end = found.out.find('\n', start)) != std::string::npos; start = end + 1) {
    names.push_back(kp::Utf8ToWide(found.out.substr(start, end - start)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ShellNavigatorTest : public BrowserWindowTest {
 protected:
  ShellNavigatorTest() : BrowserWindowTest("Software\\KelvoShellNavigatorTest", L"ShellNavigatorMain", "shelltree") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
    ::MoveWindow(host_.GetSafeHwnd(), 0, 0, 300, 500, TRUE);
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 500}, &host_, 1));
    ASSERT_TRUE(tree_.SetOwner(&host_));
    tree_.Activate();
    for (const char* name : {"alpha/inner/deep", "beta", "gamma/only", "empty"}) fs::create_directories(root_ / name);
    coordinator_.SetMyPicturesFolder(kp::Utf8ToWide(root_.string()).c_str());
    coordinator_.SetDataFolder(kp::Utf8ToWide((root_ / "data").string()).c_str());
    fs::create_directories(fs::path(kp::WideToUtf8(coordinator_.GetOfflineArchiveFolder(false))) / "disc");
  }
  void TearDown() override {
    tree_.DestroyWindow();
    host_.DestroyWindow();
    BrowserWindowTest::TearDown();
  }

  // The item of a folder under the scratch root, through the tree's own search (which makes
  // the folder's node).
  HTREEITEM ItemOf(const fs::path& relative) { return tree_.FindItemOfPath(PathOf(root_ / relative).Get()); }
  // The child with the text, without touching the master tree.
  HTREEITEM ChildNamed(HTREEITEM parent, const wchar_t* text) const {
    HTREEITEM item = tree_.GetChildItem(parent);
    while (item && tree_.GetItemText(item) != text) item = tree_.GetNextSiblingItem(item);
    return item;
  }
  std::vector<std::wstring> ChildTexts(HTREEITEM parent) const {
    std::vector<std::wstring> texts;
    for (HTREEITEM item = tree_.GetChildItem(parent); item; item = tree_.GetNextSiblingItem(item)) {
      texts.emplace_back(tree_.GetItemText(item).GetString());
    }
    return texts;
  }
  bool IsExpanded(HTREEITEM item) const { return (tree_.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }
  // Delivers media events, asking the journal to look at the folder again, until the
  // condition holds or a generous time is over.
  bool DeliverUntil(const fs::path& folder, const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition() && std::chrono::steady_clock::now() < end) {
      KdaFolderForceRescanFromPathEx(nullptr, kp::Utf8ToWide(folder.string()).c_str(), 0);
      KdaCheckForEvents(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }

  RecordingHost host_;
  CKluNavigatorShell tree_;
};

}  // namespace shell_tree_test
