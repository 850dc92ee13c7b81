// SPDX-License-Identifier: GPL-3.0-or-later
// A keyword tree in a window of its own on the headless host, over a keywords.xml the test
// writes; the file is read back through xmllint and a second store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kbadlgs/keywords/keyword_tree.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace tree_test {

namespace fs = std::filesystem;

// Top level, sorted: People { Anna }, Places { Asia, Europe { Paris, Prague } }, a, bc, pier.
inline const char kSample[] =
    "<keywords version=\"2.0\"><hierarchy>"
    "<keyword name=\"Places\" category=\"yes\"><keyword name=\"Europe\" category=\"yes\">"
    "<keyword name=\"Prague\" category=\"no\"/><keyword name=\"Paris\" category=\"no\"/></keyword>"
    "<keyword name=\"Asia\" category=\"yes\"/></keyword>"
    "<keyword name=\"People\" category=\"yes\"><keyword name=\"Anna\" category=\"no\"/></keyword>"
    "<keyword name=\"a\" category=\"no\"/><keyword name=\"bc\" category=\"no\"/>"
    "<keyword name=\"pier\" category=\"no\"/>"
    "</hierarchy></keywords>";

class TreeTest : public testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(3, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 400, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
  }
  void TearDown() override {
    tree_.Destroy();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // The tree over a folder holding the file, every category expanded when asked.
  void Open(const std::string& content = kSample, bool expanded = true, int height = 380) {
    folder_ = kelvo::test::MakeTempDir("tree");
    kelvo::test::WriteFileBytes(folder_ / "keywords.xml", content);
    ASSERT_EQ(tree_.Create(RECT{0, 0, 300, height}, &parent_, WS_VISIBLE, 0), S_OK);
    tree_.SetKeywordStorage(folder_.wstring().c_str());
    if (!expanded) return;
    for (KwgKeywordHandle node = tree_.GetNextExpandedKeyword(nullptr); node; node = tree_.GetNextExpandedKeyword(node)) {
      tree_.ExpandKeyword(node);
    }
  }
  KwgKeywordHandle Node(const wchar_t* name) const {
    const KwgKeywordHandle node = tree_.FindKeyword(name);
    EXPECT_NE(node, nullptr) << kp::WideToUtf8(name);
    return node;
  }
  // The selected names in tree order, joined by blanks.
  std::string Selected() const {
    std::string names;
    KwgKeywordSet::Walker walker(const_cast<CKwgKeywordTree&>(tree_).Set(), KdaKeywordWalk::kSelected);
    while (const KwgKeywordHandle node = walker.Next()) {
      names += (names.empty() ? "" : " ") + kp::WideToUtf8(tree_.GetKeywordName(node));
    }
    return names;
  }
  void Select(std::initializer_list<const wchar_t*> names) {
    tree_.DeselectAllKeywords();
    for (const wchar_t* name : names) tree_.SelectKeyword(Node(name));
  }
  // The middle of the node's row on the screen.
  POINT RowPoint(const wchar_t* name, int x = 120) const {
    RECT row{};
    EXPECT_TRUE(tree_.RowRect(Node(name), &row)) << kp::WideToUtf8(name);
    POINT point{x, (row.top + row.bottom) / 2};
    ClientToScreen(tree_.m_hWnd, &point);
    return point;
  }
  fs::path File() const { return folder_ / "keywords.xml"; }
  // The saved file as another store reads it: each keyword as "name" or "name{...}" in order.
  std::string Saved() const {
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", File().string()}).exit_code, 0);
    CKwgKeywordStore other;
    EXPECT_TRUE(other.Load(folder_.wstring().c_str()));
    std::string text;
    KwgKeywordSet::Walker walker(other.Set(), KdaKeywordWalk::kEvery);
    size_t depth = 0;
    for (const KwgKeywordSet::PlaceNode* node = walker.Next(); node; node = walker.Next()) {
      for (; depth > walker.Depth(); --depth) text += "}";
      if (!text.empty() && text.back() != '{') text += " ";
      text += kp::WideToUtf8(node->value.keyword->value->name);
      const auto& keyword = *node->value.keyword->value;
      if (keyword.IsCategory() && keyword.children->Empty()) {
        text += "{}";
      } else if (keyword.IsCategory()) {
        text += "{";
        ++depth;
      }
    }
    for (; depth > 0; --depth) text += "}";
    return text;
  }

  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"TreeOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CKwgKeywordTree tree_;
  fs::path folder_;
};

}  // namespace tree_test
