// SPDX-License-Identifier: GPL-3.0-or-later
// The journal watch window on the headless host over the real change journal: changes posted
// by writers appear newest first at each tick, with both names for a rename; and the lines
// for every kind of change.
#include "klu/shell/messages/journal_watch_window.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

std::vector<std::wstring> Lines(CListBox& list) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    lines.emplace_back(text.GetString());
  }
  return lines;
}

tagKluJournalChange Change(int32_t kind, const wchar_t* path, const wchar_t* newPath) {
  tagKluJournalChange change{};
  change.kind = kind;
  std::wcsncpy(change.scheme, L"file://", 7);
  std::wcsncpy(change.path, path, 259);
  std::wcsncpy(change.newScheme, L"file://", 7);
  std::wcsncpy(change.newPath, newPath, 259);
  return change;
}

TEST(JournalChangeLine, EveryKindStartsWithItsWordAndRenamesCarryBothNames) {
  const struct {
    int32_t kind;
    const wchar_t* line;
  } cases[] = {
      {1, L"Remove...file:///p/a.jpg"},
      {2, L"ChangeOrAdd...file:///p/a.jpg"},
      {3, L"Rename...file:///p/a.jpg, file:///p/b.jpg"},
      {4, L"Validate...file:///p/a.jpg"},
      {5, L"ValidatePB...file:///p/a.jpg"},
      {0, L"Unknown...file:///p/a.jpg, file:///p/b.jpg"},
      {77, L"Unknown...file:///p/a.jpg, file:///p/b.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JournalChangeLine(Change(c.kind, L"/p/a.jpg", L"/p/b.jpg")), c.line) << c.kind;
  }
  // Fields filled to the brim without a terminator stay within the record.
  tagKluJournalChange full = Change(3, L"", L"");
  std::wmemset(full.scheme, L's', 8);
  std::wmemset(full.path, L'p', 260);
  std::wmemset(full.newScheme, L't', 8);
  std::wmemset(full.newPath, L'q', 260);
  const std::wstring line = JournalChangeLine(full);
  EXPECT_EQ(line, L"Rename..." + std::wstring(8, L's') + std::wstring(260, L'p') + L", " + std::wstring(8, L't') +
                      std::wstring(260, L'q'));
}

class JournalWatchWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(window_.Create(nullptr));
  }
  void TearDown() override {
    if (window_.GetSafeHwnd()) window_.DestroyWindow();
  }
  void Tick() { window_.SendMessage(WM_TIMER, CKluJournalWatchWnd::kPollTimer); }
  std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }

  CKluJournalWatchWnd window_;
  std::filesystem::path folder_ = kelvo::test::MakeTempDir("journal");
};

TEST_F(JournalWatchWindow, ChangesOfEachTickAppearNewestFirst) {
  CListBox& list = window_.List();
  ASSERT_TRUE(list.GetSafeHwnd());
  CRect client, box;
  window_.GetClientRect(&client);
  list.GetWindowRect(&box);
  EXPECT_EQ(box.Size(), client.Size()) << "the list covers the window";
  Tick();
  EXPECT_EQ(list.GetCount(), 0) << "nothing posted yet";

  const std::wstring a = Wide(folder_ / "a.jpg"), b = Wide(folder_ / "b.jpg"), c = Wide(folder_ / "c.jpg");
  KluJournalNotifyRemoveFileOrFolder(a.c_str(), 0, nullptr);
  KluJournalNotifyRenameFileOrFolder(b.c_str(), c.c_str(), nullptr);
  KluJournalNotifyValidatePathBranch(Wide(folder_).c_str(), 0, nullptr);
  Tick();
  const std::vector<std::wstring> first = {L"ValidatePB...file://" + Wide(folder_),
                                           L"Rename...file://" + b + L", file://" + c, L"Remove...file://" + a};
  EXPECT_EQ(Lines(list), first);

  KluJournalNotifyChangeOrAddFileOrFolder(c.c_str(), 0, nullptr);
  Tick();
  std::vector<std::wstring> second = first;
  second.insert(second.begin(), L"ChangeOrAdd...file://" + c);
  EXPECT_EQ(Lines(list), second) << "new changes go on top of the old";
  Tick();
  EXPECT_EQ(Lines(list), second) << "each change is read once";

  window_.MoveWindow(0, 0, 300, 200);
  window_.GetClientRect(&client);
  list.GetWindowRect(&box);
  EXPECT_EQ(box.Size(), client.Size()) << "the list follows the window's size";
}

}  // namespace
