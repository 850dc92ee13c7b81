// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming items of a real folder: names refused, the same name, a change of case, a taken
// name that is never replaced, and names inside an album published as a web site.
#include "klu/browser/operations/item_rename.h"

#include <gtest/gtest.h>

#include "kba/album.h"
#include "klu/browser/operations/tests/operations_fixture.h"
#include "kba/registry.h"
#include "klu/browser/safe_file_names.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

TEST(ItemNames, NamesThatCannotBeOneEntryOfAFolderAreRefused) {
  const struct {
    // A view with its own length lets a null inside a name survive: the case built with length 7
    // holds n, the null and m.jpg, where a null-terminated reading would end at n.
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
  // Both flags FALSE means there was nothing to do, as for the same name or an empty one. A taken
  // name sets failed and still puts that name in used, while x/y.jpg sets failed and leaves used
  // empty.
  struct Result {
    BOOL renamed;
    BOOL failed;
    std::string used;
  };
  Result Rename(const char* from, const wchar_t* to) {
    KDAITEM node = folder_.FindItemByFileName(kp::Utf8ToWide(from).c_str());
    EXPECT_NE(node, nullptr) << from;
    // Neither 2 nor the question mark below is an expected result, so an output that RenameItem
    // leaves unwritten fails the comparison instead of passing by chance.
    BOOL failed = 2;
    wchar_t used[MAX_PATH] = L"?";
    const BOOL renamed = RenameItem(folder_.GetFolder(), node, to, &failed, used, MAX_PATH);
    return {renamed, failed, kp::WideToUtf8(used)};
  }
  // Answers the next bad-name question with one of its buttons, or with the cancel command for
  // IDCANCEL, after ticking its check box when `remember`; keeps the names it shows.
  static void AnswerBadNameQuestion(int button, bool remember, std::wstring* shown) {
    // Queued before the rename starts, because the rename doesn't return until its question is
    // answered. The lambda copies the pointer, so the caller's string must live until the callback
    // has run.
    null_host::WhenIdle([=] {
      const HWND open = GetActiveWindow();
      *shown =
          ItemText(open, CHtmlSiteBadNameDlg::kNameId) + L" -> " + ItemText(open, CHtmlSiteBadNameDlg::kSafeNameId);
      // The box is ticked before the button is pressed, since the button ends the dialog and the
      // answer is taken with it.
      if (remember) SendDlgItemMessageW(open, CHtmlSiteBadNameDlg::kDontAskId, BM_CLICK, 0, 0);
      if (button == IDCANCEL) {
        Press(open, IDCANCEL);
      } else {
        SendDlgItemMessageW(open, button, BM_CLICK, 0, 0);
      }
    });
  }
};

TEST_F(ItemRenameTest, RenamesTheFileAndRefusesWhatWouldReplaceOrLeaveTheFolder) {
  // Kept to compare at the end: that b.jpg still exists would not show whether its content had
  // been replaced.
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
  // The cases share one folder and run in order: the refused ones must leave a.jpg in place for
  // the next, and the last starts from the A.jpg that the case before it made.
  for (const auto& c : cases) {
    const Result result = Rename(c.from, c.to.c_str());
    const std::string what = std::string(c.from) + " -> " + kp::WideToUtf8(c.to);
    EXPECT_EQ(result.renamed, c.renamed) << what;
    EXPECT_EQ(result.failed, c.failed) << what;
    EXPECT_EQ(result.used, c.used) << what;
    EXPECT_TRUE(fs::exists(root_ / c.present)) << what;
    // Waits for the listing to catch up with the disk, because the next case finds its item by the
    // listed name; going on without it would only fail there.
    ASSERT_TRUE(Lists(root_ / c.present)) << what;
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(root_ / "b.jpg"), before);
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "A.jpg"));
  // The renamed photo, b.jpg, c.png and sub: a rename neither adds an item nor drops one.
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
  for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg"}) browser_test::MakePhoto(site / name, "32x24");
  // From here folder_ shows the album, so Rename looks its names up there and no longer in root_.
  ASSERT_TRUE(Open(site, 4));
  EXPECT_TRUE(IsInWebSiteAlbum(Wide(site)));
  EXPECT_FALSE(IsInWebSiteAlbum(Wide(root_)));
  KbaSetRegRoot("Software\\KelvoItemRenameTest");
  // An answer remembered by an earlier run would keep the first question from being asked.
  KbaDeleteRegKeyW(nullptr, nullptr);

  constexpr int kSafe = CHtmlSiteBadNameDlg::kUseSafeNameId;
  constexpr int kKeep = CHtmlSiteBadNameDlg::kKeepNameId;
  // No answer is queued for this value, so the rename has to finish without a dialog.
  constexpr int kNotAsked = 0;
  const struct {
    const char* from;
    std::wstring to;
    int button;
    bool remember;
    BOOL renamed;
    const char* used;
  } cases[] = {
      {"p1.jpg", L"\u00c9t\u00e9 1.jpg", kSafe, false, TRUE, "Ete_1.jpg"},                // the suggestion is taken
      {"p2.jpg", L"\u00c9t\u00e9 1.jpg", kKeep, false, TRUE, "\xc3\x89t\xc3\xa9 1.jpg"},  // the typed name is kept
      {"p3.jpg", L"\u00c9t\u00e9 1.jpg", IDCANCEL, false, FALSE, ""},                     // nothing is renamed
      {"p3.jpg", L"No\u00ebl.jpg", kSafe, true, TRUE, "Noel.jpg"},
      {"p4.jpg", L"\u00c9t\u00e9 4.jpg", kNotAsked, false, TRUE, "Ete_4.jpg"},  // the remembered answer
  };
  // Order matters here too: cancelling leaves p3.jpg for the fourth case, whose ticked box then
  // settles p4.jpg unasked.
  for (const auto& c : cases) {
    std::wstring shown;
    if (c.button != kNotAsked) AnswerBadNameQuestion(c.button, c.remember, &shown);
    const Result result = Rename(c.from, c.to.c_str());
    if (c.button != kNotAsked) {
      wchar_t safe[MAX_PATH] = {};
      MakeSafeFileName(c.to.c_str(), safe, MAX_PATH);
      // The dialog must offer what MakeSafeFileName gives: for the first case the accents go and
      // the space becomes an underscore, ending in Ete_1.jpg.
      EXPECT_EQ(shown, c.to + L" -> " + safe) << c.from;
    }
    EXPECT_EQ(result.renamed, c.renamed) << c.from;
    EXPECT_EQ(result.used, c.used) << c.from;
    EXPECT_TRUE(fs::exists(site / (c.renamed ? c.used : c.from))) << c.from;
    if (c.renamed) {
      EXPECT_FALSE(fs::exists(site / c.from));
      ASSERT_TRUE(Lists(site / c.used));
    }
  }
  // With the remembered answer gone, the silence of the last rename can only come from its name,
  // which is already web-safe.
  KbaDeleteRegKeyW(nullptr, nullptr);

  // A web-safe name asks nothing.
  const Result plain = Rename("Noel.jpg", L"p_3.jpg");
  EXPECT_TRUE(plain.renamed);
  EXPECT_TRUE(fs::exists(site / "p_3.jpg"));
}

}  // namespace
