// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail pages. Texts: each value committed with the thumbnail text bit, the default
// preset committed and kept as the last used one, editing after a preset leaving no preset
// chosen, the information template enabled by its switch. Sizes and previews: the size list
// following the stored size and the sliders, a stored depth beyond its field kept, each switch
// with its change bit, the skin, and prefetching shown off while the cache is off without
// losing its stored value.
#include "klu/dialogs/preferences/thumbnail_pages.h"

#include "kba/kim_settings.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Thumbnails";
using T = CSetupThumbnailsPage;
using S = CSetupThumbnails2Page;
using ThumbnailPagesTest = PreferencePageTest;

TEST_F(ThumbnailPagesTest, EachTextValueCommitsWithTheThumbnailTextBit) {
  // The text in value only labels a failing case. What a case tests is its change, made on the
  // open page, and its check, made on the stored settings after Apply.
  const struct {
    const wchar_t* value;
    std::function<void()> change;
    std::function<void()> check;
  } cases[] = {
      {L"ShowInfo", [this] { Click(T::kShowInfoId); }, [] { EXPECT_EQ(StoredInt(kKey, L"ShowInfo"), 1); }},
      {L"ShowFileName", [this] { Click(T::kShowFileNameId); }, [] { EXPECT_EQ(StoredInt(kKey, L"ShowFileName"), 0); }},
      {L"TilesShowFileNameSeparator", [this] { Click(T::kSeparatorId); },
       [] { EXPECT_EQ(StoredInt(kKey, L"TilesShowFileNameSeparator"), 0); }},
      {L"InfoString", [this] { Type(T::kInfoTemplateId, L"{W}x{H}"); },
       [] { EXPECT_EQ(StoredText(kKey, L"InfoString"), L"{W}x{H}"); }},
      {L"TilesFormatString", [this] { Type(T::kTilesTemplateId, L"{ISO}"); },
       [] { EXPECT_EQ(StoredText(kKey, L"TilesFormatString"), L"{ISO}"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
    // Settings are emptied before the page opens, so each case starts from the defaults and not
    // from what the case before committed. The expected numbers are therefore the default flipped
    // by one click: ShowFileName starts on and ends as 0.
    ClearSettings();
        Open<T>();
    c.change();
    EXPECT_TRUE(Modified());
    Apply();
    c.check();
    // Only the text bit is looked at here; other bits may stand beside it.
    EXPECT_NE(coordinator_->ChangeMask & OC_THUMB_TEXT, 0u);
  }
}

TEST_F(ThumbnailPagesTest, TheDefaultPresetCommitsTheDefaultsAndBecomesTheLastUsed) {
  // The three seeded values all differ from the default preset, so each has to be changed by it:
  // ShowInfo goes from 1 to 0, the separator from 0 to 1, and {NAME} gives way to the default
  // text.
  KbaSaveRegIntW(kKey, L"ShowInfo", 1, 0);
  KbaSaveRegStringW(kKey, L"InfoString", L"{NAME}", 0);
  KbaSaveRegIntW(kKey, L"TilesShowFileNameSeparator", 0, 0);
    Open<T>();
  EXPECT_TRUE(Enabled(T::kInfoTemplateId));
  Click(T::kDefaultPresetId);
  EXPECT_FALSE(Enabled(T::kInfoTemplateId)) << "information off in the default preset";
  EXPECT_TRUE(Modified());
  Apply();
  EXPECT_EQ(StoredText(kKey, L"InfoString"), kDefaultInfoString);
  EXPECT_EQ(StoredText(kKey, L"TilesFormatString"), kDefaultTilesFormatString);
  EXPECT_EQ(StoredInt(kKey, L"ShowInfo"), 0);
  EXPECT_EQ(StoredInt(kKey, L"ShowFileName"), 1);
  EXPECT_EQ(StoredInt(kKey, L"TilesShowFileNameSeparator"), 1);
  // The last used preset is a second copy under its own subkey, with value names that differ from
  // those of the options, such as showFilenames beside ShowFileName.
  const std::wstring lastUsed = std::wstring(T::kPresetKey) + L"\\LastUsed";
  EXPECT_EQ(StoredText(lastUsed.c_str(), L"strInfo"), kDefaultInfoString);
  EXPECT_EQ(StoredText(lastUsed.c_str(), L"strTiles"), kDefaultTilesFormatString);
  EXPECT_EQ(StoredInt(lastUsed.c_str(), L"showInfo"), 0);
  EXPECT_EQ(StoredInt(lastUsed.c_str(), L"showFilenames"), 1);
  EXPECT_EQ(StoredInt(lastUsed.c_str(), L"tilesSeparator"), 1);
}

TEST_F(ThumbnailPagesTest, EditingATemplateAfterAPresetLeavesNoPresetChosen) {
    Open<T>();
  // Entry 1 is chosen and confirmed first, so that the -1 after typing can only come from the
  // edit.
  Choose(T::kPresetListId, 1);
  EXPECT_EQ(Chosen(T::kPresetListId), 1);
  Type(T::kTilesTemplateId, L"{FS}");
  EXPECT_EQ(Chosen(T::kPresetListId), -1);
  EXPECT_TRUE(Modified());
  // Nothing has been applied since the page opened, so going back to the defaults also goes back
  // to the starting values, and the page no longer counts as modified.
  Defaults();
  EXPECT_EQ(Text(T::kTilesTemplateId), kDefaultTilesFormatString);
  EXPECT_EQ(Chosen(T::kPresetListId), 1) << "the default entry";
  EXPECT_FALSE(Modified());
}

TEST_F(ThumbnailPagesTest, TheSizeListFollowsTheStoredSizeAndTheSliders) {
  // An entry matches only when width and height both agree: 200 by 150 is entry 4, while 200 by
  // 120 is custom.
  EXPECT_EQ(S::SizeEntry(120, 90), 0);
  EXPECT_EQ(S::SizeEntry(200, 150), 4);
  EXPECT_EQ(S::SizeEntry(200, 120), S::kCustomSize) << "a known width with another height";
  KbaSaveRegIntW(kKey, L"SizeX", 200, 0);
  KbaSaveRegIntW(kKey, L"SizeY", 120, 0);
    Open<S>();
  EXPECT_EQ(Chosen(S::kSizeListId), S::kCustomSize);
  EXPECT_TRUE(Enabled(S::kWidthCaptionId));
  // Entry 0 stands for 120 by 90, the pair that Apply then has to store.
  Choose(S::kSizeListId, 0);
  EXPECT_FALSE(Enabled(S::kWidthCaptionId)) << "the sliders serve the custom size only";
  EXPECT_TRUE(Modified());
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"SizeX"), 120);
  EXPECT_EQ(StoredInt(kKey, L"SizeY"), 90);
  // Comparing with both bits demands both; a test for non-zero would pass with just one of them
  // raised.
  EXPECT_EQ(coordinator_->ChangeMask & (OC_FOLDER_PREVIEWS | OC_THUMB_REBUILD), OC_FOLDER_PREVIEWS | OC_THUMB_REBUILD);
  Defaults();
  // Apply made 120 by 90 the new starting size, so the default entry 2 now counts as a change.
  EXPECT_EQ(Chosen(S::kSizeListId), 2);
  EXPECT_TRUE(Modified());
}

// The depth field offers 1 to 5 folder levels: a stored depth beyond them shows as 5 and is
// no change of the user's, so committing another value leaves it stored.
TEST_F(ThumbnailPagesTest, AStoredDepthBeyondTheFieldOpensUnchangedAndStaysStored) {
  KbaSaveRegIntW(kKey, L"FolderPreviewsMaxRecursion", 9, 0);
  Open<S>();
  EXPECT_FALSE(Modified());
  // Another switch is changed so that Apply has something to commit. A page that compared the
  // shown 5 with the stored 9 would write the depth at this point.
  Click(S::kVideoPreviewsId);
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"FolderPreviewsMaxRecursion"), 9);
  EXPECT_EQ(StoredInt(kKey, L"VideoPreviews"), 1);
}

