// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming items of a real folder: names refused, the same name, a change of case, a taken
// name that is never replaced, and names inside an album published as a web site.
#include "klu/browser/operations/item_rename.h"

#include <gtest/gtest.h>

#include "kba/album.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "klu/browser/safe_file_names.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

TEST(ItemNames, NamesThatCannotBeOneEntryOfAFolderAreRefused) {
  const struct {
    std::wstring_view name;
    bool accepted;
  } cases[] = {
      {L"b.jpg", true},       {L"..b", true},          {L"a\\b.jpg", true},  {L"...", true},
      {L"", false},           {L".", false},           {L"..", false},       {L"x/y.jpg", false},
      {L"/", false},          {std::wstring_view(L"n\0m.jpg", 7), false}, {L"trailing/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsAcceptableItemName(c.name), c.accepted) << kp::WideToUtf8(std::wstring(c.name));
}

class ItemRenameTest : public OperationsTest {
 protected:
  struct Result {
    BOOL renamed;
    BOOL failed;
    std::string used;
  };
  Result Rename(const char* from, const wchar_t* to) {
    KDAITEM node = folder_.FindItemByFileName(kp::Utf8ToWide(from).c_str());
    EXPECT_NE(node, nullptr) << from;
    BOOL failed = 2;
    wchar_t used[MAX_PATH] = L"?";
    const BOOL renamed = RenameItem(folder_.GetFolder(), node, to, &failed, used, MAX_PATH);
    return {renamed, failed, kp::WideToUtf8(used)};
  }
  // Answers the next message box with the button, keeping its text.
  void AnswerMessageBox(int button, std::wstring* text) {
    null_host::WhenIdle([button, text] {
      for (const HWND box : null_host::TopLevelWindows()) {
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          wchar_t line[512]{};
          GetWindowTextW(child, line, 512);
          if (std::wstring(line).find(L"web site") != std::wstring::npos) *text = line;
        }
        if (!text->empty()) PostMessageW(box, WM_COMMAND, button, 0);
      }
    });
  }
};

TEST_F(ItemRenameTest, RenamesTheFileAndRefusesWhatWouldReplaceOrLeaveTheFolder) {
  const std::string before = kelvo::test::ReadFileBytes(root_ / "b.jpg");
  const struct {
    const char* from;
    std::wstring to;
    BOOL renamed, failed;
    const char* used;
    const char* present;
  } cases[] = {
      {"a.jpg", L"a.jpg", FALSE, FALSE, "", "a.jpg"},            // the same name: nothing happens
      {"a.jpg", L"b.jpg", FALSE, TRUE, "b.jpg", "a.jpg"},        // taken: never replaced
      {"a.jpg", L"x/y.jpg", FALSE, TRUE, "", "a.jpg"},           // would leave the folder
      {"a.jpg", L"..", FALSE, TRUE, "", "a.jpg"},
      {"a.jpg", L".", FALSE, TRUE, "", "a.jpg"},
      {"a.jpg", L"", FALSE, FALSE, "", "a.jpg"},
      {"a.jpg", L"A.jpg", TRUE, FALSE, "A.jpg", "A.jpg"},        // a change of case is a rename
      {"A.jpg", L"day one.jpg", TRUE, FALSE, "day one.jpg", "day one.jpg"},
  };
  for (const auto& c : cases) {
    const Result result = Rename(c.from, c.to.c_str());
    const std::string what = std::string(c.from) + " -> " + kp::WideToUtf8(c.to);
    EXPECT_EQ(result.renamed, c.renamed) << what;
    EXPECT_EQ(result.failed, c.failed) << what;
    EXPECT_EQ(result.used, c.used) << what;
    EXPECT_TRUE(fs::exists(root_ / c.present)) << what;
    ASSERT_TRUE(Lists(root_ / c.present)) << what;
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "b.jpg"), before);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "A.jpg"));
  EXPECT_EQ(Count(), 4);
}

TEST_F(ItemRenameTest, AWebSiteAlbumOffersTheWebSafeName) {
  const fs::path site = root_ / "site";
  fs::create_directory(site);
  ASSERT_TRUE(KdaAlbumMakeSystemFolderW(Wide(site).c_str()));
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_HTML_SITE;
  attributes.htmlSiteAlbum = 1;
  ASSERT_TRUE(KdaAlbumSetAlbumAttrW(Wide(site).c_str(), &attributes));
  for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) browser_test::MakePhoto(site / name, "32x24");
  ASSERT_TRUE(Open(site, 3));
  EXPECT_TRUE(IsInWebSiteAlbum(Wide(site)));
  EXPECT_FALSE(IsInWebSiteAlbum(Wide(root_)));

  const struct {
    const char* from;
    int answer;
    BOOL renamed;
    const char* used;
  } cases[] = {
      {"p1.jpg", IDYES, TRUE, "Ete_1.jpg"},      // the suggestion is taken
      {"p2.jpg", IDNO, TRUE, "\xc3\x89t\xc3\xa9 1.jpg"},  // the typed name is kept
      {"p3.jpg", IDCANCEL, FALSE, ""},            // nothing is renamed
  };
  for (const auto& c : cases) {
    std::wstring question;
    AnswerMessageBox(c.answer, &question);
    const Result result = Rename(c.from, L"\u00c9t\u00e9 1.jpg");
    EXPECT_NE(question.find(L"Ete_1.jpg"), std::wstring::npos) << kp::WideToUtf8(question);
    EXPECT_EQ(result.renamed, c.renamed) << c.from;
    EXPECT_EQ(result.used, c.used) << c.from;
    EXPECT_TRUE(fs::exists(site / (c.renamed ? c.used : c.from))) << c.from;
    if (c.renamed) {
      EXPECT_FALSE(fs::exists(site / c.from));
      ASSERT_TRUE(Lists(site / c.used));
    }
  }

  // A web-safe name asks nothing.
  const Result plain = Rename("p3.jpg", L"p_3.jpg");
  EXPECT_TRUE(plain.renamed);
  EXPECT_TRUE(fs::exists(site / "p_3.jpg"));
}

}  // namespace
