// SPDX-License-Identifier: GPL-3.0-or-later
// The folder history over real shell paths: what it lists behind and ahead of the current
// folder, the folder it reports having come from, and moves that find no entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/frame/folder_history.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// One step: Add a folder (relative to the case's root, its text the same), go Back or Forward
// n + 1 entries, or Clear.
struct Step {
  enum Kind { Add, Back, Forward, Clear } kind;
  std::wstring folder;  // Add
  int n = 0;            // Back, Forward
};

struct HistoryCase {
  const char* what;
  std::vector<Step> steps;
  std::vector<std::wstring> back;     // the texts behind, nearest first, as the list offers them
  std::vector<std::wstring> forward;  // the texts ahead, nearest first
  std::wstring cameFrom;              // the name the last Add gave
  bool lastMoved = true;              // what the last Back or Forward answered
};

Step Add(const wchar_t* folder) { return {Step::Add, folder}; }
Step Back(int n) { return {Step::Back, L"", n}; }
Step Forward(int n) { return {Step::Forward, L"", n}; }

std::vector<Step> Twelve() {
  std::vector<Step> steps;
  for (int i = 0; i <= 12; ++i) steps.push_back(Add(std::to_wstring(i).c_str()));
  return steps;
}

std::vector<std::wstring> Listed(const CKluFolderHistory& history, bool back) {
  std::vector<std::wstring> texts;
  const int count = back ? history.CountBack() : history.CountForward();
  for (int n = 0; n < count; ++n) {
    const wchar_t* text = back ? history.GetBackText(n) : history.GetForwardText(n);
    texts.push_back(text != nullptr ? text : L"(null)");
  }
  return texts;
}

}  // namespace

TEST(FolderHistory, ListsTheFoldersAroundTheCurrentOne) {
  const fs::path root = kelvo::test::MakeTempDir("history");
  const std::vector<HistoryCase> cases = {
      {"the same folder twice is one entry", {Add(L"a"), Add(L"b"), Add(L"b")}, {L"a"}, {}, L""},
      {"a new folder after going back drops the folders ahead",
       {Add(L"a"), Add(L"b"), Add(L"c"), Back(0), Add(L"b"), Back(0), Add(L"a"), Add(L"d")},
       {L"a"},
       {},
       L""},
      {"going up names the folder left", {Add(L"a"), Add(L"a/b"), Add(L"a")}, {L"a/b", L"a"}, {}, L"a/b"},
      {"going back to the parent names the folder left", {Add(L"a"), Add(L"a/b"), Back(0), Add(L"a")}, {}, {L"a/b"},
       L"a/b"},
      {"a sub-folder is not the folder left", {Add(L"a/b"), Add(L"a/b/c")}, {L"a/b"}, {}, L""},
      {"the lists offer the nine nearest", Twelve(),
       {L"11", L"10", L"9", L"8", L"7", L"6", L"5", L"4", L"3"}, {}, L""},
      {"a move beyond the history changes nothing", {Add(L"a"), Add(L"b"), Back(1)}, {L"a"}, {}, L"", false},
      {"a move forward of the newest changes nothing", {Add(L"a"), Add(L"b"), Back(0), Forward(1)}, {}, {L"b"}, L"",
       false},
      {"a move forward skips n entries", {Add(L"a"), Add(L"b"), Add(L"c"), Back(1), Forward(1)}, {L"b", L"a"}, {}, L""},
      {"cleared, nothing is listed nor can be moved to", {Add(L"a"), Add(L"b"), {Step::Clear}, Back(0)}, {}, {}, L"",
       false},
  };
  for (const HistoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    CKluFolderHistory history;
    std::wstring cameFrom;
    bool moved = true;
    for (const Step& step : c.steps) {
      kp::ComPtr<IKluPath> path;
      switch (step.kind) {
        case Step::Add: {
          const fs::path folder = root / step.folder;
          fs::create_directories(folder);
          ASSERT_EQ(KluCreateShellPathFromPath(folder.wstring().c_str(), path.Put()), S_OK);
          history.Add(path.Get(), step.folder.c_str(), &cameFrom);
          break;
        }
        case Step::Back:
        case Step::Forward: {
          const int before = history.CountBack();
          const wchar_t* nearest = history.GetBackText(0);
          moved = (step.kind == Step::Back ? history.GoBack(step.n, path.Put())
                                           : history.GoForward(step.n, path.Put())) != FALSE;
          EXPECT_EQ(path.Get() != nullptr, moved) << "a path exactly when the move is made";
          if (!moved) {
            EXPECT_EQ(history.CountBack(), before);
            EXPECT_EQ(history.GetBackText(0), nearest);
          }
          break;
        }
        case Step::Clear:
          history.Clear();
          break;
      }
    }
    EXPECT_EQ(Listed(history, true), c.back);
    EXPECT_EQ(Listed(history, false), c.forward);
    EXPECT_EQ(cameFrom, c.cameFrom);
    EXPECT_EQ(moved, c.lastMoved);
    EXPECT_EQ(history.GetBackText(static_cast<int>(c.back.size())) == nullptr, c.back.size() < 9)
        << "no text beyond the entries behind";
  }
}