TEST_F(ThumbnailPagesTest, EachPreviewSwitchCommitsWithItsChangeBit) {
  const struct {
    int id;
    const wchar_t* key;
    const wchar_t* value;
    // The value expected after a single click, so the opposite of the one the page opened with.
    int stored;
    // The change bit expected; 0 means that the switch is stored without raising one.
    uint32_t bit;
  } cases[] = {
      {S::kExifPreviewsId, L"Preferences\\General", L"ExifPreviews", 1, 0},
      {S::kFileIconId, L"Preferences\\General", L"BrowseFileIconVisible", 0, OC_FILE_ICON},
      {S::kFolderPreviewsId, kKey, L"FolderPreviews", 0, OC_FOLDER_PREVIEWS},
      {S::kVideoPreviewsId, kKey, L"VideoPreviews", 1, OC_FOLDER_PREVIEWS},
      {S::kDragPreviewId, kKey, L"ShowPreviewInDragDrop", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.value)));
    ClearSettings();
    // Seeded off because its case expects the click to turn it on. The other switches start from
    // their defaults.
    KbaSaveRegIntW(L"Preferences\\General", L"ExifPreviews", 0, 0);
        Open<S>();
    Click(c.id);
    EXPECT_TRUE(Modified());
    Apply();
    EXPECT_EQ(StoredInt(c.key, c.value), c.stored);
    // This is an exact comparison, so a row with 0 also proves that no unexpected bit was raised.
    // The text bit alone is left out of it.
    EXPECT_EQ(coordinator_->ChangeMask & ~OC_THUMB_TEXT, c.bit);
    // The switch must reach the imaging library's own setting as well as the stored value.
    if (c.id == S::kExifPreviewsId) EXPECT_TRUE(KimIsExifPreviewsEnabled());
    if (c.id == S::kFolderPreviewsId) EXPECT_FALSE(Enabled(S::kDepthCaptionId));
  }
}

TEST_F(ThumbnailPagesTest, TheSkinIsStoredByItsEntry) {
  KbaSaveRegIntW(kKey, L"ThumbSkin", 1, 0);
    Open<S>();
  EXPECT_EQ(Chosen(S::kSkinId), 1);
  // The entry's index is the stored number, so entry 2 is saved as 2 in place of the seeded 1.
  Choose(S::kSkinId, 2);
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"ThumbSkin"), 2);
  EXPECT_NE(coordinator_->ChangeMask & OC_THUMB_TEXT, 0u);
}

TEST_F(ThumbnailPagesTest, PrefetchingShowsOffWithTheCacheOffAndKeepsItsStoredValue) {
  KbaSaveRegIntW(L"Preferences\\Cache", L"CacheEnabled", 0, 0);
  KbaSaveRegIntW(kKey, L"Prefetching", 1, 0);
  {
        Open<S>();
    EXPECT_FALSE(Checked(S::kPrefetchingId));
    // The commit is forced through an unrelated switch, since the stored 1 is at risk only when
    // the page writes something while showing prefetching as off.
    Click(S::kVideoPreviewsId);
    Apply();
    EXPECT_EQ(StoredInt(kKey, L"Prefetching"), 1) << "untouched, so kept";
  }
  // The cache is still off here. Starting from 0, the stored 1 can only come from the click, which
  // shows that the user's own change is saved even then.
  KbaSaveRegIntW(kKey, L"Prefetching", 0, 0);
    Open<S>();
  Click(S::kPrefetchingId);
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"Prefetching"), 1);
}

}  // namespace
